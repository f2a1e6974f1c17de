#include "reportfiles.h"

#include "report/reportjson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not write the report to %1: %2").arg(path, reason);
}

// Writes through a temporary file beside path; the target is replaced only when all is written.
template <typename Write>
std::optional<QString> saveWhole(const QString &path, Write write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    write(file);
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}

} // namespace

QString jsonPathBeside(const QString &pdfPath)
{
    const QFileInfo info(pdfPath);
    const QString stem = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                               : info.fileName();
    return info.dir().filePath(stem + QStringLiteral(".json"));
}

std::optional<QString> saveReport(const Report &report, const QString &pdfPath, const QString &jsonPath)
{
    if (auto error = saveWhole(pdfPath, [&report](QSaveFile &file) { writeReportPdf(report, file); }))
        return error;
    if (jsonPath.isEmpty())
        return std::nullopt;
    return saveWhole(jsonPath, [&report](QSaveFile &file) {
        file.write(QJsonDocument(reportJson(report)).toJson(QJsonDocument::Indented));
    });
}
