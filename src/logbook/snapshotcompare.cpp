/*
 * Compares two snapshots row by row, first the settings and then the readings. Settings are parsed
 * from each snapshot's settings text and compared exactly as text; readings are paired by path and
 * compared within a tolerance. What only one side holds is still listed, with a dash on the other
 * side, but not marked as different.
 */
#include "snapshotcompare.h"

#include "settings/settinglabels.h"
#include "settings/settingsfile.h"
#include "settings/settingwrites.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString kAbsent = QStringLiteral("-");

// The settings a snapshot holds, as text, by key.
std::map<QString, QString> settingsOf(const Snapshot &snapshot)
{
    std::map<QString, QString> out;
    // No settings read and a text that does not parse both give an empty map.
    if (snapshot.settingsText.isEmpty())
        return out;
    const auto read = readSettingsFile(QStringLiteral("snapshot"), snapshot.settingsText);
    if (const auto *file = std::get_if<SettingsFile>(&read)) {
        for (const auto &[key, value] : file->values) {
            const SettingWrite *setting = findSetting(key);
            out[key] = setting ? settingText(setting->kind, value) : value.toVariant().toString();
        }
    }
    return out;
}

// A value read in one snapshot only is not known to have changed: it is shown, not marked.
bool readingsDiffer(const SnapshotValue *a, const SnapshotValue *b, double tolerancePercent)
{
    if (!a || !b || !a->read || !b->read)
        return false;
    bool numberA = false;
    bool numberB = false;
    const double x = a->recorded.toDouble(&numberA);
    const double y = b->recorded.toDouble(&numberB);
    // The tolerance is a share of the larger magnitude, so swapping the snapshots changes nothing.
    // At 5 percent, 12.0 and 12.5 may lie 0.625 apart and count as equal; 12.0 and 13.0 may lie
    // 0.65 apart and differ. Two zeros are equal, as the comparison is strict.
    if (numberA && numberB)
        return std::fabs(x - y) > std::max(std::fabs(x), std::fabs(y)) * tolerancePercent / 100.0;
    // Reached when either side is not a number; the texts must then match exactly.
    return a->recorded != b->recorded;
}

} // namespace

SnapshotDiff compareSnapshots(const Snapshot &from, const Snapshot &to, double tolerancePercent)
{
    SnapshotDiff diff;
    const auto settingsFrom = settingsOf(from);
    const auto settingsTo = settingsOf(to);
    // In the order of the setting table, then any key the table lacks.
    std::vector<QString> keys;
    for (const SettingWrite &setting : settingWrites())
        keys.push_back(QString::fromLatin1(setting.name));
    for (const auto *settings : {&settingsFrom, &settingsTo})
        for (const auto &entry : *settings)
            if (std::find(keys.begin(), keys.end(), entry.first) == keys.end())
                keys.push_back(entry.first);
    for (const QString &key : keys) {
        const auto a = settingsFrom.find(key);
        const auto b = settingsTo.find(key);
        // The table lists settings that neither snapshot may hold; those get no row.
        if (a == settingsFrom.end() && b == settingsTo.end())
            continue;
        const auto label = settingLabel(key);
        SnapshotDiffRow row{key, label ? label->text() : key, a == settingsFrom.end() ? kAbsent : a->second,
                            b == settingsTo.end() ? kAbsent : b->second, false};
        row.differs = row.from != kAbsent && row.to != kAbsent && row.from != row.to;
        diff.settings.push_back(std::move(row));
    }

    auto find = [](const Snapshot &snapshot, const QString &path) -> const SnapshotValue * {
        for (const SnapshotValue &value : snapshot.values)
            if (value.path == path)
                return &value;
        return nullptr;
    };
    // Points into the values of from and to, which stay unchanged during the call. Paths found
    // only in to follow after all of from's.
    std::vector<const SnapshotValue *> order;
    for (const SnapshotValue &value : from.values)
        order.push_back(&value);
    for (const SnapshotValue &value : to.values)
        if (!find(from, value.path))
            order.push_back(&value);
    for (const SnapshotValue *value : order) {
        const SnapshotValue *a = find(from, value->path);
        const SnapshotValue *b = find(to, value->path);
        // The row displays the shown texts, while the difference is judged on the recorded ones. A
        // value unread on both sides keeps its row, with two dashes.
        SnapshotDiffRow row{value->path, value->label, a && a->read ? a->shown : kAbsent,
                            b && b->read ? b->shown : kAbsent, readingsDiffer(a, b, tolerancePercent)};
        diff.readings.push_back(std::move(row));
    }
    return diff;
}
