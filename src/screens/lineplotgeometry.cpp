/*
 * Turns rounds of readings into plot geometry, maps plot positions to pixels and finds the reading
 * nearest to a pixel. linePlotGeometry splits each round into runs at missing readings and gathers
 * the value ranges, then axisOf widens these to whole steps; the limits' band is cut to the
 * finished axes and so comes last. Drawing and hit testing share linePlotToPixels, so they agree
 * on where a reading lies.
 */
#include "lineplotgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kXTicks = 6;
constexpr int kYTicks = 5;

bool present(const std::optional<double> &v)
{
    // NaN and infinite values count as missing, which keeps them out of the ranges and breaks the
    // line.
    return v && std::isfinite(*v);
}

// Decimals that tell the ticks of this step apart (2.5 needs one).
int stepDecimals(double step)
{
    int decimals = 0;
    while (decimals < 6
           && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

// From lo to hi widened to whole steps, with a tick at every step.
LinePlotAxis axisOf(double lo, double hi, int count)
{
    LinePlotAxis axis;
    const double step = linePlotStep(hi - lo, count);
    // For -5 to 105 and a count of 5 the step is 25 and the axis runs from -25 to 125 with seven
    // ticks, so the count is a target and not a promise. The 1e-9 keeps rounding error from adding
    // a step when an end already lies on one.
    axis.min = std::floor(lo / step + 1e-9) * step;
    axis.max = std::ceil(hi / step - 1e-9) * step;
    // An axis always gets a positive length, which linePlotToPixels needs for its divisions.
    if (axis.max <= axis.min)
        axis.max = axis.min + step;
    const int decimals = stepDecimals(step);
    const auto first = static_cast<long long>(std::llround(axis.min / step));
    const auto last = static_cast<long long>(std::llround(axis.max / step));
    for (long long k = first; k <= last; ++k) {
        // Each tick is computed from its whole number, so errors do not add up along the axis.
        const double at = static_cast<double>(k) * step;
        QString text = QString::number(at, 'f', decimals);
        if (text.startsWith(QLatin1Char('-')) && text.mid(1).toDouble() == 0.0)
            text.remove(0, 1); // no "-0"
        axis.ticks.push_back({at == 0.0 ? 0.0 : at, text});
    }
    return axis;
}

} // namespace

double linePlotStep(double span, int count)
{
    // Written as a negated comparison so that NaN is caught too.
    if (!(span > 0.0) || !std::isfinite(span) || count < 1)
        return 1.0;
    const double rough = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Takes the smallest round step that is not below the rough one: a span of 100 with a count of
    // 6 gives 16.7, so 10 is too small and 20 is chosen.
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= rough * (1.0 - 1e-9))
            return m * power;
    }
    return 10.0 * power;
}

LinePlotGeometry linePlotGeometry(const LinePlotInput &input)
{
    LinePlotGeometry g;
    double xHi = 0.0;
    std::optional<double> yLo;
    std::optional<double> yHi;
    auto take = [&](double v) {
        yLo = yLo ? std::min(*yLo, v) : v;
        yHi = yHi ? std::max(*yHi, v) : v;
    };
    for (const LinePlotRound &round : input.rounds) {
        LinePlotGeometry::Round out{round.name, round.baseline, {}};
        std::vector<QPointF> run;
        for (const LinePlotPoint &p : round.points) {
            // Done before the test for a value, so positions without a reading still extend the x
            // axis.
            xHi = std::max(xHi, p.metres);
            if (!present(p.value)) {
                if (!run.empty())
                    out.runs.push_back(std::move(run));
                // A moved-from vector has no guaranteed content, so it is cleared before it is
                // used for the next run.
                run.clear();
                continue;
            }
            take(*p.value);
            run.emplace_back(p.metres, *p.value);
        }
        if (!run.empty())
            out.runs.push_back(std::move(run));
        // One round with a reading is enough to make this false; limits alone do not.
        g.empty = g.empty && out.runs.empty();
        g.rounds.push_back(std::move(out));
    }
    // The limits stay in view, so that a value's distance from them shows.
    for (const auto &limit : {input.lower, input.upper}) {
        if (present(limit))
            take(*limit);
    }
    double lo = yLo.value_or(0.0);
    double hi = yHi.value_or(1.0);
    // Adds 5 % of the range at each end. When all values are equal it uses a tenth of the value
    // but at least 1, so a flat 50 gives 45 to 55 before the axis is widened.
    const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(lo) * 0.1);
    lo -= pad;
    hi += pad;
    g.y = axisOf(lo, hi, kYTicks);
    g.x = axisOf(0.0, xHi > 0.0 ? xHi : 100.0, kXTicks);

    if (present(input.lower) || present(input.upper)) {
        // A missing limit is replaced by the axis end, so a single limit gives a band that reaches
        // the edge of the plot.
        const double from = std::clamp(present(input.lower) ? *input.lower : g.y.min, g.y.min, g.y.max);
        const double to = std::clamp(present(input.upper) ? *input.upper : g.y.max, g.y.min, g.y.max);
        if (to > from)
            g.band = LinePlotBand{from, to};
    }
    return g;
}

QPointF linePlotToPixels(const LinePlotGeometry &geometry, QSizeF size, QPointF point)
{
    const double x = (point.x() - geometry.x.min) / (geometry.x.max - geometry.x.min) * size.width();
    const double y = (geometry.y.max - point.y()) / (geometry.y.max - geometry.y.min) * size.height();
    return {x, y};
}

std::optional<LinePlotHit> linePlotPointAt(const LinePlotInput &input, const LinePlotGeometry &geometry, QSizeF size,
                                           QPointF pixel, double radius)
{
    std::optional<LinePlotHit> best;
    // Starts at the radius, so readings farther away are not considered.
    double bestDistance = radius;
    bool bestBaseline = true;
    for (std::size_t r = 0; r < input.rounds.size(); ++r) {
        const LinePlotRound &round = input.rounds[r];
        for (std::size_t i = 0; i < round.points.size(); ++i) {
            const LinePlotPoint &p = round.points[i];
            if (!present(p.value))
                continue;
            const QPointF at = linePlotToPixels(geometry, size, {p.metres, *p.value});
            const double d = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
            const bool closer = d < bestDistance - 1e-9;
            // Where a baseline reading and a current one fall on the same spot, the current one
            // wins, as it is also drawn on top.
            const bool sameButCurrent = std::abs(d - bestDistance) <= 1e-9 && bestBaseline && !round.baseline;
            // The test for no hit yet accepts a baseline reading exactly at the radius, which
            // counts neither as closer nor as a current one.
            if (d <= radius && (closer || sameButCurrent || !best)) {
                // The indices refer to the input, missing readings included, not to the runs of
                // the geometry.
                best = LinePlotHit{static_cast<int>(r), static_cast<int>(i)};
                bestDistance = d;
                bestBaseline = round.baseline;
            }
        }
    }
    return best;
}
