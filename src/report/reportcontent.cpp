/*
 * Turns the device record into a report made of titled sections, each a list of label and text
 * rows. Unit, firmware and settings come first, then the sections of the visible screens in tab
 * order, and the active alarms last. Most rows name a value by its path in the shared table of
 * device values, which supplies the text and, unless one is given, the label. reportBlocks walks
 * the same visible screens, so the reads it lists follow the sections the report will have.
 */
#include "reportcontent.h"

#include "fwupgrade/firmwareimage.h"
#include "fwupgrade/shippedimage.h"
#include "views/activealarms.h"
#include "model/devicestate.h"
#include "views/devicevalues.h"
#include "views/durationtext.h"
#include "views/networktext.h"
#include "views/valuetext.h"
#include "model/firmwareversion.h"
#include "model/productinfo.h"
#include "session/screenpolls.h"
#include "model/visiblescreens.h"
#include "views/workspacetabs.h"

#include <QTimeZone>
#include <cmath>

namespace {

const QString kAbsent = absentDash();

class Sections
{
public:
    // The reference points into the vector and is good only until the next add(), which may move
    // the sections in memory. Fill one section before adding another.
    ReportSection &add(const QString &title)
    {
        m_sections.push_back({title, {}});
        return m_sections.back();
    }
    // Moves the sections out, so it must be the last call on the collector.
    std::vector<ReportSection> take() { return std::move(m_sections); }

private:
    std::vector<ReportSection> m_sections;
};

void row(ReportSection &section, const char *label, const QString &value)
{
    section.rows.push_back({QString::fromUtf8(label), value});
}

// A value of the record under its own label, or under the label given.
void value(ReportSection &section, const DeviceState &state, const char *path, const char *label = nullptr)
{
    const DeviceValue &v = deviceValue(QString::fromUtf8(path));
    section.rows.push_back({label ? QString::fromUtf8(label) : v.label, shownText(v, state)});
}

QString firmwareStatus(const DeviceState &state, const std::optional<QString> &latest)
{
    const Opt<QString> &installed = state.unit.identity.firmwareVersion;
    // A required upgrade is reported even when either version is unknown, so this test comes
    // before the one for absent versions.
    if (state.firmwareUpdateRequired)
        return QStringLiteral("Upgrade required");
    if (!installed || !latest)
        return kAbsent;
    // The installed version is the one being tested and the shipped one is the mark to reach;
    // swapping the arguments would turn the status round.
    return firmwareVersionAtLeast(*installed, *latest) ? QStringLiteral("Latest") : QStringLiteral("Upgrade available");
}

void unitSection(Sections &out, const DeviceState &state, const ReportFacts &facts)
{
    ReportSection &s = out.add(QStringLiteral("Unit"));
    row(s, "Date and time", reportTimeText(facts.madeAt));
    for (const char *path :
         {"productType", "unit.identity.deviceName", "unit.identity.partNumber", "unit.identity.serialNumber",
          "unit.identity.uniqueId", "unit.identity.pcbRevision", "unit.identity.productRevision",
          "unit.identity.fittedOptions", "unit.identity.auxBoardType", "unit.identity.auxBoardRevision",
          "unit.identity.mainPowerSource"})
        value(s, state, path);
    // Trimming removes the blanks around the uptime text, which a report row has no use for.
    row(s, "Uptime", uptimeText(state.unit.uptime).trimmed());

    // From here on the first section's reference must not be used, since this add() may have moved
    // it.
    ReportSection &f = out.add(QStringLiteral("Firmware"));
    value(f, state, "unit.identity.firmwareVersion", "Installed version");
    row(f, "Latest shipped version", facts.latestFirmware.value_or(kAbsent));
    row(f, "Status", firmwareStatus(state, facts.latestFirmware));
}

void settingsSection(Sections &out, const DeviceState &state, const std::vector<int> &tabs)
{
    // Tests the same list that selects the screen sections, so settings of a screen that is not
    // offered stay out of the report.
    auto offers = [&tabs](int index) { return std::find(tabs.begin(), tabs.end(), index) != tabs.end(); };
    ReportSection &s = out.add(QStringLiteral("Settings"));
    // The name needs no screen. For a unit restricted to the firmware screen it is the only row in
    // this section.
    value(s, state, "unit.identity.deviceName");
    if (offers(TabIndex::amplifier))
        value(s, state, "amplifier.gainControl.downlink.gainFloor");
    const VhfNetwork &vhf = state.network.vhf;
    // Either screen is enough, and a unit with both still gets one set of these rows.
    if (offers(TabIndex::amplifier) || offers(TabIndex::vhfDiagnostics)) {
        value(s, state, "network.vhf.txPower", "VHF TX power");
        value(s, state, "network.vhf.pilotEnabled");
        value(s, state, "network.vhf.pilotChannel");
        // This frequency is worked out from the uplink base and the pilot channel rather than
        // looked up by path, so it gets its unit here.
        row(s, "Pilot frequency",
            withUnit(channelFrequencyText(vhf.uplinkBaseFrequency, vhf.pilotChannel), QStringLiteral("MHz")));
    }
    if (offers(TabIndex::bluetooth)) {
        value(s, state, "network.ble.beacon.advertisingEnabled", "Beacon advertising");
        value(s, state, "network.ble.beacon.advertisingInterval", "Beacon interval");
        value(s, state, "network.ble.beacon.major", "Beacon major");
        value(s, state, "network.ble.beacon.minor", "Beacon minor");
        value(s, state, "network.ble.beaconTxPower", "Beacon TX power");
    }
}

void overviewSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Overview"));
    value(s, state, "amplifier.gainControl.downlink.gain");
    value(s, state, "amplifier.gainControl.uplink.gain");
    value(s, state, "amplifier.rfPower.input.power", "Input (downlink)");
    value(s, state, "amplifier.rfPower.output.power", "Output (downlink)");
    value(s, state, "unit.rails.lineVoltage");
    value(s, state, "unit.rails.supplyCurrent");
    value(s, state, "network.vhf.connected", "VHF network connected");
}

void amplifierSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Amplifier"));
    for (const char *path :
         {"amplifier.gainControl.switchPosition", "amplifier.gainControl.algorithm", "amplifier.gainControl.agcState",
          "amplifier.gainControl.beaconTarget", "amplifier.gainControl.rfPowerTarget",
          "amplifier.gainControl.downlink.gain", "amplifier.gainControl.uplink.gain", "amplifier.rfPower.input.power",
          "amplifier.rfPower.output.power"})
        value(s, state, path);
    // The unit is left off each threshold because the row writes "dBm" once, after the fourth.
    auto threshold = [&state](const char *path) { return shownText(QString::fromUtf8(path), state, false); };
    // All four thresholds are needed; if one is missing the whole row is a dash. The texts go into
    // one arg() call, which fills the places in a single pass, so a percent sign in one text
    // cannot be taken for the next place.
    row(s, "RF power thresholds",
        state.amplifier.thresholds.allPresent()
            ? QStringLiteral("%1 / %2 / %3 / %4 dBm")
                  .arg(threshold("amplifier.thresholds.t1"), threshold("amplifier.thresholds.t2"),
                       threshold("amplifier.thresholds.t3"), threshold("amplifier.thresholds.t4"))
            : kAbsent);
}

// The number and eoc must mean the same interface. The texts are looked up in the state by a path
// built from the number, while the tests for presence look at eoc; a mismatch would mix two
// interfaces in one section.
void eocRows(ReportSection &s, const DeviceState &state, const EocInterface &eoc, int number)
{
    // The trailing dot lets a field name be appended directly: number 2 with "gateway" gives
    // "network.ethernet.eoc2.gateway".
    const QString path = QStringLiteral("network.ethernet.eoc%1.").arg(number);
    const QString label = QStringLiteral("EoC %1 ").arg(number);
    auto shown = [&](const char *field, bool unit = true) {
        return shownText(path + QString::fromUtf8(field), state, unit);
    };
    auto add = [&](const char *field) {
        s.rows.push_back({deviceValue(path + QString::fromUtf8(field)).label, shown(field)});
    };
    add("enabled");
    // Address and prefix length share one row. Without a prefix length the slash is dropped too,
    // so the address stands alone.
    s.rows.push_back(
        {label + QStringLiteral("IP address"),
         eoc.prefixLength ? shown("ipAddress") + QLatin1Char('/') + shown("prefixLength") : shown("ipAddress")});
    add("gateway");
    add("macAddress");
    add("firmwareVersion");
    add("bandplan");
    // The single dash needs both speeds to be missing. With one known the row keeps its two
    // halves, and the unit follows only the second.
    s.rows.push_back(
        {label + QStringLiteral("RX / TX speed"),
         eoc.rxSpeed || eoc.txSpeed ? shown("rxSpeed", false) + QStringLiteral(" / ") + shown("txSpeed") : kAbsent});
}

void networkSection(Sections &out, const DeviceState &state)
{
    const EthernetStatus &eth = state.network.ethernet;
    ReportSection &s = out.add(QStringLiteral("Network"));
    value(s, state, "network.ethernet.ethSwitch.passThroughEnabled");
    value(s, state, "network.ethernet.ethSwitch.vlansEnabled");
    eocRows(s, state, eth.eoc1, 1);
    eocRows(s, state, eth.eoc2, 2);
    // As the Network screen shows each present port: its link and speed, and what its PoE
    // output detected (with the power it gives when a device is powered).
    for (const PresentPort &port : presentPorts(eth.ethSwitch)) {
        const QString speed = port.speed == TwEthSpeed::unknown ? kAbsent : enumText(port.speed);
        // A port without a link shows just the dash, whatever its speed field holds.
        s.rows.push_back(
            {QStringLiteral("Port %1 link").arg(port.number),
             port.linkUp ? portLinkText(true) + QStringLiteral(", ") + speed + QStringLiteral(" Mbps") : kAbsent});
        const std::optional<QString> poe = poeText(port);
        // No PoE text means no PoE row for this port, rather than a row with a dash.
        if (!poe)
            continue;
        QString text = *poe;
        // The power is added only while a device is powered, with two decimals: 3.5 reads as 3.50.
        if (port.powered)
            text += QStringLiteral(", ") + withUnit(realText(port.powerOut, 2), QStringLiteral("W"));
        s.rows.push_back({QStringLiteral("Port %1 PoE").arg(port.number), text});
    }
}

void bleTagsSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("BLE tags"));
    // Only the number of tags is reported, so an empty list gives "0".
    row(s, "Tags heard", QString::number(state.network.ble.tags.size()));
}

void vhfSection(Sections &out, const DeviceState &state)
{
    const VhfNetwork &vhf = state.network.vhf;
    ReportSection &s = out.add(QStringLiteral("VHF diagnostics"));
    for (const char *path : {"network.vhf.connected", "network.vhf.networkState", "network.vhf.beaconInputLevel",
                             "network.vhf.downlinkBaseFrequency", "network.vhf.uplinkBaseFrequency",
                             "network.vhf.downlinkChannel", "network.vhf.uplinkChannel", "network.vhf.txPower"})
        value(s, state, path);
    // A range needs both ends, so one missing limit turns the row into a dash. The unit is shown
    // once, after the upper limit.
    row(s, "TX power range",
        vhf.txPowerMinimum && vhf.txPowerMaximum
            ? shownText(QStringLiteral("network.vhf.txPowerMinimum"), state, false) + QStringLiteral(" to ")
                  + shownText(QStringLiteral("network.vhf.txPowerMaximum"), state)
            : kAbsent);
}

void hardwareSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("HW diagnostics"));
    value(s, state, "unit.environment.temperature");
    value(s, state, "unit.environment.humidity");
    // Rows are picked by path prefix, in table order. A rail added to the table of device values
    // appears here without a change, and one whose path loses the prefix drops out.
    for (const DeviceValue &v : deviceValues()) {
        if (v.path.startsWith(QLatin1String("unit.rails.")))
            s.rows.push_back({v.label, shownText(v, state)});
    }
}

void bluetoothSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Bluetooth"));
    for (const char *path : {"network.ble.beacon.advertisingEnabled", "network.ble.beacon.advertisingInterval",
                             "network.ble.beacon.major", "network.ble.beacon.minor", "network.ble.beaconTxPower"})
        value(s, state, path);
    // Put together from the beacon's fields by beaconUuidText, so it has no path of its own in
    // this list.
    row(s, "UUID", beaconUuidText(state.network.ble.beacon));
}

void maintenanceSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Maintenance"));
    row(s, "Uptime", uptimeText(state.unit.uptime).trimmed());
    // Selected by prefix like the rails, so the rows follow the table of device values.
    for (const DeviceValue &v : deviceValues()) {
        if (v.path.startsWith(QLatin1String("unit.taskMemory.")))
            s.rows.push_back({v.label, shownText(v, state)});
    }
}

void alarmsSection(Sections &out, const DeviceState &state)
{
    ReportSection &s = out.add(QStringLiteral("Active alarms"));
    for (const ActiveAlarm &alarm : allActiveAlarms(state))
        s.rows.push_back(
            {enumText(alarm.severity), alarm.diagnostic + QStringLiteral(" (") + alarm.age + QLatin1Char(')')});
    // Without alarms the section gets one row saying so, which tells a reader that there were none
    // rather than that they were left out.
    if (s.rows.empty())
        s.rows.push_back({QStringLiteral("Alarms"), noAlarmsText()});
}

} // namespace

QString reportTimeText(const QDateTime &madeAt)
{
    // The offset is in seconds. The sign is taken from it separately because the hours and minutes
    // use its absolute value: -12600 gives "-", 12600 / 3600 = 3 and 1800 / 60 = 30, so
    // "UTC-03:30". Taking the sign from the hours would lose it for offsets under one hour, such
    // as -1800.
    const int offset = madeAt.offsetFromUtc();
    const QString zone = QStringLiteral("UTC%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    return madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + zone;
}

std::vector<PolledBlock> reportBlocks(const DeviceState &state)
{
    // The identity block is listed first even if no visible screen polls it, since the unit
    // section needs it.
    std::vector<PolledBlock> blocks{PolledBlock::identity};
    for (int tab : visibleTabs(state)) {
        // Screens may share blocks. The search keeps the first place of each and skips repeats, so
        // no block is read twice for one report.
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
    // Outside the demo this is true at once. In the demo the uptime stands for the readings: until
    // it has a value, they count as not there yet.
    return !state.demo || state.unit.uptime.has_value();
}

std::optional<QString> shippedFirmwareVersion(TwProductFamilyEnum family)
{
    // A missing image and one that acceptableImageInfo refuses both end in no version, so a caller
    // cannot tell the two apart. Each call goes through the load and the check again.
    const std::optional<Bytes> image = loadShippedImage(family);
    if (!image)
        return std::nullopt;
    const std::optional<FirmwareImageInfo> info = acceptableImageInfo(*image);
    if (!info)
        return std::nullopt;
    return info->version;
}

std::optional<QString> offeredFirmwareVersion(const DeviceState &state)
{
    // The demo takes the version from the image details in its own state and does not turn to the
    // shipped image, even when those details are absent.
    if (state.demo)
        return state.firmware.imageInfo ? std::optional<QString>(state.firmware.imageInfo->version) : std::nullopt;
    return shippedFirmwareVersion(state.family);
}

Report buildReport(const DeviceState &state, const ReportFacts &facts)
{
    Report report;
    report.demo = state.demo;
    report.title = state.demo ? QStringLiteral("Commissioning report (DEMO)") : QStringLiteral("Commissioning report");
    report.madeAt = facts.madeAt;
    report.note = facts.note;
    const DeviceIdentity &id = state.unit.identity;
    // The picture is chosen by part number, so without one it keeps its default. The family,
    // auxiliary board and fitted options are passed along to refine the choice.
    if (id.partNumber)
        report.picture = productRenderAsset(id.partNumber, state.family, id.auxBoardType, id.fittedOptions);

    // Computed once and used for both the settings and the loop below, so the two agree on which
    // screens the unit offers.
    const std::vector<int> tabs = visibleTabs(state);
    Sections out;
    unitSection(out, state, facts);
    settingsSection(out, state, tabs);
    for (int tab : tabs) {
        switch (tab) {
        case TabIndex::overview:
            overviewSection(out, state);
            break;
        case TabIndex::amplifier:
            amplifierSection(out, state);
            break;
        case TabIndex::network:
            networkSection(out, state);
            break;
        case TabIndex::bleTags:
            bleTagsSection(out, state);
            break;
        case TabIndex::vhfDiagnostics:
            vhfSection(out, state);
            break;
        case TabIndex::hwDiagnostics:
            hardwareSection(out, state);
            break;
        case TabIndex::bluetooth:
            bluetoothSection(out, state);
            break;
        case TabIndex::maintenance:
            maintenanceSection(out, state);
            break;
        default:
            break; // alarms follow below; the firmware is in its own section
        }
    }
    // Written outside the loop, so the alarms close the report even though their tab sits in the
    // middle, and they are included even when the alarms screen is hidden.
    alarmsSection(out, state);
    report.sections = out.take();
    return report;
}
