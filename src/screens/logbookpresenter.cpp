/*
 * Holds the state behind the Logbook page: the view that is open, the unit and snapshot chosen,
 * the pair last compared and one status line. openUnit fills m_unit and the timeline, openSnapshot
 * fills m_snapshot, and compareWith needs both the unit's snapshot list and the shown snapshot;
 * back changes the view and keeps them. Reads from the logbook go through take, which turns a
 * failure into the status text. The load helpers leave it to their callers to emit changed, the
 * one signal that every property is bound to.
 */
#include "logbookpresenter.h"

#include "logbook/logbookrecorder.h"
#include "logbook/snapshotcompare.h"
#include "screens/logbooktext.h"
#include "screens/reportpresenter.h"
#include "screens/settingsfilepresenter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantMap>
#include <algorithm>

namespace {

QVariantList diffRows(const std::vector<SnapshotDiffRow> &rows)
{
    QVariantList out;
    for (const SnapshotDiffRow &row : rows)
        out.append(QVariantMap{{QStringLiteral("label"), row.label},
                               {QStringLiteral("key"), row.key},
                               {QStringLiteral("from"), row.from},
                               {QStringLiteral("to"), row.to},
                               {QStringLiteral("differs"), row.differs}});
    return out;
}

qsizetype differing(const std::vector<SnapshotDiffRow> &rows)
{
    return std::count_if(rows.begin(), rows.end(), [](const SnapshotDiffRow &r) { return r.differs; });
}

QString snapshotName(const LoggedSnapshot &s)
{
    return QStringLiteral("%1, %2").arg(logbookShownTime(s.taken), snapshotReasonText(s.reason));
}

} // namespace

LogbookPresenter::LogbookPresenter(Logbook *logbook, QString problem, QObject *parent)
    : QObject(parent), m_logbook(logbook), m_problem(std::move(problem))
{
}

// Starts again at the list of units, because the unit and snapshot held so far were read from the
// logbook being replaced. openAll also emits changed, which covers the new problem text. The
// presenter keeps a plain pointer and never deletes it, so the logbook has to outlive its use
// here.
void LogbookPresenter::setLogbook(Logbook *logbook, const QString &problem)
{
    m_logbook = logbook;
    m_problem = problem;
    openAll();
}

// Splits a result into its value or its error. On failure out keeps what it held and m_status gets
// the message; on success m_status is left alone, so a caller that wants an old message gone
// clears it first.
template <typename T>
bool LogbookPresenter::take(LogbookResult<T> &&result, T &out)
{
    if (auto *error = std::get_if<LogbookError>(&result)) {
        m_status = error->message;
        return false;
    }
    out = std::get<T>(std::move(result));
    return true;
}

QString LogbookPresenter::title() const
{
    switch (m_view) {
    case Units:
        return QStringLiteral("Logbook");
    case Unit:
        return m_unit ? QStringLiteral("Logbook: %1").arg(unitTitle(*m_unit)) : QStringLiteral("Logbook");
    case SnapshotView:
        return QStringLiteral("Snapshot of %1").arg(m_unit ? unitTitle(*m_unit) : QString());
    case Compare:
        return QStringLiteral("Two snapshots of %1").arg(m_unit ? unitTitle(*m_unit) : QString());
    }
    return QString();
}

QString LogbookPresenter::unitsEmptyText() const
{
    // Without a logbook the list says nothing here, as the problem text already gives the reason.
    // A search of spaces alone counts as no search, just as loadUnits trims it before asking.
    if (!m_units.isEmpty() || !m_logbook)
        return QString();
    if (!m_search.trimmed().isEmpty() || m_hideDemo)
        return QStringLiteral("No unit in the logbook matches.");
    return QStringLiteral("The logbook is empty: every unit the tool connects to is kept here.");
}

void LogbookPresenter::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    // Kept as typed, spaces included, so that the page's search field is not changed under the
    // user; only the query is trimmed.
    m_search = search;
    loadUnits();
    emit changed();
}

void LogbookPresenter::setHideDemo(bool hide)
{
    if (hide == m_hideDemo)
        return;
    m_hideDemo = hide;
    loadUnits();
    emit changed();
}

void LogbookPresenter::openAll()
{
    // Dropping the connection here means a snapshot opened from the full list has no unit to be
    // restored to. openForConnection sets it again afterwards.
    m_connection = nullptr;
    m_view = Units;
    m_unit.reset();
    m_snapshot.reset();
    m_compareFrom.reset();
    m_compareTo.reset();
    m_status.clear();
    loadUnits();
    emit changed();
}

void LogbookPresenter::openForConnection(SettingsFilePresenter *connection)
{
    // Has to come before m_connection is set, since openAll clears it.
    openAll();
    m_connection = connection;
    if (!m_logbook || !connection)
        return;
    std::optional<LoggedUnit> unit;
    if (!take(m_logbook->findUnit(connection->unitSerial()), unit) || !unit) {
        // An empty status means the lookup worked and found no such unit; otherwise the message of
        // a failed read stays.
        if (m_status.isEmpty())
            m_status = QStringLiteral("This unit is not in the logbook yet.");
        emit changed();
        return;
    }
    openUnit(unit->id);
}

void LogbookPresenter::refresh()
{
    m_status.clear();
    loadUnits();
    if (m_view != Units)
        loadTimeline();
    emit changed();
}

void LogbookPresenter::loadUnits()
{
    // Cleared before the read, so a failed one leaves an empty list and not rows that no longer
    // fit the search.
    m_units.clear();
    if (!m_logbook)
        return;
    std::vector<LoggedUnit> units;
    if (!take(m_logbook->units({m_search.trimmed(), !m_hideDemo}), units))
        return;
    for (const LoggedUnit &unit : units)
        m_units.append(QVariantMap{{QStringLiteral("id"), unit.id},
                                   {QStringLiteral("title"), unitTitle(unit)},
                                   {QStringLiteral("detail"), unitDetail(unit)},
                                   {QStringLiteral("demo"), unit.demo}});
}

void LogbookPresenter::openUnit(qint64 unitId)
{
    if (!m_logbook)
        return;
    m_status.clear();
    m_unit.reset();
    std::vector<LoggedUnit> units;
    // Asks without the page's search and demo setting, so that neither can keep the unit from
    // being found, for example when it is opened from a connection while a search is still typed
    // in.
    if (take(m_logbook->units(), units)) {
        const auto it = std::find_if(units.begin(), units.end(),
                                     [unitId](const LoggedUnit &u) { return u.id == unitId; });
        if (it != units.end())
            m_unit = *it;
    }
    // The view changes only once the unit is found; if not, the page stays where it was, with the
    // message of a failed read if there was one.
    if (!m_unit) {
        emit changed();
        return;
    }
    m_view = Unit;
    loadTimeline();
    emit changed();
}

void LogbookPresenter::loadTimeline()
{
    m_timeline.clear();
    m_snapshots.clear();
    if (!m_logbook || !m_unit)
        return;
    std::vector<TimelineEntry> entries;
    if (!take(m_logbook->timeline(m_unit->id), entries))
        return;
    // The result is not checked on purpose of the flow: if only this read fails, the timeline is
    // still shown, compareChoices is empty and the status says why.
    take(m_logbook->snapshots(m_unit->id), m_snapshots);
    // Newest first: what a technician looks for first is the last visit.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const TimelineText text = timelineText(*it);
        m_timeline.append(QVariantMap{{QStringLiteral("kind"), text.kind},
                                      {QStringLiteral("when"), logbookShownTime(it->at)},
                                      {QStringLiteral("title"), text.title},
                                      {QStringLiteral("detail"), text.detail},
                                      {QStringLiteral("snapshotId"), text.snapshotId}});
    }
}

// Replaces m_snapshot only after a complete read, so on failure the snapshot shown before is still
// there and openSnapshot leaves the view as it is.
bool LogbookPresenter::loadSnapshot(qint64 snapshotId)
{
    std::optional<Snapshot> snapshot;
    if (!m_logbook || !take(m_logbook->snapshot(snapshotId), snapshot) || !snapshot)
        return false;
    m_snapshot = std::move(snapshot);
    return true;
}

void LogbookPresenter::openSnapshot(qint64 snapshotId)
{
    m_status.clear();
    if (loadSnapshot(snapshotId))
        m_view = SnapshotView;
    emit changed();
}

QVariantList LogbookPresenter::snapshotRows() const
{
    QVariantList out;
    if (!m_snapshot)
        return out;
    // A value that was not read keeps its row, worded "not read" and flagged, so it cannot be
    // taken for an empty value.
    for (const SnapshotValue &value : m_snapshot->values)
        out.append(QVariantMap{{QStringLiteral("label"), value.label},
                               {QStringLiteral("value"), value.read ? value.shown : QStringLiteral("not read")},
                               {QStringLiteral("notRead"), !value.read}});
    return out;
}

QString LogbookPresenter::snapshotDetail() const
{
    if (!m_snapshot)
        return QString();
    return QStringLiteral("Taken %1 (%2)")
        .arg(logbookShownTime(m_snapshot->entry.taken), snapshotReasonText(m_snapshot->entry.reason).toLower());
}

// Walks the snapshots newest first and leaves out the shown one. compareWith counts through the
// same walk, so a change of order or filter here must be made there too.
QStringList LogbookPresenter::compareChoices() const
{
    QStringList out;
    for (auto it = m_snapshots.rbegin(); it != m_snapshots.rend(); ++it)
        if (!m_snapshot || it->id != m_snapshot->entry.id)
            out.append(snapshotName(*it));
    return out;
}

void LogbookPresenter::compareWith(int index)
{
    if (!m_snapshot || index < 0)
        return;
    // Counts only the snapshots offered as choices. With ids 1, 2, 3 and 2 shown, the choices are
    // 3 and 1: index 1 passes 3 as number 0, skips 2 without counting it, and stops at 1. An index
    // past the end matches nothing and the view stays.
    int at = 0;
    for (auto it = m_snapshots.rbegin(); it != m_snapshots.rend(); ++it) {
        if (it->id == m_snapshot->entry.id)
            continue;
        if (at++ != index)
            continue;
        std::optional<Snapshot> other;
        if (!take(m_logbook->snapshot(it->id), other) || !other)
            break;
        // The older one on the left (the logbook numbers its snapshots as they are taken).
        const bool otherFirst = other->entry.id < m_snapshot->entry.id;
        // References to the two snapshots, valid while other and m_snapshot live; what outlasts
        // this call is copied below as rows, summary and entries.
        const Snapshot &from = otherFirst ? *other : *m_snapshot;
        const Snapshot &to = otherFirst ? *m_snapshot : *other;
        const SnapshotDiff diff = compareSnapshots(from, to);
        m_settingsRows = diffRows(diff.settings);
        m_readingsRows = diffRows(diff.readings);
        m_compareSummary = QStringLiteral("%1 of %2 settings differ; %3 of %4 readings differ by more than %5 %")
                               .arg(differing(diff.settings))
                               .arg(diff.settings.size())
                               .arg(differing(diff.readings))
                               .arg(diff.readings.size())
                               .arg(kDefaultTolerancePercent);
        m_compareFrom = from.entry;
        m_compareTo = to.entry;
        m_view = Compare;
        break;
    }
    emit changed();
}

QString LogbookPresenter::compareFromText() const
{
    return m_compareFrom ? snapshotName(*m_compareFrom) : QString();
}

QString LogbookPresenter::compareToText() const
{
    return m_compareTo ? snapshotName(*m_compareTo) : QString();
}

bool LogbookPresenter::back()
{
    m_status.clear();
    switch (m_view) {
    case Units:
        return false;
    case Unit:
        // m_unit and the snapshots stay set; the view alone decides what the page shows. The list
        // is read again in case the logbook has grown meanwhile.
        m_view = Units;
        loadUnits();
        break;
    case SnapshotView:
        m_view = Unit;
        break;
    case Compare:
        m_view = SnapshotView;
        break;
    }
    emit changed();
    return true;
}

void LogbookPresenter::addNote(const QString &text)
{
    const QString note = text.trimmed();
    if (!m_logbook || !m_unit || note.isEmpty())
        return;
    if (auto error = m_logbook->addNote(m_unit->id, logbookUserName(), note))
        m_status = error->message;
    else
        m_status = QStringLiteral("Note added.");
    // Read again so the new note appears at once. If this read fails, its message replaces the one
    // set above.
    loadTimeline();
    emit changed();
}

bool LogbookPresenter::canRestore() const
{
    return restoreDetail().isEmpty();
}

QString LogbookPresenter::restoreDetail() const
{
    if (!m_snapshot)
        return QString();
    if (m_snapshot->settingsText.isEmpty())
        return QStringLiteral("This snapshot holds no settings.");
    // Checked before the two tests below because they call through m_connection, which becomes
    // null when the settings page is destroyed.
    if (!m_connection)
        return QStringLiteral("Open the logbook from a connected unit's Tools menu to restore settings to it.");
    if (!m_connection->unavailableReason().isEmpty())
        return m_connection->unavailableReason();
    if (m_connection->busy())
        return QStringLiteral("The unit's settings are being read or written.");
    return QString();
}

bool LogbookPresenter::restore()
{
    if (!canRestore())
        return false;
    m_connection->restore(m_snapshot->settingsText,
                          QStringLiteral("snapshot of %1").arg(logbookShownTime(m_snapshot->entry.taken)));
    return true;
}

QString LogbookPresenter::suggestedSettingsName() const
{
    if (!m_snapshot)
        return QString();
    QString stem = m_unit && !m_unit->name.isEmpty() ? m_unit->name : m_snapshot->serial;
    // Each run of other characters becomes one underscore, which keeps separators such as "/" out
    // of the file name: "Tunnel A, bay 3" taken on 2026-12-18 gives
    // "Tunnel_A_bay_3-2026-12-18-settings.json".
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return QStringLiteral("%1-%2-settings.json")
        .arg(stem, m_snapshot->entry.taken.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
}

void LogbookPresenter::saveSettings(const QUrl &file)
{
    const QString path = chosenPath(file);
    if (path.isEmpty() || !canSaveSettings())
        return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing file as it was. Comparing the written size catches a short write before commit
    // is reached.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_snapshot->settingsText) != m_snapshot->settingsText.size()
        || !out.commit())
        m_status = QStringLiteral("The settings could not be saved to %1: %2").arg(path, out.errorString());
    else
        m_status = QStringLiteral("Settings saved to %1").arg(path);
    emit changed();
}
