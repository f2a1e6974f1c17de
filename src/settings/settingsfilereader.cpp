// Reading a settings file. A hand-edited file gets the care of bytes from a cable: anything that
// is not exactly a settings file of a version this tool knows is refused with one message.

#include "settings/settingsfile.h"
#include "settings/settingwrites.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <initializer_list>

namespace {

// Why a file is refused, beginning with the key at fault. The helpers leave out the file name,
// which readSettingsFile puts in front.
struct Refusal
{
    QString message;
};

// The names carry their article, so that they fit straight into the sentence wrongType builds.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// A text in place of a number gives, for example, \"settings.gain-floor: expected a number, found
// a text\".
Refusal wrongType(const QString &key, const char *expected, const QJsonValue &found)
{
    return {QStringLiteral("%1: expected %2, found %3").arg(key, QLatin1String(expected), typeName(found))};
}

// JSON has one number type, so 3.0 passes as whole and 3.5 does not. The limit keeps the value
// within an int, for the toInt that follows; it is the same on both sides, so -2147483648 is
// refused.
bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) <= 2147483647.0;
}

// Every key of the object is one of the known ones.
std::optional<Refusal> unknownKey(const QJsonObject &object, const QString &prefix,
                                  std::initializer_list<const char *> known)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char *name : known)
            found = found || it.key() == QLatin1String(name);
        // The first unknown key ends the check, and the prefix places it: a key \"colour\" in the
        // source object is reported as \"source.colour: unknown key\".
        if (!found)
            return Refusal{QStringLiteral("%1%2: unknown key").arg(prefix, it.key())};
    }
    return std::nullopt;
}

std::optional<Refusal> readFormat(const QJsonObject &root)
{
    const QJsonValue format = root.value(QStringLiteral("format"));
    if (format.isUndefined())
        return Refusal{QStringLiteral("format: missing, so not a settings file")};
    if (!format.isString())
        return wrongType(QStringLiteral("format"), "a text", format);
    if (format.toString() != QLatin1String(kSettingsFormat))
        return Refusal{
            QStringLiteral("format: \"%1\" is not \"%2\"").arg(format.toString(), QLatin1String(kSettingsFormat))};
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (version.isUndefined())
        return Refusal{QStringLiteral("version: missing")};
    if (!isInteger(version))
        return wrongType(QStringLiteral("version"), "a whole number", version);
    // toInt gives its default of 0 for a value that is no int, so the type has to be checked
    // before this.
    const int number = version.toInt();
    // With kSettingsVersion at 1, a 2 is reported as newer, 0 and -1 as no version at all, and
    // only 1 passes.
    if (number > kSettingsVersion)
        return Refusal{
            QStringLiteral("version: %1 is newer than this tool reads (%2)").arg(number).arg(kSettingsVersion)};
    if (number < 1)
        return Refusal{QStringLiteral("version: %1 is no version of the format").arg(number)};
    return std::nullopt;
}

std::optional<Refusal> readSource(const QJsonObject &root, SettingsFile &out)
{
    const QJsonValue sourceValue = root.value(QStringLiteral("source"));
    if (sourceValue.isUndefined())
        return Refusal{QStringLiteral("source: missing")};
    if (!sourceValue.isObject())
        return wrongType(QStringLiteral("source"), "an object", sourceValue);
    const QJsonObject source = sourceValue.toObject();
    // Unknown keys are refused before any value is read, so a misspelt \"serialnumber\" is
    // reported instead of leaving the serial number quietly empty.
    if (auto refusal = unknownKey(source, QStringLiteral("source."),
                                  {"family", "partNumber", "serialNumber", "firmwareVersion", "deviceName", "savedAt"}))
        return refusal;
    const std::pair<const char *, QString *> fields[] = {
        {"family", &out.family},
        {"partNumber", &out.partNumber},
        {"serialNumber", &out.serialNumber},
        {"firmwareVersion", &out.firmwareVersion},
        {"deviceName", &out.deviceName},
        {"savedAt", &out.savedAt},
    };
    for (const auto &[key, field] : fields) {
        const QJsonValue value = source.value(QLatin1String(key));
        // A missing key leaves its field empty, which is accepted for all of them but the family.
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return wrongType(QStringLiteral("source.") + QLatin1String(key), "a text", value);
        *field = value.toString();
    }
    // Catches both a family that is absent and one given as an empty text; planSettings compares
    // it with the target's family.
    if (out.family.isEmpty())
        return Refusal{QStringLiteral("source.family: missing")};
    return std::nullopt;
}

// Looks only at the JSON type. Whether the value suits a unit depends on that unit, so
// planSettings asks the setting's own check later.
std::optional<Refusal> checkType(const SettingWrite &setting, const QString &key, const QJsonValue &value)
{
    switch (setting.kind) {
    case SettingKind::real:
        // A whole number is fine for a real setting, as 12 and 12.0 are the same JSON number.
        if (!value.isDouble())
            return wrongType(key, "a number", value);
        break;
    case SettingKind::integer:
        if (!isInteger(value))
            return wrongType(key, "a whole number", value);
        break;
    case SettingKind::flag:
        if (!value.isBool())
            return wrongType(key, "true or false", value);
        break;
    case SettingKind::text:
        if (!value.isString())
            return wrongType(key, "a text", value);
        break;
    }
    return std::nullopt;
}

std::optional<Refusal> readValues(const QJsonObject &root, SettingsFile &out)
{
    const QJsonValue settingsValue = root.value(QStringLiteral("settings"));
    if (settingsValue.isUndefined())
        return Refusal{QStringLiteral("settings: missing")};
    if (!settingsValue.isObject())
        return wrongType(QStringLiteral("settings"), "an object", settingsValue);
    const QJsonObject settings = settingsValue.toObject();
    // The loop below asks only for names in the table and would pass over any other key, so
    // unknown keys are searched for first.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (!findSetting(it.key()))
            return Refusal{QStringLiteral("settings.%1: unknown key").arg(it.key())};
    }
    // Going through the table instead of the object gives out.values the table's order, whatever
    // the order in the file.
    for (const SettingWrite &setting : settingWrites()) {
        const QString name = QString::fromLatin1(setting.name);
        const QJsonValue value = settings.value(name);
        // A file may hold only some of the settings; those it leaves out get no entry.
        if (value.isUndefined())
            continue;
        if (auto refusal = checkType(setting, QStringLiteral("settings.") + name, value))
            return refusal;
        out.values.emplace_back(name, value);
    }
    return std::nullopt;
}

// Line and column (from 1) of a byte offset into UTF-8 text.
std::pair<int, int> lineAndColumn(const QByteArray &bytes, qsizetype offset)
{
    // Keeps the offset inside the text, so that an error reported past its end still gives a
    // position.
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    const QByteArray before = bytes.left(offset);
    const int line = int(before.count('\n')) + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    // The column counts decoded characters, not bytes: an \"é\" before the error takes two bytes
    // but moves the column by one.
    const int column = int(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
    return {line, column};
}

} // namespace

std::variant<SettingsFile, QString> readSettingsFile(const QString &fileName, const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const auto [line, column] = lineAndColumn(bytes, error.offset);
        return QStringLiteral("%1: line %2, column %3: not JSON (%4)")
            .arg(fileName)
            .arg(line)
            .arg(column)
            .arg(error.errorString());
    }
    // A list, for instance, is valid JSON and parses without error, but has no keys to read.
    if (!document.isObject())
        return QStringLiteral("%1: not a settings file (not a JSON object)").arg(fileName);
    const QJsonObject root = document.object();
    SettingsFile file;
    // The format and version come first, so a file of a newer version is reported as newer and not
    // by a key it may have added. Each later check runs only if nothing was refused before it.
    std::optional<Refusal> refusal = readFormat(root);
    if (!refusal)
        refusal = unknownKey(root, QString(), {"format", "version", "source", "settings"});
    if (!refusal)
        refusal = readSource(root, file);
    if (!refusal)
        refusal = readValues(root, file);
    // The file may be partly filled by now; it is dropped, and the caller gets the message alone.
    if (refusal)
        return fileName + QStringLiteral(": ") + refusal->message;
    return file;
}
