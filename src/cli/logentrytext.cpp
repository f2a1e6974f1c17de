/*
 * Turns logbook records into the text line or the JSON object that the command line prints. A
 * timeline entry holds one of six record types in a variant; the text and the JSON function each
 * visit it with one handler per type, while the kind's name comes from the variant's index. Text
 * shows local time and puts a dash for many of the empty values, whereas JSON carries UTC times
 * and leaves empty strings empty. Nothing is kept between calls, so the functions can be called in
 * any order.
 */
#include "logentrytext.h"

#include "logbook/logbook.h"

namespace {

// Inherits from several lambdas and joins their call operators into one overload set, so
// std::visit picks the handler by the record's type. A record type without a matching handler
// stops the build.
template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Lets Overloaded{...} work out its base types from the lambdas given to it; C++17 does not deduce
// them for an aggregate without this.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// For text lines only: a script reading the JSON must be able to tell an empty value from a real
// "-".
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

QString shownTime(const QDateTime &time)
{
    // An entry stored at 07:15:02 UTC reads 08:15:02 where local time is one hour ahead. An
    // invalid time gives an empty string.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString utcTime(const QDateTime &time)
{
    // Uses the logbook's own formatter, so a time printed here can be matched with one written by
    // the logbook.
    return logbookTime(time);
}

QString entryKind(const TimelineEntry &entry)
{
    // Indexed by the variant's position, so the order here must follow the order of its
    // alternatives. Unlike the visits below, the compiler does not notice a name that is missing
    // or out of place.
    static const char *const kKinds[] = {"connection", "snapshot", "write", "firmware", "report", "note"};
    return QString::fromLatin1(kKinds[entry.entry.index()]);
}

QString entryText(const TimelineEntry &entry)
{
    // Every handler must return the same type, here QString, or std::visit does not compile.
    return std::visit(
        Overloaded{
            [](const LoggedConnection &c) {
                // The id fills %1 first; the five strings then fill %2 to %6 in one pass, so a
                // "%1" inside a port or user name is not taken for a place to fill.
                QString text = QStringLiteral("connection %1 on %2 by %3 (%4 %5), firmware %6")
                                   .arg(c.id)
                                   .arg(c.port, c.userName, c.program, c.programVersion, orDash(c.firmware));
                if (c.ended)
                    text += QStringLiteral("; ended %1: %2").arg(shownTime(*c.ended), c.endReason);
                else
                    text += QStringLiteral("; no end logged");
                return text;
            },
            [](const LoggedSnapshot &s) {
                return QStringLiteral("snapshot %1 (%2)%3")
                    .arg(s.id)
                    .arg(s.reason, s.holdsSettings ? QStringLiteral(", with settings") : QString());
            },
            [](const LoggedWrite &w) {
                // With neither value there is no change to show, so the arrow is left out. With
                // just one, the other side gets a dash: an empty old value and a new value of 5
                // read "- -> 5".
                if (w.oldValue.isEmpty() && w.newValue.isEmpty())
                    return QStringLiteral("%1: %2 (%3)").arg(w.setting, w.outcome, w.source);
                return QStringLiteral("write %1: %2 -> %3, %4 (%5)")
                    .arg(w.setting, orDash(w.oldValue), orDash(w.newValue), w.outcome, w.source);
            },
            [](const LoggedTransfer &t) {
                // The numbers are made into strings first because the call that fills all nine
                // places at once takes only strings. A duration of 12345 ms reads "12.3 s".
                return QStringLiteral("firmware %1 (SHA-256 %2), image %3 for %4: %5 -> %6, %7, %8 s, %9 resends")
                    .arg(t.fileName, orDash(t.sha256), orDash(t.imageVersion), orDash(t.imageTarget),
                         orDash(t.fromVersion), orDash(t.toVersion), t.outcome,
                         QString::number(double(t.durationMs) / 1000.0, 'f', 1), QString::number(t.resends));
            },
            [](const LoggedReport &r) { return QStringLiteral("report %1").arg(r.path); },
            [](const LoggedNote &n) { return QStringLiteral("note by %1: %2").arg(n.author, n.text); },
        },
        entry.entry);
}

QJsonObject entryJson(const TimelineEntry &entry)
{
    QJsonObject out = std::visit(
        Overloaded{
            [](const LoggedConnection &c) {
                // Here "connection" is the record's own id; in the other kinds that have the key
                // it refers to the connection they belong to. "ended" is null while no end is
                // logged, so the key is there either way.
                return QJsonObject{{QStringLiteral("connection"), c.id},
                                   {QStringLiteral("port"), c.port},
                                   {QStringLiteral("ended"), c.ended ? QJsonValue(utcTime(*c.ended)) : QJsonValue()},
                                   {QStringLiteral("endReason"), c.endReason},
                                   {QStringLiteral("firmware"), c.firmware},
                                   {QStringLiteral("program"), c.program},
                                   {QStringLiteral("programVersion"), c.programVersion},
                                   {QStringLiteral("user"), c.userName}};
            },
            [](const LoggedSnapshot &s) {
                return QJsonObject{{QStringLiteral("snapshot"), s.id},
                                   {QStringLiteral("connection"), s.connectionId},
                                   {QStringLiteral("reason"), s.reason},
                                   {QStringLiteral("holdsSettings"), s.holdsSettings}};
            },
            [](const LoggedWrite &w) {
                return QJsonObject{{QStringLiteral("connection"), w.connectionId},
                                   {QStringLiteral("setting"), w.setting},
                                   {QStringLiteral("old"), w.oldValue},
                                   {QStringLiteral("new"), w.newValue},
                                   {QStringLiteral("outcome"), w.outcome},
                                   {QStringLiteral("source"), w.source}};
            },
            [](const LoggedTransfer &t) {
                // The duration stays in whole milliseconds here, while the text line rounds it to
                // tenths of a second.
                return QJsonObject{
                    {QStringLiteral("connection"), t.connectionId}, {QStringLiteral("file"), t.fileName},
                    {QStringLiteral("sha256"), t.sha256},           {QStringLiteral("imageVersion"), t.imageVersion},
                    {QStringLiteral("imageTarget"), t.imageTarget}, {QStringLiteral("fromVersion"), t.fromVersion},
                    {QStringLiteral("toVersion"), t.toVersion},     {QStringLiteral("outcome"), t.outcome},
                    {QStringLiteral("durationMs"), t.durationMs},   {QStringLiteral("resends"), t.resends}};
            },
            [](const LoggedReport &r) {
                return QJsonObject{{QStringLiteral("connection"), r.connectionId}, {QStringLiteral("path"), r.path}};
            },
            [](const LoggedNote &n) {
                return QJsonObject{{QStringLiteral("author"), n.author}, {QStringLiteral("text"), n.text}};
            },
        },
        entry.entry);
    // Added after the visit so all six kinds share these two keys. Inserting replaces an existing
    // value, so no handler may use "entry" or "at" for a field of its own.
    out.insert(QStringLiteral("entry"), entryKind(entry));
    out.insert(QStringLiteral("at"), utcTime(entry.at));
    return out;
}

QJsonObject unitJson(const LoggedUnit &unit)
{
    return {{QStringLiteral("serialNumber"), unit.serial},
            {QStringLiteral("demo"), unit.demo},
            {QStringLiteral("family"), unit.family},
            {QStringLiteral("partNumber"), unit.partNumber},
            {QStringLiteral("name"), unit.name},
            {QStringLiteral("uniqueId"), unit.uniqueId},
            {QStringLiteral("firstSeen"), utcTime(unit.firstSeen)},
            {QStringLiteral("lastSeen"), utcTime(unit.lastSeen)},
            {QStringLiteral("connections"), unit.connections}};
}

QString unitHeading(const LoggedUnit &unit)
{
    // The seven strings fill %1 to %7 together, which leaves %8 for the count. For a unit that is
    // not a demo, %2 becomes empty and the colon follows the serial number directly.
    return QStringLiteral("%1%2: %3, part number %4, name %5; first seen %6, last seen %7, %8 connection(s)")
        .arg(unit.serial, unit.demo ? QStringLiteral(" (demo)") : QString(), orDash(unit.family),
             orDash(unit.partNumber), orDash(unit.name), shownTime(unit.firstSeen), shownTime(unit.lastSeen))
        .arg(unit.connections);
}

QJsonArray diffRowsJson(const std::vector<SnapshotDiffRow> &rows)
{
    // Rows keep their order, and equal ones go out too with "differs" false, so a reader has to
    // filter on that key. No rows give an empty array.
    QJsonArray out;
    for (const SnapshotDiffRow &row : rows)
        out.append(QJsonObject{{QStringLiteral("key"), row.key},
                               {QStringLiteral("label"), row.label},
                               {QStringLiteral("from"), row.from},
                               {QStringLiteral("to"), row.to},
                               {QStringLiteral("differs"), row.differs}});
    return out;
}
