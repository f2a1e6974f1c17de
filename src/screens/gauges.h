#pragma once

// The linear gauges of the status screens: where their bars end, which colour each zone has,
// and where the marker sits. All positions are in the gauge's own units.

#include "model/devicestate.h"

#include <QColor>
#include <QString>
#include <vector>

struct GaugeBar
{
    double end; // every bar starts at the gauge minimum
    QColor colour;
    bool operator==(const GaugeBar &) const = default;
};

struct GaugeLabel
{
    double value;
    QString text;
};

struct LinearGaugeScale
{
    double min;
    double max;
    double interval;
    // Fraction 0..1 of the track at value, clamped to the scale.
    double fraction(double value) const;
    std::vector<GaugeLabel> labels() const;
};

inline constexpr LinearGaugeScale kRfPowerScale{-5.0, 10.0, 5.0};
inline constexpr LinearGaugeScale kBeaconScale{-50.0, 0.0, 10.0};

// The RF power bar: one bar per zone in drawing order (red, orange, green, light yellow),
// each ending at the smaller of its zone's top and the power, so the later, shorter bars
// cover the earlier ones. Zone tops come from T1, T3 and T4 when all four thresholds are
// present (limited to the scale), else -1.5, 5.5 and 9. An absent power, or one below the
// scale, gives a single empty blue-accent bar.
std::vector<GaugeBar> rfPowerBars(std::optional<double> power, const RfPowerThresholds &thresholds);

// The stripes behind the RF power history that match the gauge's zones (30 % opacity).
std::vector<HistoryRecord::Band> rfPowerBands(const RfPowerThresholds &thresholds);
