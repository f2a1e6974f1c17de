/*
 * Turns a finished SurveyReport into CSV bytes or one JSON object; nothing is judged again here,
 * as the marks come from the report's cells. Both writers walk the rows in the order given and,
 * within a row, its cells. The CSV finds a value by its column alone, so its header and its rows
 * must be changed together, while the JSON names each value by the quantity's key. The JSON
 * carries the numbers as they are, the CSV at the quantity's decimals.
 */
#include "surveyfiles.h"

#include "report/csvrows.h"
#include "views/devicevalues.h"
#include "views/valuetext.h"

#include <QJsonArray>

namespace {

// An absent time gives an empty text, and so an empty field. The conversion to UTC must stay: the
// column is named read_at_utc and the text itself carries no zone.
QString timeText(const std::optional<QDateTime> &time)
{
    return time ? time->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// The value's column as the recorder names it ("rails.line_V").
QString columnOf(SurveyQuantity quantity)
{
    return deviceValue(QString::fromLatin1(surveyQuantity(quantity).path)).column;
}

QString markOf(const SurveyCell &cell)
{
    // The marks are separate tests, so one cell can carry two: a gain over its upper bound that
    // also left the baseline's tolerance gives "above limit; gain changed".
    QStringList marks;
    if (cell.belowLimit)
        marks << QStringLiteral("below limit");
    if (cell.aboveLimit)
        marks << QStringLiteral("above limit");
    if (cell.gainChanged)
        marks << QStringLiteral("gain changed");
    return marks.join(QStringLiteral("; "));
}

// Text a person or a unit wrote: kept from running as a formula, and quoted where needed.
QString unitText(const QString &text)
{
    // The formula guard goes first, so that what it adds ends up inside the quotes csvField may
    // put around the field.
    return csvField(csvTextField(text));
}

QJsonValue numberOrNull(const std::optional<double> &value)
{
    // A null keeps a value that was not read, or a bound that is not set, apart from a real 0; the
    // key stays in the object either way.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue roundJson(const std::optional<SurveyRound> &round)
{
    // A line with no rounds gets null here, not an object of empty fields.
    if (!round)
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("name"), round->name},
        {QStringLiteral("date"), round->date.toString(Qt::ISODate)},
        {QStringLiteral("technician"), round->technician},
        {QStringLiteral("open"), round->isOpen()},
        {QStringLiteral("baseline"), round->baseline},
        {QStringLiteral("readings"), round->readings},
    };
}

QJsonArray textList(const std::vector<QString> &texts)
{
    QJsonArray out;
    for (const QString &text : texts)
        out.append(text);
    return out;
}

} // namespace

QByteArray surveyCsv(const SurveyReport &report)
{
    QStringList header{QStringLiteral("position_m"), QStringLiteral("place"),  QStringLiteral("state"),
                       QStringLiteral("serial"),     QStringLiteral("family"), QStringLiteral("firmware")};
    // Three columns for each of the 7 quantities, with 6 columns before and 5 after: 6 + 21 + 5 =
    // 32 fields in a line.
    for (const SurveyQuantityInfo &info : surveyQuantities()) {
        const QString column = columnOf(info.quantity);
        header << column << column + QStringLiteral("_change") << column + QStringLiteral("_mark");
    }
    header << QStringLiteral("alarms") << QStringLiteral("read_at_utc") << QStringLiteral("readings_in_round")
           << QStringLiteral("earlier_serials") << QStringLiteral("baseline_serial");
    QByteArray out = header.join(QLatin1Char(',')).toUtf8() + '\n';
    for (const SurveyRow &row : report.rows) {
        // Up to 12 significant digits without trailing zeros: 120.5 stays 120.5, and 120 is
        // written as 120.
        QStringList fields{csvField(QString::number(row.metres, 'g', 12)),
                           unitText(row.place),
                           csvField(surveyRowStateText(row.state)),
                           unitText(row.serial),
                           csvField(row.family),
                           unitText(row.firmware)};
        // The cells must stand in the order of surveyQuantities(), as buildSurveyReport leaves
        // them; otherwise values land under another quantity's heading.
        for (const SurveyCell &cell : row.cells) {
            const int decimals = surveyQuantityDecimals(cell.quantity);
            fields << csvField(realText(cell.value, decimals, QString()))
                   << csvField(realText(cell.change, decimals, QString())) << csvField(markOf(cell));
        }
        // Each list shares one field, alarms parted by "; " and serials by a space. They are
        // joined before unitText, which guards and quotes the field as a whole.
        QStringList alarms(row.alarms.begin(), row.alarms.end());
        QStringList earlier(row.earlierSerials.begin(), row.earlierSerials.end());
        fields << unitText(alarms.join(QStringLiteral("; "))) << csvField(timeText(row.readAt))
               << csvField(QString::number(row.readingsInRound)) << unitText(earlier.join(QLatin1Char(' ')))
               << unitText(row.baselineSerial);
        out += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    return out;
}

QJsonObject surveyJson(const SurveyReport &report)
{
    QJsonArray limits;
    for (const SurveyLimit &limit : report.limits) {
        limits.append(QJsonObject{{QStringLiteral("quantity"), QLatin1String(surveyQuantity(limit.quantity).key)},
                                  {QStringLiteral("unit"), surveyQuantityUnit(limit.quantity)},
                                  {QStringLiteral("lower"), numberOrNull(limit.lower)},
                                  {QStringLiteral("upper"), numberOrNull(limit.upper)}});
    }
    QJsonArray rows;
    for (const SurveyRow &row : report.rows) {
        // Keyed by the quantity's command-line key, where the CSV uses the recorder's column name.
        // QJsonObject sorts its keys, so a reader must go by key and not by order.
        QJsonObject values;
        for (const SurveyCell &cell : row.cells) {
            values.insert(QLatin1String(surveyQuantity(cell.quantity).key),
                          QJsonObject{{QStringLiteral("value"), numberOrNull(cell.value)},
                                      {QStringLiteral("shown"), cell.shown},
                                      {QStringLiteral("baseline"), numberOrNull(cell.baseline)},
                                      {QStringLiteral("change"), numberOrNull(cell.change)},
                                      {QStringLiteral("changeShown"), cell.changeShown},
                                      {QStringLiteral("belowLimit"), cell.belowLimit},
                                      {QStringLiteral("aboveLimit"), cell.aboveLimit},
                                      {QStringLiteral("gainChanged"), cell.gainChanged}});
        }
        // Here readAt keeps its milliseconds, which the CSV's time drops.
        rows.append(QJsonObject{
            {QStringLiteral("position_m"), row.metres},
            {QStringLiteral("place"), row.place},
            {QStringLiteral("state"), surveyRowStateText(row.state)},
            {QStringLiteral("serialNumber"), row.serial},
            {QStringLiteral("family"), row.family},
            {QStringLiteral("firmware"), row.firmware},
            {QStringLiteral("earlierSerialNumbers"), textList(row.earlierSerials)},
            {QStringLiteral("baselineSerialNumber"), row.baselineSerial},
            {QStringLiteral("readAt"),
             row.readAt ? QJsonValue(row.readAt->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("readingsInRound"), row.readingsInRound},
            {QStringLiteral("alarms"), textList(row.alarms)},
            {QStringLiteral("values"), values},
        });
    }
    return QJsonObject{
        {QStringLiteral("line"), report.line.lineName().text()},
        {QStringLiteral("site"), report.line.site},
        {QStringLiteral("lineName"), report.line.name},
        {QStringLiteral("headEnd"), report.line.headEnd},
        {QStringLiteral("lineNotes"), report.line.notes},
        {QStringLiteral("gainTolerance_dB"), report.line.gainToleranceDb},
        {QStringLiteral("round"), roundJson(report.round)},
        {QStringLiteral("baseline"), roundJson(report.baseline)},
        {QStringLiteral("limits"), limits},
        {QStringLiteral("visited"), report.visited},
        {QStringLiteral("marked"), report.marked},
        {QStringLiteral("rows"), rows},
    };
}
