#pragma once

// Writing a report's file whole: through a temporary file beside the target, which is replaced
// only when all is written, so a failed write leaves any earlier file as it was.

#include <QSaveFile>
#include <QString>
#include <optional>

// write(file) writes the content; a failure is "Could not write the WHAT to PATH: REASON"
// (what: "report", "survey report").
template <typename Write>
std::optional<QString> saveWhole(const QString &what, const QString &path, Write write)
{
    auto failure = [&what, &path](const QString &reason) {
        return QStringLiteral("Could not write the %1 to %2: %3").arg(what, path, reason);
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    write(file);
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(reason);
    }
    if (!file.commit())
        return failure(file.errorString());
    return std::nullopt;
}
