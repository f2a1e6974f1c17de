/*
 * Describes the device state as one table of rows and turns any row into text or JSON.
 * makeValues() builds the table once; each row holds a path, a column name, a label, the polled
 * blocks behind it and a getter that yields a RecordValue. recordedText(), shownText() and
 * jsonValue() each visit that variant with their own wording, so a new row needs no change in
 * them. listedFor() decides whether a row is shown for a given state, while recordJson() takes
 * rows with a path whether they are listed or not.
 */
#include "devicevalues.h"

#include "model/devicestate.h"
#include "views/activealarms.h"
#include "views/durationtext.h"
#include "views/networktext.h"
#include "views/screentext.h"
#include "views/valuetext.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>
#include <cmath>

namespace {

using P = PolledBlock;
using S = DeviceState;

// The of() overloads turn what a getter returns into the RecordValue variant. An absent optional
// becomes an empty RecordValue, which the visitors below write as empty text, a dash or no JSON
// member at all.
RecordValue of(bool value)
{
    return value;
}
RecordValue of(const Opt<bool> &value)
{
    return value ? RecordValue(*value) : RecordValue();
}
RecordValue of(const Opt<int> &value)
{
    // Widened because the variant's visitors know one integer type, qint64.
    return value ? RecordValue(qint64(*value)) : RecordValue();
}
RecordValue of(const Opt<qint64> &value)
{
    return value ? RecordValue(*value) : RecordValue();
}
// For plain counts, which are never absent, such as the number of active alarms.
RecordValue of(qsizetype value)
{
    return qint64(value);
}
RecordValue of(const Opt<double> &value)
{
    // NaN and infinity count as absent: they show as a dash and stay out of the JSON, which has no
    // way to write them.
    return value && std::isfinite(*value) ? RecordValue(*value) : RecordValue();
}
RecordValue of(const Opt<QString> &value)
{
    return value ? RecordValue(*value) : RecordValue();
}
template <typename E>
requires std::is_enum_v<E> RecordValue of(E value)
{
    // Enums here are not optional, so "unknown" plays the part of absent. The test goes by the
    // enumerator's name and thus works for each enum without a special case.
    if (enumName(value) == QLatin1String("unknown"))
        return {};
    // Both forms travel together: the name goes to records and JSON, the text to the screen.
    return EnumValue{enumName(value), enumText(value)};
}
template <std::size_t N>
RecordValue of(const std::array<Opt<int>, N> &values)
{
    // Absent elements keep their place, so a list whose elements are all absent is still a list
    // here and not an empty RecordValue. jsonList() is what leaves such a list out of the JSON.
    return NumberList{std::vector<Opt<int>>(values.begin(), values.end())};
}
RecordValue of(const std::vector<Opt<int>> &values)
{
    return NumberList{values};
}
template <std::size_t N>
RecordValue of(const std::array<Opt<bool>, N> &values)
{
    return FlagList{std::vector<Opt<bool>>(values.begin(), values.end())};
}
RecordValue of(const std::vector<TwFittedOptions> &options)
{
    EnumList out;
    // "none" keeps its name but gets an empty text. The record then says that the options were
    // read and that there are none, while shownText() skips the empty text and ends up with a
    // dash.
    for (TwFittedOptions option : options)
        out.push_back({enumName(option), option == TwFittedOptions::none ? QString() : enumText(option)});
    return out;
}

// Collects the rows in the order they are added. The fields that rows share are arguments of
// add(); rarer ones, such as separator, screenText, listedWhile or unlisted, are set by the caller
// on the row that add() returns.
class Table
{
public:
    template <typename Get>
    DeviceValue &add(const QString &path, const QString &column, const QString &label, const QString &unit,
                     int decimals, std::vector<PolledBlock> blocks, Get get)
    {
        DeviceValue value;
        value.path = path;
        value.column = column;
        value.label = label;
        value.unit = unit;
        value.decimals = decimals;
        value.blocks = std::move(blocks);
        // The getter's return type picks the of() overload at compile time. The overloads must
        // stand above this class: for bool, integers and standard types, the name is looked up
        // from here and not from where add() is called.
        value.get = [get](const DeviceState &state) { return of(get(state)); };
        // The group is sticky: a row gets the one set last, so rows added out of turn need a
        // group() call before them and another after.
        value.group = m_group;
        m_values.push_back(std::move(value));
        return m_values.back();
    }
    // The group of the values added from now on.
    void group(ValueGroup group) { m_group = group; }
    // Moves the rows out, so it is the last call made on a table.
    std::vector<DeviceValue> take() { return std::move(m_values); }

private:
    std::vector<DeviceValue> m_values;
    ValueGroup m_group = ValueGroup::unit;
};

// Adds the same rows for either EoC interface. The member pointer selects the interface, while the
// number goes into the path, the column and the label, so number, block and member have to be
// passed as a matching set.
void addEoc(Table &t, int number, PolledBlock block, EocInterface EthernetStatus::*which)
{
    t.group(number == 1 ? ValueGroup::eoc1 : ValueGroup::eoc2);
    // Returns a reference to spare copying the whole interface for one field. The getters below
    // capture this lambda by value because they live on in the table after this function has
    // returned.
    const auto eoc = [which](const S &s) -> const EocInterface & { return s.network.ethernet.*which; };
    const QString path = QStringLiteral("network.ethernet.eoc%1.").arg(number);
    const QString column = QStringLiteral("eoc%1.").arg(number);
    const QString label = QStringLiteral("EoC %1 ").arg(number);
    // These two capture by reference, which is enough as they are called only while this function
    // runs.
    auto c = [&column](const char *field) { return column + field; };
    auto l = [&label](const char *field) { return label + field; };
    t.add(path + "enabled", c("enabled"), l("enabled"), "", 0, {block}, [eoc](const S &s) { return eoc(s).enabled; });
    DeviceValue &ip = t.add(path + "ipAddress", c("ipAddress"), l("IP address"), "", 0, {block},
                            [eoc](const S &s) { return eoc(s).ipAddress; });
    // The address is a list of numbers; without a separator its parts would be joined by spaces.
    ip.separator = QLatin1Char('.');
    t.add(path + "prefixLength", c("prefixLength"), l("prefix length"), "", 0, {block},
          [eoc](const S &s) { return eoc(s).prefixLength; });
    DeviceValue &gateway = t.add(path + "gateway", c("gateway"), l("gateway"), "", 0, {block},
                                 [eoc](const S &s) { return eoc(s).gateway; });
    gateway.separator = QLatin1Char('.');
    DeviceValue &mac = t.add(path + "macAddress", c("macAddress"), l("MAC address"), "", 0, {block},
                             [eoc](const S &s) { return eoc(s).macAddress; });
    mac.separator = QLatin1Char(':');
    // Written in hexadecimal, so a byte of 255 is shown by its hexadecimal digits and not as 255.
    mac.hex = true;
    t.add(path + "firmwareVersion", c("firmwareVersion"), l("firmware"), "", 0, {block},
          [eoc](const S &s) { return eoc(s).firmwareVersion; });
    t.add(path + "bandplan", c("bandplan"), l("bandplan"), "MHz", 0, {block},
          [eoc](const S &s) { return eoc(s).bandplan; });
    t.add(path + "rxSpeed", c("rxSpeed_Mbps"), l("RX speed"), "Mbps", 0, {block},
          [eoc](const S &s) { return eoc(s).rxSpeed; });
    t.add(path + "txSpeed", c("txSpeed_Mbps"), l("TX speed"), "Mbps", 0, {block},
          [eoc](const S &s) { return eoc(s).txSpeed; });
}

// Adds the rows group by group. Their order is the order in which deviceValues() hands them out.
// An empty path keeps a row out of the list and of recordJson(), and an empty column means that
// the row has no column name.
std::vector<DeviceValue> makeValues()
{
    Table t;
    const QString id = QStringLiteral("unit.identity.");
    t.group(ValueGroup::unit);
    // No polled block supplies this one, hence the empty block list. It is a plain bool, so
    // without listedWhile a real unit would list it as "No".
    t.add("demo", "", "Demo unit", "", 0, {}, [](const S &s) { return s.demo; }).listedWhile = [](const S &s) {
        return s.demo;
    };
    // Listed as the product type.
    t.add("productName", "", "Demo model", "", 0, {}, [](const S &s) { return s.productName; }).unlisted = true;
    // The demo model, or the type of a real unit's part number; "-" until the part number is read.
    t.add("productType", "", "Product type", "", 0, {P::identity}, [](const S &s) {
         // The dash is put in here as ordinary text, so this row is never absent. It is marked
         // derived, which keeps the computed text out of recordJson().
         return Opt<QString>(s.displayProductName().value_or(absentDash()));
     }).derived = true;
    t.add("family", "", "Product family", "", 0, {P::identity}, [](const S &s) { return s.family; });
    t.add("firmwareUpdateRequired", "", "Firmware update required", "", 0, {P::identity},
          [](const S &s) { return s.firmwareUpdateRequired; });
    t.add(id + "partNumber", "identity.partNumber", "Part number", "", 0, {P::identity},
          [](const S &s) { return s.unit.identity.partNumber; });
    t.add(id + "serialNumber", "identity.serialNumber", "Serial number", "", 0, {P::identity},
          [](const S &s) { return s.unit.identity.serialNumber; });
    // Names two polled blocks, as the firmware version and the main power source below do too.
    DeviceValue &uniqueId = t.add(id + "uniqueId", "identity.uniqueId", "Unique ID", "", 0,
                                  {P::identity, P::identityTail}, [](const S &s) { return s.unit.identity.uniqueId; });
    uniqueId.separator = QLatin1Char('-');
    uniqueId.hex = true;
    // The screen has its own wording for the ID; records still join the numbers in hexadecimal
    // with "-" between them.
    uniqueId.screenText = [](const S &s) { return identityWordsText(s.unit.identity.uniqueId); };
    t.add(id + "pcbRevision", "", "PCB revision", "", 0, {P::identity},
          [](const S &s) { return s.unit.identity.pcbRevision; });
    t.add(id + "productRevision", "", "Product revision", "", 0, {P::identity}, [](const S &s) {
         return s.unit.identity.productRevision;
     }).screenText = [](const S &s) {
        // Only once the identity is read: before, there is no board revision to go by either.
        return s.unit.identity.partNumber ? enumText(displayedProductRevision(s.unit.identity)) : absentDash();
    };
    t.add(id + "fittedOptions", "", "Fitted options", "", 0, {P::identity},
          [](const S &s) { return s.unit.identity.fittedOptions; });
    t.add(id + "firmwareVersion", "identity.firmwareVersion", "Firmware version", "", 0, {P::identity, P::identityTail},
          [](const S &s) { return s.unit.identity.firmwareVersion; });
    t.add(id + "auxBoardRevision", "", "AUX board revision", "", 0, {P::identity},
          [](const S &s) { return s.unit.identity.auxBoardRevision; });
    t.add(id + "auxBoardType", "", "AUX board type", "", 0, {P::identity},
          [](const S &s) { return s.unit.identity.auxBoardType; });
    t.add(id + "mainPowerSource", "identity.mainPowerSource", "Main power source", "", 0,
          {P::identity, P::identityTail}, [](const S &s) { return s.unit.identity.mainPowerSource; });
    t.add(id + "deviceName", "identity.deviceName", "Device name", "", 0, {P::deviceName},
          [](const S &s) { return s.unit.identity.deviceName; });
    t.group(ValueGroup::environment);
    t.add("unit.environment.temperature", "unit.temperature_C", "Board temperature", "\u00b0C", 1, {P::identity},
          [](const S &s) { return s.unit.environment.temperature; });
    t.add("unit.environment.humidity", "unit.humidity_pct", "Board humidity", "%", 1, {P::identity},
          [](const S &s) { return s.unit.environment.humidity; });
    // Back to the unit group after the two environment rows, so that the uptime is listed with the
    // identity.
    t.group(ValueGroup::unit);
    // Records and JSON keep the plain number of seconds; only the screen gets the worded uptime.
    t.add("unit.uptime", "unit.uptime_s", "Uptime", "s", 0, {P::identity}, [](const S &s) {
         return s.unit.uptime;
     }).screenText = [](const S &s) { return uptimeText(s.unit.uptime).trimmed(); };
    t.group(ValueGroup::memory);
    // The label's index is also the index into counts, so the two must stay in step. "POE" is
    // matched by its label before the index is looked at, so it keeps its own condition wherever
    // it stands. Of the others, those at index 4 and up depend on the VHF option, and 0 to 3 have
    // no condition.
    for (std::size_t i = 0; i < std::size(TaskMemory::kLabels); ++i) {
        const QString task = QString::fromUtf8(TaskMemory::kLabels[i]);
        DeviceValue &memory = t.add(QStringLiteral("unit.taskMemory.") + task, QStringLiteral("memory.") + task,
                                    QStringLiteral("Free memory ") + task, "", 0, {P::identity},
                                    [i](const S &s) { return s.unit.taskMemory.counts[i]; });
        // As the Maintenance screen lists them: the radio's tasks with VHF diagnostics fitted,
        // the PoE task with the PoE controller.
        if (task == QLatin1String("POE"))
            memory.listedWhile = [](const S &s) { return s.unit.identity.hasOption(TwFittedOptions::poeCtrl); };
        else if (i >= 4)
            memory.listedWhile = [](const S &s) { return s.unit.identity.hasOption(TwFittedOptions::vhfPass); };
    }

    // Listed whole, as the Alarms screen lists them (allActiveAlarms), not slot by slot.
    t.group(ValueGroup::alarms);
    t.add("unit.alarms.criticalPresent", "alarms.criticalPresent", "Critical alarm present", "", 0, {P::alarms},
          [](const S &s) { return s.unit.alarms.criticalPresent; });
    t.add("unit.alarms.majorPresent", "alarms.majorPresent", "Major alarm present", "", 0, {P::alarms},
          [](const S &s) { return s.unit.alarms.majorPresent; });
    t.add("unit.alarms.minorPresent", "alarms.minorPresent", "Minor alarm present", "", 0, {P::alarms},
          [](const S &s) { return s.unit.alarms.minorPresent; });
    // A count worked out from the slots has no place in the state, hence the empty path: the row
    // is left out of recordJson() and of the list, and deviceValue() finds it under its column
    // name instead.
    t.add("", "alarms.activeCount", "Active alarms", "", 0, {P::alarms},
          [](const S &s) { return qsizetype(allActiveAlarms(s).size()); });
    t.add("unit.alarms.active", "", "Active alarm slots", "", 0, {P::alarms},
          [](const S &s) { return s.unit.alarms.active; });
    // The number of slots comes from the array's type, so the rows follow the model if it changes.
    // Slot 0 gives paths such as "unit.alarms.entries[0].severity", and insertAt() turns the
    // bracket into an element of a JSON list.
    for (std::size_t i = 0; i < std::tuple_size_v<decltype(AlarmSummary::entries)>; ++i) {
        const QString entry = QStringLiteral("unit.alarms.entries[%1].").arg(i);
        const QString label = QStringLiteral("Alarm slot %1 ").arg(i);
        t.add(entry + "severity", "", label + "severity", "", 0, {P::alarms},
              [i](const S &s) { return s.unit.alarms.entries[i].severity; });
        t.add(entry + "type", "", label + "type", "", 0, {P::alarms},
              [i](const S &s) { return s.unit.alarms.entries[i].type; });
        t.add(entry + "diagnosticCode", "", label + "diagnostic code", "", 0, {P::alarms},
              [i](const S &s) { return s.unit.alarms.entries[i].diagnosticCode; });
        t.add(entry + "age", "", label + "age", "s", 0, {P::alarms},
              [i](const S &s) { return s.unit.alarms.entries[i].age; });
        t.add(entry + "ageSaturated", "", label + "age saturated", "", 0, {P::alarms},
              [i](const S &s) { return s.unit.alarms.entries[i].ageSaturated; });
    }

    using Rail = Opt<double> SupplyRails::*;
    // One supply reading: the names and format of its row, and the member of SupplyRails that
    // holds it.
    struct RailValue
    {
        const char *field;
        const char *column;
        const char *label;
        const char *unit;
        int decimals;
        Rail member;
    };
    // Voltages and powers have 2 decimals, currents 3. The column name ends in the unit, which has
    // to agree with the unit given beside it.
    static const RailValue kRails[] = {
        {"lineVoltage", "rails.line_V", "Line voltage", "V", 2, &SupplyRails::lineVoltage},
        {"radioVoltage", "rails.radio_V", "Radio rail", "V", 2, &SupplyRails::radioVoltage},
        {"mcuVoltage", "rails.mcu_V", "MCU rail", "V", 2, &SupplyRails::mcuVoltage},
        {"downlinkLnaVoltage", "rails.downlinkLna_V", "Downlink LNA rail", "V", 2, &SupplyRails::downlinkLnaVoltage},
        {"downlinkPaVoltage", "rails.downlinkPa_V", "Downlink PA rail", "V", 2, &SupplyRails::downlinkPaVoltage},
        {"uplinkLnaVoltage", "rails.uplinkLna_V", "Uplink LNA rail", "V", 2, &SupplyRails::uplinkLnaVoltage},
        {"uplinkPaVoltage", "rails.uplinkPa_V", "Uplink PA rail", "V", 2, &SupplyRails::uplinkPaVoltage},
        {"minorSmpsVoltage", "rails.minorSmps_V", "Minor SMPS rail", "V", 2, &SupplyRails::minorSmpsVoltage},
        {"majorSmpsVoltage", "rails.majorSmps_V", "Major SMPS rail", "V", 2, &SupplyRails::majorSmpsVoltage},
        {"supplyCurrent", "rails.supplyCurrent_A", "Supply current", "A", 3, &SupplyRails::supplyCurrent},
        {"downlinkSubsystemCurrent", "rails.downlinkSubsystemCurrent_A", "Downlink subsystem current", "A", 3,
         &SupplyRails::downlinkSubsystemCurrent},
        {"uplinkSubsystemCurrent", "rails.uplinkSubsystemCurrent_A", "Uplink subsystem current", "A", 3,
         &SupplyRails::uplinkSubsystemCurrent},
        {"passCurrent", "rails.passCurrent_A", "Pass current", "A", 3, &SupplyRails::passCurrent},
        {"downlinkPower", "rails.downlinkPower_W", "Downlink power usage", "W", 2, &SupplyRails::downlinkPower},
        {"uplinkPower", "rails.uplinkPower_W", "Uplink power usage", "W", 2, &SupplyRails::uplinkPower},
    };
    t.group(ValueGroup::rails);
    // The member pointer is copied into the getter, so the getter does not depend on the loop
    // variable.
    for (const RailValue &rail : kRails) {
        t.add(QStringLiteral("unit.rails.") + QString::fromUtf8(rail.field), rail.column, rail.label, rail.unit,
              rail.decimals, {P::rails}, [member = rail.member](const S &s) { return s.unit.rails.*member; });
    }

    t.group(ValueGroup::vhf);
    const QString vhf = QStringLiteral("network.vhf.");
    DeviceValue &downlinkBase = t.add(vhf + "downlinkBaseFrequency", "vhf.downlinkBaseFrequency_Hz",
                                      "Downlink base frequency", "Hz", 0, {P::vhfFrequencies},
                                      [](const S &s) { return s.network.vhf.downlinkBaseFrequency; });
    DeviceValue &uplinkBase = t.add(vhf + "uplinkBaseFrequency", "vhf.uplinkBaseFrequency_Hz", "Uplink base frequency",
                                    "Hz", 0, {P::vhfFrequencies},
                                    [](const S &s) { return s.network.vhf.uplinkBaseFrequency; });
    for (DeviceValue *frequency : {&downlinkBase, &uplinkBase}) {
        frequency->shownUnit = QStringLiteral("MHz");
        frequency->shownDivisor = 1e6;
        frequency->shownDecimals = 4;
    }
    t.add(vhf + "downlinkChannel", "vhf.downlinkChannel", "Downlink channel", "", 0, {P::vhfFrequencies},
          [](const S &s) { return s.network.vhf.downlinkChannel; });
    t.add(vhf + "uplinkChannel", "vhf.uplinkChannel", "Uplink channel", "", 0, {P::vhfFrequencies},
          [](const S &s) { return s.network.vhf.uplinkChannel; });
    t.add(vhf + "connected", "vhf.connected", "Connected", "", 0, {P::vhfStatus},
          [](const S &s) { return s.network.vhf.connected; });
    t.add(vhf + "networkState", "vhf.networkState", "Network state", "", 0, {P::vhfStatus},
          [](const S &s) { return s.network.vhf.networkState; });
    t.add(vhf + "beaconInputLevel", "vhf.beaconInputLevel_dBm", "Beacon input level", "dBm", 1, {P::vhfStatus},
          [](const S &s) { return s.network.vhf.beaconInputLevel; });
    t.add(vhf + "txPowerMinimum", "vhf.txPowerMinimum_dBm", "TX power minimum", "dBm", 1, {P::vhfStatus},
          [](const S &s) { return s.network.vhf.txPowerMinimum; });
    t.add(vhf + "txPowerMaximum", "vhf.txPowerMaximum_dBm", "TX power maximum", "dBm", 1, {P::vhfStatus},
          [](const S &s) { return s.network.vhf.txPowerMaximum; });
    // Polled with the VHF settings, whereas the two limits above come with the status block, so
    // one can be known while the other is not.
    t.add(vhf + "txPower", "vhf.txPower_dBm", "TX power", "dBm", 1, {P::vhfSettings},
          [](const S &s) { return s.network.vhf.txPower; });
    // With onOff the screen says "On" or "Off" in place of "Yes" or "No"; records still hold 1 or
    // 0.
    t.add(vhf + "pilotEnabled", "vhf.pilotEnabled", "Pilot (fallback)", "", 0, {P::vhfSettings}, [](const S &s) {
         return s.network.vhf.pilotEnabled;
     }).onOff = true;
    t.add(vhf + "pilotChannel", "vhf.pilotChannel", "Pilot channel", "", 0, {P::vhfSettings},
          [](const S &s) { return s.network.vhf.pilotChannel; });

    addEoc(t, 1, P::eocInterface1, &EthernetStatus::eoc1);
    addEoc(t, 2, P::eocInterface2, &EthernetStatus::eoc2);

    // addEoc() has left the table in the group of the second interface, so the group must be set
    // again before the switch's rows.
    t.group(ValueGroup::ethernet);
    const QString sw = QStringLiteral("network.ethernet.ethSwitch.");
    t.add(sw + "ethernetPresent", "switch.ethernetPresent", "Ethernet present", "", 0, {P::switchPorts},
          [](const S &s) { return s.network.ethernet.ethSwitch.ethernetPresent; });
    t.add(sw + "passThroughEnabled", "switch.passThroughEnabled", "ETH pass-through enabled", "", 0, {P::switchPorts},
          [](const S &s) { return s.network.ethernet.ethSwitch.passThroughEnabled; });
    t.add(sw + "vlansEnabled", "switch.vlansEnabled", "VLANs enabled", "", 0, {P::switchPorts},
          [](const S &s) { return s.network.ethernet.ethSwitch.vlansEnabled; });
    // Paths count ports from 0, as the model does; columns and labels count from 1. For i = 2 the
    // path has "ports[2].", the column starts with "switch.port3." and the label with "Port 3".
    for (std::size_t i = 0; i < 4; ++i) {
        const QString port = sw + QStringLiteral("ports[%1].").arg(i);
        const QString column = QStringLiteral("switch.port%1.").arg(i + 1);
        const QString label = QStringLiteral("Port %1 ").arg(i + 1);
        // As the Network screen shows a port: only while present, its speed while its link is up.
        const auto present = [i](const S &s) { return s.network.ethernet.ethSwitch.ports[i].present.value_or(false); };
        // Not listed itself: an absent port shows by its other rows being missing. The row still
        // puts the flag into the JSON.
        t.add(port + "present", "", label + "present", "", 0, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.ports[i].present;
         }).unlisted = true;
        t.add(port + "linkUp", column + "linkUp", label + "link up", "", 0, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.ports[i].linkUp;
         }).listedWhile = present;
        // Has neither a column nor a place in the list, yet its path carries it into recordJson().
        t.add(port + "thirdFlag", "", label + "third flag", "", 0, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.ports[i].thirdFlag;
         }).unlisted = true;
        t.add(port + "speed", column + "speed", label + "speed", "Mbps", 0, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.ports[i].speed;
         }).listedWhile = [i](const S &s) {
            // Both flags are needed, and an unknown flag counts as false. A port that is present
            // with its link down lists "link up" as "No" and has no speed row.
            const SwitchPort &p = s.network.ethernet.ethSwitch.ports[i];
            return p.present.value_or(false) && p.linkUp.value_or(false);
        };
    }
    // A loop of its own, so that the PoE rows follow the rows of the four ports and do not
    // alternate with them. poe[i] belongs to ports[i], whose presence decides whether any PoE row
    // of that port is listed.
    for (std::size_t i = 0; i < 4; ++i) {
        const QString poe = sw + QStringLiteral("poe[%1].").arg(i);
        const QString column = QStringLiteral("poe%1.").arg(i + 1);
        const QString label = QStringLiteral("Port %1 PoE ").arg(i + 1);
        // As the Network screen shows a port's PoE: what it detected while enabled, and the power
        // it gives to a device it found good.
        const auto present = [i](const S &s) { return s.network.ethernet.ethSwitch.ports[i].present.value_or(false); };
        // Builds on present, which is captured by value because the conditions outlive this pass
        // of the loop. For an absent port the answer is false, whatever its PoE flag says.
        const auto enabled = [i, present](const S &s) {
            return present(s) && s.network.ethernet.ethSwitch.poe[i].poeEnabled.value_or(false);
        };
        t.add(poe + "poeEnabled", column + "enabled", label + "enabled", "", 0, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.poe[i].poeEnabled;
         }).listedWhile = present;
        t.add(poe + "detection", column + "detection", label + "detection", "", 0, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.poe[i].detection;
         }).listedWhile = enabled;
        t.add(poe + "powerOut", column + "powerOut_W", label + "power out", "W", 2, {P::switchPorts}, [i](const S &s) {
             return s.network.ethernet.ethSwitch.poe[i].powerOut;
         }).listedWhile = [i, enabled](const S &s) {
            // The last of three steps: the port is present, its PoE is enabled and the detection
            // is good. With PoE enabled and any other detection result, the port lists its
            // detection but no power.
            return enabled(s) && s.network.ethernet.ethSwitch.poe[i].detection == TwPoeDetection::good;
        };
    }

    const QString ble = QStringLiteral("network.ble.");
    // Kept in the unit group on purpose: unitHasGroup() hides the beacon group when this very flag
    // is false or unknown, so in that group it could never be listed as "No".
    t.group(ValueGroup::unit);
    t.add(ble + "blePresent", "", "BLE module present", "", 0, {P::identity},
          [](const S &s) { return s.network.ble.blePresent; });
    t.group(ValueGroup::beacon);
    t.add(ble + "beacon.advertisingEnabled", "beacon.advertisingEnabled", "Advertising", "", 0, {P::beaconSettings},
          [](const S &s) { return s.network.ble.beacon.advertisingEnabled; })
        .onOff = true;
    t.add(ble + "beacon.advertisingInterval", "beacon.interval_ms", "Interval", "ms", 0, {P::beaconSettings},
          [](const S &s) { return s.network.ble.beacon.advertisingInterval; });
    t.add(ble + "beacon.major", "beacon.major", "Major", "", 0, {P::beaconSettings},
          [](const S &s) { return s.network.ble.beacon.major; });
    t.add(ble + "beacon.minor", "beacon.minor", "Minor", "", 0, {P::beaconSettings},
          [](const S &s) { return s.network.ble.beacon.minor; });
    t.add(ble + "beaconTxPower", "beacon.txPower_dBm", "TX power", "dBm", 0, {P::beaconSettings},
          [](const S &s) { return s.network.ble.beaconTxPower; });
    // The screen text is made from the whole beacon; the JSON gets the stored UUID value as it is.
    t.add(ble + "beacon.uuid", "", "UUID", "", 0, {P::beaconSettings}, [](const S &s) {
         return s.network.ble.beacon.uuid;
     }).screenText = [](const S &s) { return beaconUuidText(s.network.ble.beacon); };

    t.group(ValueGroup::gain);
    const QString gain = QStringLiteral("amplifier.gainControl.");
    t.add(gain + "switchPosition", "gain.switchPosition", "Gain control switch", "", 0, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.switchPosition; });
    t.add(gain + "algorithm", "gain.algorithm", "Gain control algorithm", "", 0, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.algorithm; });
    t.add(gain + "agcState", "gain.agcState", "AGC state", "", 0, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.agcState; });
    // The invalid flags go into the JSON through their paths but are not listed. The gain below is
    // its own optional and is shown by its own presence.
    t.add(gain + "downlink.invalid", "", "Downlink gain invalid", "", 0, {P::gainStatus}, [](const S &s) {
         return s.amplifier.gainControl.downlink.invalid;
     }).unlisted = true;
    t.add(gain + "downlink.gain", "gain.downlink_dB", "Downlink gain", "dB", 1, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.downlink.gain; });
    t.add(gain + "uplink.invalid", "", "Uplink gain invalid", "", 0, {P::gainStatus}, [](const S &s) {
         return s.amplifier.gainControl.uplink.invalid;
     }).unlisted = true;
    t.add(gain + "uplink.gain", "gain.uplink_dB", "Uplink gain", "dB", 1, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.uplink.gain; });
    t.add(gain + "rfPowerTarget", "gain.rfPowerTarget_dBm", "RF power target", "dBm", 1, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.rfPowerTarget; });
    t.add(gain + "beaconTarget", "gain.beaconTarget_dBm", "Beacon target", "dBm", 1, {P::gainStatus},
          [](const S &s) { return s.amplifier.gainControl.beaconTarget; });
    // The floors come with the gain settings block and not with gainStatus, so they can be known
    // before or after the readings above.
    t.add(gain + "downlink.gainFloor", "gain.downlinkFloor_dB", "Downlink gain floor", "dB", 1, {P::gainSettings},
          [](const S &s) { return s.amplifier.gainControl.downlink.gainFloor; });
    t.add(gain + "uplink.gainFloor", "", "Uplink gain floor", "dB", 1, {P::gainSettings},
          [](const S &s) { return s.amplifier.gainControl.uplink.gainFloor; });
    t.group(ValueGroup::rfPower);
    t.add("amplifier.rfPower.input.lastSampleState", "rf.inputState", "Input state (downlink)", "", 0, {P::rfPower},
          [](const S &s) { return s.amplifier.rfPower.input.lastSampleState; });
    t.add("amplifier.rfPower.input.power", "rf.input_dBm", "Input power (downlink)", "dBm", 1, {P::rfPower},
          [](const S &s) { return s.amplifier.rfPower.input.power; });
    t.add("amplifier.rfPower.output.lastSampleState", "rf.outputState", "Output state (downlink)", "", 0, {P::rfPower},
          [](const S &s) { return s.amplifier.rfPower.output.lastSampleState; });
    t.add("amplifier.rfPower.output.power", "rf.output_dBm", "Output power (downlink)", "dBm", 1, {P::rfPower},
          [](const S &s) { return s.amplifier.rfPower.output.power; });
    using Threshold = Opt<double> RfPowerThresholds::*;
    // The array lives only as long as this function; each getter below copies the one pointer it
    // needs.
    const Threshold thresholds[] = {&RfPowerThresholds::t1, &RfPowerThresholds::t2, &RfPowerThresholds::t3,
                                    &RfPowerThresholds::t4};
    for (int i = 0; i < 4; ++i) {
        // Numbered from 1 in the path, the column and the label alike: i = 0 gives
        // "amplifier.thresholds.t1", "rf.threshold1_dBm" and "RF power threshold 1".
        t.add(QStringLiteral("amplifier.thresholds.t%1").arg(i + 1), QStringLiteral("rf.threshold%1_dBm").arg(i + 1),
              QStringLiteral("RF power threshold %1").arg(i + 1), "dBm", 1, {P::rfThresholds},
              [member = thresholds[i]](const S &s) { return s.amplifier.thresholds.*member; });
    }
    // The rows are complete at this point, and the pass below can go by the group instead of
    // marking each alarm row where it is added.
    std::vector<DeviceValue> values = t.take();
    // A person reads the active alarms whole, as the Alarms screen lists them, not slot by slot.
    for (DeviceValue &value : values) {
        // This affects listedFor() alone; recordedText() and recordJson() do not look at the mark.
        if (value.group == ValueGroup::alarms)
            value.unlisted = true;
    }
    return values;
}

// Merges several lambdas into one callable, so that std::visit picks the lambda for the type the
// variant holds. An alternative that no lambda accepts is a compile error, which points to each
// visitor that needs a new case.
template <typename... F>
struct Overloaded : F...
{
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Inserts a JSON value at a path below `object`; a list of objects named on the way ("ports[2]")
// is made with all its elements up to the one named, whether or not the value is present.
void insertAt(QJsonObject &object, const QStringList &segments, qsizetype at, const std::optional<QJsonValue> &value)
{
    // Each call handles one segment and recurses for the rest. For "unit.alarms.entries[1].age"
    // the calls see "unit", "alarms", "entries[1]" and "age", and the last one writes the value.
    const QString &segment = segments[at];
    const bool last = at + 1 == segments.size();
    const qsizetype bracket = segment.indexOf(QLatin1Char('['));
    if (bracket < 0) {
        if (last) {
            // An absent value leaves no member behind, not even a null.
            if (value)
                object.insert(segment, *value);
            return;
        }
        // QJsonObject is a value type: this is a copy, or an empty object if the member is
        // missing. The change reaches the parent only by inserting the copy again.
        QJsonObject child = object.value(segment).toObject();
        insertAt(child, segments, at + 1, value);
        // A branch in which nothing was present so far is not created, so a block that was never
        // read does not leave an empty object.
        if (!child.isEmpty())
            object.insert(segment, child);
        return;
    }
    const QString name = segment.left(bracket);
    // Takes the digits between the brackets: for "ports[2]" the bracket is at 5 and the size is 8,
    // so mid(6, 1) yields "2".
    const qsizetype index = segment.mid(bracket + 1, segment.size() - bracket - 2).toLongLong();
    QJsonArray list = object.value(name).toArray();
    // Fills up with empty objects: index 2 on an empty list makes three elements. An element's
    // position therefore always equals its index in the model.
    while (list.size() <= index)
        list.append(QJsonObject());
    QJsonObject element = list.at(index).toObject();
    if (!last)
        insertAt(element, segments, at + 1, value);
    // Written back even when the element is empty, unlike a plain child object. Dropping it would
    // shift the later elements to the wrong index.
    list.replace(index, element);
    object.insert(name, list);
}

// Makes a JSON array in which an absent item is null, so that the items after it keep their index:
// 4, absent, 6 becomes [4, null, 6].
template <typename Item>
std::optional<QJsonValue> jsonList(const std::vector<std::optional<Item>> &items)
{
    QJsonArray out;
    bool anyPresent = false;
    for (const auto &item : items) {
        anyPresent = anyPresent || item.has_value();
        out.append(item ? QJsonValue(*item) : QJsonValue());
    }
    // With no item present, as in an empty list, the whole member is left out instead of being an
    // array of nulls.
    return anyPresent ? std::optional<QJsonValue>(out) : std::nullopt;
}

} // namespace

// Built on the first call and kept until the program ends. The vector does not change after that,
// so pointers and references to its rows stay valid, which deviceValue() relies on.
const std::vector<DeviceValue> &deviceValues()
{
    static const std::vector<DeviceValue> kValues = makeValues();
    return kValues;
}

// Finds a row by its path, or by its column name if it has no path, as with "alarms.activeCount".
// The name must be one from the table: there is no result for an unknown one, and the assertion is
// compiled only into debug builds.
const DeviceValue &deviceValue(const QString &path)
{
    // The index is made once, on the first lookup, and points into the table of deviceValues().
    // Keys must be unique, as a second row with the same key would replace the first.
    static const QHash<QString, const DeviceValue *> kByPath = [] {
        QHash<QString, const DeviceValue *> out;
        for (const DeviceValue &value : deviceValues())
            out.insert(value.path.isEmpty() ? value.column : value.path, &value);
        return out;
    }();
    const DeviceValue *value = kByPath.value(path);
    Q_ASSERT_X(value, "deviceValue", qPrintable(path));
    return *value;
}

// The compact form for records: no units, no translation to screen wording, flags as 1 or 0, enums
// by name and empty text for an absent value. It ignores screenText, shownUnit and onOff, so
// changes to the screen do not alter what is recorded.
QString recordedText(const DeviceValue &value, const DeviceState &state)
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QString(); },
                          [](bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); },
                          [](qint64 number) { return QString::number(number); },
                          [&value](double number) { return realText(number, value.decimals, QString()); },
                          [](const QString &text) { return text; },
                          [](const EnumValue &e) { return e.name; },
                          [&value](const NumberList &list) {
                              // A null separator means that the row did not set one, and a space
                              // is used.
                              return joinedText(list.items,
                                                value.separator.isNull() ? QLatin1Char(' ') : value.separator,
                                                value.hex, QString());
                          },
                          [](const FlagList &list) {
                              QStringList out;
                              // An absent flag adds an empty string, which keeps the positions:
                              // true, absent, false becomes "1", "", "0" and is joined to "1  0"
                              // with two spaces.
                              for (const auto &flag : list.items)
                                  out << (flag ? (*flag ? QStringLiteral("1") : QStringLiteral("0")) : QString());
                              return out.join(QLatin1Char(' '));
                          },
                          [](const EnumList &list) {
                              // Names, not texts, so "none" is written here although the screen
                              // leaves it out.
                              QStringList out;
                              for (const EnumValue &e : list)
                                  out << e.name;
                              return out.join(QLatin1Char(' '));
                          },
                      },
                      value.get(state));
}

// The switch has no default, so that compilers which check enum switches can warn when a new group
// has no title.
QString valueGroupTitle(ValueGroup group)
{
    switch (group) {
    case ValueGroup::unit:
        return QStringLiteral("Unit");
    case ValueGroup::environment:
        return QStringLiteral("Environment");
    case ValueGroup::memory:
        return QStringLiteral("Available memory");
    case ValueGroup::alarms:
        return QStringLiteral("Alarms");
    case ValueGroup::rails:
        return QStringLiteral("Supply rails");
    case ValueGroup::vhf:
        return QStringLiteral("VHF network");
    case ValueGroup::eoc1:
        return QStringLiteral("EoC 1");
    case ValueGroup::eoc2:
        return QStringLiteral("EoC 2");
    case ValueGroup::ethernet:
        return QStringLiteral("Ethernet");
    case ValueGroup::beacon:
        return QStringLiteral("Bluetooth beacon");
    case ValueGroup::gain:
        return QStringLiteral("Gain control");
    case ValueGroup::rfPower:
        return QStringLiteral("Composite RF power");
    }
    // Reached only for a value outside the enumerators above.
    return QString();
}

// Tells whether a unit has the hardware that a group describes, going by what has been read so
// far. Facts that are still unknown count as missing, so a group can appear once its flag or board
// type arrives.
bool unitHasGroup(const DeviceState &state, ValueGroup group)
{
    // Shared by three groups: both EoC interfaces and the switch are hidden without Ethernet.
    const bool ethernet = state.network.ethernet.ethSwitch.ethernetPresent.value_or(false);
    switch (group) {
    case ValueGroup::eoc1:
    case ValueGroup::ethernet:
        return ethernet;
    // Ethernet alone is not enough here.
    case ValueGroup::eoc2:
        // A second interface only on the boards with two EoC ports ("Ethernet (2 x EoC, ...)").
        return ethernet
               && (state.unit.identity.auxBoardType == TwAuxBrdType::eth2Eoc4Rj45
                   || state.unit.identity.auxBoardType == TwAuxBrdType::eth2Eoc2Rj45);
    case ValueGroup::beacon:
        return state.network.ble.blePresent.value_or(false);
    case ValueGroup::vhf:
        return state.unit.identity.hasOption(TwFittedOptions::vhfPass);
    case ValueGroup::gain:
    case ValueGroup::rfPower:
        // For other families, both the gain and the RF power groups are left out.
        return state.family == TwProductFamilyEnum::bda || state.family == TwProductFamilyEnum::mx2;
    // The unit, environment, memory, alarms and rails groups apply to each unit.
    default:
        return true;
    }
}

// Decides whether a person sees the row for this state. The lasting reasons come first (marked
// unlisted, no path), then the group, then the row's own condition. For example, the speed of a
// port needs an Ethernet unit, and after that a present port with its link up.
bool listedFor(const DeviceValue &value, const DeviceState &state)
{
    return !value.unlisted && !value.path.isEmpty() && unitHasGroup(state, value.group)
           && (!value.listedWhile || value.listedWhile(state));
}

// The screen wording of a row: a dash for an absent value, units where wanted, and texts in place
// of enum names. A row's own screenText wins over all of this and is not told about the unit
// argument.
QString shownText(const DeviceValue &value, const DeviceState &state, bool unit)
{
    if (value.screenText)
        return value.screenText(state);
    const QString dash = absentDash();
    // An empty unit stands for "no unit wanted", so the visitors below need no branch of their own
    // for it.
    const QString shownUnit = unit ? value.unit : QString();
    return std::visit(
        Overloaded{
            [&dash](std::monostate) { return dash; },
            [&value](bool flag) {
                if (value.onOff)
                    return flag ? QStringLiteral("On") : QStringLiteral("Off");
                return flag ? QStringLiteral("Yes") : QStringLiteral("No");
            },
            [&shownUnit](qint64 number) { return withUnit(QString::number(number), shownUnit); },
            [&value, unit, &shownUnit](double number) {
                // Only real numbers can be shown in another unit than the one they are recorded
                // in; the integer case above does not look at shownUnit.
                if (value.shownUnit.isEmpty())
                    return withUnit(realText(number, value.decimals), shownUnit);
                // The value is scaled before it is rounded: 2500000 with a divisor of 1e6 and 4
                // decimals becomes 2.5000. The caller's wish is checked again because shownUnit
                // replaces the recorded unit.
                return withUnit(realText(number / value.shownDivisor, value.shownDecimals),
                                unit ? value.shownUnit : QString());
            },
            [&dash](const QString &text) { return text.isEmpty() ? dash : text; },
            [&shownUnit](const EnumValue &e) { return e.text.isEmpty() ? e.name : withUnit(e.text, shownUnit); },
            [&value, &dash](const NumberList &list) {
                const QChar separator = value.separator.isNull() ? QLatin1Char(' ') : value.separator;
                // Only an empty list becomes a single dash; a list with absent items still goes
                // through joinedText().
                return list.items.empty() ? dash : joinedText(list.items, separator, value.hex);
            },
            [&dash](const FlagList &list) {
                QStringList out;
                // Each flag keeps its place, with a dash for an unknown one: true, absent, false
                // reads "Yes, -, No".
                for (const auto &flag : list.items)
                    out << (flag ? (*flag ? QStringLiteral("Yes") : QStringLiteral("No")) : dash);
                return out.join(QStringLiteral(", "));
            },
            [&dash](const EnumList &list) {
                QStringList out;
                for (const EnumValue &e : list) {
                    // Skips options without a text, which is how "none" drops out.
                    if (!e.text.isEmpty())
                        out << e.text;
                }
                // Covers both an empty list and one that held nothing but "none".
                return out.isEmpty() ? dash : out.join(QStringLiteral(", "));
            },
        },
        value.get(state));
}

// The JSON form of a value, or nullopt when the member is to be left out. Numbers keep their full
// precision, as neither the row's decimals nor its unit play a part here; enums go by name.
std::optional<QJsonValue> jsonValue(const RecordValue &value)
{
    using J = std::optional<QJsonValue>;
    return std::visit(Overloaded{
                          [](std::monostate) { return J(); },
                          [](bool flag) { return J(flag); },
                          [](qint64 number) { return J(number); },
                          [](double number) { return J(number); },
                          [](const QString &text) { return J(text); },
                          [](const EnumValue &e) { return J(e.name); },
                          [](const NumberList &list) { return jsonList(list.items); },
                          [](const FlagList &list) { return jsonList(list.items); },
                          [](const EnumList &list) {
                              QJsonArray names;
                              for (const EnumValue &e : list)
                                  names.append(e.name);
                              // An empty list of options yields no member, so it cannot be told
                              // from one that was never read. A list that holds "none" does yield
                              // an array.
                              return names.isEmpty() ? J() : J(names);
                          },
                      },
                      value);
}

// Builds a nested object that mirrors the state, from the paths of the rows. Unlisted rows are
// included, and so are rows whose group the unit does not have; a value is missing only when it is
// absent.
QJsonObject recordJson(const DeviceState &state)
{
    QJsonObject out;
    for (const DeviceValue &value : deviceValues()) {
        // Absent values are passed on too, since insertAt() still has to create the list elements
        // their paths name. Derived rows are skipped because they are worked out from other
        // values.
        if (!value.path.isEmpty() && !value.derived)
            insertAt(out, value.path.split(QLatin1Char('.')), 0, jsonValue(value.get(state)));
    }
    return out;
}

// A flat object with the chosen rows, in contrast to the nested one of recordJson(). Each path has
// to be in the table, as deviceValue() demands.
QJsonObject valuesJson(const DeviceState &state, std::initializer_list<const char *> paths)
{
    QJsonObject out;
    for (const char *path : paths) {
        const DeviceValue &value = deviceValue(QString::fromUtf8(path));
        // An absent value gets no member, so a reader of the object must expect missing keys.
        if (const std::optional<QJsonValue> json = jsonValue(value.get(state)))
            out.insert(value.path.section(QLatin1Char('.'), -1), *json);
    }
    return out;
}
