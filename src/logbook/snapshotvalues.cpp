/*
 * Turns the table of device values into a JSON object and reads such an object back into display
 * order. A value that was read is stored as the pair [recorded, shown], so an old snapshot keeps
 * the text made when it was taken. Both directions derive keys through the same helper, so a value
 * whose key changes in the table turns up among the leftovers of older snapshots.
 */
#include "snapshotvalues.h"

#include "settings/settingsfile.h"
#include "views/devicevalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

namespace {

// A value's key: its path in the record, or its recorder's column for one the record's JSON
// does not hold.
QString keyOf(const DeviceValue &value)
{
    return value.path.isEmpty() ? value.column : value.path;
}

} // namespace

QByteArray snapshotValuesText(const DeviceState &state)
{
    QJsonObject values;
    for (const DeviceValue &value : deviceValues()) {
        const QString key = keyOf(value);
        // With neither path nor column there is no key to store it under.
        if (key.isEmpty())
            continue;
        if (std::holds_alternative<std::monostate>(value.get(state)))
            values.insert(key, QJsonValue::Null);
        else
            values.insert(key, QJsonArray{recordedText(value, state), shownText(value, state)});
    }
    return QJsonDocument(values).toJson(QJsonDocument::Compact);
}

QByteArray snapshotSettingsText(const DeviceState &state)
{
    const SettingsFile file = settingsOf(state, QDateTime::currentDateTimeUtc());
    if (file.values.empty())
        return {};
    return settingsFileText(file);
}

std::vector<SnapshotValue> snapshotValues(const QByteArray &text)
{
    const QJsonObject stored = QJsonDocument::fromJson(text).object();
    std::vector<SnapshotValue> out;
    std::set<QString> known;
    auto add = [&out](const QString &key, const QString &label, const QJsonValue &item) {
        SnapshotValue v{key, label, false, {}, {}};
        if (item.isArray()) {
            const QJsonArray pair = item.toArray();
            // Only an array counts as read; a stored null leaves read false and both texts empty.
            v.read = true;
            v.recorded = pair.at(0).toString();
            v.shown = pair.at(1).toString();
        }
        out.push_back(std::move(v));
    };
    for (const DeviceValue &value : deviceValues()) {
        const QString key = keyOf(value);
        if (key.isEmpty() || !stored.contains(key))
            continue;
        known.insert(key);
        add(key, value.label, stored.value(key));
    }
    // What the table did not claim, in the key order of QJsonObject, with the key doubling as
    // label.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!known.count(it.key()))
            add(it.key(), it.key(), it.value());
    }
    return out;
}
