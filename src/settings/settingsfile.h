#pragma once

// A unit's settings as a file: a small JSON document, UTF-8, keys in a fixed order and one value
// a line, so that it reads well and diffs well in version control.

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class DeviceState;

inline constexpr char kSettingsFormat[] = "tarnwell-settings";
inline constexpr int kSettingsVersion = 1;

struct SettingsFile
{
    // Where it came from. The family decides where it may be applied; the serial number whether
    // the unit-specific settings are the target's own.
    QString family; // the family's name: "bda", "tk2Sv2", "mx2"
    QString partNumber;
    QString serialNumber;
    QString firmwareVersion;
    QString deviceName;
    QString savedAt; // UTC, ISO 8601
    // Setting name ("gain-floor") and value, in the order of the setting table; a setting the
    // unit does not have is not here.
    std::vector<std::pair<QString, QJsonValue>> values;

    const QJsonValue *value(const QString &name) const;
};

// The settings the unit holds, read from its record.
SettingsFile settingsOf(const DeviceState &state, const QDateTime &savedAt);

// The file's text.
QByteArray settingsFileText(const SettingsFile &file);

// The file read from bytes; or one message that names the file (fileName), the key and, for a
// text that is not JSON, the line and column.
std::variant<SettingsFile, QString> readSettingsFile(const QString &fileName, const QByteArray &bytes);

// The file at path, read and checked; or the one message that says why it is refused.
std::variant<SettingsFile, QString> loadSettingsFile(const QString &path);

// Writes the file's text through a temporary file beside path, renamed over it only when
// complete; the message when it could not be written.
std::optional<QString> saveSettingsFile(const QString &path, const SettingsFile &file);
