/*
 * Turns a HistoryRecord into plain lists of coordinates that a painter only has to scale.
 * chartGeometry() orders the value range first, then has seriesRuns() cut each series into
 * unbroken runs within the last 90 s, and after that clips the bands and places the grid.
 * chartValuesAt() and chartHasLine() work on that finished geometry, while chartLegend() reads the
 * record directly. Nothing is kept between calls.
 */
#include "chartgeometry.h"

#include "screens/screencolours.h"

#include <algorithm>
#include <cmath>

double chartRound(double v)
{
    // -0.004 would round to -0.0, which compares equal to 0.0 and so leaves here as plain 0.
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // no negative zero
}

namespace {

// Points must be in time order with the newest last, since the last one, even when it holds no
// value, sets x = 0.
std::vector<ChartRun> seriesRuns(const std::vector<HistoryRecord::Point> &points)
{
    std::vector<ChartRun> runs;
    if (points.empty())
        return runs;
    const double newest = points.back().time;
    ChartRun run;
    const HistoryRecord::Point *before = nullptr; // the present point just before the window

    auto closeRun = [&] {
        if (!run.points.empty())
            runs.push_back(std::move(run));
        // A moved-from run has no defined content, and continuedFromEdge must not carry over to
        // the next run.
        run = ChartRun{};
    };

    for (const auto &p : points) {
        const double x = chartRound(p.time - newest);
        const bool present = p.value.has_value() && std::isfinite(*p.value);
        if (x < -kChartWindowSeconds) {
            // An absent value just outside the window clears the candidate, so the line is not
            // drawn across a gap.
            before = present ? &p : nullptr;
            continue;
        }
        if (!present) {
            closeRun();
            before = nullptr;
            continue;
        }
        // Interpolates the value at the edge: 0 at x = -95 and 10 at x = -85 give t = 0.5 and a
        // made-up point (-90, 5). A reading exactly at -90 needs none.
        if (before && x > -kChartWindowSeconds) {
            const double bx = before->time - newest;
            const double t = (-kChartWindowSeconds - bx) / ((p.time - newest) - bx);
            const double y = *before->value + t * (*p.value - *before->value);
            run.points.emplace_back(-kChartWindowSeconds, chartRound(y));
            run.continuedFromEdge = true;
        }
        before = nullptr;
        run.points.emplace_back(x, chartRound(*p.value));
    }
    closeRun();
    return runs;
}

} // namespace

ChartGeometry chartGeometry(const HistoryRecord &record, double yMin, double yMax, const QColor &defaultColour)
{
    ChartGeometry g;
    // The limits may come in either order; std::clamp below requires the lower one first.
    g.yMin = std::min(yMin, yMax);
    g.yMax = std::max(yMin, yMax);

    for (const auto &[name, points] : record.series()) {
        ChartSeries s;
        s.name = name;
        const auto colour = record.colour(name);
        s.colour = colour ? fromArgb(*colour) : defaultColour;
        s.width = record.width(name);
        s.runs = seriesRuns(points);
        g.series.push_back(std::move(s));
    }

    for (const auto &band : record.bands()) {
        const double from = std::clamp(std::min(band.from, band.to), g.yMin, g.yMax);
        const double to = std::clamp(std::max(band.from, band.to), g.yMin, g.yMax);
        // A band wholly outside the range is clamped to a single value and dropped here.
        if (to > from)
            g.bands.push_back({from, to, band.colour});
    }

    // Whole multiples of the step, counted in integers so no "-0" label appears.
    const auto first = static_cast<long long>(std::ceil(g.yMin / kChartGridStep));
    const auto last = static_cast<long long>(std::floor(g.yMax / kChartGridStep));
    // For -12..7 first is -2 and last is 1, which gives -10, -5, 0 and 5.
    for (long long k = first; k <= last; ++k) {
        const double v = static_cast<double>(k) * kChartGridStep;
        g.labels.push_back({v, QString::number(k * static_cast<long long>(kChartGridStep))});
        g.gridLines.push_back(v);
    }
    return g;
}

std::vector<ChartLegendEntry> chartLegend(const HistoryRecord &record)
{
    std::vector<ChartLegendEntry> entries;
    // The colour is dereferenced unchecked, so colourOrder() may list only names that colour()
    // knows.
    for (const QString &name : record.colourOrder())
        entries.push_back({name, fromArgb(*record.colour(name))});
    return entries;
}

std::vector<ChartValueAt> chartValuesAt(const ChartGeometry &geometry, double x)
{
    std::vector<ChartValueAt> values;
    for (const auto &s : geometry.series) {
        const QPointF *best = nullptr;
        for (const auto &run : s.runs) {
            // Skips the made-up edge point, so the tooltip shows readings only. At equal distance
            // the earlier reading stays.
            for (std::size_t i = run.continuedFromEdge ? 1 : 0; i < run.points.size(); ++i) {
                const QPointF &p = run.points[i];
                if (!best || std::abs(p.x() - x) < std::abs(best->x() - x))
                    best = &p;
            }
        }
        if (best)
            values.push_back({s.name, s.colour, *best});
    }
    return values;
}

bool chartHasLine(const ChartGeometry &geometry)
{
    for (const auto &series : geometry.series) {
        for (const auto &run : series.runs) {
            // The edge point counts as one of the two, so a single reading after it already makes
            // a line.
            if (run.points.size() >= 2)
                return true;
        }
    }
    return false;
}
