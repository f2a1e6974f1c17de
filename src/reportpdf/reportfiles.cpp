/*
 * Saves the PDF first and the JSON second, each through saveWhole(). A failed PDF returns before
 * the JSON is touched, while a failed JSON leaves the new PDF in place.
 */
#include "reportfiles.h"

#include "report/reportjson.h"
#include "reportpdf/savewhole.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

QString jsonPathBeside(const QString &pdfPath)
{
    const QFileInfo info(pdfPath);
    // Only a pdf suffix, in either case, is dropped: "site.v2.pdf" and "site.v2" both give
    // "site.v2.json".
    const QString stem = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                               : info.fileName();
    return info.dir().filePath(stem + QStringLiteral(".json"));
}

std::optional<QString> saveReport(const Report &report, const QString &pdfPath, const QString &jsonPath)
{
    if (auto error = saveWhole(QStringLiteral("report"), pdfPath,
                               [&report](QSaveFile &file) { writeReportPdf(report, file); }))
        return error;
    if (jsonPath.isEmpty())
        return std::nullopt;
    return saveWhole(QStringLiteral("report"), jsonPath, [&report](QSaveFile &file) {
        file.write(QJsonDocument(reportJson(report)).toJson(QJsonDocument::Indented));
    });
}
