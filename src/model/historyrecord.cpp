/*
 * Stores timed chart points and line styles per series name, in maps that are filled independently
 * of one another. append() only adds, so trim() has to be called for the same series to keep its
 * history bounded. Points must be appended in time order, because trim() takes the last one as the
 * newest.
 */
#include "historyrecord.h"

#include "base/decodeerror.h"

#include <algorithm>

void HistoryRecord::append(const QString &series, std::optional<double> value, double nowSeconds)
{
    m_series[series].push_back({nowSeconds, value});
}

void HistoryRecord::trim(const QString &series)
{
    auto it = m_series.find(series);
    if (it == m_series.end())
        throw DecodeError("Invalid Series Name");
    auto &points = it->second;
    if (points.empty())
        return;
    const double newest = points.back().time;
    // With the newest point at 200 and the oldest at 60 the span is 140, so the cutoff becomes 70;
    // a point at exactly 70 stays.
    if (newest - points.front().time < kKeepSeconds)
        return;
    const double cutoff = newest - kKeepSeconds;
    points.erase(std::remove_if(points.begin(), points.end(), [cutoff](const Point &p) { return p.time < cutoff; }),
                 points.end());
}

void HistoryRecord::clear()
{
    m_series.clear();
    m_colours.clear();
    m_colourOrder.clear();
    m_widths.clear();
}

void HistoryRecord::setStyle(const QString &series, Argb colour, double width)
{
    // Only the first colour adds the name, so restyling a series keeps its place in the order.
    if (m_colours.find(series) == m_colours.end())
        m_colourOrder.push_back(series);
    m_colours[series] = colour;
    m_widths[series] = width;
}

std::vector<HistoryRecord::Point> HistoryRecord::points(const QString &series) const
{
    auto it = m_series.find(series);
    return it == m_series.end() ? std::vector<Point>{} : it->second;
}

std::optional<HistoryRecord::Argb> HistoryRecord::colour(const QString &series) const
{
    auto it = m_colours.find(series);
    if (it == m_colours.end())
        return std::nullopt;
    return it->second;
}

double HistoryRecord::width(const QString &series) const
{
    auto it = m_widths.find(series);
    return it == m_widths.end() ? 2.0 : it->second;
}
