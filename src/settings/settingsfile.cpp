/*
 * Copies a unit's record into a SettingsFile and writes that as JSON. The text is put together
 * line by line, because QJsonObject would sort the keys; only the escaping of texts is left to Qt.
 * Settings follow the order of the setting table, which settingsOf sets and settingsFileText
 * keeps.
 */
#include "settingsfile.h"

#include "base/enuminfo.h"
#include "model/devicestate.h"
#include "settings/settingwrites.h"
#include "views/devicevalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

// A value in JSON's own form: a text with its escapes, a number in its shortest exact form.
QByteArray jsonText(const QJsonValue &value, SettingKind kind)
{
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isDouble())
        return settingText(kind, value).toUtf8();
    // QJsonDocument writes a value only inside an array: "[\"text\"]".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: the 5 bytes [\"a\"] without the escapes, from position 1 for 3
    // bytes, leave the quoted text.
    return array.mid(1, array.size() - 2);
}

QString text(const RecordValue &value)
{
    // A record value that holds something other than a text gives an empty text.
    const QString *textValue = std::get_if<QString>(&value);
    return textValue ? *textValue : QString();
}

} // namespace

const QJsonValue *SettingsFile::value(const QString &name) const
{
    for (const auto &[key, v] : values) {
        if (key == name)
            return &v;
    }
    return nullptr;
}

SettingsFile settingsOf(const DeviceState &state, const QDateTime &savedAt)
{
    SettingsFile file;
    // An unknown family is stored as an empty text, which the reader refuses as a missing family.
    file.family = state.family == TwProductFamilyEnum::unknown ? QString() : enumName(state.family);
    file.partNumber = text(deviceValue(QStringLiteral("unit.identity.partNumber")).get(state));
    file.serialNumber = text(deviceValue(QStringLiteral("unit.identity.serialNumber")).get(state));
    file.firmwareVersion = text(deviceValue(QStringLiteral("unit.identity.firmwareVersion")).get(state));
    file.deviceName = text(deviceValue(QStringLiteral("unit.identity.deviceName")).get(state));
    file.savedAt = savedAt.toUTC().toString(Qt::ISODate);
    for (const SettingWrite &setting : settingWrites()) {
        if (auto value = setting.current(state))
            file.values.emplace_back(QString::fromLatin1(setting.name), *value);
    }
    return file;
}

QByteArray settingsFileText(const SettingsFile &file)
{
    QByteArrayList lines{"{"};
    lines << QByteArray("  \"format\": \"") + kSettingsFormat + "\",";
    lines << "  \"version\": " + QByteArray::number(kSettingsVersion) + ",";
    lines << "  \"source\": {";
    const std::pair<const char *, QString> source[] = {
        {"family", file.family},
        {"partNumber", file.partNumber},
        {"serialNumber", file.serialNumber},
        {"firmwareVersion", file.firmwareVersion},
        {"deviceName", file.deviceName},
        {"savedAt", file.savedAt},
    };
    for (const auto &[key, value] : source)
        lines << QByteArray("    \"") + key + "\": " + jsonText(value, SettingKind::text) + ",";
    // Every line of the loop ends in a comma, and JSON allows none after the last member.
    lines.last().chop(1);
    lines << "  },";
    lines << "  \"settings\": {";
    for (const auto &[name, value] : file.values) {
        // The kind decides how a number is written; a name outside the table is treated as a text.
        const SettingWrite *setting = findSetting(name);
        lines << "    \"" + name.toUtf8() + "\": " + jsonText(value, setting ? setting->kind : SettingKind::text) + ",";
    }
    // Without values the last line is the opening one of \"settings\", and the chop would take its
    // brace.
    if (!file.values.empty())
        lines.last().chop(1);
    lines << "  }";
    lines << "}";
    return lines.join('\n') + '\n';
}
