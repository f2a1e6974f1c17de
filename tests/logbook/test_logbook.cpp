/*
 * Tests the logbook, an SQLite file, by writing entries and reading them back, often through a
 * second Logbook or a plain SQLite connection. Helpers log either one connection with entries of
 * each kind or a bare unit, and the tests then check the timeline, the searches and the snapshots.
 * For the refusal tests, files are built or damaged with raw SQL and byte writes before
 * Logbook::open() sees them. Tests that need a file take a path of their own in a temporary
 * directory, while the comparison of snapshots works in memory.
 */
#include "logbook/logbook.h"
#include "logbook/snapshotcompare.h"
#include "logbookfixture.h"
#include "support/besideprogram.h"
#include "settings/settingsfile.h"
#include "settings/settingsunit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Runs SQL on the file through a connection of its own, as another program would.
void execOutside(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // The create flag lets the same helper make a foreign database from nothing as well as change
    // an existing logbook.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("%s", message);
    // Closed before returning, so no handle of this helper holds the file when the test opens or
    // reads it next.
    sqlite3_close(db);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper alone: the test is marked as failed, but the caller runs
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes reach the file at the latest when QFile closes it on leaving the function.
    file.write(bytes);
}

} // namespace

// The logbook's file: what it keeps and reads back, its searches, and the files it refuses.
class TestLogbook : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // The counter goes up before use, giving logbook-1.sqlite, logbook-2.sqlite and so on. The
    // directory is shared by the whole run, so without it one data row would find the file of
    // another.
    QString newPath() { return m_dir.filePath(QStringLiteral("logbook-%1.sqlite").arg(++m_files)); }

    // One connection of a unit with an entry of every kind; its id, 0 when a write failed.
    static qint64 logOneConnection(Logbook &logbook, DeviceState &state)
    {
        // The id returned here ties the later entries to this connection, so this call has to come
        // first.
        const qint64 connection = valueOf(
            logbook.beginConnection(unitOf(state), connectionOn(QStringLiteral("ttyUSB0"))));
        valueOf(logbook.addSnapshot(connection, SnapshotReason::identified, snapshotValuesText(state),
                                    snapshotSettingsText(state)));
        const LoggedWrite write{connection,
                                QDateTime::currentDateTimeUtc(),
                                QStringLiteral("gain-floor"),
                                QStringLiteral("10.0"),
                                QStringLiteral("12.5"),
                                WriteOutcome::readBack,
                                QStringLiteral("set")};
        // The add and end calls return something that tests true on an error, hence the early
        // return on success of the condition.
        if (logbook.addWrite(write))
            return 0;
        // Changed between the two snapshots, so the first holds the old gain floor and the second
        // 12.5. The caller's state keeps the change.
        state.amplifier.gainControl.downlink.gainFloor = 12.5;
        valueOf(logbook.addSnapshot(connection, SnapshotReason::afterWrite, snapshotValuesText(state),
                                    snapshotSettingsText(state)));
        LoggedTransfer transfer;
        transfer.connectionId = connection;
        transfer.at = QDateTime::currentDateTimeUtc();
        transfer.fileName = QStringLiteral("MX2-latest.bin");
        transfer.sha256 = QStringLiteral("ab12");
        transfer.imageVersion = QStringLiteral("2.5.0");
        transfer.imageTarget = QStringLiteral("mx2");
        transfer.fromVersion = QStringLiteral("2.4.1");
        transfer.toVersion = QStringLiteral("2.5.0");
        transfer.outcome = QStringLiteral("applied");
        transfer.durationMs = 61'000;
        transfer.resends = 3;
        if (logbook.addTransfer(transfer))
            return 0;
        if (logbook.addReport({connection, QDateTime::currentDateTimeUtc(), QStringLiteral("/tmp/r.pdf")}))
            return 0;
        // Ends the connection after its entries are in; the reason given here is what the timeline
        // later shows as endReason.
        if (logbook.endConnection(connection, unitOf(state), QStringLiteral("Disconnect")))
            return 0;
        return connection;
    }

    static qint64 addUnit(Logbook &logbook, const QString &serial, const QString &name, bool demo = false)
    {
        // A unit comes into the logbook by starting a connection, which is left open here. The id
        // returned is that of the connection, as in logOneConnection().
        UnitSeen unit{serial, demo, QStringLiteral("bda"), QStringLiteral("P1"), name, {}};
        return valueOf(logbook.beginConnection(unit, connectionOn(QStringLiteral("ttyUSB0"))));
    }

private slots:
    void createsItsFileForItsOwnerAloneAtTheFirstVersion()
    {
        // Neither folder exists yet, so opening the logbook has to create them as well as the
        // file.
        const QString path = m_dir.filePath(QStringLiteral("new/folder/logbook.sqlite"));
        auto logbook = openLogbook(path);
        QVERIFY(logbook);
        DeviceState state;
        fillSettingsUnit(state);
        QVERIFY(logOneConnection(*logbook, state));
        // Masking with these four flags leaves zero only if group and others may neither read nor
        // write. The owner's own rights are not compared.
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
        // SQLite gives the WAL file beside it the database file's permissions.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).permissions() & others, QFile::Permissions());
        sqlite3 *db = nullptr;
        // A plain read-only connection reads the version while the logbook is still open, so the
        // check does not depend on the Logbook class reading its own file.
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(statement, 0), Logbook::kSchemaVersion);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    void keepsEveryEntryOfAConnectionInTheUnitsTimeline()
    {
        const QString path = newPath();
        {
            // The inner scope destroys this logbook before the file is opened again below.
            auto logbook = openLogbook(path);
            QVERIFY(logbook);
            DeviceState state;
            fillSettingsUnit(state);
            QVERIFY(logOneConnection(*logbook, state));
        }
        // Read back through a connection of its own, as the next run of the program would.
        auto logbook = openLogbook(path);
        QVERIFY(logbook);
        const auto unit = valueOf(logbook->findUnit(QStringLiteral("MX24031502")));
        QVERIFY(unit);
        QCOMPARE(unit->name, QStringLiteral("Shaft_4_level_2"));
        QCOMPARE(unit->partNumber, QStringLiteral("MERLO-MX2-V75"));
        QCOMPARE(unit->connections, 1);
        // The quotes and the SQL comment mark must come back unchanged as text. No error means a
        // false result, hence the negation.
        QVERIFY(!logbook->addNote(unit->id, QStringLiteral("tech"), QStringLiteral("Acceptance: 'OK'; --")));

        const auto timeline = valueOf(logbook->timeline(unit->id));
        QStringList kinds;
        // The index is the position of the entry's type in the variant, so reordering its
        // alternatives changes the string expected below.
        for (const TimelineEntry &entry : timeline)
            kinds << QString::number(entry.entry.index());
        // connection, snapshot, write, snapshot, transfer, report, note
        QCOMPARE(kinds.join(QLatin1Char(' ')), QStringLiteral("0 1 2 1 3 4 5"));
        // std::get throws on a wrong type. The comparison above returns from the test on a
        // mismatch, so the fixed positions 0 to 6 used from here on are known to exist and to hold
        // these types.
        const auto &connection = std::get<LoggedConnection>(timeline[0].entry);
        QCOMPARE(connection.port, QStringLiteral("ttyUSB0"));
        QCOMPARE(connection.endReason, QStringLiteral("Disconnect"));
        QVERIFY(connection.ended);
        const auto &write = std::get<LoggedWrite>(timeline[2].entry);
        QCOMPARE(write.oldValue + QLatin1Char('>') + write.newValue + QLatin1Char(' ') + write.outcome,
                 QStringLiteral("10.0>12.5 read back"));
        const auto &transfer = std::get<LoggedTransfer>(timeline[4].entry);
        QCOMPARE(transfer.resends, 3);
        QCOMPARE(transfer.durationMs, 61'000);
        QCOMPARE(std::get<LoggedNote>(timeline[6].entry).text, QStringLiteral("Acceptance: 'OK'; --"));

        // Position 3 is the second snapshot, taken after the gain floor was set to 12.5. The
        // timeline gives its id, and the values and settings text are fetched with it.
        const auto after = valueOf(logbook->snapshot(std::get<LoggedSnapshot>(timeline[3].entry).id));
        QVERIFY(after);
        QCOMPARE(after->serial, QStringLiteral("MX24031502"));
        // The settings text kept in a snapshot has to parse as an ordinary settings file.
        auto read = readSettingsFile(QStringLiteral("snapshot"), after->settingsText);
        QVERIFY(std::holds_alternative<SettingsFile>(read));
        QCOMPARE(std::get<SettingsFile>(read).value(QStringLiteral("gain-floor"))->toDouble(), 12.5);
        // Values not read yet are kept as such.
        bool sawUnread = false;
        for (const SnapshotValue &value : after->values) {
            if (value.path == QLatin1String("unit.identity.serialNumber"))
                QCOMPARE(value.shown, QStringLiteral("MX24031502"));
            sawUnread = sawUnread || !value.read;
        }
        QVERIFY(sawUnread);
    }

    void searchesUnitsByBoundTextNewestFirst_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("includeDemo");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("all, newest first") << QString() << true << QStringList{"D1", "S3", "S2", "S1"};
        QTest::newRow("demo hidden") << QString() << false << QStringList{"S3", "S2", "S1"};
        // The search ignores case: s2 finds S2, and below bay finds Bay_1 as well as Bay-2
        // O'Brien.
        QTest::newRow("by serial") << "s2" << true << QStringList{"S2"};
        QTest::newRow("by name") << "bay" << true << QStringList{"S2", "S1"};
        QTest::newRow("by family") << "BDA" << true << QStringList{"D1", "S3", "S2", "S1"};
        QTest::newRow("% taken literally") << "100%" << true << QStringList{"S3"};
        // In an SQL LIKE pattern an underscore matches any one character, so without escaping Bay_
        // would find Bay-2 O'Brien too.
        QTest::newRow("_ taken literally") << "Bay_" << true << QStringList{"S1"};
        // If the search were pasted into the statement, its quote would end the string there. As
        // bound text it matches no unit, and the count of four at the end of the test shows that
        // the table is still there.
        QTest::newRow("quote and SQL as text") << "x'; DROP TABLE unit; --" << true << QStringList{};
        QTest::newRow("quote in a name") << "O'Brien" << true << QStringList{"S2"};
    }

    void searchesUnitsByBoundTextNewestFirst()
    {
        QFETCH(QString, search);
        QFETCH(bool, includeDemo);
        QFETCH(QStringList, serials);
        auto logbook = openLogbook(newPath());
        QVERIFY(logbook);
        addUnit(*logbook, QStringLiteral("S1"), QStringLiteral("Bay_1"));
        // Start times are taken from the clock in milliseconds. The waits keep them apart, as two
        // equal times would leave newest first without a definite order.
        QTest::qWait(2);
        addUnit(*logbook, QStringLiteral("S2"), QStringLiteral("Bay-2 O'Brien"));
        QTest::qWait(2);
        addUnit(*logbook, QStringLiteral("S3"), QStringLiteral("At 100%"));
        QTest::qWait(2);
        // The demo unit has an empty name, so only its serial and family can match a search.
        addUnit(*logbook, QStringLiteral("D1"), QString(), true);
        QStringList found;
        for (const LoggedUnit &unit : valueOf(logbook->units({search, includeDemo})))
            found << unit.serial;
        QCOMPARE(found, serials);
        // Called without a filter, units() includes the demo unit, whatever the row searched for.
        QCOMPARE(valueOf(logbook->units()).size(), std::size_t(4));
    }

    void refusesAFileItCannotReadAndLeavesItUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        // The kind travels as an int, so the enum needs no metatype declaration to be a column.
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("says");
        QTest::newRow("text file") << "text" << int(LogbookError::Kind::notLogbook) << "is not a logbook";
        QTest::newRow("another program's database")
            << "other" << int(LogbookError::Kind::notLogbook) << "is not a logbook";
        QTest::newRow("newer schema") << "newer" << int(LogbookError::Kind::newerSchema) << "newer version";
        QTest::newRow("damaged header") << "damaged" << int(LogbookError::Kind::notLogbook) << "is not a logbook";
        QTest::newRow("damaged schema") << "schema" << int(LogbookError::Kind::corrupt) << "is damaged";
    }

    void refusesAFileItCannotReadAndLeavesItUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QFETCH(QString, says);
        const QString path = newPath();
        if (kind == QLatin1String("text")) {
            writeFile(path, "Bay 3 acceptance readings\n12.5 dB\n");
        } else if (kind == QLatin1String("other")) {
            execOutside(path, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('a')");
        } else {
            {
                // The remaining kinds start from a real logbook, closed by the end of this scope
                // before its bytes are touched.
                auto logbook = openLogbook(path);
                QVERIFY(logbook);
                addUnit(*logbook, QStringLiteral("S1"), QStringLiteral("Bay_1"));
            }
            // Leaving WAL mode moves the content into the main file and removes the -wal file. It
            // has to happen before the bytes are read, and it also means that a -wal file found at
            // the end was made by the refused open.
            execOutside(path, "PRAGMA journal_mode = DELETE");
            QByteArray bytes = fileBytes(path);
            if (kind == QLatin1String("newer"))
                execOutside(
                    path,
                    QByteArray("PRAGMA user_version = " + QByteArray::number(Logbook::kSchemaVersion + 1)).constData());
            else if (kind == QLatin1String("damaged"))
                writeFile(path, bytes.replace(0, 16, QByteArray(16, 'x')));
            else // the first page's record of the tables, overwritten after the file's header
                writeFile(path, bytes.replace(100, 3996, QByteArray(3996, '\xff')));
        }
        // Taken after the damage is done, so the comparison at the end covers just what the two
        // attempts to open do.
        const QByteArray before = fileBytes(path);
        // Both ways of opening must refuse with the same kind of error, the second on the file as
        // the first left it.
        for (auto access : {Logbook::Access::write, Logbook::Access::existing}) {
            auto opened = Logbook::open(path, access);
            QVERIFY(std::holds_alternative<LogbookError>(opened));
            const LogbookError error = std::get<LogbookError>(opened);
            QCOMPARE(int(error.kind), expected);
            QVERIFY2(error.message.contains(says), qPrintable(error.message));
            QVERIFY2(error.message.contains(QFileInfo(path).absoluteFilePath()), qPrintable(error.message));
        }
        QCOMPARE(fileBytes(path), before);
        // Even a refused open could leave side files if it changed the journal mode or began a
        // write before checking the file.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    // The first version's file, as committed beside this test: the next version's migration
    // starts from it.
    void opensAFileOfTheFirstVersion()
    {
        const QString path = newPath();
        // Works on a copy, since the test adds an entry at the end and the committed file has to
        // stay as it is.
        QVERIFY(QFile::copy(besideProgram(TW_LOGBOOK_V1_FIXTURE), path));
        // QFile::copy() carries over the permissions of the source, which may be read-only, and
        // the logbook is opened to write.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        auto logbook = openLogbook(path);
        QVERIFY(logbook);
        const auto units = valueOf(logbook->units());
        QVERIFY(!units.empty());
        const auto timeline = valueOf(logbook->timeline(units.front().id));
        QVERIFY(timeline.size() >= 3);
        const auto snapshots = valueOf(logbook->snapshots(units.front().id));
        QVERIFY(!snapshots.empty());
        const auto snapshot = valueOf(logbook->snapshot(snapshots.front().id));
        QVERIFY(snapshot && !snapshot->values.empty());
        // And it takes new entries.
        QVERIFY(addUnit(*logbook, QStringLiteral("NEW1"), QStringLiteral("after")) > 0);
    }

    void comparesSettingsApartFromReadingsWithATolerance()
    {
        DeviceState state;
        fillSettingsUnit(state);
        state.unit.rails.lineVoltage = 48.0;
        state.unit.environment.temperature = 30.0;
        Snapshot from;
        // The values pass through their text form and back, the same form that addSnapshot() is
        // given.
        from.values = snapshotValues(snapshotValuesText(state));
        from.settingsText = snapshotSettingsText(state);
        state.amplifier.gainControl.downlink.gainFloor = 12.5;
        // 48.0 to 48.9 is a change of about 1.9 %: inside the default tolerance, but outside the 1
        // % used at the end of this test.
        state.unit.rails.lineVoltage = 48.9;       // within 5 %: noise
        // 30 to 40 is a change of a third, far more than the tolerance.
        state.unit.environment.temperature = 40.0; // beyond
        state.unit.environment.humidity = 20.0;    // read only now
        Snapshot to;
        to.values = snapshotValues(snapshotValuesText(state));
        to.settingsText = snapshotSettingsText(state);

        const SnapshotDiff diff = compareSnapshots(from, to);
        QStringList settings;
        for (const SnapshotDiffRow &row : diff.settings)
            if (row.differs)
                settings << row.key + QLatin1Char(':') + row.from + QLatin1Char('>') + row.to;
        // Just the changed setting may appear here; the changed readings belong to the other list.
        QCOMPARE(settings, QStringList{QStringLiteral("gain-floor:10.0>12.5")});
        QStringList readings;
        for (const SnapshotDiffRow &row : diff.readings)
            if (row.differs)
                readings << row.key;
        QVERIFY2(readings.contains(QStringLiteral("unit.environment.temperature")), qPrintable(readings.join(' ')));
        // Read only in the second: shown, not a difference.
        QVERIFY(!readings.contains(QStringLiteral("unit.environment.humidity")));
        QVERIFY(!readings.contains(QStringLiteral("unit.rails.lineVoltage")));
        // The third argument is the tolerance in percent.
        QVERIFY(!compareSnapshots(from, to, 1.0).readings.empty());
        bool voltageBeyondOnePercent = false;
        // The same two snapshots now report the line voltage as different, which shows that the
        // tolerance decides and not a missing row.
        for (const SnapshotDiffRow &row : compareSnapshots(from, to, 1.0).readings)
            voltageBeyondOnePercent |= row.key == QLatin1String("unit.rails.lineVoltage") && row.differs;
        QVERIFY(voltageBeyondOnePercent);
    }
};

QTEST_GUILESS_MAIN(TestLogbook)
#include "test_logbook.moc"
