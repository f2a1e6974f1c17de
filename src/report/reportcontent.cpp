#include "reportcontent.h"

#include "fwupgrade/firmwareimage.h"
#include "fwupgrade/shippedimage.h"
#include "views/activealarms.h"
#include "model/devicestate.h"
#include "views/durationtext.h"
#include "model/firmwareversion.h"
#include "model/productinfo.h"
#include "session/screenpolls.h"
#include "model/vhfchannel.h"
#include "model/visiblescreens.h"
#include "views/workspacetabs.h"

#include <QTimeZone>
#include <cmath>

namespace {

const QString kAbsent = QStringLiteral("-");

QString number(const Opt<double> &value, int decimals, const char *unit = nullptr)
{
    if (!value || !std::isfinite(*value))
        return kAbsent;
    QString text = QString::number(*value, 'f', decimals);
    if (unit)
        text += QLatin1Char(' ') + QString::fromUtf8(unit);
    return text;
}

QString whole(const Opt<int> &value, const char *unit = nullptr)
{
    if (!value)
        return kAbsent;
    QString text = QString::number(*value);
    if (unit)
        text += QLatin1Char(' ') + QString::fromUtf8(unit);
    return text;
}

QString whole64(const Opt<qint64> &value) { return value ? QString::number(*value) : kAbsent; }

QString text(const Opt<QString> &value) { return value && !value->isEmpty() ? *value : kAbsent; }

QString yesNo(const Opt<bool> &value)
{
    if (!value)
        return kAbsent;
    return *value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString onOff(const Opt<bool> &value)
{
    if (!value)
        return kAbsent;
    return *value ? QStringLiteral("On") : QStringLiteral("Off");
}

template <typename E>
QString shown(E value)
{
    if (enumName(value) == QLatin1String("unknown"))
        return kAbsent;
    const QString t = enumText(value);
    return t.isEmpty() ? enumName(value) : t;
}

template <std::size_t N>
QString joined(const std::array<Opt<int>, N> &parts, QChar separator, bool hex)
{
    QStringList out;
    for (const auto &part : parts) {
        if (!part)
            return kAbsent;
        out << (hex ? QStringLiteral("%1").arg(*part, 2, 16, QLatin1Char('0')).toUpper() : QString::number(*part));
    }
    return out.join(separator);
}

QString uniqueIdText(const std::vector<Opt<int>> &words)
{
    QStringList out;
    for (const auto &word : words) {
        if (!word)
            return kAbsent;
        out << QStringLiteral("%1").arg(*word, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out.isEmpty() ? kAbsent : out.join(QLatin1Char('-'));
}

QString fittedOptionsText(const std::vector<TwFittedOptions> &options)
{
    QStringList out;
    for (TwFittedOptions option : options) {
        if (option != TwFittedOptions::none)
            out << enumText(option);
    }
    return out.isEmpty() ? kAbsent : out.join(QStringLiteral(", "));
}

QString uptimeText(const Opt<qint64> &uptime) { return uptime ? durationText(*uptime).trimmed() : kAbsent; }

QString mhz(const Opt<double> &hz)
{
    return hz ? number(*hz / 1e6, 4, "MHz") : kAbsent;
}

class Sections
{
public:
    ReportSection &add(const QString &title)
    {
        m_sections.push_back({title, {}});
        return m_sections.back();
    }
    std::vector<ReportSection> take() { return std::move(m_sections); }

private:
    std::vector<ReportSection> m_sections;
};

void row(ReportSection &section, const char *label, const QString &value)
{
    section.rows.push_back({QString::fromUtf8(label), value});
}

QString firmwareStatus(const DeviceState &state, const std::optional<QString> &latest)
{
    const Opt<QString> &installed = state.unit.identity.firmwareVersion;
    if (state.firmwareUpdateRequired)
        return QStringLiteral("Upgrade required");
    if (!installed || !latest)
        return kAbsent;
    return firmwareVersionAtLeast(*installed, *latest) ? QStringLiteral("Latest") : QStringLiteral("Upgrade available");
}

void unitSection(Sections &out, const DeviceState &state, const ReportFacts &facts)
{
    const DeviceIdentity &id = state.unit.identity;
    ReportSection &s = out.add(QStringLiteral("Unit"));
    row(s, "Date and time", reportTimeText(facts.madeAt));
    row(s, "Product type", state.displayProductName().value_or(kAbsent));
    row(s, "Device name", text(id.deviceName));
    row(s, "Part number", text(id.partNumber));
    row(s, "Serial number", text(id.serialNumber));
    row(s, "Unique ID", uniqueIdText(id.uniqueId));
    row(s, "PCB revision", shown(id.pcbRevision));
    row(s, "Product revision", shown(id.productRevision));
    row(s, "Fitted options", fittedOptionsText(id.fittedOptions));
    row(s, "AUX board type", shown(id.auxBoardType));
    row(s, "AUX board revision", shown(id.auxBoardRevision));
    row(s, "Main power source", shown(id.mainPowerSource));
    row(s, "Uptime", uptimeText(state.unit.uptime));

    ReportSection &f = out.add(QStringLiteral("Firmware"));
    row(f, "Installed version", text(id.firmwareVersion));
    row(f, "Latest shipped version", facts.latestFirmware.value_or(kAbsent));
    row(f, "Status", firmwareStatus(state, facts.latestFirmware));
}

void settingsSection(Sections &out, const DeviceState &state, const std::vector<int> &tabs)
{
    auto offers = [&tabs](int index) { return std::find(tabs.begin(), tabs.end(), index) != tabs.end(); };
    ReportSection &s = out.add(QStringLiteral("Settings"));
    row(s, "Device name", text(state.unit.identity.deviceName));
    if (offers(TabIndex::amplifier))
        row(s, "Downlink gain floor", number(state.amplifier.gainControl.downlink.gainFloor, 1, "dB"));
    const VhfNetwork &vhf = state.network.vhf;
    if (offers(TabIndex::amplifier) || offers(TabIndex::vhfDiagnostics)) {
        row(s, "VHF TX power", number(vhf.txPower, 1, "dBm"));
        row(s, "Pilot (fallback)", onOff(vhf.pilotEnabled));
        row(s, "Pilot channel", whole(vhf.pilotChannel));
        row(s, "Pilot frequency", number(channelFrequencyMhz(vhf.uplinkBaseFrequency, vhf.pilotChannel), 4, "MHz"));
    }
    if (offers(TabIndex::bluetooth)) {
        const BleModule &ble = state.network.ble;
        row(s, "Beacon advertising", onOff(ble.beacon.advertisingEnabled));
        row(s, "Beacon interval", whole(ble.beacon.advertisingInterval, "ms"));
        row(s, "Beacon major", whole(ble.beacon.major));
        row(s, "Beacon minor", whole(ble.beacon.minor));
        row(s, "Beacon TX power", whole(ble.beaconTxPower, "dBm"));
    }
}

void overviewSection(Sections &out, const DeviceState &state)
{
    const GainControl &gc = state.amplifier.gainControl;
    ReportSection &s = out.add(QStringLiteral("Overview"));
    row(s, "Downlink gain", number(gc.downlink.gain, 1, "dB"));
    row(s, "Uplink gain", number(gc.uplink.gain, 1, "dB"));
    row(s, "Input (downlink)", number(state.amplifier.rfPower.input.power, 1, "dBm"));
    row(s, "Output (downlink)", number(state.amplifier.rfPower.output.power, 1, "dBm"));
    row(s, "Line voltage", number(state.unit.rails.lineVoltage, 2, "V"));
    row(s, "Supply current", number(state.unit.rails.supplyCurrent, 3, "A"));
    row(s, "VHF network connected", yesNo(state.network.vhf.connected));
}

void amplifierSection(Sections &out, const DeviceState &state)
{
    const GainControl &gc = state.amplifier.gainControl;
    const RfPowerThresholds &t = state.amplifier.thresholds;
    ReportSection &s = out.add(QStringLiteral("Amplifier"));
    row(s, "Gain control switch", shown(gc.switchPosition));
    row(s, "Gain control algorithm", shown(gc.algorithm));
    row(s, "AGC state", shown(gc.agcState));
    row(s, "Beacon target", number(gc.beaconTarget, 1, "dBm"));
    row(s, "RF power target", number(gc.rfPowerTarget, 1, "dBm"));
    row(s, "Downlink gain", number(gc.downlink.gain, 1, "dB"));
    row(s, "Uplink gain", number(gc.uplink.gain, 1, "dB"));
    row(s, "Input power (downlink)", number(state.amplifier.rfPower.input.power, 1, "dBm"));
    row(s, "Output power (downlink)", number(state.amplifier.rfPower.output.power, 1, "dBm"));
    row(s, "RF power thresholds",
        t.allPresent() ? QStringLiteral("%1 / %2 / %3 / %4 dBm")
                             .arg(number(t.t1, 1), number(t.t2, 1), number(t.t3, 1), number(t.t4, 1))
                       : kAbsent);
}

void eocRows(ReportSection &s, const EocInterface &eoc, const QString &prefix)
{
    auto add = [&](const char *label, const QString &value) {
        s.rows.push_back({prefix + QString::fromUtf8(label), value});
    };
    add("enabled", yesNo(eoc.enabled));
    add("IP address", eoc.prefixLength ? joined(eoc.ipAddress, QLatin1Char('.'), false) + QLatin1Char('/')
                                             + QString::number(*eoc.prefixLength)
                                       : joined(eoc.ipAddress, QLatin1Char('.'), false));
    add("gateway", joined(eoc.gateway, QLatin1Char('.'), false));
    add("MAC address", joined(eoc.macAddress, QLatin1Char(':'), true));
    add("firmware", text(eoc.firmwareVersion));
    add("bandplan", shown(eoc.bandplan));
    add("RX / TX speed", eoc.rxSpeed || eoc.txSpeed
                             ? whole(eoc.rxSpeed) + QStringLiteral(" / ") + whole(eoc.txSpeed, "Mbps")
                             : kAbsent);
}

void networkSection(Sections &out, const DeviceState &state)
{
    const EthernetStatus &eth = state.network.ethernet;
    ReportSection &s = out.add(QStringLiteral("Network"));
    row(s, "ETH pass-through enabled", yesNo(eth.ethSwitch.passThroughEnabled));
    row(s, "VLANs enabled", yesNo(eth.ethSwitch.vlansEnabled));
    eocRows(s, eth.eoc1, QStringLiteral("EoC 1 "));
    eocRows(s, eth.eoc2, QStringLiteral("EoC 2 "));
    // As the Network screen shows each present port: its link and speed, and what its PoE
    // output detected (with the power it gives when a device is powered).
    for (std::size_t i = 0; i < eth.ethSwitch.ports.size(); ++i) {
        const SwitchPort &port = eth.ethSwitch.ports[i];
        if (!port.present.value_or(false))
            continue;
        const bool up = port.linkUp.value_or(false);
        s.rows.push_back({QStringLiteral("Port %1 link").arg(i + 1),
                          up ? QStringLiteral("Up, ") + shown(port.speed) + QStringLiteral(" Mbps") : kAbsent});
        const PoeChannel &poe = eth.ethSwitch.poe[i];
        if (!poe.poeEnabled)
            continue;
        QString value = *poe.poeEnabled ? enumText(poe.detection) : QStringLiteral("Off");
        if (*poe.poeEnabled && poe.detection == TwPoeDetection::good)
            value += QStringLiteral(", ") + number(poe.powerOut, 2, "W");
        s.rows.push_back({QStringLiteral("Port %1 PoE").arg(i + 1), value});
    }
}

void bleTagsSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("BLE tags"));
    row(s, "Tags heard", QString::number(state.network.ble.tags.size()));
}

void vhfSection(Sections &out, const DeviceState &state)
{
    const VhfNetwork &vhf = state.network.vhf;
    ReportSection &s = out.add(QStringLiteral("VHF diagnostics"));
    row(s, "Connected", yesNo(vhf.connected));
    row(s, "Network state", shown(vhf.networkState));
    row(s, "Beacon input level", number(vhf.beaconInputLevel, 1, "dBm"));
    row(s, "Downlink base frequency", mhz(vhf.downlinkBaseFrequency));
    row(s, "Uplink base frequency", mhz(vhf.uplinkBaseFrequency));
    row(s, "Downlink channel", whole(vhf.downlinkChannel));
    row(s, "Uplink channel", whole(vhf.uplinkChannel));
    row(s, "TX power", number(vhf.txPower, 1, "dBm"));
    row(s, "TX power range", vhf.txPowerMinimum && vhf.txPowerMaximum
                                 ? number(vhf.txPowerMinimum, 1) + QStringLiteral(" to ") + number(vhf.txPowerMaximum, 1, "dBm")
                                 : kAbsent);
}

void hardwareSection(Sections &out, const DeviceState &state)
{
    const SupplyRails &r = state.unit.rails;
    ReportSection &s = out.add(QStringLiteral("HW diagnostics"));
    row(s, "Board temperature", number(state.unit.environment.temperature, 1, "\u00b0C"));
    row(s, "Board humidity", number(state.unit.environment.humidity, 1, "%"));
    row(s, "Line voltage", number(r.lineVoltage, 2, "V"));
    row(s, "Radio rail", number(r.radioVoltage, 2, "V"));
    row(s, "MCU rail", number(r.mcuVoltage, 2, "V"));
    row(s, "Downlink LNA rail", number(r.downlinkLnaVoltage, 2, "V"));
    row(s, "Downlink PA rail", number(r.downlinkPaVoltage, 2, "V"));
    row(s, "Uplink LNA rail", number(r.uplinkLnaVoltage, 2, "V"));
    row(s, "Uplink PA rail", number(r.uplinkPaVoltage, 2, "V"));
    row(s, "Minor SMPS rail", number(r.minorSmpsVoltage, 2, "V"));
    row(s, "Major SMPS rail", number(r.majorSmpsVoltage, 2, "V"));
    row(s, "Supply current", number(r.supplyCurrent, 3, "A"));
    row(s, "Downlink subsystem current", number(r.downlinkSubsystemCurrent, 3, "A"));
    row(s, "Uplink subsystem current", number(r.uplinkSubsystemCurrent, 3, "A"));
    row(s, "Pass current", number(r.passCurrent, 3, "A"));
    row(s, "Downlink power usage", number(r.downlinkPower, 2, "W"));
    row(s, "Uplink power usage", number(r.uplinkPower, 2, "W"));
}

void bluetoothSection(Sections &out, const DeviceState &state)
{
    const BleModule &ble = state.network.ble;
    ReportSection &s = out.add(QStringLiteral("Bluetooth"));
    row(s, "Advertising", onOff(ble.beacon.advertisingEnabled));
    row(s, "Interval", whole(ble.beacon.advertisingInterval, "ms"));
    row(s, "Major", whole(ble.beacon.major));
    row(s, "Minor", whole(ble.beacon.minor));
    row(s, "TX power", whole(ble.beaconTxPower, "dBm"));
    // As the Bluetooth screen writes it: "f7826da6-4fa2-4e98-8024-bc5b71e0893e".
    QString uuid;
    for (std::size_t i = 0; i < ble.beacon.uuid.size(); ++i) {
        if (!ble.beacon.uuid[i]) {
            uuid.clear();
            break;
        }
        if (i == 4 || i == 6 || i == 8 || i == 10)
            uuid += QLatin1Char('-');
        uuid += QStringLiteral("%1").arg(*ble.beacon.uuid[i], 2, 16, QLatin1Char('0'));
    }
    row(s, "UUID", uuid.isEmpty() ? kAbsent : uuid);
}

void maintenanceSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Maintenance"));
    row(s, "Uptime", uptimeText(state.unit.uptime));
    for (std::size_t i = 0; i < state.unit.taskMemory.counts.size(); ++i) {
        s.rows.push_back({QStringLiteral("Free memory ") + QString::fromUtf8(TaskMemory::kLabels[i]),
                          whole64(state.unit.taskMemory.counts[i])});
    }
}

void alarmsSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Active alarms"));
    for (TwAlarmSeverity severity : {TwAlarmSeverity::critical, TwAlarmSeverity::major, TwAlarmSeverity::minor}) {
        for (const ActiveAlarm &alarm : activeAlarms(state.unit.alarms, severity))
            s.rows.push_back({enumText(alarm.severity), alarm.diagnostic + QStringLiteral(" (") + alarm.age + QLatin1Char(')')});
    }
    if (s.rows.empty())
        s.rows.push_back({QStringLiteral("Alarms"), noAlarmsText()});
}

} // namespace

QString reportTimeText(const QDateTime &madeAt)
{
    const int offset = madeAt.offsetFromUtc();
    const QString zone = QStringLiteral("UTC%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    return madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + zone;
}

std::vector<PolledBlock> reportBlocks(const DeviceState &state)
{
    std::vector<PolledBlock> blocks{PolledBlock::identity};
    for (int tab : visibleTabs(state)) {
        for (PolledBlock block : screenPolls(tab)) {
            // The full identity read holds everything the tail read does.
            if (block != PolledBlock::identityTail && std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        }
    }
    return blocks;
}

bool demoReadingsPresent(const DeviceState &state)
{
    return !state.demo || state.unit.uptime.has_value();
}

std::optional<QString> shippedFirmwareVersion(TwProductFamilyEnum family)
{
    const std::optional<Bytes> image = loadShippedImage(family);
    if (!image)
        return std::nullopt;
    const std::optional<FirmwareImageInfo> info = acceptableImageInfo(*image);
    if (!info)
        return std::nullopt;
    return info->version;
}

Report buildReport(const DeviceState &state, const ReportFacts &facts)
{
    Report report;
    report.demo = state.demo;
    report.title = state.demo ? QStringLiteral("Commissioning report (DEMO)") : QStringLiteral("Commissioning report");
    report.madeAt = facts.madeAt;
    report.note = facts.note;
    const DeviceIdentity &id = state.unit.identity;
    if (id.partNumber)
        report.picture = productRenderAsset(id.partNumber, state.family, id.auxBoardType, id.fittedOptions);

    const std::vector<int> tabs = visibleTabs(state);
    Sections out;
    unitSection(out, state, facts);
    settingsSection(out, state, tabs);
    for (int tab : tabs) {
        switch (tab) {
        case TabIndex::overview: overviewSection(out, state); break;
        case TabIndex::amplifier: amplifierSection(out, state); break;
        case TabIndex::network: networkSection(out, state); break;
        case TabIndex::bleTags: bleTagsSection(out, state); break;
        case TabIndex::vhfDiagnostics: vhfSection(out, state); break;
        case TabIndex::hwDiagnostics: hardwareSection(out, state); break;
        case TabIndex::bluetooth: bluetoothSection(out, state); break;
        case TabIndex::maintenance: maintenanceSection(out, state); break;
        default: break; // alarms follow below; the firmware is in its own section
        }
    }
    alarmsSection(out, state);
    report.sections = out.take();
    return report;
}
