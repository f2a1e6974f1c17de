/*
 * Moves settings files between disk and memory, leaving the parsing to readSettingsFile and the
 * layout to settingsFileText. Each failure gives a message that starts with the path.
 */
#include "settingsfile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

} // namespace

std::variant<SettingsFile, QString> loadSettingsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: could not be read: %2").arg(path, file.errorString());
    // Reading one byte past the limit shows that a file is too large without loading all of it.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return QStringLiteral("%1: too large for a settings file").arg(path);
    return readSettingsFile(path, bytes);
}

std::optional<QString> saveSettingsFile(const QString &path, const SettingsFile &settings)
{
    const QByteArray text = settingsFileText(settings);
    QSaveFile file(path);
    // Only commit replaces the file at path; after an earlier failure it is not called and the old
    // file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QStringLiteral("%1: could not be written: %2").arg(path, file.errorString());
    return std::nullopt;
}
