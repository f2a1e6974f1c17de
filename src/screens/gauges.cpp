/*
 * Computes bar ends, track fractions and labels for the linear gauges, and the matching colour
 * stripes for the power history. Gauge bars overlap from a common start, while the history stripes
 * lie side by side. Both take their limits from the same three thresholds with the same fallback
 * figures, so these must be changed together; only the gauge limits are clamped to the scale.
 */
#include "gauges.h"

#include "screens/screencolours.h"

#include <algorithm>
#include <cmath>

double LinearGaugeScale::fraction(double value) const
{
    // The range test also keeps the division below from a zero divisor.
    if (!std::isfinite(value) || max <= min)
        return 0.0;
    return (std::clamp(value, min, max) - min) / (max - min);
}

std::vector<GaugeLabel> LinearGaugeScale::labels() const
{
    std::vector<GaugeLabel> out;
    // Counting whole steps avoids the error of a running sum: -5 to 10 by 5 gives 3 steps and so 4
    // labels.
    const auto steps = static_cast<long long>(std::llround((max - min) / interval));
    for (long long i = 0; i <= steps; ++i) {
        const double v = min + static_cast<double>(i) * interval;
        out.push_back({v, QString::number(std::llround(v))});
    }
    return out;
}

namespace {

struct Zones
{
    double yellowTop;
    double greenTop;
    double orangeTop;
};

Zones rfZones(const RfPowerThresholds &t)
{
    if (!t.allPresent())
        return {-1.5, 5.5, 9.0};
    auto limit = [](double v) { return std::clamp(v, kRfPowerScale.min, kRfPowerScale.max); };
    return {limit(*t.t1), limit(*t.t3), limit(*t.t4)};
}

} // namespace

std::vector<GaugeBar> rfPowerBars(std::optional<double> power, const RfPowerThresholds &thresholds)
{
    if (!power || !std::isfinite(*power) || *power < kRfPowerScale.min)
        return {{kRfPowerScale.min, ScreenColour::blueAccent}};
    const double value = std::min(*power, kRfPowerScale.max);
    const Zones z = rfZones(thresholds);
    // With a power of 7 and the fallback zones the bars end at 7, 7, 5.5 and -1.5: orange hides
    // red and stays visible from 5.5 to 7.
    auto end = [value](double top) { return std::max(kRfPowerScale.min, std::min(top, value)); };
    return {{end(kRfPowerScale.max), ScreenColour::red},
            {end(z.orangeTop), ScreenColour::orange},
            {end(z.greenTop), ScreenColour::green},
            {end(z.yellowTop), ScreenColour::lightYellow}};
}

std::vector<HistoryRecord::Band> rfPowerBands(const RfPowerThresholds &t)
{
    double greenFrom = -1.5, orangeFrom = 5.5, redFrom = 9.0;
    if (t.allPresent()) {
        greenFrom = *t.t1;
        orangeFrom = *t.t3;
        redFrom = *t.t4;
    }
    return {{greenFrom, orangeFrom, argb(translucent(ScreenColour::green))},
            {orangeFrom, redFrom, argb(translucent(ScreenColour::orange))},
            {redFrom, 11.0, argb(translucent(ScreenColour::red))}};
}
