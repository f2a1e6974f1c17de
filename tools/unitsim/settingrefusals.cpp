/*
 * Finds the TX power word inside a write of any length and checks it against the profile's bounds;
 * writes that do not touch that register pass.
 */
#include "settingrefusals.h"

#include "registerlayout.h"

#include <cmath>

namespace {

int tenths(double value)
{
    return int(std::lround(value * 10.0));
}

} // namespace

std::optional<QString> refusedSetting(const UnitProfile &profile, quint32 start, std::span<const quint16> values)
{
    const quint32 address = HoldingAddress::vhfTxPower;
    if (address < start || address >= start + values.size())
        return std::nullopt;
    // The radio's TX power stays within the bounds the unit reports in input 154 and 155.
    const int power = signed15(values[address - start]);
    // Compared in whole tenths of a dBm, bounds included: a maximum of 30.0 becomes 300, so 300
    // passes and 301 is refused.
    if (power >= tenths(profile.txPowerMinimum) && power <= tenths(profile.txPowerMaximum))
        return std::nullopt;
    return QStringLiteral("VHF TX power %1 dBm outside %2 .. %3")
        .arg(power / 10.0, 0, 'f', 1)
        .arg(profile.txPowerMinimum, 0, 'f', 1)
        .arg(profile.txPowerMaximum, 0, 'f', 1);
}
