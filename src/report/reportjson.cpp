/*
 * Turns the report structure into JSON from the inside out: rows into an array, that array into
 * its section object, and the sections into the outermost object.
 */
#include "reportjson.h"

#include <QJsonArray>

QJsonObject reportJson(const Report &report)
{
    QJsonArray sections;
    for (const ReportSection &section : report.sections) {
        QJsonArray rows;
        for (const ReportRow &row : section.rows)
            rows.append(QJsonObject{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
        sections.append(QJsonObject{{QStringLiteral("title"), section.title}, {QStringLiteral("rows"), rows}});
    }
    // The time is converted to a fixed offset first because Qt::ISODate writes no offset for a
    // local time.
    return {
        {QStringLiteral("title"), report.title},
        {QStringLiteral("madeAt"), report.madeAt.toOffsetFromUtc(report.madeAt.offsetFromUtc()).toString(Qt::ISODate)},
        {QStringLiteral("demo"), report.demo},
        {QStringLiteral("picture"), report.picture},
        {QStringLiteral("sections"), sections},
        {QStringLiteral("note"), report.note},
    };
}
