#pragma once

// The device record's values, each listed once: its path in the record (the names status --json
// writes), its column in the value recorder's file, the label a person reads, its unit and
// decimals, the blocks whose reads fill it, and how it is taken from the DeviceState. The
// recorder's columns, status --json (and the command-line tool's text form of it) and the
// report's rows are all written from this one table.

#include "session/modelcontroller.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

class DeviceState;

// An enumeration's name ("mbps100") and the text a person reads ("100").
struct EnumValue
{
    QString name;
    QString text;
};

// A fixed run of numbers (an address, an identifier) or of flags: an element may be absent.
struct NumberList
{
    std::vector<std::optional<int>> items;
};
struct FlagList
{
    std::vector<std::optional<bool>> items;
};

// Several enumerations ("fitted options"); an element whose text is empty is one a person is
// not told of ("none").
using EnumList = std::vector<EnumValue>;

// The part of the unit a value tells of: what the command line's text groups it under, and
// what a unit that lacks the part (Ethernet, Bluetooth, VHF, an amplifier) leaves out.
enum class ValueGroup { unit, environment, memory, alarms, rails, vhf, eoc1, eoc2, ethernet, beacon, gain, rfPower };

// A value as the record holds it. std::monostate: not read yet; an enumeration that is
// "unknown" and a number that is not finite count as not read.
using RecordValue =
    std::variant<std::monostate, bool, qint64, double, QString, EnumValue, NumberList, FlagList, EnumList>;

struct DeviceValue
{
    // "unit.rails.lineVoltage"; "[n]" names an element of a list of objects. Empty: a value
    // derived from the record that the record's JSON does not hold.
    QString path;
    // A value worked out from others that has a name of its own ("productType") but, like one
    // without a path, stays out of the record's JSON.
    bool derived = false;
    // "rails.line_V"; empty: not recorded.
    QString column;
    // "Line voltage"
    QString label;
    // "V"; empty: none.
    QString unit;
    // The decimals of a real number, as recorded.
    int decimals = 0;
    std::vector<PolledBlock> blocks;
    std::function<RecordValue(const DeviceState &)> get;

    // How a person reads it, where that differs from the record.
    bool onOff = false;      // a flag as "On"/"Off" rather than "Yes"/"No"
    QChar separator;         // of a number list: "." or ":" (none: a space)
    bool hex = false;        // of a number list: two hexadecimal digits each
    QString shownUnit;       // a real number in another unit ("MHz" for "Hz")
    double shownDivisor = 1; // ... divided by this
    int shownDecimals = -1;  // ... with these decimals (-1: as recorded)
    // The text the screens write for it, where no rule above makes it (the unique ID's first
    // five words, the beacon's UUID, the uptime as a duration); none: by the rules above.
    std::function<QString(const DeviceState &)> screenText;

    // Where a person reads it: its group, and when it is left out of a listing.
    ValueGroup group = ValueGroup::unit;
    // Never listed on its own: a flag the screens act on but do not show, a raw field of an
    // alarm slot (the alarms are listed whole), a value that another one already says.
    bool unlisted = false;
    // Listed only while this holds (a switch port's rows while the port is present); none: always.
    std::function<bool(const DeviceState &)> listedWhile;
};

// The group's title as the command line heads it ("Supply rails", "EoC 1").
QString valueGroupTitle(ValueGroup group);
// The unit has the part the group tells of: Ethernet and its EoC interface only when it reports
// Ethernet (the second interface only on a board with two), the beacon when it reports a BLE
// module, the VHF network when VHF diagnostics are fitted, gain control and RF power on the
// families with an amplifier; the rest always.
bool unitHasGroup(const DeviceState &state, ValueGroup group);
// The value is one to list for this unit: its group is the unit's, it is not unlisted, and its
// condition holds.
bool listedFor(const DeviceValue &value, const DeviceState &state);

// Every value, in the order of the recorder's columns.
const std::vector<DeviceValue> &deviceValues();
// The value at a path of the record (or, for one the JSON does not hold, with that column);
// a path no value has is a programming error.
const DeviceValue &deviceValue(const QString &path);

// The value in the recorder's form: a flag as 1 or 0, an enumeration by its name, a real
// number with its decimals, a number list joined; empty when absent.
QString recordedText(const DeviceValue &value, const DeviceState &state);

// The value as a person reads it, with its unit ("12.35 V", "Yes", "Locked", "00:1A:2B:3C:4D:5E"),
// as the screens write it; "-" when absent.
QString shownText(const DeviceValue &value, const DeviceState &state, bool unit = true);
inline QString shownText(const QString &path, const DeviceState &state, bool unit = true)
{
    return shownText(deviceValue(path), state, unit);
}

// The record as one JSON object under the values' paths. An absent value is left out, and so
// is an object with nothing in it; a list of objects keeps all its elements.
QJsonObject recordJson(const DeviceState &state);
// The values at these paths as one flat object, each under the last name of its path; an
// absent value is left out.
QJsonObject valuesJson(const DeviceState &state, std::initializer_list<const char *> paths);
// One value for JSON: a bool, a number, a text, an enumeration's name, a list; none when absent.
std::optional<QJsonValue> jsonValue(const RecordValue &value);
