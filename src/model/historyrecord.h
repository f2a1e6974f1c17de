#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

// Named series of timed values for the charts, kept for 130 s.
class HistoryRecord
{
public:
    // A colour as a 0xAARRGGBB number, which the screens turn into their own colour type. A type
    // of its own, so that no other number (a Qt::GlobalColor, say) passes for a colour.
    struct Argb
    {
        quint32 value = 0;
        bool operator==(const Argb &) const = default;
    };

    struct Point
    {
        double time;                 // seconds since the epoch, millisecond resolution
        std::optional<double> value; // absent: a gap in the line
    };
    struct Band
    {
        double from;
        double to;
        Argb colour;
    };

    static constexpr double kKeepSeconds = 130.0;

    // Creates the series when missing, then adds the point (now, value).
    void append(const QString &series, std::optional<double> value, double nowSeconds);
    // Throws DecodeError "Invalid Series Name" for a series never appended to.
    void trim(const QString &series);
    // Empties series, colours and widths; the bands stay.
    void clear();

    void setStyle(const QString &series, Argb colour, double width = 2.0);

    const std::map<QString, std::vector<Point>> &series() const { return m_series; }
    std::vector<Point> points(const QString &series) const;
    // Series names in the order they were first given a colour.
    const std::vector<QString> &colourOrder() const { return m_colourOrder; }
    std::optional<Argb> colour(const QString &series) const;
    double width(const QString &series) const;

    const std::vector<Band> &bands() const { return m_bands; }
    void setBands(std::vector<Band> bands) { m_bands = std::move(bands); }

private:
    std::map<QString, std::vector<Point>> m_series;
    std::map<QString, Argb> m_colours;
    std::vector<QString> m_colourOrder;
    std::map<QString, double> m_widths;
    std::vector<Band> m_bands;
};
