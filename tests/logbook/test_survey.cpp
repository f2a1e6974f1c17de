/*
 * Tests the line survey from its store in the logbook through the report rows to the CSV and JSON
 * output. The store tests open a fresh SQLite logbook, log a connection and a snapshot for a unit,
 * place it at a position and add the snapshot to a round; buildSurveyReport then turns what
 * survey.input returns into rows. The row and file tests skip the database and fill a SurveyInput
 * by hand through Lines. Both ways share valuesText, so the readings have the same text form. The
 * order matters in the store: a unit needs a place before it has a reading target, and a line's
 * open round must be closed before the next one opens.
 */
#include "logbook/survey.h"
#include "logbook/surveyfiles.h"
#include "logbookfixture.h"
#include "support/besideprogram.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// What a unit reads at a position; NaN: the unit has no such value (a repeater's RF power).
struct Values
{
    // The tests fill this struct by position, so the order of the fields is part of their meaning:
    // {48, 20, 30} sets line, rfOut and gain and leaves beacon and temperature at their defaults.
    // A new field belongs at the end.
    double line = 48.0;
    double rfOut = 20.0;
    double gain = 30.0;
    double beacon = -60.0;
    double temperature = 35.0;
};

// Fills a DeviceState and lets snapshotValuesText write it, so the tests hold no copy of the text
// format. The RF input is derived from output and gain: 20 dBm out at 30 dB gain gives -10 dBm in.
QByteArray valuesText(const QString &serial, const Values &v)
{
    DeviceState state;
    state.unit.identity.serialNumber = serial;
    state.unit.identity.firmwareVersion = QStringLiteral("2.4.1");
    // Skipping NaN leaves the field as DeviceState made it, which is how a value the unit lacks
    // gets into the text. If rfOut or gain is NaN, their difference is NaN too and the input power
    // is skipped with them.
    auto set = [](auto &field, double value) {
        if (!std::isnan(value))
            field = value;
    };
    set(state.unit.rails.lineVoltage, v.line);
    set(state.amplifier.rfPower.output.power, v.rfOut);
    set(state.amplifier.rfPower.input.power, v.rfOut - v.gain);
    set(state.amplifier.gainControl.downlink.gain, v.gain);
    set(state.network.vhf.beaconInputLevel, v.beacon);
    set(state.unit.environment.temperature, v.temperature);
    return snapshotValuesText(state);
}

// The rows' inputs written by hand: positions at these metres, the readings of a round.
struct Lines
{
    SurveyInput input;
    // One counter serves positions, placements and readings, so no two records of an input share
    // an id and ids grow in the order of the calls.
    qint64 nextId = 1;

    // Returns the new position's id, which place and read take to attach a unit or a reading to
    // it. Positions are stored in call order, not sorted by metres.
    qint64 position(double metres, const QString &place = {})
    {
        const qint64 id = nextId++;
        input.positions.push_back({id, 1, metres, place});
        return id;
    }
    void place(qint64 positionId, const QString &serial, bool removed = false)
    {
        // The trailing empty value is the removal time; left empty, the placement still stands.
        SurveyPlacement p{nextId++, positionId, 0, serial, QStringLiteral("bda"), QDateTime::currentDateTimeUtc(), {}};
        if (removed)
            p.removed = QDateTime::currentDateTimeUtc();
        input.placements.push_back(p);
    }
    // The caller picks the round by the vector it passes: input.readings for the round shown,
    // input.baselineReadings for the one compared with. The unit need not be placed, so a position
    // can have a reading without a placement.
    void read(std::vector<SurveyReading> &into, qint64 positionId, const QString &serial, const Values &v,
              int second = 0)
    {
        SurveyReading r;
        r.id = nextId++;
        r.positionId = positionId;
        r.serial = serial;
        r.family = QStringLiteral("bda");
        r.firmware = QStringLiteral("2.4.1");
        // A fixed UTC time keeps the rows independent of clock and time zone; second sets apart
        // readings of one position.
        r.taken = QDateTime(QDate(2027, 5, 1), QTime(8, 0, second), Qt::UTC);
        r.valuesText = valuesText(serial, v);
        into.push_back(r);
    }
};

// Reduces the three flags of a cell to one word for the table-driven test. A limit mark hides a
// gain mark, and a cell without marks gives an empty string, which the expected columns write as
// "".
QString markText(const SurveyCell &cell)
{
    return cell.belowLimit    ? QStringLiteral("below")
           : cell.aboveLimit  ? QStringLiteral("above")
           : cell.gainChanged ? QStringLiteral("gain")
                              : QString();
}

} // namespace

// The line survey: its store in the logbook (positions, placements, rounds, limits, readings),
// the rows built from it, their files, and the second version of the logbook's file.
class TestSurvey : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files handed out, so that each call of newPath names a new one in the shared
    // temporary directory and no test meets the entries of another. The directory goes away with
    // the test object.
    int m_files = 0;

    QString newPath() { return m_dir.filePath(QStringLiteral("survey-%1.sqlite").arg(++m_files)); }

    // A unit's connection and one snapshot of it, as the recorder logs a full read.
    static std::pair<qint64, qint64> unitWithSnapshot(Logbook &logbook, const QString &serial, const Values &v)
    {
        // The connection comes first because the snapshot is logged under its id, and it is also
        // what makes the serial number known to findUnit below. Calling this again with the same
        // serial number adds a snapshot to the same unit.
        UnitSeen unit{serial, false, QStringLiteral("bda"), QStringLiteral("P1"), serial, {}};
        const qint64 connection = valueOf(logbook.beginConnection(unit, connectionOn(QStringLiteral("ttyUSB0"))));
        const qint64 snapshot = valueOf(
            logbook.addSnapshot(connection, SnapshotReason::fullRead, valuesText(serial, v), {}));
        const qint64 unitId = valueOf(logbook.findUnit(serial))->id;
        return {unitId, snapshot};
    }

    // Places the unit at metres on the line, reads it into the open round; the reading's id.
    static qint64 placeAndRead(LineSurvey &survey, Logbook &logbook, qint64 lineId, const QString &serial,
                               double metres, const Values &v = {})
    {
        // Each step needs the one before: the placement takes the unit's id and the position's id,
        // and readingTarget works out round and position from the placement. On a line with no
        // round yet, readingTarget also opens the acceptance round; once rounds exist, one of them
        // must be open.
        auto [unitId, snapshot] = unitWithSnapshot(logbook, serial, v);
        // Gives back the position already at these metres if there is one, so reading a second
        // unit at 200 m replaces the first instead of adding another position.
        const SurveyPosition position = valueOf(survey.ensurePosition(lineId, metres, {}));
        valueOf(survey.placeUnit(unitId, position.id));
        const ReadingTarget target = valueOf(survey.readingTarget(unitId, QStringLiteral("tech")));
        return valueOf(survey.addReading(target.round.id, target.position.id, snapshot, {}));
    }

    static LogbookError refusalOf(const auto &result)
    {
        if (const auto *error = std::get_if<LogbookError>(&result))
            return *error;
        return {LogbookError::Kind::other, QStringLiteral("(not refused)")};
    }

private slots:
    // --- the file ---

    void migratesTheFirstVersionsFileAndKeepsItsEntries_data()
    {
        // Both older file versions go through the same test: the entries must survive the
        // migration and the survey must work on top of them.
        QTest::addColumn<QString>("fixture");
        QTest::newRow("version 1") << QStringLiteral(TW_LOGBOOK_V1_FIXTURE);
        QTest::newRow("version 2") << QStringLiteral(TW_LOGBOOK_V2_FIXTURE);
    }
    void migratesTheFirstVersionsFileAndKeepsItsEntries()
    {
        QFETCH(QString, fixture);
        const QString path = newPath();
        // Works on a copy, since opening the logbook migrates the file in place and would change
        // the fixture for the next run.
        QVERIFY(QFile::copy(besideProgram(fixture.toUtf8().constData()), path));
        // QFile::copy carries the permissions over, so a read-only fixture would give a read-only
        // copy that SQLite could not migrate.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qint64 unitsBefore = 0;
        {
            // The inner block ends the life of this logbook and its survey before the file is
            // opened again below, so the second half reads what was really written to disk.
            auto logbook = openLogbook(path);
            QVERIFY(logbook);
            // The schema version is kept in SQLite's user_version; after opening it must be the
            // current one, whichever version the fixture had.
            QCOMPARE(std::get<qint64>(logbook->database().number("PRAGMA user_version")),
                     qint64(Logbook::kSchemaVersion));
            const auto units = valueOf(logbook->units());
            QVERIFY(!units.empty());
            unitsBefore = qint64(units.size());
            // The unit's old snapshots must still be found, as one of them becomes the survey
            // reading below.
            QVERIFY(!valueOf(logbook->snapshots(units.front().id)).empty());
            // The survey's tables are there and take a line, a placement and a reading of a unit
            // the file already knew.
            LineSurvey survey(*logbook);
            const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Migrated"), QStringLiteral("L1")}));
            const SurveyPosition at = valueOf(survey.ensurePosition(line.id, 10, QStringLiteral("Shaft")));
            const qint64 unitId = units.front().id;
            valueOf(survey.placeUnit(unitId, at.id));
            const ReadingTarget target = valueOf(survey.readingTarget(unitId, QStringLiteral("tech")));
            const auto snapshots = valueOf(logbook->snapshots(unitId));
            // Adds a snapshot taken before the migration, which shows that old entries can be
            // referred to from the survey's tables.
            valueOf(survey.addReading(target.round.id, at.id, snapshots.back().id, {}));
        }
        auto logbook = openLogbook(path);
        QVERIFY(logbook);
        // Opening a file that is already migrated must neither lose units nor add them again.
        QCOMPARE(qint64(valueOf(logbook->units()).size()), unitsBefore);
        LineSurvey survey(*logbook);
        // Asked for in lower case on purpose: site and line names are found whatever their case.
        const auto line = valueOf(survey.findLine({QStringLiteral("migrated"), QStringLiteral("l1")}));
        QVERIFY(line);
        const SurveyReport report = buildSurveyReport(valueOf(survey.input(line->id)));
        QCOMPARE(report.rows.size(), std::size_t(1));
        QCOMPARE(report.rows[0].state, SurveyRow::State::read);
    }

    // The version 2 fixture was written by tarnwell-cli survey (a line of demo units, two rounds).
    void readsTheLinesOfTheSecondVersionsFile()
    {
        // Unlike the migration test, this one adds nothing: the lines, rounds and readings must
        // come from the fixture itself. No round name is given to input, so the store picks the
        // round, and that round must hold at least one reading.
        const QString path = newPath();
        QVERIFY(QFile::copy(besideProgram(TW_LOGBOOK_V2_FIXTURE), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        auto logbook = openLogbook(path);
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        const auto lines = valueOf(survey.lines());
        QVERIFY(!lines.empty());
        const SurveyReport report = buildSurveyReport(valueOf(survey.input(lines.front().id)));
        QVERIFY(!report.rows.empty());
        QVERIFY(report.round);
        QVERIFY(report.visited > 0);
    }

    // --- the store ---

    void refusesWhatWouldBreakALinesRounds_data()
    {
        // An action is a list of steps parted by "; ", where the first word picks the call and the
        // rest is its argument. "close; open acceptance" closes the round and then tries to open
        // one of that name. The second column is a piece of the message expected from the refusal.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("says");
        QTest::newRow("second open round") << "open Annual"
                                           << "still open";
        // The round is closed first, or the refusal would be about the round still open and not
        // about the name.
        QTest::newRow("same name, other case") << "close; open acceptance"
                                               << "already has a round";
        // The two blanks matter: the first parts the word from its argument, so the name handed
        // over is a single blank and must count as empty.
        QTest::newRow("empty name") << "close; open  "
                                    << "needs a name";
        QTest::newRow("reading into a closed round") << "close; read"
                                                     << "round is closed";
        // The line has had a round, so readingTarget must refuse here and not open a new one as it
        // does on a line without rounds.
        QTest::newRow("reading with no open round") << "close; target"
                                                    << "No round of the line";
        QTest::newRow("unknown round asked for") << "input Annual 2030"
                                                 << "no round named";
        QTest::newRow("lower above upper") << "limit 50 40"
                                           << "above its upper";
        QTest::newRow("negative position") << "position -1"
                                           << "0 or more";
        QTest::newRow("baseline of another line") << "baseline other"
                                                  << "not one of this line";
    }
    void refusesWhatWouldBreakALinesRounds()
    {
        QFETCH(QString, action);
        QFETCH(QString, says);
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Site"), QStringLiteral("L1")}));
        // The starting point of each case: round "Acceptance" is open and S1 stands at 100 m with
        // a snapshot that is not yet in a round.
        const SurveyRound round = valueOf(
            survey.openRound(line.id, QStringLiteral("Acceptance"), QStringLiteral("tech"), {}));
        auto [unitId, snapshot] = unitWithSnapshot(*logbook, QStringLiteral("S1"), {});
        const SurveyPosition at = valueOf(survey.ensurePosition(line.id, 100, {}));
        valueOf(survey.placeUnit(unitId, at.id));
        // Stays in place if no step sets an error, so an action without a refusal fails on its
        // message.
        LogbookError error{LogbookError::Kind::other, QStringLiteral("(not refused)")};
        for (const QString &step : action.split(QStringLiteral("; "))) {
            const QString word = step.section(QLatin1Char(' '), 0, 0);
            const QString rest = step.section(QLatin1Char(' '), 1);
            // Closing is preparation and must succeed; closeRound returns an optional error, empty
            // on success. The other steps put their refusal into error.
            if (word == QLatin1String("close"))
                QVERIFY(!survey.closeRound(round.id));
            else if (word == QLatin1String("open"))
                error = refusalOf(survey.openRound(line.id, rest, QStringLiteral("tech"), {}));
            else if (word == QLatin1String("read"))
                error = refusalOf(survey.addReading(round.id, at.id, snapshot, {}));
            else if (word == QLatin1String("target"))
                error = refusalOf(survey.readingTarget(unitId, QStringLiteral("tech")));
            else if (word == QLatin1String("input"))
                error = refusalOf(survey.input(line.id, rest));
            else if (word == QLatin1String("limit"))
                error = *survey.setLimit(line.id, {SurveyQuantity::lineVoltage, rest.section(' ', 0, 0).toDouble(),
                                                   rest.section(' ', 1, 1).toDouble()});
            else if (word == QLatin1String("position"))
                error = refusalOf(survey.ensurePosition(line.id, rest.toDouble(), {}));
            else if (word == QLatin1String("baseline")) {
                // A second line at the same site with a round of its own; that round exists, yet
                // it must not serve as the baseline of the first line. It does not disturb the
                // count below, which asks for the first line's rounds.
                const SurveyLine other = valueOf(survey.ensureLine({QStringLiteral("Site"), QStringLiteral("L2")}));
                const SurveyRound theirs = valueOf(
                    survey.openRound(other.id, QStringLiteral("Theirs"), QStringLiteral("tech"), {}));
                error = *survey.setBaseline(line.id, theirs.id);
            }
        }
        QVERIFY2(error.message.contains(says), qPrintable(error.message));
        // Nothing of the refused step was kept: the line still has its one round, open or closed.
        QCOMPARE(valueOf(survey.rounds(line.id)).size(), std::size_t(1));
    }

    void aUnitNeverPlacedIsToldWhereToPlaceIt()
    {
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        auto [unitId, snapshot] = unitWithSnapshot(*logbook, QStringLiteral("NEW1"), {});
        Q_UNUSED(snapshot);
        // Without a placement there is no line to choose a round from, so the refusal has to tell
        // the technician which command to use.
        const LogbookError error = refusalOf(survey.readingTarget(unitId, QStringLiteral("tech")));
        QVERIFY2(error.message.contains(QStringLiteral("no place on a line yet")), qPrintable(error.message));
        QVERIFY2(error.message.contains(QStringLiteral("survey place")), qPrintable(error.message));
        // The refused request must not have placed the unit as a side effect.
        QVERIFY(!valueOf(survey.placementOf(unitId)));
    }

    void theFirstReadingOfALineOpensItsAcceptanceRound()
    {
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Site"), QStringLiteral("L1")}));
        // No round is opened beforehand; it is readingTarget, called inside placeAndRead, that
        // creates it. The technician checked below is the name passed in that call.
        placeAndRead(survey, *logbook, line.id, QStringLiteral("S1"), 0);
        const auto rounds = valueOf(survey.rounds(line.id));
        QCOMPARE(rounds.size(), std::size_t(1));
        QCOMPARE(rounds[0].name, QStringLiteral("Acceptance"));
        QVERIFY(rounds[0].isOpen());
        // The first round of a line becomes its baseline without a call to setBaseline.
        QVERIFY(rounds[0].baseline);
        QCOMPARE(rounds[0].readings, 1);
        QCOMPARE(rounds[0].technician, QStringLiteral("tech"));
    }

    // Moved: the unit leaves its old position, whose reading of this round stays there; replaced:
    // the position keeps the old unit's history and shows both serial numbers.
    void aMovedUnitAndAReplacedUnitKeepTheirPositionsHistory()
    {
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Site"), QStringLiteral("L1")}));
        placeAndRead(survey, *logbook, line.id, QStringLiteral("A1"), 100, {48, 20, 30});
        placeAndRead(survey, *logbook, line.id, QStringLiteral("B1"), 200, {47, 21, 31});
        const qint64 acceptance = valueOf(survey.rounds(line.id)).front().id;
        // A line has at most one open round, so the acceptance round must be closed before the
        // annual one can open. It stays the baseline that the report compares with.
        QVERIFY(!survey.closeRound(acceptance));
        valueOf(survey.openRound(line.id, QStringLiteral("Annual 2027"), QStringLiteral("tech"), {}));

        // A1 goes to 300 m; C1 takes B1's place at 200 m.
        const qint64 a1 = valueOf(logbook->findUnit(QStringLiteral("A1")))->id;
        const SurveyPosition far = valueOf(survey.ensurePosition(line.id, 300, QStringLiteral("Far end")));
        const PlaceOutcome moved = valueOf(survey.placeUnit(a1, far.id));
        QVERIFY(moved.movedFrom);
        // The outcome tells where the unit came from, and replaced is empty because nobody stood
        // at 300 m before.
        QCOMPARE(moved.movedFrom->metres, 100.0);
        QVERIFY(!moved.replaced);
        // B1 still stands at 200 m, so this placement ends its stay there. The reading goes into
        // the annual round, the one now open.
        placeAndRead(survey, *logbook, line.id, QStringLiteral("C1"), 200, {46, 22, 33});
        // Placing again where it stands changes nothing.
        const qint64 c1 = valueOf(logbook->findUnit(QStringLiteral("C1")))->id;
        const SurveyPosition at200 = valueOf(survey.ensurePosition(line.id, 200, {}));
        QVERIFY(valueOf(survey.placeUnit(c1, at200.id)).alreadyThere);

        // With no round named, the input takes the annual round, and the rows come by metres: 100
        // m left empty, 200 m with the new unit, 300 m with the moved one.
        const SurveyReport report = buildSurveyReport(valueOf(survey.input(line.id)));
        QCOMPARE(report.round->name, QStringLiteral("Annual 2027"));
        QCOMPARE(report.baseline->name, QStringLiteral("Acceptance"));
        QCOMPARE(report.rows.size(), std::size_t(3));
        const SurveyRow &left = report.rows[0];
        // A1 has gone and nobody took its place, so the row has no current unit but still names
        // the one that stood there.
        QCOMPARE(left.state, SurveyRow::State::empty);
        QCOMPARE(left.earlierSerials, std::vector<QString>{QStringLiteral("A1")});
        const SurveyRow &replaced = report.rows[1];
        QCOMPARE(replaced.state, SurveyRow::State::read);
        QCOMPARE(replaced.serial, QStringLiteral("C1"));
        QCOMPARE(replaced.earlierSerials, std::vector<QString>{QStringLiteral("B1")});
        QCOMPARE(replaced.baselineSerial, QStringLiteral("B1"));
        // The change belongs to the position, not to the unit: C1's 46 V against B1's 47 V gives
        // -1.00 V. The gain went from 31 to 33 dB, and those 2 dB are beyond the line's default
        // tolerance.
        QCOMPARE(replaced.cell(SurveyQuantity::lineVoltage).changeShown, QStringLiteral("-1.00 V"));
        QVERIFY(replaced.cell(SurveyQuantity::downlinkGain).gainChanged);
        const SurveyRow &movedTo = report.rows[2];
        QCOMPARE(movedTo.state, SurveyRow::State::notVisited);
        QCOMPARE(movedTo.serial, QStringLiteral("A1"));
        QCOMPARE(movedTo.place, QStringLiteral("Far end"));
        // A1's acceptance reading stays with 100 m and does not follow the unit, so its new
        // position has nothing to compare with.
        QVERIFY(!movedTo.cell(SurveyQuantity::lineVoltage).baseline);
    }

    void aPositionVisitedTwiceInARoundShowsTheLatestAndKeepsBoth()
    {
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Site"), QStringLiteral("L1")}));
        placeAndRead(survey, *logbook, line.id, QStringLiteral("A1"), 100, {48.0});
        // Logs a second snapshot of the unit without placing it again; readingTarget then finds
        // the same position and the same open round.
        auto [unitId, later] = unitWithSnapshot(*logbook, QStringLiteral("A1"), {47.5});
        const ReadingTarget target = valueOf(survey.readingTarget(unitId, QStringLiteral("tech")));
        valueOf(survey.addReading(target.round.id, target.position.id, later, {QStringLiteral("Major: X")}));
        QCOMPARE(valueOf(survey.readings(target.round.id)).size(), std::size_t(2));
        const SurveyReport report = buildSurveyReport(valueOf(survey.input(line.id)));
        // Both readings are stored and counted, but the cells and the alarms come from the later
        // one: 47.50 V and not 48.00 V.
        QCOMPARE(report.rows[0].readingsInRound, 2);
        QCOMPARE(report.rows[0].cell(SurveyQuantity::lineVoltage).shown, QStringLiteral("47.50 V"));
        QCOMPARE(report.rows[0].alarms, std::vector<QString>{QStringLiteral("Major: X")});
    }

    void limitsAndTheBaselineAreKeptWithTheLine()
    {
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        LineSurvey survey(*logbook);
        const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Site"), QStringLiteral("L1")}));
        QVERIFY(!survey.setLimit(line.id, {SurveyQuantity::lineVoltage, 40.0, 56.0}));
        QVERIFY(!survey.setLimit(line.id, {SurveyQuantity::temperature, {}, 60.0}));
        // A limit with neither bound removes the one stored for that quantity, so the temperature
        // is missing from the list and two limits are left of the three set.
        QVERIFY(!survey.setLimit(line.id, {SurveyQuantity::temperature, {}, {}})); // cleared
        QVERIFY(!survey.setLimit(line.id, {SurveyQuantity::rfOutput, 10.0, {}}));
        const auto limits = valueOf(survey.limits(line.id));
        QCOMPARE(limits.size(), std::size_t(2));
        QCOMPARE(limits[0].quantity, SurveyQuantity::lineVoltage);
        QCOMPARE(*limits[0].upper, 56.0);
        // A missing bound stays missing and is not stored as zero: the RF output has a lower limit
        // of 10 dBm and no upper one.
        QVERIFY(!limits[1].upper);
        const SurveyRound first = valueOf(survey.openRound(line.id, QStringLiteral("A"), QStringLiteral("t"), {}));
        QVERIFY(!survey.closeRound(first.id));
        const SurveyRound second = valueOf(
            survey.openRound(line.id, QStringLiteral("B"), QStringLiteral("t"), QDate(2027, 6, 1)));
        QCOMPARE(second.date, QDate(2027, 6, 1));
        QVERIFY(valueOf(survey.rounds(line.id)).front().baseline);
        // Moving the baseline to the second round also takes the mark off the first, so a line has
        // one baseline at a time.
        QVERIFY(!survey.setBaseline(line.id, second.id));
        const auto rounds = valueOf(survey.rounds(line.id));
        QVERIFY(!rounds[0].baseline);
        QVERIFY(rounds[1].baseline);
        // The baseline asked for as the round shown: nothing to compare with.
        QVERIFY(!valueOf(survey.input(line.id, QStringLiteral("b"))).baseline);
        // The baseline may be the later round: A is compared with B although B was opened after
        // it. The names are given in lower case, and rounds are found that way too.
        QCOMPARE(valueOf(survey.input(line.id, QStringLiteral("a"))).baseline->name, QStringLiteral("B"));
    }

    // --- the rows (pure) ---

    void buildsEachRowFromItsReadings_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("voltageMark");
        QTest::addColumn<QString>("gainMark");
        // Limits: line voltage 40..56 V; gain tolerance 0.5 dB; baseline 48 V, 30 dB.
        QTest::newRow("same as baseline") << "read 48 30"
                                          << "read"
                                          << "48.00 V"
                                          << "0.00 V"
                                          << ""
                                          << "";
        // 44.6 V against the baseline's 48 V is a change of -3.40 V, which by itself sets no mark:
        // the voltage is marked by its limits and the gain by its tolerance.
        QTest::newRow("fallen, within limits") << "read 44.6 30"
                                               << "read"
                                               << "44.60 V"
                                               << "-3.40 V"
                                               << ""
                                               << "";
        QTest::newRow("below the lower limit") << "read 39.99 30"
                                               << "read"
                                               << "39.99 V"
                                               << "-8.01 V"
                                               << "below"
                                               << "";
        // A value at the bound is within limits. 40.004 V is shown as 40.00 V, and its change of
        // -7.996 V is rounded to -8.00 V.
        QTest::newRow("at the lower limit") << "read 40.004 30"
                                            << "read"
                                            << "40.00 V"
                                            << "-8.00 V"
                                            << ""
                                            << "";
        QTest::newRow("above the upper limit") << "read 56.01 30"
                                               << "read"
                                               << "56.01 V"
                                               << "+8.01 V"
                                               << "above"
                                               << "";
        // The tolerance includes its end: 30.5 dB is exactly 0.5 dB above the baseline and is not
        // marked, while 29.4 dB in the next case is 0.6 dB below it and is.
        QTest::newRow("gain within tolerance") << "read 48 30.5"
                                               << "read"
                                               << "48.00 V"
                                               << "0.00 V"
                                               << ""
                                               << "";
        QTest::newRow("gain moved") << "read 48 29.4"
                                    << "read"
                                    << "48.00 V"
                                    << "0.00 V"
                                    << ""
                                    << "gain";
        QTest::newRow("not visited") << "placed"
                                     << "not visited"
                                     << "-"
                                     << ""
                                     << ""
                                     << "";
        // The position has a baseline reading but no placement, so the row is there with a dash
        // and no change.
        QTest::newRow("no unit") << "nothing"
                                 << "no unit"
                                 << "-"
                                 << ""
                                 << ""
                                 << "";
        QTest::newRow("no baseline reading") << "read 48 30, no baseline"
                                             << "read"
                                             << "48.00 V"
                                             << ""
                                             << ""
                                             << "";
        // NaN leaves the voltage out of the values text. The position still counts as read, but
        // the cell shows a dash and neither a change nor a mark.
        QTest::newRow("unit without the value") << "read nan 30"
                                                << "read"
                                                << "-"
                                                << ""
                                                << ""
                                                << "";
    }
    void buildsEachRowFromItsReadings()
    {
        QFETCH(QString, situation);
        Lines l;
        l.input.line.gainToleranceDb = 0.5;
        l.input.limits = {{SurveyQuantity::lineVoltage, 40.0, 56.0}};
        // Both rounds are present in each case, including "no baseline", which leaves out the
        // baseline's reading and not the round.
        l.input.round = SurveyRound{};
        l.input.baseline = SurveyRound{};
        const qint64 at = l.position(100);
        if (!situation.contains(QStringLiteral("no baseline")))
            l.read(l.input.baselineReadings, at, QStringLiteral("A1"), {48, 20, 30});
        if (situation.startsWith(QStringLiteral("read"))) {
            // Cutting at the comma drops "no baseline", so "read 48 30, no baseline" gives "read",
            // "48" and "30": voltage at index 1, gain at index 2.
            const QStringList numbers = situation.section(',', 0, 0).split(' ');
            l.place(at, QStringLiteral("A1"));
            l.read(l.input.readings, at, QStringLiteral("A1"),
                   {numbers[1] == QLatin1String("nan") ? NAN : numbers[1].toDouble(), 20, numbers[2].toDouble()});
        } else if (situation == QLatin1String("placed")) {
            l.place(at, QStringLiteral("A1"));
        }
        const SurveyReport report = buildSurveyReport(l.input);
        QCOMPARE(report.rows.size(), std::size_t(1));
        const SurveyRow &row = report.rows[0];
        QTEST(surveyRowStateText(row.state), "state");
        QTEST(row.cell(SurveyQuantity::lineVoltage).shown, "voltage");
        QTEST(row.cell(SurveyQuantity::lineVoltage).changeShown, "change");
        QTEST(markText(row.cell(SurveyQuantity::lineVoltage)), "voltageMark");
        QTEST(markText(row.cell(SurveyQuantity::downlinkGain)), "gainMark");
        // marked counts rows, not cells; with one row it is 1 if a limit or the gain sets a mark,
        // and otherwise 0.
        QCOMPARE(report.marked, row.anyOutOfLimits() || row.anyGainChanged() ? 1 : 0);
        if (row.state != SurveyRow::State::empty)
            QCOMPARE(row.serial, QStringLiteral("A1"));
    }

    void rowsComeInCableOrderAndARoundWithoutReadingsShowsEveryPositionUnvisited()
    {
        Lines l;
        l.input.round = SurveyRound{};
        // Positions are entered out of order, so the ascending order checked below must come from
        // buildSurveyReport.
        for (double metres : {900.0, 12.5, 300.0}) {
            const qint64 at = l.position(metres);
            l.place(at, QStringLiteral("S%1").arg(metres));
        }
        const SurveyReport report = buildSurveyReport(l.input);
        QCOMPARE(report.visited, 0);
        std::vector<double> order;
        for (const SurveyRow &row : report.rows) {
            order.push_back(row.metres);
            QCOMPARE(row.state, SurveyRow::State::notVisited);
            QVERIFY(!row.readAt);
        }
        QCOMPARE(order, (std::vector<double>{12.5, 300.0, 900.0}));
        // Metres show a fraction when there is one and otherwise none, without a thousands
        // separator.
        QCOMPARE(surveyMetresText(12.5), QStringLiteral("12.5 m"));
        QCOMPARE(surveyMetresText(1250), QStringLiteral("1250 m"));
    }

    void theLabelsUnitsAndDecimalsAreThoseOfTheTableOfValues()
    {
        QCOMPARE(surveyQuantityLabel(SurveyQuantity::lineVoltage), QStringLiteral("Line voltage"));
        QCOMPARE(surveyValueText(SurveyQuantity::lineVoltage, 48.166), QStringLiteral("48.17 V"));
        QCOMPARE(surveyValueText(SurveyQuantity::rfOutput, 20.04), QStringLiteral("20.0 dBm"));
        // The sign follows the rounded value: -0.04 dB rounds to zero and is shown without a
        // minus, while 1.25 dB becomes +1.3 dB with a plus.
        QCOMPARE(surveyChangeText(SurveyQuantity::downlinkGain, -0.04), QStringLiteral("0.0 dB"));
        QCOMPARE(surveyChangeText(SurveyQuantity::downlinkGain, 1.25), QStringLiteral("+1.3 dB"));
        // Each quantity must be found again by its own key, which also catches two quantities
        // sharing one.
        for (const SurveyQuantityInfo &info : surveyQuantities())
            QCOMPARE(surveyQuantityByKey(QString::fromLatin1(info.key)), info.quantity);
        QVERIFY(!surveyQuantityByKey(QStringLiteral("voltage")));
        // Blanks around the slash and at the ends do not count. Below, a name is turned down when
        // the slash is missing, when either side of it is empty, or when there is more than one
        // slash.
        QVERIFY(parseLineName(QStringLiteral(" Tunnel A / North ")));
        QCOMPARE(parseLineName(QStringLiteral("Tunnel A/North"))->line, QStringLiteral("North"));
        for (const char *bad : {"North", "/North", "A/", "A/B/C", ""})
            QVERIFY2(!parseLineName(QString::fromLatin1(bad)), bad);
    }

    // --- the files ---

    void theCsvAndJsonHoldEveryRowWithItsMarks()
    {
        Lines l;
        l.input.line.site = QStringLiteral("Site");
        l.input.line.name = QStringLiteral("L1");
        l.input.limits = {{SurveyQuantity::lineVoltage, 40.0, 56.0}};
        l.input.round = SurveyRound{};
        l.input.baseline = SurveyRound{};
        // A spreadsheet would take a text starting with "=" as a formula, so the CSV puts an
        // apostrophe in front of it. The place below has a comma and must come out in quotes, or
        // it would fall into two columns.
        const qint64 a = l.position(100, QStringLiteral("=cmd|' /C calc'!A0"));
        const qint64 b = l.position(200, QStringLiteral("Shaft 4, level 2"));
        l.place(a, QStringLiteral("A1"));
        l.place(b, QStringLiteral("B1"));
        l.read(l.input.baselineReadings, a, QStringLiteral("A1"), {48, 20, 30});
        // Chosen to set two marks in one row: 39.5 V is 8.50 V under the baseline and below the
        // limit of 40 V, and 31 dB is 1 dB over the baseline's gain.
        l.read(l.input.readings, a, QStringLiteral("A1"), {39.5, 20, 31});
        const SurveyReport report = buildSurveyReport(l.input);

        const QList<QByteArray> lines = surveyCsv(report).split('\n');
        // The file ends with a line end, so the split leaves an empty fourth piece after the
        // header and the two rows.
        QCOMPARE(lines.size(), 4); // header, two rows, the last line end
        QVERIFY(lines[0].startsWith("position_m,place,state,serial,family,firmware,rails.line_V,rails.line_V_change,"
                                    "rails.line_V_mark,"));
        QVERIFY2(lines[1].startsWith("100,'=cmd|' /C calc'!A0,read,A1,bda,2.4.1,39.50,-8.50,below limit,"),
                 lines[1].constData());
        QVERIFY2(lines[1].contains(",gain changed,"), lines[1].constData());
        // The family is known from the placement, but the firmware comes with a reading, so it is
        // empty here along with value, change and mark.
        QVERIFY2(lines[2].startsWith("200,\"Shaft 4, level 2\",not visited,B1,bda,,,,,"), lines[2].constData());

        const QJsonObject json = surveyJson(report);
        QCOMPARE(json.value("line").toString(), QStringLiteral("Site/L1"));
        const QJsonArray rows = json.value("rows").toArray();
        QCOMPARE(rows.size(), 2);
        const QJsonObject voltage = rows[0].toObject().value("values").toObject().value("line-voltage").toObject();
        QCOMPARE(voltage.value("value").toDouble(), 39.5);
        QCOMPARE(voltage.value("change").toDouble(), -8.5);
        QVERIFY(voltage.value("belowLimit").toBool());
        QCOMPARE(rows[1].toObject().value("state").toString(), QStringLiteral("not visited"));
        // The value is written as null and not left out: a missing key would give an undefined
        // value, for which isNull is false. A reader can so tell an unread position from one that
        // read zero.
        QVERIFY(rows[1].toObject().value("values").toObject().value("line-voltage").toObject().value("value").isNull());
    }
};

// Runs the slots without a GUI application. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSurvey)
#include "test_survey.moc"
