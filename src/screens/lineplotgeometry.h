#pragma once

// Where the Line page's plot puts a value of every position against the distance from the head
// end: axes with round ticks, the limits as a band, one line per round (the baseline beside the
// one surveyed now), in plot units (x: metres, y: the value). Drawing only scales these to pixels.

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

struct LinePlotPoint
{
    double metres = 0.0;
    std::optional<double> value; // absent: not read, or the position not visited; a gap in the line
    QString unit;                // the unit that gave the value, as the pointer names it
    QString valueText;           // the value as the table shows it, with its unit
};

struct LinePlotRound
{
    QString name;
    bool baseline = false;
    std::vector<LinePlotPoint> points; // in cable order
};

struct LinePlotInput
{
    QString valueLabel; // "Line voltage"
    QString valueUnit;  // "V"
    std::vector<LinePlotRound> rounds;
    std::optional<double> lower;
    std::optional<double> upper;
};

struct LinePlotTick
{
    double at;
    QString text;
};

struct LinePlotAxis
{
    double min = 0.0;
    double max = 1.0;
    std::vector<LinePlotTick> ticks;
};

// The part of the value axis inside the limits; a missing limit leaves that side open to the
// axis' end.
struct LinePlotBand
{
    double from;
    double to;
};

struct LinePlotGeometry
{
    LinePlotAxis x; // metres, from the head end
    LinePlotAxis y;
    std::optional<LinePlotBand> band; // none without limits, or when the limits lie off the axis
    // Each round's unbroken runs of points (a run of one point is a lone dot).
    struct Round
    {
        QString name;
        bool baseline = false;
        std::vector<std::vector<QPointF>> runs;
    };
    std::vector<Round> rounds;
    bool empty = true; // no round holds a value: nothing to draw
};

// A step of 1, 2, 2.5 or 5 times a power of ten that cuts span into about count parts.
double linePlotStep(double span, int count);

LinePlotGeometry linePlotGeometry(const LinePlotInput &input);

// Plot units to pixels of a plot area of the size given (y grows downwards).
QPointF linePlotToPixels(const LinePlotGeometry &geometry, QSizeF size, QPointF point);

// The point nearest to a pixel, within radius pixels; a point of the round surveyed now wins over
// a baseline point at the same place.
struct LinePlotHit
{
    int round;
    int point;
};
std::optional<LinePlotHit> linePlotPointAt(const LinePlotInput &input, const LinePlotGeometry &geometry, QSizeF size,
                                           QPointF pixel, double radius);
