/*
 * Holds the table that ties a setting's name to its check, the conversion of a text to a pending
 * value, the session write that sends it and the reading of the value the unit holds. A text has
 * to pass an entry's check before it goes to makePending, because the conversions do not report
 * bad input themselves. settingsBlocks collects the polled blocks these steps depend on, and
 * currentText turns the held value back into text. Nothing is sent from here: an entry carries the
 * write as a member pointer for its caller to invoke.
 */
#include "settingwrites.h"

#include "model/devicestate.h"
#include "model/screenindex.h"
#include "model/vhfchannel.h"
#include "model/visiblescreens.h"
#include "views/devicevalues.h"

#include <QStringList>
#include <algorithm>

namespace {

using P = PolledBlock;

// Ignores case and surrounding blanks, so " ON " gives true. Text outside the two word lists, the
// empty text included, gives none rather than false, which lets checkSwitch tell a typing error
// from "off".
std::optional<bool> switchValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Accepts exactly the words switchValue can read, so a text that passes here always gives the
// pending flag a value. As in the other checks, no message means the text is accepted.
ValidationMessage checkSwitch(const DeviceState &, const QString &text)
{
    if (switchValue(text))
        return std::nullopt;
    return QStringLiteral("on or off");
}

// The bounds are those the unit itself reported, so the blocks holding them must have been read
// before the check means anything.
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

// The range depends on the unit's uplink base frequency. With a base of 150 MHz, 4095 steps of
// 12.5 kHz reach 201.1875 MHz.
ValidationMessage checkPilotFrequency(const DeviceState &state, const QString &text)
{
    const auto base = state.network.vhf.uplinkBaseFrequency;
    if (auto message = validateRasterFrequency(text, base))
        return message;
    // The unit is sent a channel, not a frequency, and a channel can only be counted from a known
    // base. Text that passes the validator is therefore still refused here when the base is
    // absent.
    if (!base || !rasterChannel(text.toDouble(), *base))
        return QStringLiteral("the unit's uplink base frequency is not known");
    return std::nullopt;
}

// The beacon's TX power is chosen from a list on the screen: one of the enumeration's codes.
ValidationMessage checkBeaconTxPower(const DeviceState &, const QString &text)
{
    bool isNumber = false;
    const int dBm = text.trimmed().toInt(&isNumber);
    // toInt gives 0 for text it cannot parse, and 0 dBm is one of the offered powers, so isNumber
    // has to be tested as well as the code.
    if (isNumber && findEnumByCode<TwBleTagTxPower>(dBm))
        return std::nullopt;
    // The message lists the codes from the enumeration itself, so it stays in step with what the
    // check accepts.
    QStringList codes;
    for (TwBleTagTxPower power : enumValues<TwBleTagTxPower>())
        codes << QString::number(enumCode(power));
    return QStringLiteral("one of %1 (dBm)").arg(codes.join(QStringLiteral(", ")));
}

// The value at a path of the device value table.
template <const char *path>
std::optional<QJsonValue> tableValue(const DeviceState &state)
{
    // The static belongs to one instance of the template, so each path is looked up once, on first
    // use, and later calls go straight to the getter.
    static const DeviceValue &value = deviceValue(QString::fromLatin1(path));
    return jsonValue(value.get(state));
}

// The pilot as the row shows it: its frequency in MHz, not its channel, which means another
// frequency on a unit with another base.
std::optional<QJsonValue> pilotFrequency(const DeviceState &state)
{
    // With a base of 150 MHz, channel 1 reads as 150.0125. The result is none when no frequency
    // can be formed, and the row then shows "-".
    const auto mhz = channelFrequencyMhz(state.network.vhf.uplinkBaseFrequency, state.network.vhf.pilotChannel);
    if (!mhz)
        return std::nullopt;
    return QJsonValue(*mhz);
}

// The paths are named arrays because a string literal cannot be a template argument of tableValue,
// while an array with static storage can.
constexpr char kGainFloor[] = "amplifier.gainControl.downlink.gainFloor";
constexpr char kTxPower[] = "network.vhf.txPower";
constexpr char kPilot[] = "network.vhf.pilotEnabled";
constexpr char kName[] = "unit.identity.deviceName";
constexpr char kMinor[] = "network.ble.beacon.minor";
constexpr char kMajor[] = "network.ble.beacon.major";
constexpr char kInterval[] = "network.ble.beacon.advertisingInterval";
constexpr char kAdvertising[] = "network.ble.beacon.advertisingEnabled";
constexpr char kBeaconTxPower[] = "network.ble.beaconTxPower";

} // namespace

// The table is built on the first call and never changes afterwards, so pointers to its entries
// stay valid and can be kept in plans. Some entries share a write: pilot with pilot-frequency, and
// beacon-interval with beacon-enabled. A caller that sends one of such a pair must also give the
// other a pending value.
const std::vector<SettingWrite> &settingWrites()
{
    using S = ModelController;
    using K = SettingKind;
    // Entries are filled by position, so their order must follow the fields of SettingWrite. The
    // blocks name what the check needs as well as what holds the value: vhf-tx-power lists two,
    // pilot one.
    static const std::vector<SettingWrite> kSettings = {
        {"gain-floor",
         "downlink gain floor, dB: -1.0 to 10.0",
         K::real,
         TabIndex::amplifier,
         false,
         {P::gainSettings},
         [](const DeviceState &, const QString &t) { return validateGainFloor(t); },
         [](DeviceState &s, const QString &t) { s.amplifier.gainControl.downlink.pendingGainFloor = t.toDouble(); },
         &S::writeGainFloor,
         tableValue<kGainFloor>},
        {"vhf-tx-power",
         "VHF TX power, dBm: the unit's own range, from its TX power minimum to its maximum",
         K::real,
         TabIndex::vhfDiagnostics,
         false,
         {P::vhfStatus, P::vhfSettings},
         checkTxPower,
         [](DeviceState &s, const QString &t) { s.network.vhf.pendingTxPower = t.toDouble(); },
         &S::writeVhfTxPower,
         tableValue<kTxPower>},
        {"pilot",
         "VHF pilot: on or off",
         K::flag,
         TabIndex::vhfDiagnostics,
         false,
         {P::vhfSettings},
         checkSwitch,
         [](DeviceState &s, const QString &t) { s.network.vhf.pendingPilotEnabled = switchValue(t); },
         &S::writePilot,
         tableValue<kPilot>},
        {"pilot-frequency",
         "VHF pilot frequency, MHz: the unit's own range, its uplink base frequency and up to 4095 "
         "steps of 12.5 kHz above it",
         K::real,
         TabIndex::vhfDiagnostics,
         false,
         {P::vhfFrequencies, P::vhfSettings},
         checkPilotFrequency,
         [](DeviceState &s, const QString &t) {
             // checkPilotFrequency refuses a text while the base is unknown, so the fallback of 0
             // does not come into play for a checked value.
             s.network.vhf.pendingPilotChannel = rasterChannel(t.toDouble(),
                                                               s.network.vhf.uplinkBaseFrequency.value_or(0));
         },
         &S::writePilot,
         pilotFrequency},
        {"name",
         "device name: up to 20 of A-Z a-z 0-9 - _ (the unit restarts with it)",
         K::text,
         TabIndex::maintenance,
         true,
         {P::deviceName},
         [](const DeviceState &, const QString &t) { return validateDeviceName(t); },
         [](DeviceState &s, const QString &t) { s.unit.identity.pendingDeviceName = t; },
         &S::writeDeviceName,
         tableValue<kName>},
        {"beacon-minor",
         "beacon minor: 0 to 65535",
         K::integer,
         TabIndex::bluetooth,
         true,
         {P::beaconSettings},
         [](const DeviceState &, const QString &t) { return validateInteger0To65535(t); },
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingMinor = t.toInt(); },
         &S::writeBeaconMinor,
         tableValue<kMinor>},
        {"beacon-major",
         "beacon major: 0 to 65535",
         K::integer,
         TabIndex::bluetooth,
         true,
         {P::beaconSettings},
         [](const DeviceState &, const QString &t) { return validateInteger0To65535(t); },
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingMajor = t.toInt(); },
         &S::writeBeaconMajor,
         tableValue<kMajor>},
        {"beacon-interval",
         "beacon advertising interval, ms: 100 to 5000",
         K::integer,
         TabIndex::bluetooth,
         false,
         {P::beaconSettings},
         [](const DeviceState &, const QString &t) { return validateInteger100To5000(t); },
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingAdvertisingInterval = t.toInt(); },
         &S::writeBeaconAdvertising,
         tableValue<kInterval>},
        {"beacon-enabled",
         "beacon advertising: on or off",
         K::flag,
         TabIndex::bluetooth,
         false,
         {P::beaconSettings},
         checkSwitch,
         [](DeviceState &s, const QString &t) { s.network.ble.beacon.pendingAdvertisingEnabled = switchValue(t); },
         &S::writeBeaconAdvertising,
         tableValue<kAdvertising>},
        {"beacon-tx-power",
         "beacon TX power, dBm: 0, -5, -10, -15, -20 or -25",
         K::integer,
         TabIndex::bluetooth,
         false,
         {P::beaconSettings},
         checkBeaconTxPower,
         [](DeviceState &s, const QString &t) { s.network.ble.pendingBeaconTxPower = t.trimmed().toInt(); },
         &S::writeBeaconTxPower,
         tableValue<kBeaconTxPower>},
    };
    return kSettings;
}

// The match is exact and case-sensitive. An unknown name gives null, which the caller has to test.
const SettingWrite *findSetting(const QString &name)
{
    for (const SettingWrite &setting : settingWrites()) {
        if (name == QLatin1String(setting.name))
            return &setting;
    }
    return nullptr;
}

// The kind decides how the JSON value is read, not the value's own type. A value of another type
// falls back to Qt's defaults: 0 for a number, "off" for a flag, empty for a text.
QString settingText(SettingKind kind, const std::optional<QJsonValue> &value)
{
    if (!value || value->isNull() || value->isUndefined())
        return QStringLiteral("-");
    switch (kind) {
    case SettingKind::real:
        return shortestRealText(value->toDouble());
    case SettingKind::integer:
        // JSON numbers are read as doubles, so the value goes through one and a fraction is cut
        // off: 100.9 would become "100". The cast also keeps whole numbers free of a decimal point
        // or exponent.
        return QString::number(qint64(value->toDouble()));
    case SettingKind::flag:
        return value->toBool() ? QStringLiteral("on") : QStringLiteral("off");
    case SettingKind::text:
        return value->toString();
    }
    return QStringLiteral("-");
}

QString currentText(const SettingWrite &setting, const DeviceState &state)
{
    return settingText(setting.kind, setting.current(state));
}

// Blocks come out without repeats, in the order the table first names them. For a unit showing
// just the VHF screen that is vhfStatus, vhfSettings, vhfFrequencies: pilot adds nothing new, and
// pilot-frequency adds its first block only.
std::vector<PolledBlock> settingsBlocks(const DeviceState &state)
{
    const std::vector<int> tabs = visibleTabs(state);
    std::vector<PolledBlock> blocks;
    for (const SettingWrite &setting : settingWrites()) {
        // A setting whose screen the unit does not offer is skipped, so no block is requested on
        // its account.
        if (std::find(tabs.begin(), tabs.end(), setting.tab) == tabs.end())
            continue;
        for (PolledBlock block : setting.blocks) {
            if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        }
    }
    return blocks;
}
