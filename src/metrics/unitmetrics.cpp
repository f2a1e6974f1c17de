/*
 * Builds the families of one unit for a scrape. unitMetrics settles the serial number first, since
 * every series carries it, then adds the connection state, the identity and the counters. It stops
 * there for a unit that is down or not identified; otherwise the alarms follow and, unless the
 * unit is restricted, the polled values of the table. All of them go through one Families object,
 * which adds the common labels and groups the series by name; addValue takes name, scale and help
 * from metricName and metricHelp.
 */
#include "unitmetrics.h"

#include "metrics/metricnames.h"
#include "model/devicestate.h"
#include "views/activealarms.h"
#include "views/devicevalues.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// The families of one unit by name, in the order first added.
class Families
{
public:
    Families(std::string serial, std::string port) : m_serial(std::move(serial)), m_port(std::move(port)) {}

    void add(const std::string &name, const std::string &help, MetricType type, double value,
             const std::vector<ClientMetric::Label> &labels = {})
    {
        // The index holds positions and not pointers, because m_families may move its elements as
        // it grows. Help and type are taken from the first call for a name, while the type of each
        // call picks the field written below, so all calls for one name must pass the same type.
        auto found = m_index.find(name);
        if (found == m_index.end()) {
            found = m_index.emplace(name, m_families.size()).first;
            m_families.push_back(MetricFamily{name, help, type, {}});
        }
        ClientMetric metric;
        metric.label = {{"serial", m_serial}, {"port", m_port}};
        metric.label.insert(metric.label.end(), labels.begin(), labels.end());
        if (type == MetricType::Counter)
            metric.counter.value = value;
        else
            metric.gauge.value = value;
        m_families[found->second].metric.push_back(std::move(metric));
    }
    // Call it once and last: m_index still holds the positions of the families moved away, so a
    // later add of a known name would reach past the end.
    std::vector<MetricFamily> take() { return std::move(m_families); }

private:
    std::string m_serial;
    std::string m_port;
    std::vector<MetricFamily> m_families;
    std::map<std::string, std::size_t> m_index;
};

std::string text(const char *path, const DeviceState &state)
{
    return recordedText(deviceValue(QString::fromUtf8(path)), state).toStdString();
}

bool polled(const DeviceValue &value, const UnitScrape &unit)
{
    // A value no block fills (the demo flag) is always current.
    return value.blocks.empty() || std::any_of(value.blocks.begin(), value.blocks.end(), [&unit](PolledBlock block) {
               return std::find(unit.polled.begin(), unit.polled.end(), block) != unit.polled.end();
           });
}

void addValue(Families &out, const DeviceValue &value, const DeviceState &state)
{
    const std::optional<MetricName> name = metricName(value);
    if (!name)
        return;
    std::vector<ClientMetric::Label> labels;
    for (const auto &[label, labelValue] : name->labels)
        labels.push_back({label, labelValue});
    const RecordValue reading = value.get(state);
    const auto gauge = [&](double number) {
        out.add(name->family(), metricHelp(*name), MetricType::Gauge, number, labels);
    };
    // In the base unit with the decimals the unit reports, as every other reader of the record
    // shows it: 0.7 % is 0.007, not 0.006999999999999999.
    const auto inBaseUnit = [&](double number, int decimals) {
        // A scale below 1 moves digits to the right of the point, so that many decimals are added:
        // 0.7 % with one decimal has scale 0.01, shift 3 and factor 1000, giving 7 / 1000 = 0.007.
        // lround absorbs the error of log10, and max keeps scales above 1, such as 1e6, from
        // taking decimals away.
        const int shift = decimals + std::max(0, int(std::lround(-std::log10(name->scale))));
        const double factor = std::pow(10.0, shift);
        return std::round(number * name->scale * factor) / factor;
    };
    if (const bool *flag = std::get_if<bool>(&reading)) {
        gauge(*flag ? 1 : 0);
    } else if (const qint64 *number = std::get_if<qint64>(&reading)) {
        // A whole number has no decimals of its own, but its scale may add some: 250 ms becomes
        // 0.25 s, not 0.
        gauge(inBaseUnit(double(*number), 0));
    } else if (const double *real = std::get_if<double>(&reading)) {
        gauge(inBaseUnit(*real, value.decimals));
    } else if (const EnumValue *enumeration = std::get_if<EnumValue>(&reading)) {
        // Only the state reported now gets a series; when it changes, the series of the old state
        // is no longer served.
        labels.push_back({"state", enumeration->name.toStdString()});
        out.add(name->family(true), metricHelp(*name, true), MetricType::Gauge, 1, labels);
    }
    // A text, an address or a list is not a number: the info series holds what matters of them.
}

void addAlarms(Families &out, const DeviceState &state)
{
    const AlarmSummary &alarms = state.unit.alarms;
    // With none of the three flags read, no alarm series is served at all: zeros would claim that
    // the unit has no alarms.
    if (!alarms.criticalPresent && !alarms.majorPresent && !alarms.minorPresent)
        return; // not read yet
    const std::vector<ActiveAlarm> active = allActiveAlarms(state);
    std::map<std::string, bool> byName;
    // Every known diagnostic starts at false, so its series is there before the alarm comes and
    // falls to 0 when it clears, instead of vanishing.
    for (TwAlarmDiagnostic diagnostic : enumValues<TwAlarmDiagnostic>()) {
        if (diagnostic != TwAlarmDiagnostic::none && diagnostic != TwAlarmDiagnostic::unknown)
            byName.emplace(enumName(diagnostic).toStdString(), false);
    }
    for (const ActiveAlarm &alarm : active) {
        const std::optional<int> code = alarms.entries[std::size_t(alarm.slot)].diagnosticCode;
        const std::optional<TwAlarmDiagnostic> diagnostic = code ? findEnumByCode<TwAlarmDiagnostic>(*code)
                                                                 : std::nullopt;
        // A code the enumeration does not know is served by its number, and a missing code as
        // "diagnostic_-1". Such a series exists only while the alarm is active. Alarms with the
        // same name share one series.
        const std::string name = diagnostic && *diagnostic != TwAlarmDiagnostic::unknown
                                     ? enumName(*diagnostic).toStdString()
                                     : "diagnostic_" + std::to_string(code.value_or(-1));
        byName[name] = true;
    }
    for (const auto &[name, on] : byName) {
        out.add("tarnwell_alarm_active", "Alarms: 1 while the unit reports the alarm of this diagnostic active, else 0",
                MetricType::Gauge, on ? 1 : 0, {{"alarm", name}});
    }
    for (TwAlarmSeverity severity : {TwAlarmSeverity::critical, TwAlarmSeverity::major, TwAlarmSeverity::minor}) {
        // Counts alarms and not diagnostics, so two active alarms of one diagnostic count as two
        // here. A severity without alarms is served as 0.
        const auto count = std::count_if(active.begin(), active.end(),
                                         [severity](const ActiveAlarm &alarm) { return alarm.severity == severity; });
        out.add("tarnwell_alarms_active", "Alarms: the unit's active alarms of each severity", MetricType::Gauge,
                double(count), {{"severity", enumName(severity).toStdString()}});
    }
}

} // namespace

std::vector<MetricFamily> unitMetrics(const DeviceState &state, const UnitScrape &unit)
{
    const bool identified = state.unit.identity.partNumber.has_value();
    // Until the record holds an identity, the serial number last read on the port keeps the labels
    // the same.
    const std::string serial = identified ? text("unit.identity.serialNumber", state) : unit.serial.toStdString();
    Families out(serial, unit.port.toStdString());
    out.add("tarnwell_up",
            "1 while the unit is connected and answers; 0 once it has been silent for the time the program gives a "
            "unit, or its port is gone",
            MetricType::Gauge, unit.up ? 1 : 0);
    if (identified) {
        out.add("tarnwell_unit_info", "The unit's identity, in its labels; always 1", MetricType::Gauge, 1,
                {{"family", text("family", state)},
                 {"part_number", text("unit.identity.partNumber", state)},
                 {"firmware", text("unit.identity.firmwareVersion", state)},
                 {"name", text("unit.identity.deviceName", state)}});
    }
    // Added before the return below, so the counters are served while the unit is away too.
    out.add("tarnwell_reconnects_total", "Connections opened again to the unit on this port after one ended",
            MetricType::Counter, double(unit.reconnects));
    out.add("tarnwell_requests_unanswered_total", "Requests to the unit given up without an answer after every resend",
            MetricType::Counter, double(unit.unanswered));
    if (!unit.up || !identified)
        return out.take(); // nothing current to serve
    // Must stay ahead of the restricted check, as a restricted unit still serves its alarms.
    addAlarms(out, state);
    if (unit.restricted)
        return out.take();
    for (const DeviceValue &value : deviceValues()) {
        // The record may hold values of blocks that are not polled now; polled keeps those from
        // being served as current.
        if (listedFor(value, state) && polled(value, unit))
            addValue(out, value, state);
    }
    return out.take();
}
