#include "csvrows.h"

#include "model/devicestate.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

using P = PolledBlock;

struct Column
{
    QString name;
    std::vector<PolledBlock> blocks;
    std::function<QString(const DeviceState &)> value;
};

QString num(const Opt<double> &v, int decimals)
{
    return v && std::isfinite(*v) ? QString::number(*v, 'f', decimals) : QString();
}
QString whole(const Opt<int> &v) { return v ? QString::number(*v) : QString(); }
QString whole64(const Opt<qint64> &v) { return v ? QString::number(*v) : QString(); }
QString flag(const Opt<bool> &v) { return v ? (*v ? QStringLiteral("1") : QStringLiteral("0")) : QString(); }
QString text(const Opt<QString> &v) { return v ? csvTextField(*v) : QString(); }
template <typename E>
QString name(E v)
{
    return enumName(v) == QLatin1String("unknown") ? QString() : enumName(v);
}
template <typename Range>
QString joined(const Range &parts, QChar separator, bool hex)
{
    QStringList out;
    for (const auto &part : parts) {
        if (!part)
            return {};
        out << (hex ? QStringLiteral("%1").arg(*part, 2, 16, QLatin1Char('0')).toUpper() : QString::number(*part));
    }
    return out.join(separator);
}

void addEoc(std::vector<Column> &c, const char *prefix, PolledBlock block, EocInterface EthernetStatus::*which)
{
    auto eoc = [which](const DeviceState &s) -> const EocInterface & { return s.network.ethernet.*which; };
    const QString p = QString::fromUtf8(prefix);
    auto n = [&p](const char *field) { return p + QString::fromUtf8(field); };
    c.push_back({n(".enabled"), {block}, [eoc](const DeviceState &s) { return flag(eoc(s).enabled); }});
    c.push_back({n(".ipAddress"), {block}, [eoc](const DeviceState &s) { return joined(eoc(s).ipAddress, QLatin1Char('.'), false); }});
    c.push_back({n(".prefixLength"), {block}, [eoc](const DeviceState &s) { return whole(eoc(s).prefixLength); }});
    c.push_back({n(".gateway"), {block}, [eoc](const DeviceState &s) { return joined(eoc(s).gateway, QLatin1Char('.'), false); }});
    c.push_back({n(".macAddress"), {block}, [eoc](const DeviceState &s) { return joined(eoc(s).macAddress, QLatin1Char(':'), true); }});
    c.push_back({n(".firmwareVersion"), {block}, [eoc](const DeviceState &s) { return text(eoc(s).firmwareVersion); }});
    c.push_back({n(".bandplan"), {block}, [eoc](const DeviceState &s) { return name(eoc(s).bandplan); }});
    c.push_back({n(".rxSpeed_Mbps"), {block}, [eoc](const DeviceState &s) { return whole(eoc(s).rxSpeed); }});
    c.push_back({n(".txSpeed_Mbps"), {block}, [eoc](const DeviceState &s) { return whole(eoc(s).txSpeed); }});
}

std::vector<Column> makeColumns()
{
    static const char *kPortNames[4][2] = {{"switch.port1.linkUp", "switch.port1.speed"},
                                           {"switch.port2.linkUp", "switch.port2.speed"},
                                           {"switch.port3.linkUp", "switch.port3.speed"},
                                           {"switch.port4.linkUp", "switch.port4.speed"}};
    static const char *kPoeNames[4][3] = {{"poe1.enabled", "poe1.detection", "poe1.powerOut_W"},
                                          {"poe2.enabled", "poe2.detection", "poe2.powerOut_W"},
                                          {"poe3.enabled", "poe3.detection", "poe3.powerOut_W"},
                                          {"poe4.enabled", "poe4.detection", "poe4.powerOut_W"}};
    static const char *kMemoryNames[9] = {"memory.HEAP", "memory.APP", "memory.SVC_PORT", "memory.BLE", "memory.COMMS_DL",
                                          "memory.COMMS_UL", "memory.LMAC", "memory.UMAC", "memory.POE"};
    std::vector<Column> c;
    c.push_back({"identity.partNumber", {P::identity}, [](const DeviceState &s) { return text(s.unit.identity.partNumber); }});
    c.push_back({"identity.serialNumber", {P::identity}, [](const DeviceState &s) { return text(s.unit.identity.serialNumber); }});
    c.push_back({"identity.uniqueId", {P::identity, P::identityTail},
                 [](const DeviceState &s) { return joined(s.unit.identity.uniqueId, QLatin1Char('-'), true); }});
    c.push_back({"identity.firmwareVersion", {P::identity, P::identityTail},
                 [](const DeviceState &s) { return text(s.unit.identity.firmwareVersion); }});
    c.push_back({"identity.mainPowerSource", {P::identity, P::identityTail},
                 [](const DeviceState &s) { return name(s.unit.identity.mainPowerSource); }});
    c.push_back({"identity.deviceName", {P::deviceName}, [](const DeviceState &s) { return text(s.unit.identity.deviceName); }});
    c.push_back({"unit.temperature_C", {P::identity}, [](const DeviceState &s) { return num(s.unit.environment.temperature, 1); }});
    c.push_back({"unit.humidity_pct", {P::identity}, [](const DeviceState &s) { return num(s.unit.environment.humidity, 1); }});
    c.push_back({"unit.uptime_s", {P::identity}, [](const DeviceState &s) { return whole64(s.unit.uptime); }});
    for (std::size_t i = 0; i < 9; ++i)
        c.push_back({kMemoryNames[i], {P::identity}, [i](const DeviceState &s) { return whole64(s.unit.taskMemory.counts[i]); }});
    c.push_back({"alarms.criticalPresent", {P::alarms}, [](const DeviceState &s) { return flag(s.unit.alarms.criticalPresent); }});
    c.push_back({"alarms.majorPresent", {P::alarms}, [](const DeviceState &s) { return flag(s.unit.alarms.majorPresent); }});
    c.push_back({"alarms.minorPresent", {P::alarms}, [](const DeviceState &s) { return flag(s.unit.alarms.minorPresent); }});
    c.push_back({"alarms.activeCount", {P::alarms},
                 [](const DeviceState &s) { return QString::number(allActiveAlarms(s).size()); }});
    using R = Opt<double> SupplyRails::*;
    const std::initializer_list<std::tuple<const char *, R, int>> rails = {
        {"rails.line_V", &SupplyRails::lineVoltage, 2},
        {"rails.radio_V", &SupplyRails::radioVoltage, 2},
        {"rails.mcu_V", &SupplyRails::mcuVoltage, 2},
        {"rails.downlinkLna_V", &SupplyRails::downlinkLnaVoltage, 2},
        {"rails.downlinkPa_V", &SupplyRails::downlinkPaVoltage, 2},
        {"rails.uplinkLna_V", &SupplyRails::uplinkLnaVoltage, 2},
        {"rails.uplinkPa_V", &SupplyRails::uplinkPaVoltage, 2},
        {"rails.minorSmps_V", &SupplyRails::minorSmpsVoltage, 2},
        {"rails.majorSmps_V", &SupplyRails::majorSmpsVoltage, 2},
        {"rails.supplyCurrent_A", &SupplyRails::supplyCurrent, 3},
        {"rails.downlinkSubsystemCurrent_A", &SupplyRails::downlinkSubsystemCurrent, 3},
        {"rails.uplinkSubsystemCurrent_A", &SupplyRails::uplinkSubsystemCurrent, 3},
        {"rails.passCurrent_A", &SupplyRails::passCurrent, 3},
        {"rails.downlinkPower_W", &SupplyRails::downlinkPower, 2},
        {"rails.uplinkPower_W", &SupplyRails::uplinkPower, 2},
    };
    for (const auto &[label, member, decimals] : rails) {
        c.push_back({label, {P::rails}, [member = member, decimals = decimals](const DeviceState &s) {
                         return num(s.unit.rails.*member, decimals);
                     }});
    }
    c.push_back({"vhf.downlinkBaseFrequency_Hz", {P::vhfFrequencies}, [](const DeviceState &s) { return num(s.network.vhf.downlinkBaseFrequency, 0); }});
    c.push_back({"vhf.uplinkBaseFrequency_Hz", {P::vhfFrequencies}, [](const DeviceState &s) { return num(s.network.vhf.uplinkBaseFrequency, 0); }});
    c.push_back({"vhf.downlinkChannel", {P::vhfFrequencies}, [](const DeviceState &s) { return whole(s.network.vhf.downlinkChannel); }});
    c.push_back({"vhf.uplinkChannel", {P::vhfFrequencies}, [](const DeviceState &s) { return whole(s.network.vhf.uplinkChannel); }});
    c.push_back({"vhf.connected", {P::vhfStatus}, [](const DeviceState &s) { return flag(s.network.vhf.connected); }});
    c.push_back({"vhf.networkState", {P::vhfStatus}, [](const DeviceState &s) { return name(s.network.vhf.networkState); }});
    c.push_back({"vhf.beaconInputLevel_dBm", {P::vhfStatus}, [](const DeviceState &s) { return num(s.network.vhf.beaconInputLevel, 1); }});
    c.push_back({"vhf.txPowerMinimum_dBm", {P::vhfStatus}, [](const DeviceState &s) { return num(s.network.vhf.txPowerMinimum, 1); }});
    c.push_back({"vhf.txPowerMaximum_dBm", {P::vhfStatus}, [](const DeviceState &s) { return num(s.network.vhf.txPowerMaximum, 1); }});
    c.push_back({"vhf.txPower_dBm", {P::vhfSettings}, [](const DeviceState &s) { return num(s.network.vhf.txPower, 1); }});
    c.push_back({"vhf.pilotEnabled", {P::vhfSettings}, [](const DeviceState &s) { return flag(s.network.vhf.pilotEnabled); }});
    c.push_back({"vhf.pilotChannel", {P::vhfSettings}, [](const DeviceState &s) { return whole(s.network.vhf.pilotChannel); }});
    addEoc(c, "eoc1", P::eocInterface1, &EthernetStatus::eoc1);
    addEoc(c, "eoc2", P::eocInterface2, &EthernetStatus::eoc2);
    c.push_back({"switch.ethernetPresent", {P::switchPorts}, [](const DeviceState &s) { return flag(s.network.ethernet.ethSwitch.ethernetPresent); }});
    c.push_back({"switch.passThroughEnabled", {P::switchPorts}, [](const DeviceState &s) { return flag(s.network.ethernet.ethSwitch.passThroughEnabled); }});
    c.push_back({"switch.vlansEnabled", {P::switchPorts}, [](const DeviceState &s) { return flag(s.network.ethernet.ethSwitch.vlansEnabled); }});
    for (std::size_t i = 0; i < 4; ++i) {
        c.push_back({kPortNames[i][0], {P::switchPorts}, [i](const DeviceState &s) { return flag(s.network.ethernet.ethSwitch.ports[i].linkUp); }});
        c.push_back({kPortNames[i][1], {P::switchPorts}, [i](const DeviceState &s) { return name(s.network.ethernet.ethSwitch.ports[i].speed); }});
    }
    for (std::size_t i = 0; i < 4; ++i) {
        c.push_back({kPoeNames[i][0], {P::switchPorts}, [i](const DeviceState &s) { return flag(s.network.ethernet.ethSwitch.poe[i].poeEnabled); }});
        c.push_back({kPoeNames[i][1], {P::switchPorts}, [i](const DeviceState &s) { return name(s.network.ethernet.ethSwitch.poe[i].detection); }});
        c.push_back({kPoeNames[i][2], {P::switchPorts}, [i](const DeviceState &s) { return num(s.network.ethernet.ethSwitch.poe[i].powerOut, 2); }});
    }
    c.push_back({"beacon.advertisingEnabled", {P::beaconSettings}, [](const DeviceState &s) { return flag(s.network.ble.beacon.advertisingEnabled); }});
    c.push_back({"beacon.interval_ms", {P::beaconSettings}, [](const DeviceState &s) { return whole(s.network.ble.beacon.advertisingInterval); }});
    c.push_back({"beacon.major", {P::beaconSettings}, [](const DeviceState &s) { return whole(s.network.ble.beacon.major); }});
    c.push_back({"beacon.minor", {P::beaconSettings}, [](const DeviceState &s) { return whole(s.network.ble.beacon.minor); }});
    c.push_back({"beacon.txPower_dBm", {P::beaconSettings}, [](const DeviceState &s) { return whole(s.network.ble.beaconTxPower); }});
    c.push_back({"gain.switchPosition", {P::gainStatus}, [](const DeviceState &s) { return name(s.amplifier.gainControl.switchPosition); }});
    c.push_back({"gain.algorithm", {P::gainStatus}, [](const DeviceState &s) { return name(s.amplifier.gainControl.algorithm); }});
    c.push_back({"gain.agcState", {P::gainStatus}, [](const DeviceState &s) { return name(s.amplifier.gainControl.agcState); }});
    c.push_back({"gain.downlink_dB", {P::gainStatus}, [](const DeviceState &s) { return num(s.amplifier.gainControl.downlink.gain, 1); }});
    c.push_back({"gain.uplink_dB", {P::gainStatus}, [](const DeviceState &s) { return num(s.amplifier.gainControl.uplink.gain, 1); }});
    c.push_back({"gain.rfPowerTarget_dBm", {P::gainStatus}, [](const DeviceState &s) { return num(s.amplifier.gainControl.rfPowerTarget, 1); }});
    c.push_back({"gain.beaconTarget_dBm", {P::gainStatus}, [](const DeviceState &s) { return num(s.amplifier.gainControl.beaconTarget, 1); }});
    c.push_back({"gain.downlinkFloor_dB", {P::gainSettings}, [](const DeviceState &s) { return num(s.amplifier.gainControl.downlink.gainFloor, 1); }});
    c.push_back({"rf.inputState", {P::rfPower}, [](const DeviceState &s) { return name(s.amplifier.rfPower.input.lastSampleState); }});
    c.push_back({"rf.input_dBm", {P::rfPower}, [](const DeviceState &s) { return num(s.amplifier.rfPower.input.power, 1); }});
    c.push_back({"rf.outputState", {P::rfPower}, [](const DeviceState &s) { return name(s.amplifier.rfPower.output.lastSampleState); }});
    c.push_back({"rf.output_dBm", {P::rfPower}, [](const DeviceState &s) { return num(s.amplifier.rfPower.output.power, 1); }});
    c.push_back({"rf.threshold1_dBm", {P::rfThresholds}, [](const DeviceState &s) { return num(s.amplifier.thresholds.t1, 1); }});
    c.push_back({"rf.threshold2_dBm", {P::rfThresholds}, [](const DeviceState &s) { return num(s.amplifier.thresholds.t2, 1); }});
    c.push_back({"rf.threshold3_dBm", {P::rfThresholds}, [](const DeviceState &s) { return num(s.amplifier.thresholds.t3, 1); }});
    c.push_back({"rf.threshold4_dBm", {P::rfThresholds}, [](const DeviceState &s) { return num(s.amplifier.thresholds.t4, 1); }});
    return c;
}

const std::vector<Column> &columns()
{
    static const std::vector<Column> kColumns = makeColumns();
    return kColumns;
}

constexpr int kFixedColumns = 6; // time_utc, event, block, alarm_slot, alarm_severity, alarm_text

QString row(qint64 epochMs, const QString &event, const QString &block, const QStringList &alarm,
            const std::function<QString(const Column &)> &value)
{
    QStringList fields{csvTime(epochMs), event, block};
    fields << (alarm.isEmpty() ? QStringList{QString(), QString(), QString()} : alarm);
    for (const Column &column : columns())
        fields << (value ? value(column) : QString());
    Q_ASSERT(fields.size() == kFixedColumns + static_cast<qsizetype>(columns().size()));
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(','));
}

} // namespace

QString csvField(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString out = value;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvTextField(const QString &value)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()))
        return QLatin1Char('\'') + value;
    return value;
}

QString csvHeader()
{
    QStringList names{QStringLiteral("time_utc"), QStringLiteral("event"), QStringLiteral("block"),
                      QStringLiteral("alarm_slot"), QStringLiteral("alarm_severity"), QStringLiteral("alarm_text")};
    for (const Column &column : columns())
        names << column.name;
    return names.join(QLatin1Char(','));
}

QString csvTime(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString blockName(PolledBlock block)
{
    switch (block) {
    case P::alarms: return QStringLiteral("alarms");
    case P::identity: return QStringLiteral("identity");
    case P::identityTail: return QStringLiteral("identityTail");
    case P::rails: return QStringLiteral("rails");
    case P::deviceName: return QStringLiteral("deviceName");
    case P::vhfFrequencies: return QStringLiteral("vhfFrequencies");
    case P::vhfStatus: return QStringLiteral("vhfStatus");
    case P::vhfSettings: return QStringLiteral("vhfSettings");
    case P::eocInterface1: return QStringLiteral("eocInterface1");
    case P::eocInterface2: return QStringLiteral("eocInterface2");
    case P::switchPorts: return QStringLiteral("switchPorts");
    case P::beaconSettings: return QStringLiteral("beaconSettings");
    case P::gainStatus: return QStringLiteral("gainStatus");
    case P::rfPower: return QStringLiteral("rfPower");
    case P::gainSettings: return QStringLiteral("gainSettings");
    case P::rfThresholds: return QStringLiteral("rfThresholds");
    }
    return {};
}

QString csvBlockRow(qint64 epochMs, PolledBlock block, const DeviceState &state)
{
    return row(epochMs, QStringLiteral("read"), blockName(block), {}, [&](const Column &column) {
        return std::find(column.blocks.begin(), column.blocks.end(), block) != column.blocks.end() ? column.value(state)
                                                                                                     : QString();
    });
}

std::vector<ActiveAlarm> allActiveAlarms(const DeviceState &state)
{
    std::vector<ActiveAlarm> out;
    for (TwAlarmSeverity severity : {TwAlarmSeverity::critical, TwAlarmSeverity::major, TwAlarmSeverity::minor}) {
        for (const ActiveAlarm &alarm : activeAlarms(state.unit.alarms, severity))
            out.push_back(alarm);
    }
    return out;
}

std::vector<AlarmChange> alarmChanges(const std::vector<ActiveAlarm> &before, const std::vector<ActiveAlarm> &after)
{
    // The same alarm: same slot, severity and diagnostic; its age moves on by itself.
    auto same = [](const ActiveAlarm &a, const ActiveAlarm &b) {
        return a.slot == b.slot && a.severity == b.severity && a.diagnostic == b.diagnostic;
    };
    auto in = [&same](const std::vector<ActiveAlarm> &list, const ActiveAlarm &alarm) {
        return std::any_of(list.begin(), list.end(), [&](const ActiveAlarm &a) { return same(a, alarm); });
    };
    std::vector<AlarmChange> changes;
    for (const ActiveAlarm &alarm : before) {
        if (!in(after, alarm))
            changes.push_back({false, alarm});
    }
    for (const ActiveAlarm &alarm : after) {
        if (!in(before, alarm))
            changes.push_back({true, alarm});
    }
    return changes;
}

QString csvAlarmRow(qint64 epochMs, const AlarmChange &change)
{
    const ActiveAlarm &a = change.alarm;
    return row(epochMs, change.raised ? QStringLiteral("alarm raised") : QStringLiteral("alarm cleared"),
               QStringLiteral("alarms"), {QString::number(a.slot), enumName(a.severity), a.diagnostic}, {});
}

QString csvEventRow(qint64 epochMs, const QString &event, const QString &detail)
{
    return row(epochMs, event, QString(), detail.isEmpty() ? QStringList{} : QStringList{QString(), QString(), detail}, {});
}
