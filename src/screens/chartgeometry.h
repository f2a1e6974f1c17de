#pragma once

// Where the history chart puts its lines, stripes, labels and grid, in chart units
// (x: seconds relative to a series' newest point, -90..0; y: the series' values).
// Drawing only scales these to pixels.

#include "model/historyrecord.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <vector>

// An unbroken line. Its first point may be made up where the line crosses the window's
// left edge (continuedFromEdge); every other point is a reading.
struct ChartRun
{
    std::vector<QPointF> points;
    bool continuedFromEdge = false;
    bool operator==(const ChartRun &) const = default;
};

struct ChartSeries
{
    QString name;
    QColor colour;
    double width = 2.0;
    // An absent value ends a run. Coordinates rounded to 2 decimals.
    std::vector<ChartRun> runs;
};

struct ChartLabel
{
    double value;
    QString text;
};

struct ChartGeometry
{
    double yMin = 0.0;
    double yMax = 1.0;
    std::vector<ChartSeries> series;
    std::vector<HistoryRecord::Band> bands; // limited to yMin..yMax, from <= to
    std::vector<ChartLabel> labels;         // every multiple of 5 in range
    std::vector<double> gridLines;          // every multiple of 5 in range
};

struct ChartLegendEntry
{
    QString name;
    QColor colour;
};

inline constexpr double kChartWindowSeconds = 90.0;
inline constexpr double kChartGridStep = 5.0;

// Rounds to 2 decimals, as every drawn coordinate is.
double chartRound(double v);

// A series contributes the points of its last 90 s. When the point before the window and the
// first one inside it both hold values, the line is continued to the window's edge at -90.
ChartGeometry chartGeometry(const HistoryRecord &record, double yMin, double yMax, const QColor &defaultColour);

// Whether any series has a run of two readings or more: until then there is no line to draw.
bool chartHasLine(const ChartGeometry &geometry);

// One entry per series that was given a colour, in the order the colours were first given.
std::vector<ChartLegendEntry> chartLegend(const HistoryRecord &record);

// The reading of each series closest to x (chart units), for the tooltip; series without a
// reading in the window are left out.
struct ChartValueAt
{
    QString name;
    QColor colour;
    QPointF point;
};
std::vector<ChartValueAt> chartValuesAt(const ChartGeometry &geometry, double x);
