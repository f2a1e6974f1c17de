/*
 * Holds the table of settings the tool can write, one row per name, with the text checks and
 * conversions its rows share. A caller finds a row by name, runs its reads to fill the
 * DeviceState, and hands the typed text to check. Only accepted text may go on to makePending,
 * which parses it again and looks at no error. The row's write follows, and after the same reads
 * have run again readBack gives the unit's value as text.
 */
#include "settingwrites.h"

#include "model/devicestate.h"
#include "model/vhfchannel.h"

#include <QStringList>

namespace {

// The block is captured by value, so the callable still works from the static table long after
// this function has returned.
BlockRead block(PolledBlock b)
{
    return [b](ModelController &controller, ModelController::ReadDone done) { controller.read(b, std::move(done)); };
}

// Case and outer blanks are ignored: " ON " gives true, "no" gives false and "2" gives no value.
// The check and the makePending of the switch rows both go through here, so a word the check
// accepts is one the write can convert.
std::optional<bool> switchValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// The state goes unused, since a switch has no bounds; the parameter is there because
// SettingWrite::check is a plain function pointer with this signature.
ValidationMessage checkSwitch(const DeviceState &, const QString &text)
{
    if (switchValue(text))
        return std::nullopt;
    return QStringLiteral("on or off");
}

// The bounds come from the state, so the row's reads must have run before this check.
ValidationMessage checkTxPower(const DeviceState &state, const QString &text)
{
    const VhfNetwork &vhf = state.network.vhf;
    if (auto message = validateRealWithinBounds(text, vhf.txPowerMinimum, vhf.txPowerMaximum))
        return message;
    bool isNumber = false;
    text.toDouble(&isNumber);
    if (!isNumber) // without bounds the validator lets "1-2" through
        return QStringLiteral("Only 0-9,.,- allowed");
    return std::nullopt;
}

// The unit's uplink base is the reference for the raster, so the same text can pass on one unit
// and fail on another.
ValidationMessage checkPilotFrequency(const DeviceState &state, const QString &text)
{
    const auto base = state.network.vhf.uplinkBaseFrequency;
    if (auto message = validateRasterFrequency(text, base))
        return message;
    // Makes sure that rasterChannel has a result for this text and base, because makePending
    // repeats the call and stores what it returns.
    if (!base || !rasterChannel(text.toDouble(), *base))
        return QStringLiteral("the unit's uplink base frequency is not known");
    return std::nullopt;
}

// The beacon's TX power is chosen from a list on the screen: one of the enumeration's codes.
ValidationMessage checkBeaconTxPower(const DeviceState &, const QString &text)
{
    // A number alone is not enough: "-5" is a code of the enumeration and passes, while "-7"
    // parses but falls through to the list of codes below.
    bool isNumber = false;
    const int dBm = text.trimmed().toInt(&isNumber);
    if (isNumber && findEnumByCode<TwBleTagTxPower>(dBm))
        return std::nullopt;
    // Built from the enumeration, so this message follows a change of the codes; the help text of
    // the beacon-tx-power row lists them by hand and must be changed with them.
    QStringList codes;
    for (TwBleTagTxPower power : enumValues<TwBleTagTxPower>())
        codes << QString::number(enumCode(power));
    return QStringLiteral("one of %1 (dBm)").arg(codes.join(QStringLiteral(", ")));
}

// Gives "-" for a value that has not been read. A type other than bool, double or int takes the
// last branch and must convert to QString, as the device name does.
template <typename T>
QString text(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("-");
    if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("on") : QStringLiteral("off");
    else if constexpr (std::is_same_v<T, double>)
        return shortestRealText(*value);
    else if constexpr (std::is_same_v<T, int>)
        return QString::number(*value);
    else
        return *value;
}

} // namespace

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid. The members of a row stand in the order of SettingWrite's fields. Its lambdas may capture
// nothing, or they would not convert to function pointers. Two rows can share a write, as pilot
// and pilot-frequency do, each filling only its own pending field.
const std::vector<SettingWrite> &settingWrites()
{
    using S = ModelController;
    static const std::vector<SettingWrite> kSettings = {
        {"gain-floor",
         "downlink gain floor, dB",
         {block(PolledBlock::gainSettings)},
         [](const DeviceState &, const QString &t) { return validateGainFloor(t); },
         [](DeviceState &s, const QString &t) { s.amplifier.gainControl.downlink.pendingGainFloor = t.toDouble(); },
         &S::writeGainFloor,
         [](const DeviceState &s) { return text(s.amplifier.gainControl.downlink.gainFloor); }},
        {"vhf-tx-power",
         "VHF TX power, dBm, within the unit's bounds",
         {block(PolledBlock::vhfStatus), block(PolledBlock::vhfSettings)},
         checkTxPower,
         [](DeviceState &s, const QString &t) { s.network.vhf.pendingTxPower = t.toDouble(); },
         &S::writeVhfTxPower,
         [](const DeviceState &s) { return text(s.network.vhf.txPower); }},
        {"pilot",
         "VHF pilot, on or off",
         {block(PolledBlock::vhfSettings)},
         checkSwitch,
         [](DeviceState &s, const QString &t) { s.network.vhf.pendingPilotEnabled = switchValue(t); },
         &S::writePilot,
         [](const DeviceState &s) { return text(s.network.vhf.pilotEnabled); }},
        {"pilot-frequency",
         "VHF pilot frequency, MHz on the 12.5 kHz raster",
         {block(PolledBlock::vhfFrequencies), block(PolledBlock::vhfSettings)},
         checkPilotFrequency,
         [](DeviceState &s, const QString &t) {
             // The 0 is not meant to be used: checkPilotFrequency has already refused the text
             // when the base is unknown.
             s.network.vhf.pendingPilotChannel = rasterChannel(t.toDouble(),
                                                               s.network.vhf.uplinkBaseFrequency.value_or(0));
         },
         &S::writePilot,
         [](const DeviceState &s) {
             // The state holds a channel, not a frequency, so the MHz shown need the base as well;
             // that is why the row reads two blocks.
             return text(channelFrequencyMhz(s.network.vhf.uplinkBaseFrequency, s.network.vhf.pilotChannel));
         }},
        {"name",
         "device name, up to 20 of A-Z a-z 0-9 - _",
         {block(PolledBlock::deviceName)},
         [](const DeviceState &, const QString &t) { return validateDeviceName(t); },
         [](DeviceState &s, const QString &t) { s.unit.identity.pendingDeviceName = t; },
         &S::writeDeviceName,
         [](const DeviceState &s) { return text(s.unit.identity.deviceName); }},
        {"beacon-minor",
         "beacon minor, 0 to 65535",
         {block(PolledBlock::beaconSettings)},
         [](const DeviceState &, const QString &t) { return validateInteger0To65535(t); },
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingMinor = t.toInt(); },
         &S::writeBeaconMinor,
         [](const DeviceState &s) { return text(s.network.ble.beacon.minor); }},
        {"beacon-major",
         "beacon major, 0 to 65535",
         {block(PolledBlock::beaconSettings)},
         [](const DeviceState &, const QString &t) { return validateInteger0To65535(t); },
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingMajor = t.toInt(); },
         &S::writeBeaconMajor,
         [](const DeviceState &s) { return text(s.network.ble.beacon.major); }},
        {"beacon-interval",
         "beacon advertising interval, 100 to 5000 ms",
         {block(PolledBlock::beaconSettings)},
         [](const DeviceState &, const QString &t) { return validateInteger100To5000(t); },
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingAdvertisingInterval = t.toInt(); },
         &S::writeBeaconAdvertising,
         [](const DeviceState &s) { return text(s.network.ble.beacon.advertisingInterval); }},
        {"beacon-enabled",
         "beacon advertising, on or off",
         {block(PolledBlock::beaconSettings)},
         checkSwitch,
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingAdvertisingEnabled = switchValue(t); },
         &S::writeBeaconAdvertising,
         [](const DeviceState &s) { return text(s.network.ble.beacon.advertisingEnabled); }},
        {"beacon-tx-power",
         "beacon TX power, dBm: 0, -5, -10, -15, -20 or -25",
         {block(PolledBlock::beaconSettings)},
         checkBeaconTxPower,
         [](DeviceState &s, const QString &t) { s.network.ble.pendingBeaconTxPower = t.trimmed().toInt(); },
         &S::writeBeaconTxPower,
         [](const DeviceState &s) { return text(s.network.ble.beaconTxPower); }},
    };
    return kSettings;
}

// The name must match exactly, case included. An unknown name gives nullptr, which the caller has
// to test; a found row belongs to the static table and must not be deleted.
const SettingWrite *findSetting(const QString &name)
{
    for (const SettingWrite &setting : settingWrites()) {
        if (name == QLatin1String(setting.name))
            return &setting;
    }
    return nullptr;
}
