// log: what the logbook holds (units, a unit's timeline, two snapshots compared, an export),
// a note added to a unit, and a snapshot's settings put back on a unit.

#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/commands.h"
#include "cli/logentrytext.h"
#include "cli/settingsfileapply.h"
#include "logbook/logbook.h"
#include "logbook/snapshotcompare.h"
#include "report/csvrows.h"
#include "settings/settingsfile.h"

#include <QDir>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Serves both as the whole message when no action is given and as the tail of the one for an
// unknown action.
const QString kUsage = QStringLiteral("give units, show, diff, note, export or restore (see log --help)");

// The logbook to read and the unit of a serial number in it; a missing file holds no unit.
std::optional<CliError> openWithUnit(const QCommandLineParser &parser, const QString &serial,
                                     std::unique_ptr<Logbook> &logbook, LoggedUnit &out)
{
    // A missing file is no error to openToRead: it leaves logbook null, and findInLogbook is
    // handed that null pointer. Callers may dereference logbook only once this function has
    // returned no error.
    if (auto error = openToRead(parser, logbook))
        return error;
    return findInLogbook(
        parser, logbook.get(), [&serial](Logbook &book) { return book.findUnit(serial); },
        QStringLiteral("unit ") + serial, QString(), out);
}

// Accepts whole numbers from 1 up: "12" gives 12, while "0", "-3", "12a" and a number too large
// for 64 bits are refused as bad usage. The out value is written even then, so it counts only when
// no error comes back.
std::optional<CliError> parseSnapshotId(const QString &text, qint64 &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    if (!ok || out <= 0)
        return CliError{CliExit::usage,
                        QStringLiteral("\"%1\" is not a snapshot number (log show lists them)").arg(text)};
    return std::nullopt;
}

// The snapshot of the unit with this number; one of another unit is refused.
std::optional<CliError> unitSnapshot(Logbook &logbook, const LoggedUnit &unit, qint64 id, Snapshot &out)
{
    std::optional<Snapshot> snapshot;
    if (auto error = take(logbook.snapshot(id), snapshot))
        return error;
    // The serial and the demo flag must both match, so a demo unit's snapshot is not taken for
    // that of a real unit with the same serial. A number that doesn't exist and one that belongs
    // to another unit get the same answer.
    if (!snapshot || snapshot->serial != unit.serial || snapshot->demo != unit.demo)
        return CliError{CliExit::usage,
                        QStringLiteral("%1 has no snapshot %2 (log show %1 lists them)").arg(unit.serial).arg(id)};
    out = std::move(*snapshot);
    return std::nullopt;
}

// Having no logbook file is a normal case here: the list stays empty and goes through the same
// output as a logbook without units, with exit code 0.
int runUnits(const QCommandLineParser &parser)
{
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return reportError(*error);
    std::vector<LoggedUnit> units;
    if (logbook) {
        // The second field says whether demo units are included, the reverse of the --no-demo
        // option. Without --search the text is empty.
        const UnitFilter filter{parser.value(QStringLiteral("search")), !parser.isSet(QStringLiteral("no-demo"))};
        if (auto error = take(logbook->units(filter), units))
            return reportError(*error);
    }
    // Comes before the test for an empty list, so that a script asking for JSON gets an empty
    // array and not a sentence.
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray array;
        for (const LoggedUnit &unit : units)
            array.append(unitJson(unit));
        printJson(QJsonDocument(array));
        return 0;
    }
    if (units.empty()) {
        const bool filtered = parser.isSet(QStringLiteral("search")) || parser.isSet(QStringLiteral("no-demo"));
        // Both values go into one arg call, which fills the markers in a single pass; a "%2"
        // inside the path is therefore left alone.
        printLine(
            QStringLiteral("No units in the logbook %1%2.")
                .arg(QDir::toNativeSeparators(logbookPath(parser)), filtered ? QStringLiteral(" match") : QString()));
        return 0;
    }
    QStringList lines{
        QStringLiteral("SERIAL          FAMILY  NAME                    LAST SEEN            CONNECTIONS")};
    // The widths 15, 7, 23 and 20, plus a space after each, line up with the header above and must
    // change with it. The " (demo)" mark takes 7 of the first 15, which leaves 8 for the serial. A
    // longer cell is not cut; it shifts the rest of its row.
    for (const LoggedUnit &unit : units) {
        const QString serial = unit.serial + (unit.demo ? QStringLiteral(" (demo)") : QString());
        lines << serial.leftJustified(15) + QLatin1Char(' ') + unit.family.leftJustified(7) + QLatin1Char(' ')
                     + (unit.name.isEmpty() ? QStringLiteral("-") : unit.name).leftJustified(23) + QLatin1Char(' ')
                     + shownTime(unit.lastSeen).leftJustified(20) + QLatin1Char(' ')
                     + QString::number(unit.connections);
    }
    printLines(lines);
    return 0;
}

// Both outputs keep the entries in the order the logbook returns them. In JSON the timeline
// becomes one more key of the unit's own object; as text it follows the unit's heading, one entry
// after another.
int runShow(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 1)
        return reportError({CliExit::usage, QStringLiteral("log show takes the unit's SERIAL (see log --help)")});
    std::unique_ptr<Logbook> logbook;
    LoggedUnit unit;
    if (auto error = openWithUnit(parser, args[0], logbook, unit))
        return reportError(*error);
    std::vector<TimelineEntry> timeline;
    if (auto error = take(logbook->timeline(unit.id), timeline))
        return reportError(*error);
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray entries;
        for (const TimelineEntry &entry : timeline)
            entries.append(entryJson(entry));
        QJsonObject object = unitJson(unit);
        object.insert(QStringLiteral("timeline"), entries);
        printJson(QJsonDocument(object));
        return 0;
    }
    QStringList lines{unitHeading(unit)};
    for (const TimelineEntry &entry : timeline)
        lines << shownTime(entry.at) + QStringLiteral("  ") + entryText(entry);
    printLines(lines);
    return 0;
}

// Settles which two snapshots to compare, loads both through unitSnapshot, and gives the
// comparison to either the JSON or the text output. Options and argument counts are checked before
// the logbook is opened.
int runDiff(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 1 && args.size() != 3)
        return reportError(
            {CliExit::usage, QStringLiteral("log diff takes SERIAL, or SERIAL FROM TO (see log --help)")});
    double tolerance = kDefaultTolerancePercent;
    if (parser.isSet(QStringLiteral("tolerance"))) {
        bool ok = false;
        tolerance = parser.value(QStringLiteral("tolerance")).toDouble(&ok);
        // Zero is accepted; text that isn't a number, such as "5%", is refused along with negative
        // values.
        if (!ok || tolerance < 0)
            return reportError({CliExit::usage, QStringLiteral("--tolerance takes a percentage of 0 or more")});
    }
    std::unique_ptr<Logbook> logbook;
    LoggedUnit unit;
    if (auto error = openWithUnit(parser, args[0], logbook, unit))
        return reportError(*error);
    qint64 fromId = 0;
    qint64 toId = 0;
    // Numbers given by hand are used in the order typed, so FROM may be the later snapshot;
    // nothing here sorts them.
    if (args.size() == 3) {
        if (auto error = parseSnapshotId(args[1], fromId))
            return reportError(*error);
        if (auto error = parseSnapshotId(args[2], toId))
            return reportError(*error);
    } else {
        std::vector<LoggedSnapshot> snapshots;
        if (auto error = take(logbook->snapshots(unit.id), snapshots))
            return reportError(*error);
        // With at least two in the list, front() and back() below are valid and are different
        // entries.
        if (snapshots.size() < 2)
            return reportError(
                {CliExit::refused, QStringLiteral("%1 has fewer than two snapshots to compare").arg(unit.serial)});
        // The first and the last that hold the unit's settings (a snapshot at identification
        // alone holds little more than the identity); the first and the last when none do.
        std::vector<qint64> full;
        for (const LoggedSnapshot &s : snapshots) {
            if (s.holdsSettings)
                full.push_back(s.id);
        }
        // If snapshots 4, 5, 7 and 8 are listed and 5 and 7 hold settings, 5 is compared with 7.
        // If 5 alone holds them, full has one entry, which makes no pair, and the choice falls
        // back to 4 and 8. First and last mean the position in the list that snapshots() returned.
        fromId = full.size() >= 2 ? full.front() : snapshots.front().id;
        toId = full.size() >= 2 ? full.back() : snapshots.back().id;
    }
    Snapshot from;
    Snapshot to;
    // Numbers typed by the user are checked here to belong to this unit; the ones picked from its
    // own list take the same path.
    if (auto error = unitSnapshot(*logbook, unit, fromId, from))
        return reportError(*error);
    if (auto error = unitSnapshot(*logbook, unit, toId, to))
        return reportError(*error);
    const SnapshotDiff diff = compareSnapshots(from, to, tolerance);
    // Affects the text output alone: the JSON below is built from the full row lists whether or
    // not --all is given.
    const bool all = parser.isSet(QStringLiteral("all"));
    if (parser.isSet(QStringLiteral("json"))) {
        auto snapshotJson = [](const Snapshot &s) {
            return QJsonObject{{QStringLiteral("snapshot"), s.entry.id},
                               {QStringLiteral("taken"), utcTime(s.entry.taken)},
                               {QStringLiteral("reason"), s.entry.reason}};
        };
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("serialNumber"), unit.serial},
                                            {QStringLiteral("from"), snapshotJson(from)},
                                            {QStringLiteral("to"), snapshotJson(to)},
                                            {QStringLiteral("tolerancePercent"), tolerance},
                                            {QStringLiteral("settings"), diffRowsJson(diff.settings)},
                                            {QStringLiteral("readings"), diffRowsJson(diff.readings)}}));
        return 0;
    }
    // Every arg call fills the lowest-numbered markers still left, so the calls must stay in the
    // order of the numbers: serial, then number, reason and time of one snapshot, then the same
    // for the other.
    QStringList lines{QStringLiteral("%1: snapshot %2 (%3, %4) against snapshot %5 (%6, %7); * marks a difference")
                          .arg(unit.serial)
                          .arg(from.entry.id)
                          .arg(from.entry.reason, shownTime(from.entry.taken))
                          .arg(to.entry.id)
                          .arg(to.entry.reason, shownTime(to.entry.taken))};
    auto section = [&lines, all](const QString &title, const std::vector<SnapshotDiffRow> &rows) {
        lines << title;
        qsizetype width = 0;
        // Measured over all rows, hidden ones too, so the columns stay in place with or without
        // --all. A longest label of 12 characters gives a label column of 14.
        for (const SnapshotDiffRow &row : rows)
            width = std::max(width, row.label.size());
        int shown = 0;
        for (const SnapshotDiffRow &row : rows) {
            if (!row.differs && !all)
                continue;
            ++shown;
            lines << (row.differs ? QStringLiteral("* ") : QStringLiteral("  ")) + row.label.leftJustified(width + 2)
                         + row.from + QStringLiteral("  ->  ") + row.to;
        }
        // Counts printed rows and not differences: with --all, a section that has rows prints them
        // and leaves this line out even if none differs.
        if (shown == 0)
            lines << QStringLiteral("  no differences");
    };
    section(QStringLiteral("Settings:"), diff.settings);
    // The tolerance in use is put in the title, so 2.5 reads "numbers alike within 2.5 %".
    section(QStringLiteral("Readings (numbers alike within %1 %):").arg(tolerance), diff.readings);
    printLines(lines);
    return 0;
}

// The text must arrive as one argument, so a note of several words needs quotes in the shell.
// Trimming serves only to refuse a blank note; the text is stored as typed, outer spaces included.
int runNote(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 2 || args[1].trimmed().isEmpty())
        return reportError(
            {CliExit::usage, QStringLiteral("log note takes SERIAL and the note's TEXT (see log --help)")});
    std::unique_ptr<Logbook> logbook;
    LoggedUnit unit;
    if (auto error = openWithUnit(parser, args[0], logbook, unit))
        return reportError(*error);
    // The logbook's own error type carries a message but no exit code for the tool, so the code is
    // set here.
    if (auto error = logbook->addNote(unit.id, logbookUserName(), args[1]))
        return reportError({CliExit::refused, error->message});
    printLine(QStringLiteral("Note added to %1.").arg(unit.serial));
    return 0;
}

// Collects the whole output before printing any of it, so a read that fails halfway ends with an
// error and not with half an export. CSV is the format when neither option is given.
int runExport(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() > 1)
        return reportError({CliExit::usage, QStringLiteral("log export takes at most one SERIAL (see log --help)")});
    if (parser.isSet(QStringLiteral("csv")) && parser.isSet(QStringLiteral("json")))
        return reportError({CliExit::usage, QStringLiteral("give --csv or --json, not both")});
    std::unique_ptr<Logbook> logbook;
    std::vector<LoggedUnit> units;
    // Three cases: a serial exports that one unit, and an unknown one is an error; no serial
    // exports all units; no serial and no logbook file leaves the list empty, which prints the CSV
    // header alone or an empty "units" array.
    if (!args.isEmpty()) {
        LoggedUnit unit;
        if (auto error = openWithUnit(parser, args[0], logbook, unit))
            return reportError(*error);
        units.push_back(unit);
    } else if (auto error = openToRead(parser, logbook)) {
        return reportError(*error);
    } else if (logbook) {
        if (auto failed = take(logbook->units(), units))
            return reportError(*failed);
        std::reverse(units.begin(), units.end()); // oldest first, as the entries go
    }
    const bool json = parser.isSet(QStringLiteral("json"));
    QJsonArray unitsJson;
    QStringList rows{QStringLiteral("serial,demo,time_utc,entry,summary")};
    for (const LoggedUnit &unit : units) {
        std::vector<TimelineEntry> timeline;
        if (auto error = take(logbook->timeline(unit.id), timeline))
            return reportError(*error);
        QJsonArray entries;
        for (const TimelineEntry &entry : timeline) {
            if (!json) {
                // One row per entry, with the same summary text that log show prints; a snapshot's
                // single values are left to the JSON. The time and the entry's kind are joined
                // without quoting, so neither may contain a comma.
                rows << QStringList{csvField(csvTextField(unit.serial)),
                                    unit.demo ? QStringLiteral("1") : QStringLiteral("0"), utcTime(entry.at),
                                    entryKind(entry), csvField(csvTextField(entryText(entry)))}
                            .join(QLatin1Char(','));
                continue;
            }
            QJsonObject object = entryJson(entry);
            // A snapshot's values and settings come whole: the export keeps everything.
            if (const auto *logged = std::get_if<LoggedSnapshot>(&entry.entry)) {
                // The timeline holds just a snapshot's summary, so its values are fetched by
                // number, one more logbook read per snapshot.
                std::optional<Snapshot> snapshot;
                if (auto error = take(logbook->snapshot(logged->id), snapshot))
                    return reportError(*error);
                QJsonObject values;
                // A value that could not be read keeps its path with a JSON null, which tells it
                // apart from a value that was read as empty text.
                for (const SnapshotValue &value : snapshot->values)
                    values.insert(value.path, value.read ? QJsonValue(value.shown) : QJsonValue());
                object.insert(QStringLiteral("values"), values);
                // The stored settings are themselves JSON text; parsing them embeds an object in
                // place of one long escaped string. The key is missing when the snapshot holds
                // none.
                if (!snapshot->settingsText.isEmpty())
                    object.insert(QStringLiteral("settings"), QJsonDocument::fromJson(snapshot->settingsText).object());
            }
            entries.append(object);
        }
        QJsonObject object = unitJson(unit);
        object.insert(QStringLiteral("timeline"), entries);
        unitsJson.append(object);
    }
    if (json)
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("units"), unitsJson}}));
    else
        printLines(rows);
    return 0;
}

// Works in two stages: the snapshot's settings are found and parsed first, and only then is the
// unit opened and written. A wrong number, an unknown serial or unreadable settings therefore end
// the command before the unit is touched.
int runRestore(const QCommandLineParser &parser, const QStringList &args)
{
    const bool demo = parser.isSet(QStringLiteral("demo"));
    // With --demo the model comes as the option's value, so the PORT argument falls away: two
    // arguments in place of three.
    if (args.size() != (demo ? 2 : 3))
        return reportError({CliExit::usage, QStringLiteral("log restore takes SERIAL SNAPSHOT PORT (see log --help)")});
    qint64 id = 0;
    if (auto error = parseSnapshotId(args[1], id))
        return reportError(*error);
    // Declared outside the block below because it must outlive the logbook that it is filled from.
    SettingsFile file;
    // Stands in for a file name in the messages, for example "snapshot 7 of" followed by the
    // serial as it was typed.
    const QString name = QStringLiteral("snapshot %1 of %2").arg(args[1], args[0]);
    {
        // Read, and closed again before the unit's connection logs on its own.
        std::unique_ptr<Logbook> logbook;
        LoggedUnit unit;
        if (auto error = openWithUnit(parser, args[0], logbook, unit))
            return reportError(*error);
        Snapshot snapshot;
        if (auto error = unitSnapshot(*logbook, unit, id, snapshot))
            return reportError(*error);
        if (snapshot.settingsText.isEmpty())
            return reportError(
                {CliExit::refused, QStringLiteral("%1 holds no settings; nothing was written").arg(name)});
        // The stored text goes through the reader used for settings files, so a snapshot has to
        // pass the same checks. The result holds either a message or the parsed file; the message
        // is looked for first because std::get would throw on the wrong one.
        auto read = readSettingsFile(name, snapshot.settingsText);
        if (auto *message = std::get_if<QString>(&read))
            return reportError({CliExit::refused, *message});
        file = std::get<SettingsFile>(std::move(read));
    }
    CliConnection connection;
    // args[2] exists only without --demo, as the count check at the top ensures.
    const QString target = demo ? parser.value(QStringLiteral("demo")) : args[2];
    if (auto error = openAndReadSettings(target, demo, QStringLiteral("apply"), connection))
        return reportError(*error);
    CliLog log(parser, connection);
    // The closing text names the snapshot the settings came from, and the exit code of the apply
    // step becomes that of the restore.
    return applySettingsFile(parser, connection, file, name, log, QStringLiteral("restore of snapshot %1").arg(id));
}

} // namespace

// Takes the action off the front of the positional arguments and passes on the rest, so args[0] in
// the functions above is the serial and not the action. They check their own argument counts;
// units is handed no arguments, so extra words are refused here.
int runLog(const QCommandLineParser &parser)
{
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return reportError({CliExit::usage, kUsage});
    const QString action = args.takeFirst();
    if (action == QLatin1String("units")) {
        if (!args.isEmpty())
            return reportError(
                {CliExit::usage, QStringLiteral("log units takes no arguments (--search TEXT finds units)")});
        return runUnits(parser);
    }
    if (action == QLatin1String("show"))
        return runShow(parser, args);
    if (action == QLatin1String("diff"))
        return runDiff(parser, args);
    if (action == QLatin1String("note"))
        return runNote(parser, args);
    if (action == QLatin1String("export"))
        return runExport(parser, args);
    if (action == QLatin1String("restore"))
        return runRestore(parser, args);
    // Reached when no action matched; the name that was typed is repeated in front of the list of
    // known ones.
    return reportError({CliExit::usage, QStringLiteral("no log action \"%1\"; %2").arg(action, kUsage)});
}
