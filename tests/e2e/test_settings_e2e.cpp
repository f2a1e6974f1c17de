/*
 * Sets up a source unit whose settings were changed and saved to a JSON file once, then checks
 * what compare and apply do with that file on a target unit. The source and its saved file are
 * shared by all the tests and are not written again after the set-up, while Qt Test runs init()
 * and cleanup() around each test function and each data row, so a target never carries changes
 * over from an earlier test. Writes go through the settings command, and their effect is read back
 * separately through status --json, so a test does not rely on what apply says of itself. Tests
 * that expect no write compare such readings from before and after.
 */
#include "terminal.h"
#include "unitprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// tarnwell-cli settings, run as a child process against two simulated mx2 units in processes
// of their own, through the vserial library: save from the first, apply to the second.
class TestSettingsEndToEnd : public QObject
{
    Q_OBJECT

    using Run = CliRun;

    // Declared before the two units so that it is destroyed after them: members go in reverse
    // order, and the sockets and settings files live in this directory.
    QTemporaryDir m_dir;
    std::unique_ptr<UnitProgram> m_source;
    std::unique_ptr<UnitProgram> m_target;
    QString m_sourcePort;
    QString m_targetPort;
    QString m_saved; // the source's settings file
    // Counts the units started so far, the source included; it only grows, so no socket name comes
    // twice.
    int m_units = 0;

    // Sets port to the new socket path before the program starts, and the caller owns the program
    // returned. The source gets mx2-1.sock and the first target mx2-2.sock.
    std::unique_ptr<UnitProgram> startUnit(QString &port, const QStringList &extra)
    {
        // A fresh name for each unit: the last one's socket may linger while it exits.
        port = m_dir.filePath(QStringLiteral("mx2-%1.sock").arg(++m_units));
        return startUnitProgram(port, QStringLiteral("mx2"), QStringList{QStringLiteral("--no-pacing")} + extra);
    }

    Run cli(const QStringList &arguments) { return runCli(m_dir.path(), arguments); }

    // The unit's settings as status --json reads them, each screen that holds some.
    QJsonObject settingsOnUnit(const QString &port)
    {
        // Runs the CLI once for each screen and gathers the values in one flat object keyed by
        // dotted path, so two units, or two moments of one unit, compare with a single ==. Output
        // that does not parse as JSON gives an empty object and adds nothing.
        QJsonObject all;
        for (const char *screen : {"amplifier", "vhf-diagnostics", "bluetooth", "maintenance"}) {
            const Run run = cli({QStringLiteral("status"), port, QStringLiteral("--json"), QStringLiteral("--screen"),
                                 QString::fromLatin1(screen)});
            const QJsonObject s = QJsonDocument::fromJson(run.out.toUtf8()).object();
            // Walks the path one key at a time. A missing step turns into an empty object and then
            // an undefined value, so a path that this screen lacks ends as undefined rather than
            // as an error.
            const auto at = [&s](const char *path) {
                QJsonValue value = s;
                for (const QString &key : QString::fromLatin1(path).split(QLatin1Char('.')))
                    value = value.toObject().value(key);
                return value;
            };
            // These are the paths of the status output, not the keys that set and the settings
            // file use: vhf-tx-power there is network.vhf.txPower here, and pilot-frequency shows
            // up as a channel number.
            for (const char *path :
                 {"amplifier.gainControl.downlink.gainFloor", "network.vhf.txPower", "network.vhf.pilotEnabled",
                  "network.vhf.pilotChannel", "unit.identity.deviceName", "network.ble.beacon.minor",
                  "network.ble.beacon.major", "network.ble.beacon.advertisingInterval", "network.ble.beaconTxPower"}) {
                // All paths are tried on every screen; only those present are kept, so a key
                // missing from the result means that no screen reported it.
                if (!at(path).isUndefined())
                    all.insert(QString::fromLatin1(path), at(path));
            }
        }
        return all;
    }

    // Returns the full path, or a null string when the file cannot be opened or is written short.
    // The file is closed on return, so a child process started afterwards reads the whole text. An
    // existing file of that name is overwritten.
    QString writeFile(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        return path;
    }

    // Empty when the file cannot be read, which the callers notice through the contents they then
    // expect.
    QByteArray savedText()
    {
        QFile file(m_saved);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Named explicitly so that the tests can tell the source's name from the target's.
        m_source = startUnit(m_sourcePort, {QStringLiteral("--name"), QStringLiteral("Source_unit")});
        QVERIFY(QFileInfo::exists(m_sourcePort));
        // The source's settings differ from the family's: a gain floor, a TX power, a pilot at
        // 155.5 MHz (channel 40), a beacon's minor, interval and TX power.
        const Run set = cli({QStringLiteral("set"), m_sourcePort, QStringLiteral("gain-floor=8.5"),
                             QStringLiteral("vhf-tx-power=12.5"), QStringLiteral("pilot-frequency=155.5"),
                             QStringLiteral("beacon-minor=11"), QStringLiteral("beacon-interval=500"),
                             QStringLiteral("beacon-tx-power=-10")});
        QCOMPARE(set.exitCode, 0);
        m_saved = m_dir.filePath(QStringLiteral("source.json"));
        const Run save = cli({QStringLiteral("settings"), QStringLiteral("save"), m_sourcePort, m_saved});
        // Compared before the exit code, so that a failure shows the tool's own message and not
        // just a number.
        QCOMPARE(save.err, QString());
        QCOMPARE(save.exitCode, 0);
    }

    void init()
    {
        // Serial number and name both differ from the source's, as two real units' would; the
        // other settings start at the simulator's defaults, such as a TX power of 10.0 and a
        // beacon minor of 7.
        m_target = startUnit(m_targetPort, {QStringLiteral("--serial"), QStringLiteral("MX24039999"),
                                            QStringLiteral("--name"), QStringLiteral("Target_unit")});
        QVERIFY(QFileInfo::exists(m_targetPort));
    }

    void cleanup()
    {
        // Asks the unit to quit and gives it up to 5 s to do so before the object is destroyed.
        // The pointer is tested because cleanup() also runs when init() has failed.
        if (m_target && m_target->command(QStringLiteral("quit")))
            m_target->process().waitForFinished(5000);
        m_target.reset();
    }

    void savedFileHoldsTheSourcesSettings()
    {
        const QJsonObject file = QJsonDocument::fromJson(savedText()).object();
        QCOMPARE(file[QStringLiteral("format")].toString(), QStringLiteral("tarnwell-settings"));
        const QJsonObject source = file[QStringLiteral("source")].toObject();
        QCOMPARE(source[QStringLiteral("serialNumber")].toString(), QStringLiteral("MX24031502"));
        QCOMPARE(source[QStringLiteral("deviceName")].toString(), QStringLiteral("Source_unit"));
        const QJsonObject settings = file[QStringLiteral("settings")].toObject();
        QCOMPARE(settings[QStringLiteral("pilot-frequency")].toDouble(), 155.5);
        QCOMPARE(settings[QStringLiteral("vhf-tx-power")].toDouble(), 12.5);
        QCOMPARE(settings[QStringLiteral("beacon-minor")].toInt(), 11);
        QCOMPARE(settings[QStringLiteral("name")].toString(), QStringLiteral("Source_unit"));
    }

    void comparesWithoutWriting()
    {
        const Run compare = cli(
            {QStringLiteral("settings"), QStringLiteral("compare"), m_targetPort, m_saved, QStringLiteral("--json")});
        QCOMPARE(compare.err, QString());
        QCOMPARE(compare.exitCode, 0);
        QJsonObject rows;
        // Keyed by setting name, so the checks below do not depend on the order of the rows.
        for (const QJsonValue &row : QJsonDocument::fromJson(compare.out.toUtf8()).array())
            rows.insert(row[QStringLiteral("setting")].toString(), row);
        // The whole row is compared, so an extra or missing field fails too. Both values are text
        // with one decimal, while changes is a real boolean.
        const QJsonObject txPower{{QStringLiteral("setting"), QStringLiteral("vhf-tx-power")},
                                  {QStringLiteral("unit"), QStringLiteral("10.0")},
                                  {QStringLiteral("file"), QStringLiteral("12.5")},
                                  {QStringLiteral("changes"), true},
                                  {QStringLiteral("action"), QStringLiteral("change")}};
        QCOMPARE(rows[QStringLiteral("vhf-tx-power")].toObject(), txPower);
        // The set-up never sets beacon-major, so both sides hold the same value and the row is
        // listed with changes false.
        QCOMPARE(rows[QStringLiteral("beacon-major")][QStringLiteral("changes")], QJsonValue(false));
        QCOMPARE(rows[QStringLiteral("name")][QStringLiteral("action")],
                 QJsonValue(QStringLiteral("left out: unit-specific")));
        QCOMPARE(rows[QStringLiteral("name")][QStringLiteral("unit")], QJsonValue(QStringLiteral("Target_unit")));
        // Read from the unit itself: it still holds 10.0 although the row above announces a change
        // to 12.5.
        QCOMPARE(settingsOnUnit(m_targetPort)[QStringLiteral("network.vhf.txPower")], QJsonValue(10.0));
    }

    void appliesToAnotherUnitOfTheFamily()
    {
        const Run apply = cli(
            {QStringLiteral("settings"), QStringLiteral("apply"), m_targetPort, m_saved, QStringLiteral("--yes")});
        QCOMPARE(apply.err, QString());
        // In the patterns below, the leading newline ties each match to the start of a row, and
        // the spaces with + allow for any column width. Two settings share the label TX power
        // (dBm), so only the key column tells the VHF one from the beacon's.
        QCOMPARE(apply.exitCode, 0);
        // Each setting as its screen row names it, with its unit, and its key beside it.
        QVERIFY2(apply.out.contains(
                     QRegularExpression(QStringLiteral("\nTX power \\(dBm\\) +vhf-tx-power +written and read back\n"))),
                 qPrintable(apply.out));
        QVERIFY2(apply.out.contains(QRegularExpression(
                     QStringLiteral("\nDownlink gain floor \\(dB\\) +gain-floor +written and read back\n"))),
                 qPrintable(apply.out));
        QVERIFY2(apply.out.contains(QRegularExpression(
                     QStringLiteral("\nTX power \\(dBm\\) +beacon-tx-power +written and read back\n"))),
                 qPrintable(apply.out));
        QVERIFY2(
            apply.out.contains(QRegularExpression(QStringLiteral("\nName +name +Target_unit +Source_unit +left out"))),
            qPrintable(apply.out));
        const QJsonObject target = settingsOnUnit(m_targetPort);
        const QJsonObject source = settingsOnUnit(m_sourcePort);
        // The second unit holds the first's values, but its own name and beacon minor.
        for (auto it = source.begin(); it != source.end(); ++it) {
            // These two are unit-specific and stay behind without --include-unit-specific. The
            // loop would fail on them, since the source has minor 11 and the target 7; they are
            // checked by value below.
            if (it.key() == QLatin1String("unit.identity.deviceName")
                || it.key() == QLatin1String("network.ble.beacon.minor"))
                continue;
            QCOMPARE(target[it.key()], it.value());
        }
        // Channel 40 is the 155.5 MHz set on the source, so the frequency in the file has reached
        // the target as the right channel.
        QCOMPARE(target[QStringLiteral("network.vhf.pilotChannel")], QJsonValue(40));
        QCOMPARE(target[QStringLiteral("unit.identity.deviceName")], QJsonValue(QStringLiteral("Target_unit")));
        QCOMPARE(target[QStringLiteral("network.ble.beacon.minor")], QJsonValue(7));
    }

    void appliesTheNameLastWhenAsked()
    {
        // The same apply as in the test before, plus the option that lets unit-specific settings
        // through: the name and the minor 11 now replace Target_unit and 7.
        const Run apply = cli({QStringLiteral("settings"), QStringLiteral("apply"), m_targetPort, m_saved,
                               QStringLiteral("--yes"), QStringLiteral("--include-unit-specific")});
        QCOMPARE(apply.err, QString());
        QCOMPARE(apply.exitCode, 0);
        QVERIFY2(apply.out.contains(QRegularExpression(QStringLiteral("\nName +name +written and read back\n"))),
                 qPrintable(apply.out));
        const QJsonObject target = settingsOnUnit(m_targetPort);
        QCOMPARE(target[QStringLiteral("unit.identity.deviceName")], QJsonValue(QStringLiteral("Source_unit")));
        QCOMPARE(target[QStringLiteral("network.ble.beacon.minor")], QJsonValue(11));
    }

    // The question before writing, answered no at the terminal: nothing written, an exit code
    // of its own.
    void declinedApplyWritesNothing()
    {
        const QJsonObject before = settingsOnUnit(m_targetPort);
        Terminal terminal;
        QVERIFY(terminal.valid());
        QProcess process;
        // Must come before the start, since a QProcess takes its standard input when it is
        // started. Without --yes in the arguments, apply stops to ask.
        terminal.attachAsInput(process);
        startCli(process, m_dir.path(), {QStringLiteral("settings"), QStringLiteral("apply"), m_targetPort, m_saved});
        // peek() leaves the output in the buffer, so the prompt is still there for the check of
        // the full output below. The loop also ends if the process exits without asking, instead
        // of waiting for ever.
        while (!process.peek(1 << 20).contains("[y/N] ") && process.state() == QProcess::Running)
            process.waitForReadyRead(100);
        QVERIFY(terminal.type("n\n"));
        const Run run = finishCli(process);
        QCOMPARE(run.err, QString());
        // 4 sets a declined question apart from success (0) and from the refusals tested below
        // (2).
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.out.endsWith(QLatin1String("change(s) to the unit? [y/N] Nothing written.\n")),
                 qPrintable(run.out));
        QCOMPARE(settingsOnUnit(m_targetPort), before);
    }

    // Each row swaps one piece of the saved text for another: a TX power of 25.0 above the upper
    // bound of 20.0, a foreign family, a comma dropped so that the JSON breaks, and a version
    // above 1. The dry run is the one row that must succeed, again without a write.
    void refusesAndWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("TX power outside the unit's bounds")
            << QByteArray("\"vhf-tx-power\": 12.5") << QByteArray("\"vhf-tx-power\": 25.0") << QStringList{} << 2
            << "vhf-tx-power = 25.0 is refused for this unit (-10.0 .. 20.0); nothing was written";
        QTest::newRow("another family") << QByteArray("\"family\": \"mx2\"") << QByteArray("\"family\": \"bda\"")
                                        << QStringList{} << 2
                                        << "saved from a unit of the family bda; this unit is of the family mx2 "
                                           "(--allow-other-family applies what it has of the file); nothing was "
                                           "written";
        QTest::newRow("broken JSON") << QByteArray("\"pilot\": true,") << QByteArray("\"pilot\": true") << QStringList{}
                                     << 2 << "line 16, column 6: not JSON";
        QTest::newRow("newer version") << QByteArray("\"version\": 1") << QByteArray("\"version\": 2") << QStringList{}
                                       << 2 << "version: 2 is newer than this tool reads (1)";
        QTest::newRow("dry run") << QByteArray() << QByteArray() << QStringList{QStringLiteral("--dry-run")} << 0 << "";
    }

    void refusesAndWritesNothing()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, options);
        QByteArray text = savedText();
        // Guards the edit: if the saved file were laid out differently, replace() would change
        // nothing and the row would test an unedited file.
        QVERIFY(text.contains(from));
        // Only the local copy is edited and it goes to a file of its own, so the shared
        // source.json stays intact for the other rows.
        const QString path = writeFile(QStringLiteral("edited.json"), text.replace(from, to));
        QVERIFY(!path.isEmpty());
        const QJsonObject before = settingsOnUnit(m_targetPort);
        // Shows that the reading worked and that the target does not hold the source's 8.5 yet.
        // Without it, two empty readings would also compare equal at the end.
        QCOMPARE(before[QStringLiteral("amplifier.gainControl.downlink.gainFloor")], QJsonValue(10.0));

        const Run apply = cli(QStringList{QStringLiteral("settings"), QStringLiteral("apply"), m_targetPort, path,
                                          QStringLiteral("--yes")}
                              + options);
        // Compares with the value in the row's exitCode column, so no separate QFETCH is needed.
        QTEST(apply.exitCode, "exitCode");
        QFETCH(QString, message);
        if (message.isEmpty()) {
            QCOMPARE(apply.err, QString());
        } else {
            // A refusal is exactly one line that starts with the program and the path of the file;
            // the expected message may stand anywhere in it.
            const QStringList lines = apply.err.trimmed().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith(QStringLiteral("tarnwell-cli: ") + path + QStringLiteral(": ")),
                     qPrintable(lines[0]));
            QVERIFY2(lines[0].contains(message), qPrintable(lines[0]));
        }
        // Holds for every row, whatever its exit code: compared over all the settings gathered,
        // not just the edited one, so a partial write before the refusal would show.
        QCOMPARE(settingsOnUnit(m_targetPort), before);
    }
};

// Runs with a QCoreApplication and no GUI, which is enough for the child processes and lets the
// test run without a display.
QTEST_GUILESS_MAIN(TestSettingsEndToEnd)
#include "test_settings_e2e.moc"
