/*
 * Derives a metric's name from a value's dotted path and unit. metricName walks the path once,
 * turning each segment into a word of the stem, a label or both, while baseUnit supplies the
 * suffix and the scale. metricHelp runs the same function over the whole table of values on its
 * first call and keeps the texts by family name, so a change to the naming rules moves the help
 * along with it.
 */
#include "metricnames.h"

#include <QRegularExpression>
#include <QStringList>
#include <map>

namespace {

struct BaseUnit
{
    const char *unit;   // as the table writes it
    const char *suffix; // the name's last word; empty: none
    double scale;
};

const BaseUnit kBaseUnits[] = {
    {"", "", 1},
    {"V", "volts", 1},
    {"A", "amperes", 1},
    {"W", "watts", 1},
    {"\u00b0C", "celsius", 1},
    {"%", "ratio", 0.01},
    {"dBm", "dbm", 1},
    {"dB", "db", 1},
    {"s", "seconds", 1},
    {"ms", "seconds", 0.001},
    {"Hz", "hertz", 1},
    {"MHz", "hertz", 1e6},
    {"Mbps", "bytes_per_second", 1e6 / 8},
};

// Matches the whole text, case included: "ms" and "MHz" find only their own rows. An empty unit
// finds the first row, which has no suffix and scale 1; nullptr is left for a unit without a row,
// and metricName then gives no name.
const BaseUnit *baseUnit(const QString &unit)
{
    for (const BaseUnit &base : kBaseUnits) {
        if (unit == QString::fromUtf8(base.unit))
            return &base;
    }
    return nullptr;
}

// The record's top levels say nothing a name needs.
bool isRoot(const QString &segment)
{
    return segment == QLatin1String("unit") || segment == QLatin1String("network")
           || segment == QLatin1String("amplifier");
}

// A segment's word in the name, where it is not its own.
QString renamed(const QString &segment)
{
    if (segment == QLatin1String("rails"))
        return QStringLiteral("supply");
    if (segment == QLatin1String("ethSwitch"))
        return QStringLiteral("switch");
    if (segment == QLatin1String("ports"))
        return QStringLiteral("port");
    if (segment == QLatin1String("taskMemory"))
        return QStringLiteral("taskMemoryFree");
    if (segment == QLatin1String("thresholds"))
        return QStringLiteral("rfPowerThreshold");
    return segment;
}

// "downlinkLnaVoltage" -> "downlink_lna_voltage"
QString snake(const QString &camel)
{
    QString out;
    for (const QChar c : camel) {
        // Each capital starts a word of its own, so a run of them is split: "rfID" becomes
        // "rf_i_d".
        if (c.isUpper() && !out.isEmpty())
            out += QLatin1Char('_');
        out += c.toLower();
    }
    return out;
}

// "lineVoltage" -> "line", "downlinkSubsystemCurrent" -> "downlink_subsystem".
QString railName(const QString &field)
{
    // Only the ending goes, so "lineVoltage" and "lineCurrent" both give the rail "line"; the
    // suffix of their units keeps the two families apart.
    static const QRegularExpression kQuantity(QStringLiteral("(Voltage|Current|Power)$"));
    return snake(QString(field).remove(kQuantity));
}

using Labels = std::vector<std::pair<std::string, std::string>>;

void addLabel(Labels &labels, const char *name, const QString &value)
{
    labels.emplace_back(name, value.toStdString());
}

} // namespace

// Decides by path, group and unit without looking at the kind of the reading; addValue leaves out
// readings that are no number, flag or enumeration.
std::optional<MetricName> metricName(const DeviceValue &value)
{
    // Alarms are served by diagnostic and by severity in addAlarms, not under a name made from
    // their path.
    if (value.path.isEmpty() || value.group == ValueGroup::alarms)
        return std::nullopt;
    const BaseUnit *unit = baseUnit(value.unit);
    if (!unit)
        return std::nullopt;
    static const QRegularExpression kListElement(QStringLiteral("^(\\w+)\\[(\\d+)\\]$"));
    static const QRegularExpression kEoc(QStringLiteral("^eoc(\\d)$"));
    static const QRegularExpression kThreshold(QStringLiteral("^t(\\d)$"));
    static const QRegularExpression kPathFirst(QStringLiteral("^(downlink|uplink)([A-Z]\\w*)$"));

    QStringList segments = value.path.split(QLatin1Char('.'));
    // A path of one segment keeps it even if it is a root, or the stem would be the bare prefix.
    if (segments.size() > 1 && isRoot(segments.first()))
        segments.removeFirst();
    MetricName out;
    out.scale = unit->scale;
    QStringList words;
    QString previous;
    // The order of the tests matters: the first that matches takes the segment, and the plain word
    // comes last. previous holds the segment as the path writes it, before renamed, so the tests
    // below compare with "rails" and not "supply".
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments[i];
        const bool last = i + 1 == segments.size();
        QRegularExpressionMatch match;
        if ((match = kListElement.match(segment)).hasMatch()) {
            words << renamed(match.captured(1));
            // The path counts from 0 and the label from 1: "ports[0]" gives the word "port" and
            // switch_port="1".
            addLabel(out.labels, "switch_port", QString::number(match.captured(2).toInt() + 1));
        } else if ((match = kEoc.match(segment)).hasMatch()) {
            words << QStringLiteral("eoc");
            addLabel(out.labels, "eoc", match.captured(1));
        } else if (segment == QLatin1String("downlink") || segment == QLatin1String("uplink")) {
            addLabel(out.labels, "path", segment);
        } else if (segment == QLatin1String("input") || segment == QLatin1String("output")) {
            // A direction or a point standing alone adds no word, so both sides share one family
            // and differ in the label.
            addLabel(out.labels, "point", segment);
        } else if (previous == QLatin1String("thresholds") && (match = kThreshold.match(segment)).hasMatch()) {
            // Only directly below "thresholds" is "t3" a threshold number; elsewhere it stays a
            // word.
            addLabel(out.labels, "threshold", match.captured(1));
        } else if (previous == QLatin1String("taskMemory")) {
            addLabel(out.labels, "task", segment);
        } else if (previous == QLatin1String("rails") && last) {
            addLabel(out.labels, "rail", railName(segment));
        } else if (last && (match = kPathFirst.match(segment)).hasMatch()) {
            // "downlinkGain" gives path="downlink" and the word "Gain", so it shares a family with
            // "uplinkGain". The pattern needs a capital after the direction.
            addLabel(out.labels, "path", match.captured(1));
            words << match.captured(2);
        } else {
            words << renamed(segment);
        }
        previous = segment;
    }
    QStringList name{QStringLiteral("tarnwell")};
    for (const QString &word : words) {
        const QString part = snake(word);
        // "ble" then "ble_present", "rf_power" then "power": each word once.
        if (name.size() > 1 && part.startsWith(name.constLast() + QLatin1Char('_')))
            name.removeLast();
        // Compares with the last word only: after "rf_power", "power" is dropped but "rf" would be
        // kept. Both size checks protect the prefix, which is never removed or taken for a
        // repeated word.
        if (name.size() > 1 && part == name.constLast().section(QLatin1Char('_'), -1))
            continue;
        name << part;
    }
    // Every string ends with the empty suffix, so a value without a unit leaves out.unit empty and
    // its family is the stem alone.
    const QString suffix = QString::fromUtf8(unit->suffix);
    out.stem = name.join(QLatin1Char('_')).toStdString();
    // "tarnwell_uptime" and "seconds", but "tarnwell_..._seconds" keeps its own.
    if (!name.constLast().endsWith(suffix))
        out.unit = suffix.toStdString();
    return out;
}

std::string metricHelp(const MetricName &name, bool enumeration)
{
    // By the name with its unit: a family's values share their group and labels.
    static const std::map<std::string, std::string> kHelp = [] {
        struct Gathered
        {
            ValueGroup group;
            QStringList labels;
        };
        std::map<std::string, Gathered> gathered;
        for (const DeviceValue &value : deviceValues()) {
            const std::optional<MetricName> metric = metricName(value);
            if (!metric)
                continue;
            // The first value of a family sets the group; later ones only add labels not there
            // yet, in table order.
            Gathered &entry = gathered.try_emplace(metric->family(), Gathered{value.group, {}}).first->second;
            if (!entry.labels.contains(value.label))
                entry.labels << value.label;
        }
        std::map<std::string, std::string> out;
        static const QRegularExpression kNumber(QStringLiteral("\\d+"));
        for (const auto &[family, entry] : gathered) {
            // "Port 1 link up" .. "Port 4 link up" say the one thing "Port N link up" says.
            QStringList labels;
            for (const QString &label : entry.labels) {
                const QString general = QString(label).replace(kNumber, QStringLiteral("N"));
                if (!labels.contains(general))
                    labels << general;
            }
            QString help = valueGroupTitle(entry.group) + QStringLiteral(": ") + labels.join(QStringLiteral("; "));
            // The labels are general by now; this pass covers any digits in the group's title.
            help.replace(kNumber, QStringLiteral("N"));
            out.emplace(family, help.toStdString());
        }
        return out;
    }();
    // The texts are stored under the name with its unit, so an enumeration is looked up that way
    // too, although it is served without one. A name not found starts from an empty text.
    const auto found = kHelp.find(name.family());
    std::string help = found == kHelp.end() ? std::string() : found->second;
    if (enumeration)
        return help + " (1 for the state the unit reports, in the state label)";
    // "bytes_per_second" reads ", in bytes per second". A stem that already ends in its unit has
    // name.unit empty and gets no such ending.
    if (!name.unit.empty())
        help += ", in " + QString::fromStdString(name.unit).replace(QLatin1Char('_'), QLatin1Char(' ')).toStdString();
    return help;
}
