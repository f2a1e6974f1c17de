/*
 * Keeps lines, the positions along them, the units placed there, and the rounds of readings taken,
 * all in the logbook's SQLite database. Each kind of record has a column list and a function that
 * reads those columns by number, so the two must change together. Changes run in a write
 * transaction, either their own or through writeOne(), and come back as a value or a LogbookError.
 * A reading needs an open placement and an open round: placeUnit() makes the first, openRound() or
 * readingTarget() the second, and addReading() then ties a stored snapshot to both. input()
 * gathers a line's records for one round and its baseline.
 */
#include "survey.h"

#include "views/activealarms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

QDateTime surveyTime(const QString &text)
{
    // Text without a zone parses as local time; setting the spec relabels the same clock reading
    // as UTC without shifting it, so 08:00 stays 08:00.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString nowText()
{
    return logbookTime(QDateTime::currentDateTimeUtc());
}

// For requests turned down by the checks here, as opposed to errors that SQLite reports.
LogbookError refusal(const QString &message)
{
    return {LogbookError::Kind::other, message};
}

std::optional<double> realOrNone(const SqlStatement &row, int column)
{
    // SQLite reads NULL as 0.0, which would turn an absent bound into a bound at zero.
    if (row.isNull(column))
        return std::nullopt;
    return row.real(column);
}

// The trailing space lets callers append WHERE or ORDER BY. The counts are subqueries, so a line
// without positions or rounds still gives one row, with 0 in those columns.
constexpr char kLineColumns[] =
    "SELECT l.id, l.site_id, s.name, l.name, l.head_end, l.notes, l.baseline_round_id, l.gain_tolerance_db, "
    "l.created, (SELECT count(*) FROM line_position p WHERE p.line_id = l.id), "
    "(SELECT count(*) FROM survey_round r WHERE r.line_id = l.id) FROM line l JOIN site s ON s.id = l.site_id ";

SurveyLine lineFrom(const SqlStatement &row)
{
    SurveyLine l;
    l.id = row.number(0);
    l.siteId = row.number(1);
    l.site = row.text(2);
    l.name = row.text(3);
    l.headEnd = row.text(4);
    l.notes = row.text(5);
    // Left unset when no round was chosen; the round query then falls back to the line's first
    // round.
    if (!row.isNull(6))
        l.baselineRoundId = row.number(6);
    l.gainToleranceDb = row.real(7);
    l.created = surveyTime(row.text(8));
    l.positions = int(row.number(9));
    l.rounds = int(row.number(10));
    return l;
}

constexpr char kPositionColumns[] = "SELECT id, line_id, metres, place FROM line_position ";

SurveyPosition positionFrom(const SqlStatement &row)
{
    // Filled by order, so the columns above must follow the order of the struct's fields.
    return {row.number(0), row.number(1), row.real(2), row.text(3)};
}

constexpr char kPlacementColumns[] = "SELECT pl.id, pl.position_id, pl.unit_id, u.serial, u.family, pl.placed, "
                                     "pl.removed FROM placement pl JOIN unit u ON u.id = pl.unit_id ";

SurveyPlacement placementFrom(const SqlStatement &row)
{
    SurveyPlacement p;
    p.id = row.number(0);
    p.positionId = row.number(1);
    p.unitId = row.number(2);
    p.serial = row.text(3);
    p.family = row.text(4);
    p.placed = surveyTime(row.text(5));
    // A placement still in force has NULL here, and its removed time stays unset.
    if (!row.isNull(6))
        p.removed = surveyTime(row.text(6));
    return p;
}

// The baseline: the line's chosen round, else its first.
constexpr char kRoundColumns[] = "SELECT r.id, r.line_id, r.name, r.day, r.technician, r.opened, r.closed, "
                                 "r.id = coalesce((SELECT baseline_round_id FROM line WHERE id = r.line_id), "
                                 "(SELECT min(f.id) FROM survey_round f WHERE f.line_id = r.line_id)), "
                                 "(SELECT count(*) FROM survey_reading g WHERE g.round_id = r.id) FROM survey_round r ";

SurveyRound roundFrom(const SqlStatement &row)
{
    SurveyRound r;
    r.id = row.number(0);
    r.lineId = row.number(1);
    r.name = row.text(2);
    r.date = QDate::fromString(row.text(3), Qt::ISODate);
    r.technician = row.text(4);
    r.opened = surveyTime(row.text(5));
    if (!row.isNull(6))
        r.closed = surveyTime(row.text(6));
    // SQL yields 1 for the baseline and 0 otherwise. With rounds 3, 5 and 8 and none chosen,
    // coalesce falls through to min(id) = 3, so round 3 gets 1; once 5 is chosen, only round 5
    // does.
    r.baseline = row.number(7) != 0;
    r.readings = int(row.number(8));
    return r;
}

// The firmware version a snapshot's values hold.
QString firmwareIn(const QByteArray &valuesText)
{
    // A value that was read is stored as [recorded, shown], and the shown text is at index 1. A
    // value that is null or absent gives an empty string.
    const QJsonValue item =
        QJsonDocument::fromJson(valuesText).object().value(QStringLiteral("unit.identity.firmwareVersion"));
    return item.isArray() ? item.toArray().at(1).toString() : QString();
}

std::vector<QString> alarmsFrom(const QString &text)
{
    std::vector<QString> out;
    // Text that is not a JSON array parses to an empty one, and so to no alarms.
    for (const QJsonValue item : QJsonDocument::fromJson(text.toUtf8()).array())
        out.push_back(item.toString());
    return out;
}

} // namespace

std::vector<QString> surveyAlarms(const DeviceState &state)
{
    std::vector<QString> out;
    // Severity and diagnostic are joined into plain text now, so a stored list needs no later
    // lookup to be read.
    for (const ActiveAlarm &alarm : allActiveAlarms(state))
        out.push_back(enumText(alarm.severity) + QStringLiteral(": ") + alarm.diagnostic);
    return out;
}

LineSurvey::LineSurvey(Logbook &logbook) : m_logbook(logbook) {}

// A query's rows made into records; the logbook's error when it fails.
template <typename T, typename Make>
static LogbookResult<std::vector<T>> rowsOf(Logbook &logbook, SqlStatement &query, Make make)
{
    // Rows read before a failure are dropped with the error: a caller gets the full result or none
    // of it.
    std::vector<T> out;
    while (query.next())
        out.push_back(make(query));
    if (query.error())
        return logbook.errorOf(*query.error());
    return out;
}

template <typename T, typename Make>
static LogbookResult<std::optional<T>> firstOf(Logbook &logbook, SqlStatement &query, Make make)
{
    // Three outcomes: a record, an empty optional when no row matched, or an error. Finding
    // nothing is not a failure here, so callers that need the record must test the optional too.
    // Rows after the first are not looked at.
    if (query.next())
        return std::optional<T>(make(query));
    if (query.error())
        return logbook.errorOf(*query.error());
    return std::optional<T>();
}

// --- sites and lines ---

LogbookResult<std::vector<SurveyLine>> LineSurvey::lines()
{
    const QByteArray sql = QByteArray(kLineColumns) + "ORDER BY s.name, l.name";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    return rowsOf<SurveyLine>(m_logbook, query, lineFrom);
}

LogbookResult<std::optional<SurveyLine>> LineSurvey::findLine(const LineName &name)
{
    const QByteArray sql = QByteArray(kLineColumns) + "WHERE s.name = ?1 AND l.name = ?2";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, name.site).bind(2, name.line);
    return firstOf<SurveyLine>(m_logbook, query, lineFrom);
}

LogbookResult<std::optional<SurveyLine>> LineSurvey::line(qint64 lineId)
{
    const QByteArray sql = QByteArray(kLineColumns) + "WHERE l.id = ?1";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, lineId);
    return firstOf<SurveyLine>(m_logbook, query, lineFrom);
}

LogbookResult<SurveyLine> LineSurvey::ensureLine(const LineName &name, bool *created)
{
    // Set first, so that each way out that fails reports false.
    if (created)
        *created = false;
    // The slash separates site from line in the written name, so a part holding one would make
    // that name ambiguous.
    if (name.site.trimmed().isEmpty() || name.line.trimmed().isEmpty() || name.site.contains(QLatin1Char('/'))
        || name.line.contains(QLatin1Char('/')))
        return refusal(QStringLiteral("A line is named SITE/LINE, each part not empty and without \"/\"."));
    SqlDatabase &db = m_logbook.database();
    {
        // The block ends the statements and the transaction before the line is looked up again.
        // Site and line are made together: if the line fails, a site added a moment ago is rolled
        // back as well.
        SqlTransaction transaction(db);
        if (transaction.beginError())
            return m_logbook.errorOf(*transaction.beginError());
        SqlStatement site(db.handle(), "INSERT INTO site (name, created) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
        site.bind(1, name.site).bind(2, nowText());
        if (auto error = site.run())
            return m_logbook.errorOf(*error);
        // The site is found by name, not by the last insert id, because an insert skipped by ON
        // CONFLICT DO NOTHING leaves that id at an older value.
        SqlStatement line(db.handle(), "INSERT INTO line (site_id, name, created) "
                                       "SELECT id, ?2, ?3 FROM site WHERE name = ?1 ON CONFLICT DO NOTHING");
        line.bind(1, name.site).bind(2, name.line).bind(3, nowText());
        if (auto error = line.run())
            return m_logbook.errorOf(*error);
        // Must directly follow the line's insert, since a later write would replace the count. It
        // is 1 for a new line and 0 when the line was there already.
        const bool made = db.changes() > 0;
        if (auto error = transaction.commit())
            return m_logbook.errorOf(*error);
        // Reported only after the commit, so that true means the line is really stored.
        if (created)
            *created = made;
    }
    // Read back through the common query, which also supplies the site's name and the counts, for
    // a new line and an existing one alike.
    auto found = findLine(name);
    if (auto *error = std::get_if<LogbookError>(&found))
        return *error;
    if (!std::get<std::optional<SurveyLine>>(found))
        return refusal(QStringLiteral("The line %1 could not be made.").arg(name.text()));
    return *std::get<std::optional<SurveyLine>>(found);
}

// One statement in a write transaction of its own; the rows it changed.
static LogbookResult<int> writeOne(Logbook &logbook, const char *sql, const std::function<void(SqlStatement &)> &bind)
{
    SqlDatabase &db = logbook.database();
    // Declared before the statement, so on an early return the statement is finalised first and
    // the rollback comes after. It opens its own transaction, so it must not be called while
    // another is open on this connection.
    SqlTransaction transaction(db);
    if (transaction.beginError())
        return logbook.errorOf(*transaction.beginError());
    SqlStatement statement(db.handle(), sql);
    bind(statement);
    if (auto error = statement.run())
        return logbook.errorOf(*error);
    // An UPDATE counts the rows it matched, even where the new values equal the old ones.
    const int changed = db.changes();
    if (auto error = transaction.commit())
        return logbook.errorOf(*error);
    return changed;
}

static std::optional<LogbookError> errorIn(const LogbookResult<int> &result)
{
    // The row count is dropped, so a write that matched no row passes as success. Callers that
    // care look at the count themselves, as setBaseline() does.
    if (const auto *error = std::get_if<LogbookError>(&result))
        return *error;
    return std::nullopt;
}

std::optional<LogbookError> LineSurvey::setLineDetails(qint64 lineId, const std::optional<QString> &headEnd,
                                                       const std::optional<QString> &notes)
{
    // An absent argument binds NULL, and coalesce then keeps the stored text. An empty string is
    // not NULL, so it replaces what was there.
    return errorIn(writeOne(m_logbook,
                            "UPDATE line SET head_end = coalesce(?2, head_end), notes = coalesce(?3, notes) "
                            "WHERE id = ?1",
                            [&](SqlStatement &s) { s.bind(1, lineId).bind(2, headEnd).bind(3, notes); }));
}

std::optional<LogbookError> LineSurvey::setGainTolerance(qint64 lineId, double decibels)
{
    // NaN passes a plain "< 0" test, and SQLite would store it as NULL, so finiteness is tested
    // first.
    if (!std::isfinite(decibels) || decibels < 0)
        return refusal(QStringLiteral("The gain tolerance is a number of dB, 0 or more."));
    return errorIn(writeOne(m_logbook, "UPDATE line SET gain_tolerance_db = ?2 WHERE id = ?1",
                            [&](SqlStatement &s) { s.bind(1, lineId).bindReal(2, decibels); }));
}

// --- positions and placements ---

LogbookResult<std::vector<SurveyPosition>> LineSurvey::positions(qint64 lineId)
{
    // Ordered from the head end outwards.
    const QByteArray sql = QByteArray(kPositionColumns) + "WHERE line_id = ?1 ORDER BY metres";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, lineId);
    return rowsOf<SurveyPosition>(m_logbook, query, positionFrom);
}

LogbookResult<std::optional<SurveyPosition>> LineSurvey::position(qint64 positionId)
{
    const QByteArray sql = QByteArray(kPositionColumns) + "WHERE id = ?1";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, positionId);
    return firstOf<SurveyPosition>(m_logbook, query, positionFrom);
}

LogbookResult<SurveyPosition> LineSurvey::ensurePosition(qint64 lineId, double metres, const QString &place)
{
    if (!std::isfinite(metres) || metres < 0)
        return refusal(QStringLiteral("A position is a distance from the head end in metres, 0 or more."));
    // Line and metres together identify a position, so asking twice updates one row. A non-empty
    // place replaces the stored one and an empty one leaves it: after 120 m "Pole 4", a call with
    // 120 m and no place still has "Pole 4".
    auto written = writeOne(m_logbook,
                            "INSERT INTO line_position (line_id, metres, place) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (line_id, metres) DO UPDATE SET "
                            "place = CASE WHEN excluded.place <> '' THEN excluded.place ELSE place END",
                            [&](SqlStatement &s) { s.bind(1, lineId).bindReal(2, metres).bind(3, place); });
    if (auto *error = std::get_if<LogbookError>(&written))
        return *error;
    // Looked up by its natural key, because the last insert id is not set when the insert turned
    // into an update.
    const QByteArray sql = QByteArray(kPositionColumns) + "WHERE line_id = ?1 AND metres = ?2";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, lineId).bindReal(2, metres);
    auto found = firstOf<SurveyPosition>(m_logbook, query, positionFrom);
    if (auto *error = std::get_if<LogbookError>(&found))
        return *error;
    if (!std::get<std::optional<SurveyPosition>>(found))
        return refusal(QStringLiteral("The position could not be made."));
    return *std::get<std::optional<SurveyPosition>>(found);
}

LogbookResult<std::optional<SurveyPlacement>> LineSurvey::placementOf(qint64 unitId)
{
    // A placement without a removal time is the current one. placeUnit() ends the old one before
    // adding another, which leaves a unit at most one.
    const QByteArray sql = QByteArray(kPlacementColumns) + "WHERE pl.unit_id = ?1 AND pl.removed IS NULL";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, unitId);
    return firstOf<SurveyPlacement>(m_logbook, query, placementFrom);
}

LogbookResult<std::vector<SurveyPlacement>> LineSurvey::placements(qint64 lineId)
{
    // Ended placements are included, oldest first, so the result is the line's history and not
    // just its present state.
    const QByteArray sql = QByteArray(kPlacementColumns)
                           + "JOIN line_position p ON p.id = pl.position_id WHERE p.line_id = ?1 ORDER BY pl.id";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, lineId);
    return rowsOf<SurveyPlacement>(m_logbook, query, placementFrom);
}

LogbookResult<PlaceOutcome> LineSurvey::placeUnit(qint64 unitId, qint64 positionId)
{
    SqlDatabase &db = m_logbook.database();
    // The lock is taken before the first read, so no other program can move a unit between the
    // checks and the writes. The helpers called below only read; one that opened its own
    // transaction would fail here.
    SqlTransaction transaction(db);
    if (transaction.beginError())
        return m_logbook.errorOf(*transaction.beginError());
    PlaceOutcome out;
    auto ofUnit = placementOf(unitId);
    if (auto *error = std::get_if<LogbookError>(&ofUnit))
        return *error;
    const auto before = std::get<std::optional<SurveyPlacement>>(ofUnit);
    // Nothing has been written, so leaving without a commit loses nothing, and the existing
    // placement keeps its original time.
    if (before && before->positionId == positionId) {
        out.placement = *before;
        out.alreadyThere = true;
        return out;
    }
    const QByteArray atSql = QByteArray(kPlacementColumns) + "WHERE pl.position_id = ?1 AND pl.removed IS NULL";
    SqlStatement at(db.handle(), atSql.constData());
    at.bind(1, positionId);
    auto there = firstOf<SurveyPlacement>(m_logbook, at, placementFrom);
    if (auto *error = std::get_if<LogbookError>(&there))
        return *error;
    // This is another unit, since the same unit at this position has returned above. Suppose unit
    // 7 moves from position 2 to position 5, where unit 9 stands: replaced is unit 9's placement,
    // movedFrom is position 2, and both old placements are ended.
    out.replaced = std::get<std::optional<SurveyPlacement>>(there);
    // One time for the whole move, so the old placements end exactly when the new one starts.
    const QString now = nowText();
    if (before) {
        auto from = position(before->positionId);
        if (auto *error = std::get_if<LogbookError>(&from))
            return *error;
        out.movedFrom = std::get<std::optional<SurveyPosition>>(from);
    }
    // Must run before the insert: afterwards its condition would match the new placement too and
    // end it at once.
    SqlStatement leave(db.handle(), "UPDATE placement SET removed = ?3 WHERE removed IS NULL "
                                    "AND (unit_id = ?1 OR position_id = ?2)");
    leave.bind(1, unitId).bind(2, positionId).bind(3, now);
    if (auto error = leave.run())
        return m_logbook.errorOf(*error);
    // That record was read before the update, so its removal time is filled in by hand.
    if (out.replaced)
        out.replaced->removed = surveyTime(now);
    SqlStatement insert(db.handle(), "INSERT INTO placement (position_id, unit_id, placed) VALUES (?1, ?2, ?3)");
    insert.bind(1, positionId).bind(2, unitId).bind(3, now);
    if (auto error = insert.run())
        return m_logbook.errorOf(*error);
    const qint64 id = db.lastInsertId();
    // Read back for the serial and family from the joined unit. It happens before the commit, so
    // if the join finds no row the whole move is rolled back.
    const QByteArray sql = QByteArray(kPlacementColumns) + "WHERE pl.id = ?1";
    SqlStatement made(db.handle(), sql.constData());
    made.bind(1, id);
    auto placed = firstOf<SurveyPlacement>(m_logbook, made, placementFrom);
    if (auto *error = std::get_if<LogbookError>(&placed))
        return *error;
    if (!std::get<std::optional<SurveyPlacement>>(placed))
        return refusal(QStringLiteral("The unit could not be placed."));
    out.placement = *std::get<std::optional<SurveyPlacement>>(placed);
    if (auto error = transaction.commit())
        return m_logbook.errorOf(*error);
    return out;
}

// --- rounds ---

LogbookResult<std::vector<SurveyRound>> LineSurvey::rounds(qint64 lineId)
{
    const QByteArray sql = QByteArray(kRoundColumns) + "WHERE r.line_id = ?1 ORDER BY r.id";
    SqlStatement query(m_logbook.database().handle(), sql.constData());
    query.bind(1, lineId);
    return rowsOf<SurveyRound>(m_logbook, query, roundFrom);
}

LogbookResult<SurveyRound> LineSurvey::openRound(qint64 lineId, const QString &name, const QString &technician,
                                                 const QDate &date)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return refusal(QStringLiteral("A round needs a name (\"Acceptance\", \"Annual 2027\")."));
    SqlDatabase &db = m_logbook.database();
    // Checked and opened in one write transaction: another program cannot open one in between.
    SqlTransaction transaction(db);
    if (transaction.beginError())
        return m_logbook.errorOf(*transaction.beginError());
    // Reads on the same connection, and so within this transaction.
    auto all = rounds(lineId);
    if (auto *error = std::get_if<LogbookError>(&all))
        return *error;
    // Two rules hold for a line: one open round at most, and names that differ by more than case.
    // "annual 2027" is refused when "Annual 2027" exists, even if that round is closed.
    for (const SurveyRound &round : std::get<std::vector<SurveyRound>>(all)) {
        if (round.isOpen())
            return refusal(
                QStringLiteral("The round \"%1\" of this line is still open: close it first.").arg(round.name));
        if (round.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return refusal(QStringLiteral("This line already has a round named \"%1\".").arg(round.name));
    }
    // The fallback is the UTC day, which around midnight can differ from the day on the local
    // calendar.
    const QDate day = date.isValid() ? date : QDateTime::currentDateTimeUtc().date();
    SqlStatement insert(db.handle(), "INSERT INTO survey_round (line_id, name, day, technician, opened) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, lineId).bind(2, trimmed).bind(3, day.toString(Qt::ISODate)).bind(4, technician).bind(5, nowText());
    if (auto error = insert.run())
        return m_logbook.errorOf(*error);
    const QByteArray sql = QByteArray(kRoundColumns) + "WHERE r.id = ?1";
    SqlStatement query(db.handle(), sql.constData());
    // The id is taken right after the insert, before another insert on this connection can replace
    // it. Reading the round back also settles its baseline flag, which is true for a line's first
    // round when no other was chosen.
    query.bind(1, db.lastInsertId());
    auto found = firstOf<SurveyRound>(m_logbook, query, roundFrom);
    if (auto *error = std::get_if<LogbookError>(&found))
        return *error;
    if (!std::get<std::optional<SurveyRound>>(found))
        return refusal(QStringLiteral("The round could not be opened."));
    if (auto error = transaction.commit())
        return m_logbook.errorOf(*error);
    return *std::get<std::optional<SurveyRound>>(found);
}

std::optional<LogbookError> LineSurvey::closeRound(qint64 roundId)
{
    // The test for NULL keeps the first closing time. Closing a round again, or one that does not
    // exist, changes nothing and returns no error.
    return errorIn(writeOne(m_logbook, "UPDATE survey_round SET closed = ?2 WHERE id = ?1 AND closed IS NULL",
                            [&](SqlStatement &s) { s.bind(1, roundId).bind(2, nowText()); }));
}

std::optional<LogbookError> LineSurvey::setBaseline(qint64 lineId, qint64 roundId)
{
    // The EXISTS test and the update are one statement, so a round of another line cannot become
    // the baseline.
    auto changed = writeOne(m_logbook,
                            "UPDATE line SET baseline_round_id = ?2 WHERE id = ?1 "
                            "AND EXISTS (SELECT 1 FROM survey_round WHERE id = ?2 AND line_id = ?1)",
                            [&](SqlStatement &s) { s.bind(1, lineId).bind(2, roundId); });
    if (auto *error = std::get_if<LogbookError>(&changed))
        return *error;
    // Choosing the current baseline again still counts as one row. Zero means that the line does
    // not exist or the round does not belong to it.
    if (std::get<int>(changed) == 0)
        return refusal(QStringLiteral("That round is not one of this line's."));
    return std::nullopt;
}

// --- limits ---

LogbookResult<std::vector<SurveyLimit>> LineSurvey::limits(qint64 lineId)
{
    // Only quantities with a stored limit come back; a line without limits gives an empty list.
    SqlStatement query(m_logbook.database().handle(),
                       "SELECT quantity, lower, upper FROM line_limit WHERE line_id = ?1");
    query.bind(1, lineId);
    std::vector<SurveyLimit> out;
    while (query.next()) {
        const auto quantity = surveyQuantityByKey(query.text(0));
        if (quantity) // a quantity a later version added is left to it
            out.push_back({*quantity, realOrNone(query, 1), realOrNone(query, 2)});
    }
    if (query.error())
        return m_logbook.errorOf(*query.error());
    // The table holds text keys, so the order of the quantities can only be set once they are
    // mapped to the enum.
    std::sort(out.begin(), out.end(),
              [](const SurveyLimit &a, const SurveyLimit &b) { return a.quantity < b.quantity; });
    return out;
}

std::optional<LogbookError> LineSurvey::setLimit(qint64 lineId, const SurveyLimit &limit)
{
    // Each bound may be absent, and only those given are tested.
    for (const auto &bound : {limit.lower, limit.upper}) {
        if (bound && !std::isfinite(*bound))
            return refusal(QStringLiteral("A limit is a number."));
    }
    // Equal bounds are allowed: 5 to 5 passes, 6 to 5 is refused.
    if (limit.lower && limit.upper && *limit.lower > *limit.upper)
        return refusal(
            QStringLiteral("The lower limit of %1 is above its upper limit.").arg(surveyQuantityLabel(limit.quantity)));
    const QString key = QString::fromLatin1(surveyQuantity(limit.quantity).key);
    // With no bound left there is nothing to keep, so the row goes. This is how a limit is
    // cleared, and clearing one that was not set is no error.
    if (!limit.lower && !limit.upper)
        return errorIn(writeOne(m_logbook, "DELETE FROM line_limit WHERE line_id = ?1 AND quantity = ?2",
                                [&](SqlStatement &s) { s.bind(1, lineId).bind(2, key); }));
    // Both bounds are replaced together. Setting only a lower bound of 3 over a stored 3 to 9
    // leaves the upper one NULL, so a caller changing one side must pass the other as well.
    return errorIn(writeOne(
        m_logbook,
        "INSERT INTO line_limit (line_id, quantity, lower, upper) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (line_id, quantity) DO UPDATE SET lower = excluded.lower, "
        "upper = excluded.upper",
        [&](SqlStatement &s) { s.bind(1, lineId).bind(2, key).bindReal(3, limit.lower).bindReal(4, limit.upper); }));
}

// --- readings ---

LogbookResult<ReadingTarget> LineSurvey::readingTarget(qint64 unitId, const QString &technician)
{
    // Follows the unit to its current placement, then to the position, the line and the line's
    // open round. A unit that stands nowhere is refused here, before a round could be opened for
    // it.
    auto placed = placementOf(unitId);
    if (auto *error = std::get_if<LogbookError>(&placed))
        return *error;
    const auto placement = std::get<std::optional<SurveyPlacement>>(placed);
    if (!placement)
        return refusal(QStringLiteral("This unit has no place on a line yet: place it first "
                                      "(survey place PORT --line SITE/LINE --position METRES)."));
    auto pos = position(placement->positionId);
    if (auto *error = std::get_if<LogbookError>(&pos))
        return *error;
    ReadingTarget out;
    out.position = *std::get<std::optional<SurveyPosition>>(pos);
    auto ofLine = line(out.position.lineId);
    if (auto *error = std::get_if<LogbookError>(&ofLine))
        return *error;
    out.line = *std::get<std::optional<SurveyLine>>(ofLine);
    auto all = rounds(out.line.id);
    if (auto *error = std::get_if<LogbookError>(&all))
        return *error;
    // The first reading on a line needs no round opened by hand: one named "Acceptance" is made.
    // Once a line has rounds, even if all are closed, none is made here and the user must open
    // one.
    if (std::get<std::vector<SurveyRound>>(all).empty()) {
        // Only while the line has no round: several units placed at once open one between them.
        auto opened = writeOne(m_logbook,
                               "INSERT INTO survey_round (line_id, name, day, technician, opened) "
                               "SELECT ?1, 'Acceptance', ?2, ?3, ?4 "
                               "WHERE NOT EXISTS (SELECT 1 FROM survey_round WHERE line_id = ?1)",
                               [&](SqlStatement &s) {
                                   s.bind(1, out.line.id)
                                       .bind(2, QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate))
                                       .bind(3, technician)
                                       .bind(4, nowText());
                               });
        if (auto *error = std::get_if<LogbookError>(&opened))
            return *error;
        // Read again whether or not the insert added a row, since another program may have opened
        // the first round in between.
        all = rounds(out.line.id);
        if (auto *error = std::get_if<LogbookError>(&all))
            return *error;
    }
    // openRound() refuses a second open round, so the first one found is the one meant.
    for (const SurveyRound &round : std::get<std::vector<SurveyRound>>(all)) {
        if (round.isOpen()) {
            out.round = round;
            return out;
        }
    }
    return refusal(QStringLiteral("No round of the line %1 is open: open one first (survey round open %1 NAME).")
                       .arg(out.line.lineName().text()));
}

LogbookResult<qint64> LineSurvey::addReading(qint64 roundId, qint64 positionId, qint64 snapshotId,
                                             const std::vector<QString> &alarms)
{
    // The alarms are kept as a JSON array of strings, the form alarmsFrom() reads back. No alarms
    // gives "[]".
    QJsonArray list;
    for (const QString &alarm : alarms)
        list.append(alarm);
    const QByteArray alarmsText = QJsonDocument(list).toJson(QJsonDocument::Compact);
    // Only into an open round of the position's own line, and only a snapshot that exists.
    auto written = writeOne(
        m_logbook,
        "INSERT INTO survey_reading (round_id, position_id, snapshot_id, taken, alarms) "
        "SELECT r.id, p.id, s.id, s.taken, ?4 FROM survey_round r "
        "JOIN line_position p ON p.id = ?2 AND p.line_id = r.line_id "
        "JOIN snapshot s ON s.id = ?3 WHERE r.id = ?1 AND r.closed IS NULL",
        [&](SqlStatement &s) { s.bind(1, roundId).bind(2, positionId).bind(3, snapshotId).bind(4, alarmsText); });
    if (auto *error = std::get_if<LogbookError>(&written))
        return *error;
    // The SELECT yields a row only if all its conditions hold at the moment of writing, so a round
    // closed since readingTarget() looked is caught here. The time taken is copied from the
    // snapshot, not from the clock.
    if (std::get<int>(written) == 0)
        return refusal(QStringLiteral("The reading was not kept: its round is closed, or the position or the "
                                      "snapshot is not there."));
    // Valid because the check above proved that a row was inserted, and nothing else has been
    // inserted on this connection since.
    return m_logbook.database().lastInsertId();
}

LogbookResult<std::optional<qint64>> LineSurvey::unitOfSnapshot(qint64 snapshotId)
{
    SqlStatement query(m_logbook.database().handle(), "SELECT unit_id FROM snapshot WHERE id = ?1");
    // An unknown snapshot gives an empty optional, not an error.
    query.bind(1, snapshotId);
    return firstOf<qint64>(m_logbook, query, [](const SqlStatement &row) { return row.number(0); });
}

LogbookResult<std::vector<SurveyReading>> LineSurvey::readings(qint64 roundId)
{
    // The unit comes from the snapshot and not from the current placement, so a reading still
    // names the unit that was measured after another has taken its place. A position read twice in
    // a round gives two rows, the older first.
    SqlStatement query(m_logbook.database().handle(),
                       "SELECT g.id, g.round_id, g.position_id, s.unit_id, g.snapshot_id, u.serial, u.family, "
                       "g.taken, s.value_list, g.alarms FROM survey_reading g "
                       "JOIN snapshot s ON s.id = g.snapshot_id JOIN unit u ON u.id = s.unit_id "
                       "WHERE g.round_id = ?1 ORDER BY g.id");
    query.bind(1, roundId);
    return rowsOf<SurveyReading>(m_logbook, query, [](const SqlStatement &row) {
        SurveyReading r;
        r.id = row.number(0);
        r.roundId = row.number(1);
        r.positionId = row.number(2);
        r.unitId = row.number(3);
        r.snapshotId = row.number(4);
        r.serial = row.text(5);
        r.family = row.text(6);
        r.taken = surveyTime(row.text(7));
        r.valuesText = row.text(8).toUtf8();
        // Uses the text set on the line before, so the order of these two matters.
        r.firmware = firmwareIn(r.valuesText);
        r.alarms = alarmsFrom(row.text(9));
        return r;
    });
}

// --- what the rows are built from ---

LogbookResult<SurveyInput> LineSurvey::input(qint64 lineId, const QString &roundName)
{
    // Collects what is needed to show one round of a line beside its baseline. The round must be
    // settled first, because the baseline depends on it, and the readings depend on both.
    SurveyInput in;
    auto ofLine = line(lineId);
    if (auto *error = std::get_if<LogbookError>(&ofLine))
        return *error;
    if (!std::get<std::optional<SurveyLine>>(ofLine))
        return refusal(QStringLiteral("The logbook has no such line."));
    in.line = *std::get<std::optional<SurveyLine>>(ofLine);
    auto all = rounds(lineId);
    if (auto *error = std::get_if<LogbookError>(&all))
        return *error;
    const auto &list = std::get<std::vector<SurveyRound>>(all);
    if (!roundName.isEmpty()) {
        for (const SurveyRound &round : list) {
            // Compared without case and without outer spaces, as openRound() does when it tests
            // for a name already taken.
            if (round.name.compare(roundName.trimmed(), Qt::CaseInsensitive) == 0)
                in.round = round;
        }
        if (!in.round) {
            // The refusal lists the names that exist, so a mistyped one can be corrected from the
            // message alone.
            QStringList names;
            for (const SurveyRound &round : list)
                names << QLatin1Char('"') + round.name + QLatin1Char('"');
            return refusal(QStringLiteral("The line %1 has no round named \"%2\" (its rounds: %3).")
                               .arg(in.line.lineName().text(), roundName,
                                    names.isEmpty() ? QStringLiteral("none yet") : names.join(QStringLiteral(", "))));
        }
    } else {
        // Without a name, the open round is taken, else the latest, as the list runs by rising id.
        // A line with no rounds leaves the round unset, which is not an error.
        for (const SurveyRound &round : list) {
            if (round.isOpen())
                in.round = round;
        }
        if (!in.round && !list.empty())
            in.round = list.back();
    }
    // A round is not compared with itself. With rounds 1 (the baseline) and 2, showing 2 sets the
    // baseline to 1, while showing 1 leaves it unset.
    for (const SurveyRound &round : list) {
        if (round.baseline && (!in.round || round.id != in.round->id))
            in.baseline = round;
    }
    auto pos = positions(lineId);
    if (auto *error = std::get_if<LogbookError>(&pos))
        return *error;
    in.positions = std::get<std::vector<SurveyPosition>>(pos);
    auto placed = placements(lineId);
    if (auto *error = std::get_if<LogbookError>(&placed))
        return *error;
    in.placements = std::get<std::vector<SurveyPlacement>>(placed);
    auto bounds = limits(lineId);
    if (auto *error = std::get_if<LogbookError>(&bounds))
        return *error;
    in.limits = std::get<std::vector<SurveyLimit>>(bounds);
    // Pairs of pointers let one loop fill both lists in place. Where a round is unset, its list
    // stays empty.
    for (auto [round, target] : {std::pair{&in.round, &in.readings}, std::pair{&in.baseline, &in.baselineReadings}}) {
        if (!*round)
            continue;
        auto read = readings((*round)->id);
        if (auto *error = std::get_if<LogbookError>(&read))
            return *error;
        *target = std::get<std::vector<SurveyReading>>(read);
    }
    return in;
}
