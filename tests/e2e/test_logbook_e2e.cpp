// The logbook through tarnwell-cli as child processes, against simulated units in processes of
// their own: what a technician's day leaves in it, eight processes writing at once, a process
// killed while it logs, and files the logbook must not touch. The sqlite3 shell checks the file
// from outside the program.

#include "imagewriter.h"
#include "support/besideprogram.h"
#include "unitprocess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

using Run = CliRun;

// Serials and socket names end in the unit's number from 1 to 8. With a single digit, the text
// order of the serials is also their numeric order, which the sorted queries below rely on.
constexpr int kUnits = 8;

// A file that cannot be opened reads as empty, the same as a file with nothing in it.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Units are counted from 0 in the tests and from 1 in their serials: unit 0 is MX24000001, unit 7
// is MX24000008.
QString serialOf(int unit)
{
    return QStringLiteral("MX2400000%1").arg(unit + 1);
}

} // namespace

// The units are started once and keep their settings from one test to the next, so a value written
// in one test is still there in a later one. The logbooks are not shared: each test, and each data
// row that needs it, names its own file, so the counts of connections and writes start from zero.
class TestLogbookE2e : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ports; // the units' sockets: the ports vserial lists
    QTemporaryDir m_files; // logbooks and images
    // Declared after the two directories and so destroyed before them: the unit objects go first,
    // then the folder that holds their sockets.
    std::vector<std::unique_ptr<UnitProgram>> m_units;
    // Full path of the sqlite3 shell, empty until initTestCase has found it.
    QString m_sqlite3;

    // The socket's path doubles as the port name given to the tool: port(0) ends in mx2-1.sock.
    QString port(int unit) const { return m_ports.filePath(QStringLiteral("mx2-%1.sock").arg(unit + 1)); }
    QString file(const QString &name) const { return m_files.filePath(name); }

    // Returns once the run is over, with its exit code and both outputs. Tests that need several
    // runs at the same time, or one to kill, call startCli with a QProcess of their own.
    Run cli(const QStringList &arguments) { return runCli(m_ports.path(), arguments); }

    // What the sqlite3 shell prints for the SQL on the file, trimmed.
    QString sqlite(const QString &path, const QString &sql)
    {
        QProcess shell;
        // Opened read-only, so that looking at a logbook cannot change it.
        shell.start(m_sqlite3, {QStringLiteral("-readonly"), path, sql});
        // A hang comes back as text instead of a failure here, because a helper that returns a
        // value cannot use QVERIFY; the caller's comparison then fails and shows the text.
        if (!shell.waitForFinished(30000))
            return QStringLiteral("sqlite3 did not finish");
        // Standard error is appended so that an SQL error turns up in the caller's comparison.
        // Where the caller converts the answer with toInt, such a text counts as 0.
        return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
    }

    // The unit's entry of log show --json.
    QJsonObject shown(const QString &logbook, const QString &serial)
    {
        const Run run = cli({QStringLiteral("log"), QStringLiteral("show"), serial, QStringLiteral("--json"),
                             QStringLiteral("--logbook"), logbook});
        // Only a warning: the output of a failed run that is not JSON parses to an empty object,
        // so the caller finds no entries and its own checks fail, with this line to explain them.
        if (run.exitCode != 0)
            qWarning("log show: %s", qPrintable(run.err));
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    // Keeps the timeline's order, which the tests use when they index the result: writes[0] is the
    // earlier of two writes. A unit without a timeline gives an empty array.
    static QJsonArray entriesOf(const QJsonObject &unit, const QString &kind)
    {
        QJsonArray out;
        for (const QJsonValue &entry : unit.value(QStringLiteral("timeline")).toArray())
            if (entry[QStringLiteral("entry")].toString() == kind)
                out.append(entry);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_ports.isValid() && m_files.isValid());
        m_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (m_sqlite3.isEmpty()) {
            // On CI a missing shell is a failure, since a skip would let the whole test pass
            // unnoticed without having checked anything. Elsewhere the skip, made in initTestCase,
            // covers all the tests of the class.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("the sqlite3 shell is missing: scripts/install-deps.sh --tests installs it");
            QSKIP("the sqlite3 shell is not installed (scripts/install-deps.sh --tests)");
        }
        for (int i = 0; i < kUnits; ++i) {
            // Each unit gets its own serial because the logbook files its entries under the
            // serial, not under the port.
            m_units.push_back(
                startUnitProgram(port(i), QStringLiteral("mx2"),
                                 {QStringLiteral("--serial"), serialOf(i), QStringLiteral("--no-pacing")}));
            // The tool finds its ports by their sockets in this folder, so a unit whose socket is
            // not there yet would make the first run fail for an unrelated reason.
            QVERIFY(QFileInfo::exists(port(i)));
        }
    }

    // Two settings changed, the firmware upgraded, and the program ended: the next run's log show
    // has every step, and a snapshot's settings go back on the unit.
    void aTechniciansConnectionsAreAllInTheLogbook()
    {
        const QString logbook = file(QStringLiteral("day.sqlite"));
        // Both settings go in one run and so over one connection; the upgrade below makes the
        // second, hence the 2 connections expected of the logbook.
        const Run set = cli({QStringLiteral("set"), port(0), QStringLiteral("gain-floor=8.5"),
                             QStringLiteral("pilot=off"), QStringLiteral("--logbook"), logbook});
        QCOMPARE(set.err, QString());
        QCOMPARE(set.exitCode, 0);

        ImageRecipe recipe;
        recipe.hardwareTarget = TwFwUpgradeHardwareTargetEnum::mx2;
        recipe.version = QStringLiteral("2.6.0");
        recipe.size = 3000;
        const Bytes bytes = *writeFirmwareImage(recipe);
        // The same bytes go to the image file and, further down, into the expected SHA-256, so the
        // logged hash is checked against what was really sent.
        const QByteArray image(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        QFile imageFile(file(QStringLiteral("MX2-2.6.0.bin")));
        QVERIFY(imageFile.open(QIODevice::WriteOnly));
        imageFile.write(image);
        // Closed before the tool starts: bytes still in QFile's buffer would be missing from the
        // file the other process reads.
        imageFile.close();
        const Run upgrade = cli({QStringLiteral("upgrade"), port(0), QStringLiteral("--image"), imageFile.fileName(),
                                 QStringLiteral("--yes"), QStringLiteral("--logbook"), logbook});
        QCOMPARE(upgrade.exitCode, 0);

        const QJsonObject unit = shown(logbook, serialOf(0));
        QCOMPARE(unit[QStringLiteral("connections")].toInt(), 2);
        QCOMPARE(unit[QStringLiteral("family")].toString(), QStringLiteral("mx2"));
        const QJsonArray writes = entriesOf(unit, QStringLiteral("write"));
        QCOMPARE(writes.size(), 2);
        QCOMPARE(writes[0][QStringLiteral("setting")].toString(), QStringLiteral("gain-floor"));
        // 10.0 here, and 2.4.1 as the version upgraded from, are what the unit has when freshly
        // started. This test therefore has to come before the others that write to unit 0; Qt Test
        // runs the slots in the order they are declared.
        QCOMPARE(writes[0][QStringLiteral("old")].toString(), QStringLiteral("10.0"));
        QCOMPARE(writes[0][QStringLiteral("new")].toString(), QStringLiteral("8.5"));
        QCOMPARE(writes[0][QStringLiteral("outcome")].toString(), QStringLiteral("read back"));
        // Name, old value and new value run together: pilot, on, off gives "pilotonoff".
        QCOMPARE(writes[1][QStringLiteral("setting")].toString() + writes[1][QStringLiteral("old")].toString()
                     + writes[1][QStringLiteral("new")].toString(),
                 QStringLiteral("pilotonoff"));
        const QJsonArray transfers = entriesOf(unit, QStringLiteral("firmware"));
        QCOMPARE(transfers.size(), 1);
        const QJsonObject transfer = transfers[0].toObject();
        QCOMPARE(transfer[QStringLiteral("file")].toString(), imageFile.fileName());
        QCOMPARE(transfer[QStringLiteral("sha256")].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(transfer[QStringLiteral("imageVersion")].toString(), QStringLiteral("2.6.0"));
        QCOMPARE(transfer[QStringLiteral("imageTarget")].toString(), QStringLiteral("mx2"));
        QCOMPARE(transfer[QStringLiteral("fromVersion")].toString(), QStringLiteral("2.4.1"));
        QCOMPARE(transfer[QStringLiteral("toVersion")].toString(), QStringLiteral("2.6.0"));
        QCOMPARE(transfer[QStringLiteral("outcome")].toString(), QStringLiteral("applied"));
        QCOMPARE(transfer[QStringLiteral("resends")].toInt(), 0);
        // A connection that was closed properly carries the time of its end as a string. One left
        // open would have no string here.
        for (const QJsonValue &connection : entriesOf(unit, QStringLiteral("connection")))
            QVERIFY(connection[QStringLiteral("ended")].isString());

        // The two snapshots around the first write, compared; then the one before it restored.
        QList<int> beforeWrite;
        QList<int> afterWrite;
        // Both lists fill in timeline order, so equal positions belong to the same write: index 0
        // is the gain-floor write and index 1 the pilot write.
        for (const QJsonValue &s : entriesOf(unit, QStringLiteral("snapshot"))) {
            if (s[QStringLiteral("reason")].toString() == QLatin1String("before write"))
                beforeWrite << s[QStringLiteral("snapshot")].toInt();
            if (s[QStringLiteral("reason")].toString() == QLatin1String("after write"))
                afterWrite << s[QStringLiteral("snapshot")].toInt();
        }
        // Two writes, with one snapshot before and one after each. The upgrade must add none under
        // these two reasons, or the positions would no longer pair up.
        QCOMPARE(beforeWrite.size(), 2);
        QCOMPARE(afterWrite.size(), 2);
        const Run diff = cli({QStringLiteral("log"), QStringLiteral("diff"), serialOf(0),
                              QString::number(beforeWrite[0]), QString::number(afterWrite[0]), QStringLiteral("--json"),
                              QStringLiteral("--logbook"), logbook});
        QCOMPARE(diff.exitCode, 0);
        // Only the rows that differ are kept, as "key from>to". The pilot is not among them,
        // because it was switched after the second of these snapshots had been taken.
        QStringList changed;
        for (const QJsonValue &row : QJsonDocument::fromJson(diff.out.toUtf8())[QStringLiteral("settings")].toArray())
            if (row[QStringLiteral("differs")].toBool())
                changed << row[QStringLiteral("key")].toString() + QLatin1Char(' ')
                               + row[QStringLiteral("from")].toString() + QLatin1Char('>')
                               + row[QStringLiteral("to")].toString();
        QCOMPARE(changed, QStringList{QStringLiteral("gain-floor 10.0>8.5")});

        // The unit restarts into its new firmware before it takes the restore.
        QTRY_VERIFY_WITH_TIMEOUT(m_units[0]->command(QStringLiteral("status"))
                                     && m_units[0]->lines().constLast().contains(QLatin1String("restarting=0")),
                                 15000);
        // The dry run compares the snapshot's 10.0 with the 8.5 the unit still holds after its
        // restart. It comes before the real restore because afterwards there would be no change
        // left to show.
        const Run dryRun = cli({QStringLiteral("log"), QStringLiteral("restore"), serialOf(0),
                                QString::number(beforeWrite[0]), port(0), QStringLiteral("--dry-run"),
                                QStringLiteral("--logbook"), logbook});
        QCOMPARE(dryRun.exitCode, 0);
        QVERIFY2(dryRun.out.contains(QRegularExpression(QStringLiteral("gain-floor +8.5 +10.0 +change"))),
                 qPrintable(dryRun.out));
        const Run restore = cli({QStringLiteral("log"), QStringLiteral("restore"), serialOf(0),
                                 QString::number(beforeWrite[0]), port(0), QStringLiteral("--yes"),
                                 QStringLiteral("--logbook"), logbook});
        QCOMPARE(restore.err, QString());
        QCOMPARE(restore.exitCode, 0);
        QVERIFY2(restore.out.contains(QRegularExpression(QStringLiteral("gain-floor +written and read back"))),
                 qPrintable(restore.out));
        const QJsonArray restored = entriesOf(shown(logbook, serialOf(0)), QStringLiteral("write"));
        // Two writes from the first run and one from the restore: gain-floor is the only setting
        // put back.
        QCOMPARE(restored.size(), 3);
        QCOMPARE(restored[2][QStringLiteral("source")].toString(),
                 QStringLiteral("restore of snapshot %1").arg(beforeWrite[0]));
        QCOMPARE(restored[2][QStringLiteral("new")].toString(), QStringLiteral("10.0"));

        // The restore read every setting afresh: its snapshot before the write holds them all.
        // Onto a unit of another serial number, by a settings file's rules: the name stays its own.
        int full = 0;
        // Each match overwrites the one before, so the loop ends with the latest snapshot of this
        // kind, the one the restore took just before its write.
        for (const QJsonValue &s : entriesOf(shown(logbook, serialOf(0)), QStringLiteral("snapshot")))
            if (s[QStringLiteral("reason")].toString() == QLatin1String("before write"))
                full = s[QStringLiteral("snapshot")].toInt();
        // Only a dry run, so unit 1 keeps its own settings for the tests that follow.
        const Run otherUnit = cli({QStringLiteral("log"), QStringLiteral("restore"), serialOf(0), QString::number(full),
                                   port(1), QStringLiteral("--dry-run"), QStringLiteral("--logbook"), logbook});
        QCOMPARE(otherUnit.exitCode, 0);
        // The word boundary keeps a longer word that merely ends in "name" from matching.
        QVERIFY2(otherUnit.out.contains(QRegularExpression(QStringLiteral("\\bname .*left out: unit-specific"))),
                 qPrintable(otherUnit.out));

        // The comma and the quotes are there on purpose: both force the CSV export to quote the
        // field.
        const Run note = cli({QStringLiteral("log"), QStringLiteral("note"), serialOf(0),
                              QStringLiteral("Acceptance, \"tunnel\" bay 3"), QStringLiteral("--logbook"), logbook});
        QCOMPARE(note.exitCode, 0);
        const Run csv = cli({QStringLiteral("log"), QStringLiteral("export"), QStringLiteral("--csv"),
                             QStringLiteral("--logbook"), logbook});
        QCOMPARE(csv.exitCode, 0);
        QVERIFY2(csv.out.startsWith(QLatin1String("serial,demo,time_utc,entry,summary\n")), qPrintable(csv.out));
        QVERIFY2(csv.out.contains(QLatin1String("note,\"note by ")), qPrintable(csv.out));
        // Inside a quoted CSV field a quote is doubled, so "tunnel" becomes ""tunnel"", and the
        // last quote closes the field. The comma stays as it is.
        QVERIFY(csv.out.contains(QLatin1String("Acceptance, \"\"tunnel\"\" bay 3\"")));
        const Run json = cli({QStringLiteral("log"), QStringLiteral("export"), QStringLiteral("--json"), serialOf(0),
                              QStringLiteral("--logbook"), logbook});
        const QJsonArray units = QJsonDocument::fromJson(json.out.toUtf8())[QStringLiteral("units")].toArray();
        QCOMPARE(units.size(), 1);
        const QJsonArray snapshots = entriesOf(units[0].toObject(), QStringLiteral("snapshot"));
        QVERIFY(!snapshots.isEmpty());
        QCOMPARE(snapshots[0][QStringLiteral("values")][QStringLiteral("unit.identity.serialNumber")].toString(),
                 serialOf(0));
        QCOMPARE(sqlite(logbook, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    // A bench of eight units, one tarnwell-cli process each, all writing to one logbook at once;
    // then three units in one process, one thread and one connection to the file each.
    void eightProcessesWritingAtOnceLoseNothing()
    {
        const QString logbook = file(QStringLiteral("bench.sqlite"));
        // Held by pointer because a QProcess can be neither copied nor moved, which a vector needs
        // when it grows.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < kUnits; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            // All eight are started before the first is waited for; waiting inside this loop would
            // run them one after another and test no contention. Each value differs from the
            // setting's previous one in the run, giving four real changes per unit.
            startCli(*processes.back(), m_ports.path(),
                     {QStringLiteral("set"), port(i), QStringLiteral("gain-floor=8.5"), QStringLiteral("pilot=off"),
                      QStringLiteral("gain-floor=9.5"), QStringLiteral("pilot=on"), QStringLiteral("--logbook"),
                      logbook});
        }
        for (auto &process : processes) {
            const Run run = finishCli(*process);
            QCOMPARE(run.err, QString());
            QCOMPARE(run.exitCode, 0);
        }
        QCOMPARE(sqlite(logbook, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // One closed connection per process, so 8. A process whose last entry was lost would leave
        // its connection without an end and lower the count.
        QCOMPARE(sqlite(logbook, QStringLiteral("SELECT count(*) FROM connection WHERE ended IS NOT NULL")),
                 QString::number(kUnits));
        // Each unit's four writes under its own serial, and a snapshot before and after each.
        QStringList expected;
        // The shell separates columns with a bar: MX24000001|4|8 is four writes read back and two
        // snapshots for each of them.
        for (int i = 0; i < kUnits; ++i)
            expected << serialOf(i) + QStringLiteral("|4|8");
        // The pattern '% write' takes in both "before write" and "after write" and leaves out
        // snapshots made for other reasons.
        QCOMPARE(sqlite(logbook, QStringLiteral("SELECT u.serial, (SELECT count(*) FROM setting_write w "
                                                "WHERE w.unit_id = u.id AND w.outcome = 'read back'), "
                                                "(SELECT count(*) FROM snapshot s WHERE s.unit_id = u.id "
                                                "AND s.reason LIKE '% write') FROM unit u ORDER BY u.serial"))
                     .split(QLatin1Char('\n')),
                 expected);

        // 7.5 is not among the values written above, so the query on it finds this run's writes
        // alone. A lost write would drop a serial from the list, and one logged twice would repeat
        // it.
        const Run several = cli({QStringLiteral("set"), port(0), port(1), port(2), QStringLiteral("gain-floor=7.5"),
                                 QStringLiteral("--logbook"), logbook});
        QVERIFY2(several.exitCode == 0, qPrintable(several.out + several.err));
        QCOMPARE(sqlite(logbook, QStringLiteral("SELECT u.serial FROM setting_write w JOIN unit u ON u.id = w.unit_id "
                                                "WHERE w.new_value = '7.5' ORDER BY u.serial"))
                     .split(QLatin1Char('\n')),
                 (QStringList{serialOf(0), serialOf(1), serialOf(2)}));
    }

    void aProcessKilledWhileItLogsLeavesEveryCommittedEntry_data()
    {
        QTest::addColumn<int>("afterLines");
        // Both rows stop well short of the twelve writes asked for, so the process still has work
        // to do when it is killed.
        QTest::newRow("after the first write") << 1;
        QTest::newRow("after the fourth") << 4;
    }

    // SIGKILL as soon as the tool has printed a write it has logged (it logs a write before it
    // prints it, then goes on to the next one's snapshots).
    void aProcessKilledWhileItLogsLeavesEveryCommittedEntry()
    {
        QFETCH(int, afterLines);
        const QString logbook = file(QStringLiteral("killed-%1.sqlite").arg(afterLines));
        QStringList arguments{QStringLiteral("set"), port(3)};
        // The values alternate so that each write changes the setting: 8.0, 9.0, 8.0 and so on.
        for (int i = 0; i < 12; ++i)
            arguments << (i % 2 ? QStringLiteral("gain-floor=9.0") : QStringLiteral("gain-floor=8.0"));
        arguments << QStringLiteral("--logbook") << logbook;
        QProcess process;
        startCli(process, m_ports.path(), arguments);
        int printed = 0;
        // The loop also ends when the process does, so a tool that fails early is caught by the
        // count below and does not hang the test.
        while (printed < afterLines && process.state() == QProcess::Running) {
            // Only whole lines are read; a line that has arrived in part waits for its rest. Lines
            // other than a gain-floor result are read and not counted.
            if (process.canReadLine())
                printed += process.readLine().startsWith("gain-floor = ") ? 1 : 0;
            else
                process.waitForReadyRead(100);
        }
        QCOMPARE(printed, afterLines);
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        // CrashExit shows that the signal ended the process. Had it finished by itself first, the
        // test would have proved nothing about a kill.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        QCOMPARE(sqlite(logbook, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // At least, not exactly: between the printed line and the signal the tool may have logged
        // a further write.
        QVERIFY(sqlite(logbook, QStringLiteral("SELECT count(*) FROM setting_write")).toInt() >= afterLines);
        // The program opens it and goes on logging into it.
        const QJsonObject unit = shown(logbook, serialOf(3));
        QVERIFY(entriesOf(unit, QStringLiteral("write")).size() >= afterLines);
        const Run again = cli(
            {QStringLiteral("set"), port(3), QStringLiteral("gain-floor=10"), QStringLiteral("--logbook"), logbook});
        QCOMPARE(again.err, QString());
        QCOMPARE(again.exitCode, 0);
        // The killed run's connection counts too, although it never got to record its end: that
        // one and the run just made are 2.
        QCOMPARE(shown(logbook, serialOf(3))[QStringLiteral("connections")].toInt(), 2);
    }

    void aFileThatIsNotALogbookIsLeftUntouched_data()
    {
        // The kind picks how the file is made and names it; the second column is the part of the
        // message that tells this case from the others.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("text") << "text"
                              << "is not a logbook";
        QTest::newRow("another program's database") << "other"
                                                    << "is not a logbook";
        QTest::newRow("newer version") << "newer"
                                       << "newer version";
        QTest::newRow("damaged") << "damaged"
                                 << "is damaged";
    }

    void aFileThatIsNotALogbookIsLeftUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString bad = file(QStringLiteral("bad-%1.sqlite").arg(kind));
        if (kind == QLatin1String("text")) {
            QFile text(bad);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("Bay 3: 12.5 dB at acceptance\n");
        } else if (kind == QLatin1String("other")) {
            QProcess shell;
            // A valid SQLite database, so the tool has to look further than the file format to see
            // that it is not a logbook.
            shell.start(m_sqlite3, {bad, QStringLiteral("CREATE TABLE contacts (name TEXT)")});
            QVERIFY(shell.waitForFinished());
        } else {
            QVERIFY(QFile::copy(besideProgram(TW_LOGBOOK_V1_FIXTURE), bad));
            // QFile::copy carries the permissions over, and a read-only fixture would give a copy
            // that the steps below could not alter.
            QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner);
            if (kind == QLatin1String("newer")) {
                QProcess shell;
                // A version far beyond any this build reads.
                shell.start(m_sqlite3, {bad, QStringLiteral("PRAGMA user_version = 99")});
                QVERIFY(shell.waitForFinished());
            } else { // the record of the tables on the first page, overwritten
                QByteArray bytes = fileBytes(bad);
                // Bytes 200 to 3199 are replaced by as many others, so the file keeps its length.
                // The SQLite header fills the first 100 bytes and stays intact, which leaves a
                // file that still looks like a database.
                bytes.replace(200, 3000, QByteArray(3000, '\xff'));
                QFile damaged(bad);
                QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
                damaged.write(bytes);
            }
        }
        // Read after the branch's QFile has gone out of scope, which closes and flushes it;
        // otherwise the later comparison could see bytes that arrived late.
        const QByteArray before = fileBytes(bad);
        // The replacement's name puts "-continued" before the suffix: bad-text.sqlite goes on in
        // bad-text-continued.sqlite.
        const QString beside = file(QStringLiteral("bad-%1-continued.sqlite").arg(kind));

        const Run set = cli(
            {QStringLiteral("set"), port(4), QStringLiteral("pilot=off"), QStringLiteral("--logbook"), bad});
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(set.out.trimmed(), QStringLiteral("pilot = off"));
        const QStringList lines = set.err.trimmed().split(QLatin1Char('\n'));
        // One line in all: the message must not be repeated for each entry that goes to the other
        // file.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(bad) && lines[0].contains(says)
                     && lines[0].contains(QStringLiteral("It is left untouched; this run is logged in ") + beside),
                 qPrintable(lines[0]));
        QCOMPARE(fileBytes(bad), before);
        // SQLite puts a -wal file beside a database it uses in write-ahead mode, so comparing the
        // file's own bytes would not show such a trace.
        QVERIFY(!QFileInfo::exists(bad + QStringLiteral("-wal")));
        // The unit keeps its pilot off from the first row on, so the later rows set a value it
        // already has. That too has to be logged as one write.
        QCOMPARE(entriesOf(shown(beside, serialOf(4)), QStringLiteral("write")).size(), 1);

        // Reading has no other file to turn to: where the set run carried on and exited with 0,
        // this one must fail and name the file.
        const Run read = cli({QStringLiteral("log"), QStringLiteral("units"), QStringLiteral("--logbook"), bad});
        QCOMPARE(read.exitCode, 1);
        QVERIFY2(read.err.contains(bad) && read.err.contains(says), qPrintable(read.err));
        QCOMPARE(fileBytes(bad), before);
    }

    // A folder nobody may create files in (under /proc, which even the superuser cannot write):
    // the work is done and said once to be unlogged. --no-log leaves a run out.
    void aLogbookThatCannotBeWrittenNeverStopsTheWork()
    {
        const QString path = QStringLiteral("/proc/self/tarnwell/logbook.sqlite");
        const Run set = cli(
            {QStringLiteral("set"), port(5), QStringLiteral("pilot=off"), QStringLiteral("--logbook"), path});
        // The exit code speaks for the work on the unit; the missing logbook is reported on
        // standard error only.
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(set.out.trimmed(), QStringLiteral("pilot = off"));
        const QStringList lines = set.err.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(path) && lines[0].contains(QStringLiteral("cannot be created"))
                     && lines[0].endsWith(QStringLiteral("This run is not logged.")),
                 qPrintable(lines[0]));

        const QString logbook = file(QStringLiteral("quiet.sqlite"));
        const Run noLog = cli({QStringLiteral("set"), port(5), QStringLiteral("pilot=on"), QStringLiteral("--no-log"),
                               QStringLiteral("--logbook"), logbook});
        QCOMPARE(noLog.exitCode, 0);
        // --no-log wins over --logbook, to the point that the named file is not even created.
        QVERIFY(!QFileInfo::exists(logbook));
    }
};

// A main without a GUI, so the test runs on a machine with no display. The .moc include below is
// needed because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLogbookE2e)
#include "test_logbook_e2e.moc"
