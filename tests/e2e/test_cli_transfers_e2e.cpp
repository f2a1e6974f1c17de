/*
 * Runs the command line tool as a child process and judges it from outside, by its exit code, its
 * two output streams, the files it leaves and what the simulated unit says of itself. A test
 * starts a unit before it uses m_port, or passes --demo and needs none; cli() then runs the tool
 * to its end and returns a Run. Tests that must act while the tool runs pass cli() a callback, or
 * drive a QProcess themselves. The unit is steered and questioned with m_unit->command(), its
 * answer being read as the last of m_unit->lines(). The exit codes expected are 0 for success, 1
 * for a refused, failed or stopped action, 2 for unusable arguments or image, 3 for a lost
 * connection and 4 for a question answered no.
 */
#include "clitest.h"
#include "imagewriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sys/types.h>

// tarnwell-cli run as a child process against simulated units in other processes, through the
// vserial library, and against the demo units: firmware upgrades, recordings and reports, and the
// traffic view.
class TestCliTransfersEndToEnd : public CliTest
{
    Q_OBJECT

private slots:
    // The shipped image (2.5.0) goes over; the unit restarts into it, which identify then reads.
    void upgradeInstallsTheShippedVersion()
    {
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("upgrade"), m_port, QStringLiteral("--yes")});
        // Standard error is compared before the exit code, so a failed run shows its message
        // instead of only a number.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Trimming first matters for lines.last() below: a line end left at the end of the output
        // would make the last element an empty string.
        const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Installed firmware: 2.4.1"));
        QCOMPARE(lines[1], QStringLiteral("Offered firmware:   2.5.0"));
        // Not a terminal: plain progress lines, ending on the whole image.
        QVERIFY2(run.out.contains(QLatin1String("100.0%  16.4 of 16.4 KB")), qPrintable(run.out));
        QVERIFY(lines.contains(QStringLiteral("  Status: Partition Code Verified")));
        QCOMPARE(lines.last(), QStringLiteral("Upgrade applied, device rebooting..."));

        // The unit restarts for a few seconds after the apply.
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->command(QStringLiteral("status"))
                                     && m_unit->lines().constLast().contains(QLatin1String("restarting=0")),
                                 15000);
        // A second, separate run of the tool reads the version back from the unit, so the result
        // does not rest on what the upgrade run printed about itself.
        const Run identify = cli({QStringLiteral("identify"), m_port, QStringLiteral("--json")});
        QCOMPARE(identify.exitCode, 0);
        QCOMPARE(parsed(identify)[QStringLiteral("firmwareVersion")].toString(), QStringLiteral("2.5.0"));
    }

    // The refusal has to be switched on before the tool starts, as cli() returns only after the
    // run is over. The unit's reason must reach standard error, and standard output must not claim
    // success.
    void upgradeRefusedByTheUnitExitsOne()
    {
        startUnit(QStringLiteral("mx2"));
        QVERIFY(m_unit->command(QStringLiteral("fw-reject-hardware on")));
        const Run run = cli({QStringLiteral("upgrade"), m_port, QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"));
        QVERIFY(!run.out.contains(QLatin1String("Upgrade applied")));
    }

    // The file is 4000 equal bytes, so it holds no image structure at all. Exit code 2 together
    // with an empty standard output means the image is turned down before even the installed and
    // offered versions are printed.
    void upgradeWithACorruptImageExitsTwo()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        QFile file(m_dir.filePath(QStringLiteral("corrupt.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, '\x5a'));
        // Closing writes out what QFile still buffers; the tool opens the same path from another
        // process and would otherwise possibly read a shorter file.
        file.close();
        const Run run = cli(
            {QStringLiteral("upgrade"), m_port, QStringLiteral("--image"), file.fileName(), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 2);
        checkOneErrorLine(run, QStringLiteral("is not a valid firmware image"));
        QCOMPARE(run.out, QString());
    }

    // Standard input is a pipe here: nobody could answer the question before apply.
    void upgradeWithoutATerminalNeedsYes()
    {
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("upgrade"), m_port});
        QCOMPARE(run.exitCode, 2);
        checkOneErrorLine(run, QStringLiteral("pass --yes"));
        // The status command makes the unit report its state, which is then the last line; without
        // it constLast() would show an older answer.
        QVERIFY(m_unit->command(QStringLiteral("status")));
        QVERIFY2(!m_unit->lines().constLast().contains(QLatin1String("restarting=1")),
                 qPrintable(m_unit->lines().constLast()));
    }

    // Interrupts a transfer under way and checks that the installed firmware survives. Unlike the
    // endless commands, which end with 0 on Ctrl+C, a stopped upgrade counts as not done and exits
    // with 1.
    void upgradeStopsOnCtrlC()
    {
        startUnit(QStringLiteral("bda"));
        QVERIFY(m_unit->command(QStringLiteral("fw-delay 20"))); // a transfer of some seconds
        const Run run = cli({QStringLiteral("upgrade"), m_port, QStringLiteral("--yes")}, [](QProcess &process) {
            // The first progress line: the transfer runs.
            QByteArray seen;
            // peek() leaves the bytes in the process's buffer, so run.out is still complete
            // afterwards. The same bytes are therefore added to seen again on each pass, which
            // does not matter as only the presence of a percent sign is asked for. The state check
            // ends the loop if the tool exits before showing any progress.
            while (!seen.contains('%') && process.state() == QProcess::Running) {
                process.waitForReadyRead(100);
                seen += process.peek(1 << 16);
            }
            ::kill(pid_t(process.processId()), SIGINT);
        });
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("the upgrade was stopped"));
        // Takes the slowdown back before the same unit is used again.
        QVERIFY(m_unit->command(QStringLiteral("fw-delay 0")));
        const Run identify = cli({QStringLiteral("identify"), m_port, QStringLiteral("--json")});
        QCOMPARE(parsed(identify)[QStringLiteral("firmwareVersion")].toString(), QStringLiteral("2.4.1"));
    }

    // An image made for other hardware than the unit's: said before anything is sent, and sent
    // only when the technician agrees (or passed --yes); the unit's own check still follows.
    void upgradeAsksBeforeSendingAForeignImage_data()
    {
        QTest::addColumn<QString>("imageFamily");
        QTest::addColumn<QByteArray>("answer"); // empty: --yes, no terminal
        QTest::addColumn<bool>("warned");
        // Whether the transfer is expected to begin, checked against the unit's own fw-start value
        // and not against the tool's output.
        QTest::addColumn<bool>("sent");
        // Compared only in rows whose error is empty; the rows that expect an error leave it
        // blank.
        QTest::addColumn<QString>("lastLine");
        // An empty text means that standard error must be empty too; otherwise it must hold one
        // error line with this text.
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("exitCode"); // 4: the question answered no; 1: the unit refused
        // The answer's line end is echoed by the terminal, not written to standard output.
        const QString notSent = QStringLiteral("Send it anyway? [y/N] Not sent; the installed firmware is unchanged.");
        const QString partitionFailed = QStringLiteral("the unit's partition check failed (Hardware mismatch)");
        QTest::newRow("foreign image, answered no")
            << "mx2" << QByteArray("n\n") << true << false << notSent << "" << 4;
        // A bare line end is not an empty answer: the array holds one byte, so this row still goes
        // through the terminal and shows that no is the default of [y/N].
        QTest::newRow("foreign image, answered with nothing")
            << "mx2" << QByteArray("\n") << true << false << notSent << "" << 4;
        QTest::newRow("foreign image, answered yes")
            << "mx2" << QByteArray("yes\n") << true << true << "" << partitionFailed << 1;
        // The empty array selects the run with --yes. The warning is still printed, but no
        // question follows it, and the unit's refusal ends the run just as after a typed yes.
        QTest::newRow("foreign image, --yes") << "mx2" << QByteArray() << true << true << "" << partitionFailed << 1;
        // No question before sending; the first one is the apply's.
        QTest::newRow("image for this hardware, answered no")
            << "tk2Sv2" << QByteArray("n\n") << false << true
            << "Apply the upgrade now? The unit restarts with the new firmware. [y/N] Not applied; the installed "
               "firmware is unchanged."
            << "" << 4;
    }
    // The connected unit is a tk2Sv2 in every row, so an image for mx2 is the foreign one and an
    // image for tk2Sv2 fits. One typed answer is enough for each row: a no ends the run at once,
    // and after a yes to the foreign image the unit's partition check fails before the apply
    // question comes up.
    void upgradeAsksBeforeSendingAForeignImage()
    {
        QFETCH(QString, imageFamily);
        QFETCH(QByteArray, answer);
        QFETCH(bool, warned);
        QFETCH(bool, sent);
        QFETCH(QString, lastLine);
        QFETCH(QString, error);

        ImageRecipe recipe;
        recipe.hardwareTarget = imageFamily == QLatin1String("mx2") ? TwFwUpgradeHardwareTargetEnum::mx2
                                                                    : TwFwUpgradeHardwareTargetEnum::tk2Sv2;
        recipe.version = QStringLiteral("2.6.0");
        recipe.size = 3000;
        QFile file(m_dir.filePath(QStringLiteral("%1-2.6.0.bin").arg(imageFamily)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Kept in a named variable because file.write() below reads through a pointer into it.
        const Bytes image = *writeFirmwareImage(recipe);
        file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
        file.close();

        startUnit(QStringLiteral("tk2Sv2"));
        QStringList arguments{QStringLiteral("upgrade"), m_port, QStringLiteral("--image"), file.fileName()};
        // Declared outside the branches so that it outlives the cli() call that uses it as the
        // tool's input.
        Terminal terminal;
        QVERIFY(terminal.valid());
        Run run;
        if (answer.isEmpty()) {
            run = cli(arguments + QStringList{QStringLiteral("--yes")});
        } else {
            // Answers the first question once it is on the screen.
            run = cli(
                arguments,
                [&](QProcess &process) {
                    // Typing waits until the question is visible in the output. peek() keeps the
                    // text for run.out, which the checks below search for the same question.
                    while (!process.peek(1 << 20).contains("[y/N] ") && process.state() == QProcess::Running)
                        process.waitForReadyRead(100);
                    // A failing QVERIFY marks the test as failed but returns only from this
                    // lambda, not from the test function.
                    QVERIFY(terminal.type(answer));
                },
                &terminal);
        }

        const QString warning = QStringLiteral("This image is made for Coaxer2 hardware, but the connected unit "
                                               "(FourWay2) is FourWay2/Relayer2 hardware; the unit is likely to "
                                               "refuse it after the transfer.");
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // contains() on a list compares whole elements, so the warning has to stand on a line of
        // its own, word for word.
        QCOMPARE(lines.contains(warning), warned);
        // With --yes the warned flag is true while the answer is empty, so the question must be
        // absent although the warning is there.
        QCOMPARE(run.out.contains(QLatin1String("Send it anyway? [y/N]")), warned && !answer.isEmpty());
        QTEST(run.exitCode, "exitCode");
        if (error.isEmpty()) {
            QCOMPARE(run.err, QString());
            QCOMPARE(lines.last(), lastLine);
        } else {
            checkOneErrorLine(run, error);
        }
        // What reached the unit: the transfer only when agreed to, and never an apply.
        QVERIFY(m_unit->command(QStringLiteral("status")));
        const QString status = m_unit->lines().constLast();
        // The space after the 0 makes the match cover the whole value. The two sides are compared
        // as booleans: with sent true, "fw-start=0 " must not be found; with sent false, it must
        // be.
        QVERIFY2(status.contains(QLatin1String("fw-start=0 ")) == !sent, qPrintable(status));
        QVERIFY2(status.contains(QLatin1String("fw-apply=0 ")), qPrintable(status));
    }

    void upgradeOfADemoUnitExitsOne()
    {
        // --yes is passed so that the missing terminal, which ends a run with exit code 2, cannot
        // be what stops this one.
        const Run run = cli(
            {QStringLiteral("upgrade"), QStringLiteral("--demo"), QStringLiteral("Coaxer"), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("a demo unit has no firmware to upgrade"));
    }

    // ---- record and report

    static QString fileText(const QString &path)
    {
        // A file that cannot be opened gives an empty text instead of a failure. The recording
        // test depends on this, as it polls a file the tool may not have created yet.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Standard error's lines: the tool's own messages, never Qt's notices (such as the one about
    // a missing runtime folder, which the tool runs without: see startCli).
    static QString errorsOf(const Run &run) { return run.err.trimmed(); }
    // Extracts the text with the external program pdftotext, -layout keeping the columns side by
    // side and - sending the result to standard output. When the program cannot be started or
    // takes over 30 seconds, the returned text says so; the callers print the text of a failed
    // search, so the reason shows up in the test log.
    static QString pdfText(const QString &pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!process.waitForFinished(30000))
            return QStringLiteral("<pdftotext did not run: install poppler-utils>");
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // The value of a report row in its JSON.
    static QString reportValue(const QJsonObject &report, const QString &section, const QString &label)
    {
        // Goes through the sections in order and returns the first row whose label matches. A
        // section with the right title but without the label does not end the search, so a later
        // section of the same title is looked at as well.
        for (const QJsonValue &s : report[QStringLiteral("sections")].toArray()) {
            if (s[QStringLiteral("title")].toString() != section)
                continue;
            for (const QJsonValue &row : s[QStringLiteral("rows")].toArray()) {
                if (row[QStringLiteral("label")].toString() == label)
                    return row[QStringLiteral("value")].toString();
            }
        }
        // A marker instead of an empty string, so that a failed comparison tells a missing row
        // from a row with an empty value.
        return QStringLiteral("<none>");
    }

    void reportOfEachFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("reading"); // a value that does not wander, as the PDF shows it
        QTest::newRow("bda") << "bda"
                             << "Tunnel_A_bay_3"
                             << "BD23110457"
                             << "-8.0 / -4.0 / 6.0 / 9.0 dBm";
        QTest::newRow("tk2Sv2") << "tk2Sv2"
                                << "Platform_2_north"
                                << "TK24020981"
                                << "192.168.10.21/24";
        QTest::newRow("mx2") << "mx2"
                             << "Shaft_4_level_2"
                             << "MX24031502"
                             << "3.31 V";
    }
    // Asks for both outputs in one run. The JSON is checked value by value, since its rows can be
    // addressed by section and label; the PDF is only searched for the texts, since its layout
    // decides where they stand.
    void reportOfEachFamily()
    {
        QFETCH(QString, family);
        QFETCH(QString, name);
        QFETCH(QString, serial);
        QFETCH(QString, reading);
        startUnit(family);
        const QString pdf = m_dir.filePath(family + QStringLiteral(".pdf"));
        const QString json = m_dir.filePath(family + QStringLiteral(".json"));
        const Run run = cli({QStringLiteral("report"), m_port, QStringLiteral("--pdf"), pdf, QStringLiteral("--json"),
                             json, QStringLiteral("--note"), QStringLiteral("Handed over, bay clear.")});
        QCOMPARE(errorsOf(run), QString());
        QCOMPARE(run.exitCode, 0);
        // Passing both paths to one arg() call replaces the two markers in a single pass, so a
        // percent sign within the first path is not taken for a marker.
        QCOMPARE(run.out, QStringLiteral("Report written to %1\nReport data written to %2\n").arg(pdf, json));
        const QJsonObject report = QJsonDocument::fromJson(fileText(json).toUtf8()).object();
        QCOMPARE(report[QStringLiteral("title")].toString(), QStringLiteral("Commissioning report"));
        QCOMPARE(reportValue(report, QStringLiteral("Unit"), QStringLiteral("Device name")), name);
        QCOMPARE(reportValue(report, QStringLiteral("Unit"), QStringLiteral("Serial number")), serial);
        QCOMPARE(reportValue(report, QStringLiteral("Firmware"), QStringLiteral("Installed version")),
                 QStringLiteral("2.4.1"));
        QCOMPARE(reportValue(report, QStringLiteral("Firmware"), QStringLiteral("Latest shipped version")),
                 QStringLiteral("2.5.0"));
        QCOMPARE(report[QStringLiteral("note")].toString(), QStringLiteral("Handed over, bay clear."));
        // Fresh reads of every block: the uptime and the rails are in although no screen polled them.
        QVERIFY(reportValue(report, QStringLiteral("Maintenance"), QStringLiteral("Uptime")) != QLatin1String("-"));
        const QString text = pdfText(pdf);
        for (const QString &expected : {name, serial, reading, QStringLiteral("Handed over, bay clear.")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    }

    void reportOfADemoUnitIsMarked()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("demo.pdf"));
        // Named differently from the PDF on purpose of the check below: a JSON file written
        // unasked beside demo.pdf would be called demo.json and would be noticed.
        const QString json = m_dir.filePath(QStringLiteral("demo-data.json"));
        const Run run = cli({QStringLiteral("report"), QStringLiteral("--demo"), QStringLiteral("Fourway 2"),
                             QStringLiteral("--pdf"), pdf, QStringLiteral("--json"), json});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(errorsOf(run), QString());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Commissioning report (DEMO)")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("DEMO1")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("demo.json")))); // only where asked
        // The firmware as the demo's Firmware screen tells it: the demo holds its latest.
        const QJsonObject report = QJsonDocument::fromJson(fileText(json).toUtf8()).object();
        QCOMPARE(reportValue(report, QStringLiteral("Firmware"), QStringLiteral("Installed version")),
                 QStringLiteral("1.0.0"));
        QCOMPARE(reportValue(report, QStringLiteral("Firmware"), QStringLiteral("Latest shipped version")),
                 QStringLiteral("1.0.0"));
        QCOMPARE(reportValue(report, QStringLiteral("Firmware"), QStringLiteral("Status")), QStringLiteral("Latest"));
    }

    void reportThatCannotBeWrittenExitsOne()
    {
        // The folder does not exist, so opening the file fails; the expected message carries the
        // path and the system's reason.
        const Run run = cli({QStringLiteral("report"), QStringLiteral("--demo"), QStringLiteral("Coaxer"),
                             QStringLiteral("--pdf"), QStringLiteral("/nonexistent-folder/r.pdf")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(errorsOf(run), QStringLiteral("tarnwell-cli: Could not write the report to /nonexistent-folder/r.pdf: "
                                               "No such file or directory"));
    }

    void recordForSomeSeconds()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        const QString csv = m_dir.filePath(QStringLiteral("tk2.csv"));
        const Run run = cli({QStringLiteral("record"), m_port, QStringLiteral("--csv"), csv,
                             QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--screen"),
                             QStringLiteral("network")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // The list holds every line of the file, the header and the started and stopped rows
        // included. The count the tool prints must equal all of them: a header, a started row,
        // four reads and a stopped row would be reported as 7 rows.
        const QStringList rows = fileText(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(run.out.startsWith(
            QStringLiteral("Recording to %1 for 3 s\n%2 rows written to %1\n").arg(csv).arg(rows.size())));
        QVERIFY(rows.first().startsWith(QLatin1String("time_utc,event,block,alarm_slot,alarm_severity,alarm_text,")));
        // section() counts fields from 0, so 1 to 2 are the event and the block. "started," is
        // thus the event started with an empty block, as starting and stopping belong to no block.
        QCOMPARE(rows.at(1).section(QLatin1Char(','), 1, 2), QStringLiteral("started,"));
        QCOMPARE(rows.constLast().section(QLatin1Char(','), 1, 2), QStringLiteral("stopped,"));
        // The Network screen's blocks, and the unit's long-standing PoE alarm.
        QVERIFY(rows.filter(QStringLiteral(",read,switchPorts,")).size() >= 2);
        QVERIFY(rows.filter(QStringLiteral(",read,eocInterface1,")).size() >= 2);
        // Exactly one row, although the alarm stays active for the whole recording: it is reported
        // when first seen and not repeated with each read.
        QCOMPARE(rows.filter(QStringLiteral(",alarm raised,alarms,1,minor,PoE undervoltage,")).size(), 1);
        // Every row has the header's columns.
        const qsizetype columns = rows.first().count(QLatin1Char(','));
        // The number of commas stands for the number of columns, being one less. This holds only
        // while no field contains a comma itself, so a quoted text with a comma would fail here.
        for (const QString &row : rows)
            QCOMPARE(row.count(QLatin1Char(',')), columns);
    }

    // No --seconds is given, so only the lost connection ends the recording. What was read up to
    // then must be in the file, closed by a stopped row that names the cause.
    void pulledCableLeavesACompleteRecording()
    {
        startUnit(QStringLiteral("bda"));
        const QString csv = m_dir.filePath(QStringLiteral("pulled.csv"));
        const Run run = cli({QStringLiteral("record"), m_port, QStringLiteral("--csv"), csv}, [&](QProcess &) {
            // Reads the CSV while the tool is still writing it, so rows have to reach the file
            // during the recording and not just at its end. The cable is pulled only after three
            // reads, which the check on the finished file counts again.
            QTRY_VERIFY_WITH_TIMEOUT(fileText(csv).count(QLatin1String(",read,alarms,")) >= 3, 10000);
            QVERIFY(m_unit->command(QStringLiteral("unplug")));
        });
        QCOMPARE(run.exitCode, 3);
        checkOneErrorLine(run, QStringLiteral("the connection to \"%1\" was lost").arg(m_port));
        const QString text = fileText(csv);
        // A line end at the very end shows that the last row was not cut off.
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        const QStringList rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(rows.filter(QStringLiteral(",read,alarms,")).size() >= 3);
        // Against the header, the four commas after stopped leave block, alarm_slot and
        // alarm_severity empty and put "connection ended" into alarm_text.
        QVERIFY2(rows.constLast().contains(QLatin1String(",stopped,,,,connection ended,")),
                 qPrintable(rows.constLast()));
        const qsizetype columns = rows.first().count(QLatin1Char(','));
        for (const QString &row : rows)
            QCOMPARE(row.count(QLatin1Char(',')), columns);
    }

    void recordingToAFullDiskExitsOne()
    {
        // On Linux /dev/full can be opened like a file, but every write to it fails with "No space
        // left on device". The error therefore comes from writing, not from opening as with a
        // missing folder.
        const Run run = cli({QStringLiteral("record"), QStringLiteral("--demo"), QStringLiteral("Coaxer"),
                             QStringLiteral("--csv"), QStringLiteral("/dev/full"), QStringLiteral("--seconds"),
                             QStringLiteral("2")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("Could not write the recording to /dev/full: No space left on device"));
    }

    // ---- the README's examples

    // The words of a shell command line: quoted words kept whole, a comment left out.
    static QStringList shellWords(const QString &line)
    {
        // Splits character by character with two pieces of state: quote holds the open quotation
        // mark, or null outside quotes, and inWord tells whether a word has begun. For example,
        // --note 'bay clear' # later gives the two words --note and bay clear. A backslash has no
        // special meaning here.
        QStringList words;
        QString word;
        bool inWord = false;
        QChar quote;
        for (const QChar c : line) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    word += c;
            } else if (c == u'\'' || c == u'"') {
                quote = c;
                // Set by the opening mark already, so that a pair of quotes with nothing between
                // them still yields an empty word.
                inWord = true;
            } else if (c.isSpace()) {
                if (inWord)
                    words << word;
                word.clear();
                inWord = false;
            } else if (c == u'#' && !inWord) {
                // A # starts a comment only where a word could begin; inside a word, as in a#b, it
                // is an ordinary character.
                break;
            } else {
                word += c;
                inWord = true;
            }
        }
        // The last word has no space after it to end it, so it is added here.
        if (inWord)
            words << word;
        return words;
    }

    // The command lines of the README's sections on tarnwell-cli, in their order, each line
    // continued with a backslash joined to the next.
    static QStringList readmeCommands()
    {
        QFile file(besideProgram(TW_README));
        // An unreadable README gives an empty list, which the caller's check on the number of
        // commands turns into a failure.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        // The line break before each heading ties the match to the start of a line, so a mention
        // of the same words within a paragraph is not taken for the heading.
        const qsizetype from = text.indexOf(QLatin1String("\n## The command line: tarnwell-cli"));
        const qsizetype to = text.indexOf(QLatin1String("\n## Recording values"));
        const QStringList lines = text.mid(from, to - from).split(QLatin1Char('\n'));
        QStringList commands;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Four leading spaces mark a code block in the README. Lines of such blocks that begin
            // with other programs are passed over.
            if (!lines[i].startsWith(QLatin1String("    tarnwell-cli "))
                && !lines[i].startsWith(QLatin1String("    mkdir ")))
                continue;
            QString command = lines[i].trimmed();
            // Drops the backslash and appends the next line with a space, so "a \" followed by "b"
            // becomes "a  b"; shellWords() treats the two spaces as one gap. Advancing i here
            // keeps the outer loop from looking at the continuation line again, and its bound
            // stops at a backslash on the last line.
            while (command.endsWith(QLatin1Char('\\')) && i + 1 < lines.size()) {
                command.chop(1);
                command += QLatin1Char(' ') + lines[++i].trimmed();
            }
            commands << command;
        }
        return commands;
    }

    // The README's examples run as written on a bench of three simulated mx2 units behind
    // /dev/ttyUSB0, /dev/ttyUSB1 and /dev/ttyUSB3, whose ports' descriptions hold "USB Serial"
    // (here the simulated ports and their own description): each ends with exit code 0. A person
    // answers "y" to every question; what runs until Ctrl+C gets it after its first line.
    void readmeExamplesRunAsWritten()
    {
        const QStringList commands = readmeCommands();
        // Without a lower bound, a renamed heading could leave few or no commands and the test
        // would pass having run next to nothing.
        QVERIFY2(commands.size() > 30, qPrintable(commands.join(QLatin1Char('\n'))));
        // One folder holds the units' sockets and is where the tool looks for ports; the other is
        // the working folder in which the examples' relative paths end up. Both are declared
        // before units, so the unit programs are gone before their folders are removed.
        QTemporaryDir ports;
        QTemporaryDir work;
        QVERIFY(ports.isValid() && work.isValid());
        const QMap<QString, QString> serials{{QStringLiteral("ttyUSB0"), QStringLiteral("MX24031502")},
                                             {QStringLiteral("ttyUSB1"), QStringLiteral("MX24039999")},
                                             {QStringLiteral("ttyUSB3"), QStringLiteral("MX24030003")}};
        std::vector<std::unique_ptr<UnitProgram>> units;
        for (auto it = serials.begin(); it != serials.end(); ++it) {
            units.push_back(startUnitProgram(ports.filePath(it.key() + QStringLiteral(".sock")), QStringLiteral("mx2"),
                                             {QStringLiteral("--serial"), it.value(), QStringLiteral("--no-pacing")}));
            QVERIFY(QFileInfo::exists(ports.filePath(it.key() + QStringLiteral(".sock"))));
        }
        // The image of the example that names one.
        ImageRecipe recipe;
        recipe.hardwareTarget = TwFwUpgradeHardwareTargetEnum::mx2;
        recipe.version = QStringLiteral("2.6.0");
        recipe.size = 3000;
        QFile image(work.filePath(QStringLiteral("MX2-2.6.0.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        const Bytes bytes = *writeFirmwareImage(recipe);
        image.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        image.close();

        // The examples run in the README's order against the same three units and the same folder,
        // so folders, files and firmware left by one example are there for the next.
        for (const QString &command : commands) {
            QStringList words = shellWords(command);
            if (words.first() == QLatin1String("mkdir")) {
                // Keeps the folder names and drops options, which begin with a hyphen. mkpath()
                // creates missing parents and accepts a folder that exists already.
                for (const QString &folder : words.mid(1).filter(QRegularExpression(QStringLiteral("^[^-]"))))
                    QVERIFY(QDir(work.path()).mkpath(folder));
                continue;
            }
            QString redirect;
            // QProcess starts the program without a shell, so a redirection has to be taken out of
            // the arguments and done by hand after the run. With > at position 3, words 0 to 2
            // remain and word 4 is the file name.
            if (const qsizetype at = words.indexOf(QStringLiteral(">")); at > 0) {
                redirect = words.value(at + 1);
                words = words.mid(0, at);
            }
            words.removeFirst(); // tarnwell-cli
            for (QString &word : words) {
                // Replaces inside the word instead of comparing it whole, so a port that is only
                // part of an argument is found too.
                for (auto it = serials.begin(); it != serials.end(); ++it)
                    word.replace(QStringLiteral("/dev/") + it.key(),
                                 ports.filePath(it.key() + QStringLiteral(".sock")));
                if (word == QLatin1String("USB Serial"))
                    word = QStringLiteral("Simulated mx2");
            }
            // A unit that restarted after the example before answers again first.
            for (const auto &unit : units) {
                QTRY_VERIFY_WITH_TIMEOUT(unit->command(QStringLiteral("status"))
                                             && unit->lines().constLast().contains(QLatin1String("restarting=0")),
                                         20000);
            }
            Terminal terminal;
            QVERIFY(terminal.valid());
            QProcess process;
            process.setWorkingDirectory(work.path());
            // The input, like the working folder, must be set before startCli(), as QProcess
            // applies both when the process starts.
            terminal.attachAsInput(process);
            startCli(process, ports.path(), words);
            // Decided by the command's name alone, so a record with a time limit is interrupted
            // after its first line as well. Each of these commands must therefore end with 0 on
            // Ctrl+C.
            const bool endless = QStringList{"watch", "traffic", "record", "serve"}.contains(words.first());
            qsizetype answered = 0;
            bool stopped = false;
            QElapsedTimer clock;
            clock.start();
            while (process.state() != QProcess::NotRunning && clock.elapsed() < 90000) {
                process.waitForReadyRead(50);
                // peek() returns the whole output so far each time, which lets the questions be
                // counted from the start: with three prompts visible and answered at 2, exactly
                // one more y is typed. finishCli() still finds all of the output afterwards.
                const QByteArray out = process.peek(1 << 24);
                for (; answered < out.count("[y/N] "); ++answered)
                    QVERIFY(terminal.type("y\n"));
                // The stopped flag limits this to one signal; the line break stays in the buffer,
                // so the condition would otherwise be true again on every pass.
                if (endless && !stopped && out.contains('\n')) {
                    ::kill(pid_t(process.processId()), SIGINT);
                    stopped = true;
                }
            }
            const Run run = finishCli(process);
            QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("%1\nexit code %2\n%3%4")
                                                       .arg(command)
                                                       .arg(run.exitCode)
                                                       .arg(run.out.right(2000), run.err)));
            QVERIFY2(run.err.isEmpty(), qPrintable(command + QLatin1Char('\n') + run.err));
            if (!redirect.isEmpty()) {
                // Stands in for the shell's redirection, writing into the working folder under the
                // name the example gives.
                QFile file(work.filePath(redirect));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(run.out.toUtf8());
            }
        }
        // What the examples left: the bench's files, one per unit.
        QCOMPARE(QDir(work.filePath(QStringLiteral("bench"))).entryList(QDir::Files).size(), 3);
        QCOMPARE(QDir(work.filePath(QStringLiteral("handover"))).entryList({QStringLiteral("*.pdf")}).size(), 3);
        QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("two-units.json"))));
    }

    // ---- traffic

    void trafficOfADemoSaysThereIsNoCable()
    {
        // The command returns by itself with exit code 0 here; no Ctrl+C is sent, so waiting for
        // traffic that cannot come would hang the run.
        const Run run = cli({QStringLiteral("traffic"), QStringLiteral("--demo"), QStringLiteral("Fourway 2")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("The demo unit \"Fourway 2\" has no cable: there is no traffic to show.\n"));
        QCOMPARE(run.err, QString());
    }

    // Decoded lines as they come, a damaged answer among them; Ctrl+C ends it with the counts.
    void trafficPrintsDecodedLinesUntilCtrlC()
    {
        // Drives the process directly instead of through cli(), because the unit has to be
        // disturbed between two outputs of the same run.
        startUnit(QStringLiteral("bda"));
        QProcess process;
        startCli(process, m_dir.path(), {QStringLiteral("traffic"), m_port, QStringLiteral("--raw")});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        // Collects output until the text has appeared or 100 waits of up to 100 ms, about 10
        // seconds, have passed. The search covers everything collected since the start, so a text
        // that arrived during an earlier wait is found at once, and the order of two texts is not
        // checked.
        auto waitFor = [&](const char *text) {
            for (int waits = 0; waits < 100 && !out.contains(text); ++waits) {
                process.waitForReadyRead(100);
                out += process.readAllStandardOutput();
            }
            return out.contains(text);
        };
        // The identity read first: the compact read and its answer.
        QVERIFY2(waitFor("Modbus          Read Input Registers start 0: 29 registers\n"), out.constData());
        QVERIFY2(out.contains("  out  #"), out.constData());
        QVERIFY2(out.contains("            21 "), out.constData()); // --raw: the frame's bytes
        // The damaged answer is requested only once the identity read has been seen. The tool must
        // then show the failed checksum and ask again, the Resend line below.
        QVERIFY(m_unit->command(QStringLiteral("garbage 1")));
        QVERIFY2(waitFor("CRC failure\n"), out.constData());
        QVERIFY2(waitFor("Modbus          Resend: Read "), out.constData());
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        // Picks up what came after the last wait, above all the closing line with the counts.
        out += process.readAllStandardOutput();
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        // The output ends with a line break, so without trimmed() the last section would be empty.
        const QString last = QString::fromUtf8(out).trimmed().section(QLatin1Char('\n'), -1);
        // The counts depend on timing, so the pattern allows ranges: 1 or 2 CRC failures, at least
        // 1 resend, but no time-out at all. "CRC failures 1, resends 1, time-outs 0" fits;
        // "resends 0" does not, as the damaged answer must have been asked for again.
        QVERIFY2(QRegularExpression(QStringLiteral("^Since the port opened: frames in \\d+, frames out \\d+, "
                                                   "CRC failures [12], resends [1-9]\\d*, time-outs 0$"))
                     .match(last)
                     .hasMatch(),
                 qPrintable(last));
    }
};

// Builds a main() with a QCoreApplication, which serves QProcess and the timed waits without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCliTransfersEndToEnd)
#include "test_cli_transfers_e2e.moc"
