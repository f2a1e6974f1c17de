// What tarnwell-cli needs to work on several units at once, without a process: the ports taken
// from a command line, each unit's own command line, per-unit file names that stay in their
// folder, the summary, and the console, Ctrl+C and debug log shared by the units' threads.

#include "base/debuglog.h"
#include "cli/cliexit.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/manyunits.h"
#include "cli/portarguments.h"
#include "cli/unitfiles.h"
#include "cli/unitsummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>

namespace {

// Looks a command up by the name typed on the command line, so the tests run against the real
// entries of commands(). An unknown name stops the whole test program through qFatal, because a
// reference has to refer to some command and a mistyped test row should not pass unnoticed.
const Command &command(const char *name)
{
    for (const Command &c : commands()) {
        // qstrcmp compares the characters. An == between two char pointers would compare addresses
        // and could miss an equal name.
        if (qstrcmp(c.name, name) == 0)
            return c;
    }
    qFatal("no command %s", name);
    return commands().front();
}

// A command written as the settings commands are: a word before the port, a file after it.
const Command kWordThenPort{"settings", "save|compare|apply PORT FILE", "", "", {}, nullptr};

} // namespace

// Qt Test runs each private slot as one test. A slot whose name ends in _data runs first and fills
// a table, and the slot of the same name without the ending then runs once for each row. Most
// tests compare plain return values; the last ones start threads, join them, and only then check
// what was collected. Those depend on state held by the process or by a thread, so each leaves no
// capture, watch or log sink behind for the next.
class TestSeveralUnits : public QObject
{
    Q_OBJECT

private slots:
    void portArgumentsOfACommandLine_data()
    {
        // Column names and types have to match the QFETCH lines of the test, since a row's values
        // are found by name at run time.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QStringList>("ports");
        const QStringList listed{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
        // /dev/ttyX is not among the listed ports and is still taken, as status has nothing but
        // ports after its name.
        QTest::newRow("only ports, listed or not")
            << "status" << QStringList{"/dev/ttyUSB0", "/dev/ttyX"} << QStringList{"/dev/ttyUSB0", "/dev/ttyX"};
        // The ports come back in the order typed, ttyUSB1 before ttyUSB0, although the list has
        // them the other way round. The first setting ends them.
        QTest::newRow("settings after the ports")
            << "set" << QStringList{"/dev/ttyUSB1", "/dev/ttyUSB0", "gain-floor=3"}
            << QStringList{"/dev/ttyUSB1", "/dev/ttyUSB0"};
        QTest::newRow("a setting is no port")
            << "set" << QStringList{"/dev/ttyUSB1", "pilot=on"} << QStringList{"/dev/ttyUSB1"};
    }

    void portArgumentsOfACommandLine()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, positional);
        QFETCH(QStringList, ports);
        const QStringList listed{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
        // The leading :: reaches the lookup function, because the fetched QString of the same name
        // hides it here.
        QCOMPARE(portArguments(::command(qPrintable(command)), positional, listed), ports);
    }

    // Each unit's command line is the one-port line of today, options and their values kept.
    void oneUnitsCommandLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QStringList ports{QStringLiteral("A"), QStringLiteral("B")};
        // The expected order is options first, then --, then the unit's own port. Both typed ports
        // A and B are dropped and only B is put back, while network stays behind --screen as its
        // value.
        QTest::newRow("status") << "status" << QStringList{"A", "B", "--json", "--screen", "network"}
                                << QStringList{"--json", "--screen", "network", "--", "B"};
        // A occurs twice: the first is the value of --note and stays, the second is a port and
        // goes. Removing every argument equal to a port name would leave --note without its value.
        QTest::newRow("an option's value that names a port stays")
            << "report" << QStringList{"--note", "A", "A", "B", "--pdf", "r-{serial}.pdf"}
            << QStringList{"--note", "A", "--pdf", "r-{serial}.pdf", "--", "B"};
        // The options move ahead of -- even though --timeout 5 was typed last, and the setting
        // keeps its place after the port.
        QTest::newRow("set, values after the ports")
            << "set" << QStringList{"A", "B", "gain-floor=-3", "--timeout", "5"}
            << QStringList{"--timeout", "5", "--", "B", "gain-floor=-3"};
        // No port was typed, so there is none to remove; B is added from the list of ports.
        // --all-ports itself is passed on with the other options.
        QTest::newRow("all ports") << "set" << QStringList{"--all-ports", "--yes", "pilot=on"}
                                   << QStringList{"--all-ports", "--yes", "--", "B", "pilot=on"};
        // With = the value is part of the same argument, so the A after it is a port and is not
        // taken for the value of --csv.
        QTest::newRow("--name=value") << "record" << QStringList{"--csv=n-{port}.csv", "A", "B"}
                                      << QStringList{"--csv=n-{port}.csv", "--", "B"};
    }

    void oneUnitsCommandLine()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        const QStringList ports{QStringLiteral("A"), QStringLiteral("B")};
        // The list holds both ports and the unit asked for is B, the second one, so a result that
        // took the first port of the list would fail in every row.
        QCOMPARE(oneUnitArguments(::command(qPrintable(command)), arguments, ports, QStringLiteral("B")), expected);
    }

    // For a command that starts with a word, the port has to come between that word and the file.
    // A port put straight after -- would be read in the place of apply or save.
    void thePortGoesAfterTheCommandsWords()
    {
        const QStringList ports{QStringLiteral("A"), QStringLiteral("B")};
        // Asked for A, the line loses B and keeps apply, A, s.json in that order, with --yes moved
        // in front of --.
        QCOMPARE(oneUnitArguments(kWordThenPort, {"apply", "A", "B", "s.json", "--yes"}, ports, QStringLiteral("A")),
                 (QStringList{"--yes", "--", "apply", "A", "s.json"}));
        // With --all-ports there is no typed port that marks the place, and B still has to land
        // between save and the file pattern. The pattern is passed on unfilled.
        QCOMPARE(
            oneUnitArguments(kWordThenPort, {"save", "--all-ports", "s-{serial}.json"}, ports, QStringLiteral("B")),
            (QStringList{"--all-ports", "--", "save", "B", "s-{serial}.json"}));
    }

    void everyPortCommandTakesTheSharedOptions()
    {
        // The loop covers the whole command table, so a command added later is checked too: it has
        // to be in the list below or take one port only.
        for (const Command &c : commands()) {
            const bool several = takesSeveralPorts(c);
            // The list holds byte arrays, so contains compares the text of the name and not its
            // address.
            const bool expected = QByteArrayList{"identify", "status", "alarms", "set",   "settings",
                                                 "upgrade",  "reboot", "report", "record"}
                                      .contains(c.name);
            QCOMPARE(several, expected);
            QStringList names;
            for (const QCommandLineOption &option : severalPortsOptions(c))
                names << option.names();
            // Checked in both directions: a command for a single port must not offer --all-ports
            // either.
            QCOMPARE(names.contains(QStringLiteral("all-ports")), expected);
            // The command's own --yes or --json is not given twice.
            for (const QCommandLineOption &own : c.options)
                QVERIFY2(!names.contains(own.names().constLast()), c.name);
        }
    }

    void filePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Each row gives the pattern, the port, the serial number, the name and the file name they
        // should make. Folders written in the pattern itself are kept, here out/.
        QTest::newRow("serial") << "out/report-{serial}.pdf"
                                << "/dev/ttyUSB0"
                                << "B123"
                                << "Shaft 4"
                                << "out/report-B123.pdf";
        // Only the last part of the port's path is used. Replacing the slashes as in the other
        // values would give night-_dev_ttyUSB3.csv.
        QTest::newRow("port's last name") << "night-{port}.csv"
                                          << "/dev/ttyUSB3"
                                          << "S"
                                          << "N"
                                          << "night-ttyUSB3.csv";
        QTest::newRow("windows port") << "{port}.csv"
                                      << "COM7"
                                      << "S"
                                      << "N"
                                      << "COM7.csv";
        QTest::newRow("name with a space") << "{name}.pdf"
                                           << "p"
                                           << "S"
                                           << "Shaft 4"
                                           << "Shaft 4.pdf";
        QTest::newRow("every value twice") << "{serial}-{name}-{serial}"
                                           << "p"
                                           << "7"
                                           << "n"
                                           << "7-n-7";
        QTest::newRow("no pattern") << "fixed.pdf"
                                    << "p"
                                    << "S"
                                    << "N"
                                    << "fixed.pdf";
        // A unit's own value must not choose the folder. The slashes become underscores, which
        // gives .._.._etc_x, and one more underscore goes in front of the leading dots.
        QTest::newRow("serial climbing up") << "out/{serial}.pdf"
                                            << "p"
                                            << "../../etc/x"
                                            << "N"
                                            << "out/_.._.._etc_x.pdf";
        // Here the value alone would be a whole path part, and out/../r.pdf would leave the folder
        // out. With the underscore it is an ordinary name, _.. in this case.
        QTest::newRow("name that is '..'") << "out/{name}/r.pdf"
                                           << "p"
                                           << "S"
                                           << ".."
                                           << "out/_../r.pdf";
        // The value is a single dot, but the pattern has another one before it, and together they
        // would make .. again. The underscore between them gives ._. instead.
        QTest::newRow("dots completed by the pattern") << "out/.{name}/r.pdf"
                                                       << "p"
                                                       << "S"
                                                       << "."
                                                       << "out/._./r.pdf";
        // An empty value becomes an underscore. Filled in as nothing, it would let the two dots of
        // the pattern meet as .. and climb out of the folder.
        QTest::newRow("empty name beside dots") << "out/.{name}./r.pdf"
                                                << "p"
                                                << "S"
                                                << ""
                                                << "out/._./r.pdf";
        // The leading slash is replaced like the others, so the value stays a file name below out.
        QTest::newRow("absolute name") << "out/{name}"
                                       << "p"
                                       << "S"
                                       << "/etc/passwd"
                                       << "out/_etc_passwd";
        // Backslashes in the value are replaced on every platform, since they separate folders on
        // Windows; the one in the pattern is kept.
        QTest::newRow("backslashes") << "out\\{serial}"
                                     << "p"
                                     << "..\\..\\x"
                                     << "N"
                                     << "out\\_.._.._x";
        // Braces in a value are replaced as well, so a unit named {serial} gives _serial_ and is
        // not filled in a second time with S.
        QTest::newRow("a value that reads as a key") << "{name}-{serial}"
                                                     << "p"
                                                     << "S"
                                                     << "{serial}"
                                                     << "_serial_-S";
        // The colon, line break, tab, star and question mark each become one underscore: C_x and
        // then four more. A colon left after C would name a drive on Windows.
        QTest::newRow("drive and control characters") << "{name}.pdf"
                                                      << "p"
                                                      << "S" << QStringLiteral("C:x\n\t*?") << "C_x____.pdf";
    }

    void filePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, port);
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The values are given by position as port, serial number, name. All three are strings, so
        // a swapped pair would still compile.
        QCOMPARE(fillFilePattern(pattern, {port, serial, name}), expected);
    }

    void patternsThatNameAUnit()
    {
        QVERIFY(namesAUnitValue(QStringLiteral("r-{serial}.pdf")));
        QVERIFY(namesAUnitValue(QStringLiteral("{port}")));
        QVERIFY(namesAUnitValue(QStringLiteral("x/{name}.csv")));
        QVERIFY(!namesAUnitValue(QStringLiteral("report.pdf")));
        // A key without its closing brace is plain text and would not be filled in, so it cannot
        // keep the units' files apart.
        QVERIFY(!namesAUnitValue(QStringLiteral("{serial.pdf")));
    }

    // The table's result column: a few words, the message itself comes below the table.
    void resultsAndTheWorstExitCode_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("identified");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("brief");
        QTest::addColumn<QString>("result");
        // With exit code 0 and no brief words the result is done; brief words, where there are
        // some, take its place.
        QTest::newRow("done") << 0 << true << false << ""
                              << "done";
        QTest::newRow("done, with what it found") << 0 << true << false << "major alarm"
                                                  << "major alarm";
        // Exit code 3 has two readings. A unit that was never identified gives no unit, one that
        // was identified first gives no answer.
        QTest::newRow("never identified") << 3 << false << false << ""
                                          << "no unit";
        QTest::newRow("lost after identifying") << 3 << true << false << "connection lost"
                                                << "connection lost";
        QTest::newRow("no answer after identifying") << 3 << true << false << ""
                                                     << "no answer";
        QTest::newRow("refused") << 1 << true << false << ""
                                 << "refused";
        QTest::newRow("refused, with its words") << 2 << true << false << "other family"
                                                 << "other family";
        // Not being identified is not enough for no unit: with exit code 2 the same flags give not
        // accepted.
        QTest::newRow("bad port name") << 2 << false << false << ""
                                       << "not accepted";
        QTest::newRow("declined") << 4 << true << false << ""
                                  << "declined";
        QTest::newRow("Ctrl+C") << 1 << true << true << ""
                                << "stopped";
        // The stop only counts if the command did not finish. Exit code 0 wins over Ctrl+C, so a
        // unit that was already done is not shown as stopped.
        QTest::newRow("done before Ctrl+C") << 0 << true << true << ""
                                            << "done";
    }

    void resultsAndTheWorstExitCode()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, identified);
        QFETCH(bool, stopped);
        QFETCH(QString, brief);
        QFETCH(QString, result);
        // The fields are, in order: port, identified, family, serial number, exit code, error,
        // stopped, seconds and brief words. The error text gone is set in every row and expected
        // in none, which shows that the full message stays out of the result column.
        UnitOutcome unit{QStringLiteral("p"),    identified, {},  {},   exitCode,
                         QStringLiteral("gone"), stopped,    1.0, brief};
        QCOMPARE(resultText(unit), result);
        const UnitOutcome fine{QStringLiteral("q"), true, {}, {}, 0, {}, false, 1.0};
        // The unit under test stands between two with exit code 0, so taking just the first or the
        // last code would fail in the rows where it is not 0.
        QCOMPARE(worstExitCode({fine, unit, fine}), exitCode);
    }

    void theWorstOfSeveral()
    {
        // The largest code stands at different places in these lists, and it is the one expected:
        // 1, 3, 0 gives 3 and 0, 2, 1 gives 2.
        auto unit = [](int code) { return UnitOutcome{QStringLiteral("p"), true, {}, {}, code, {}, false, 0.0}; };
        QCOMPARE(worstExitCode({unit(1), unit(3), unit(0)}), 3);
        QCOMPARE(worstExitCode({unit(0), unit(2), unit(1)}), 2);
        QCOMPARE(worstExitCode({unit(0), unit(0)}), 0);
    }

    void summaryTableIsInPortOrder()
    {
        // The units are given as /b, /a, /c and expected sorted by port. /b also shows that its
        // brief words are printed in place of its longer error.
        const std::vector<UnitOutcome> units{
            {QStringLiteral("/b"), true, QStringLiteral("mx2"), QStringLiteral("M-2"), 3,
             QStringLiteral("the connection to \"/b\" was lost"), false, 12.34, QStringLiteral("connection lost")},
            {QStringLiteral("/a"), true, QStringLiteral("bda"), QStringLiteral("B-1"), 0, {}, false, 2.0},
            {QStringLiteral("/c"), false, {}, {}, 3, QStringLiteral("no answer"), false, 15.0}};
        // The first line is blank, to set the table apart from what was printed before. Each
        // column is as wide as its longest entry plus two spaces, empty values show as a dash, and
        // the times are aligned on the right: 12.34 becomes 12.3 s.
        const QStringList expected{QString(), QStringLiteral("Port  Family  Serial number  Result             Time"),
                                   QStringLiteral("/a    bda     B-1            done              2.0 s"),
                                   QStringLiteral("/b    mx2     M-2            connection lost  12.3 s"),
                                   QStringLiteral("/c    -       -              no unit          15.0 s")};
        QCOMPARE(summaryTable(units), expected);
    }

    // Below the table: each unit's messages in full, in the table's order.
    void errorDetailsFollowTheTable()
    {
        // Messages belong to a unit by index, in the order given here and not in the sorted one.
        // Sorting the units alone would put the message of /b under /a.
        const std::vector<UnitOutcome> units{{QStringLiteral("/b"), true, {}, {}, 2, {}, false, 1.0},
                                             {QStringLiteral("/a"), true, {}, {}, 0, {}, false, 1.0},
                                             {QStringLiteral("/c"), false, {}, {}, 3, {}, false, 1.0}};
        const std::vector<QStringList> errors{{QStringLiteral("f.json: saved from a unit of the family bda")},
                                              {},
                                              {QStringLiteral("no answer from a unit on \"/c\"")}};
        // /a has no messages and gets no line. The others start with the program's name and the
        // port, as the lines stand apart from the table.
        QCOMPARE(errorDetails(units, errors),
                 (QStringList{"tarnwell-cli: /b: f.json: saved from a unit of the family bda",
                              "tarnwell-cli: /c: no answer from a unit on \"/c\""}));
    }

    // What a unit's command tells the table, from the thread it runs on.
    void aCommandsWordsReachTheTable()
    {
        CapturedOutput output;
        std::thread([&output] {
            // The capture holds for the thread that creates it and only while it lives, so it is
            // made before the first report.
            const OutputCapture capture(output);
            reportOutcome(QStringLiteral("minor alarm"));
            reportError(
                {CliExit::usage, QStringLiteral("f.json: saved from another family"), QStringLiteral("other family")});
            // This error has no brief words, so its message takes their place in the list.
            reportError({CliExit::noAnswer, QStringLiteral("no answer")});
        }).join();
        // The outcome is kept apart from the errors' brief words, and reporting errors after it
        // does not overwrite it. Reading is fine here because join has ended the writing thread.
        QCOMPARE(output.outcome, QStringLiteral("minor alarm"));
        QCOMPARE(output.briefs, (QStringList{"other family", "no answer"}));
        // Without a capture there is no table: nothing is kept.
        reportOutcome(QStringLiteral("critical alarm"));
    }

    void unitLinesCarryThePort()
    {
        const UnitOutcome unit{QStringLiteral("/a"), true, {}, {}, 0, {}, false, 2.24};
        // Text with a line break is split, so that each printed line carries the port and can be
        // told apart among lines of other units. The closing line has the result and the time,
        // 2.24 rounded to 2.2.
        QCOMPARE(unitLines(unit, {QStringLiteral("one"), QStringLiteral("two\nthree")}),
                 (QStringList{"/a: one", "/a: two", "/a: three", "/a: done (2.2 s)"}));
    }

    void jsonSummaryHoldsEachUnitsOwnJson()
    {
        const std::vector<UnitOutcome> units{
            {QStringLiteral("/b"), false, {}, {}, 3, QStringLiteral("no answer"), false, 15.0},
            {QStringLiteral("/a"), true, QStringLiteral("bda"), QStringLiteral("B-1"), 0, {}, false, 2.0}};
        // The outputs match the units by index, so the JSON object belongs to /a, which comes
        // first in the sorted array.
        const std::vector<QJsonValue> outputs{outputJson({}), outputJson({QStringLiteral("{\"x\": 1}")})};
        const QJsonArray array = QJsonDocument::fromJson(summaryJson(units, outputs).toUtf8()).array();
        QCOMPARE(array.size(), 2);
        const QJsonObject a = array[0].toObject();
        QCOMPARE(a[QStringLiteral("port")].toString(), QStringLiteral("/a"));
        QCOMPARE(a[QStringLiteral("result")].toString(), QStringLiteral("done"));
        QCOMPARE(a[QStringLiteral("serialNumber")].toString(), QStringLiteral("B-1"));
        QCOMPARE(a[QStringLiteral("output")].toObject()[QStringLiteral("x")].toInt(), 1);
        const QJsonObject b = array[1].toObject();
        QCOMPARE(b[QStringLiteral("result")].toString(), QStringLiteral("no unit"));
        QCOMPARE(b[QStringLiteral("exitCode")].toInt(), 3);
        QCOMPARE(b[QStringLiteral("error")].toString(), QStringLiteral("no answer"));
        // A serial number that is not known is left out, so a reader of the JSON does not meet an
        // empty string for it.
        QVERIFY(!b.contains(QStringLiteral("serialNumber")));
        QCOMPARE(b[QStringLiteral("output")].toArray(), QJsonArray());
        // Text that is no JSON comes as its lines.
        QCOMPARE(outputJson({QStringLiteral("Upgrade applied")}), QJsonValue(QJsonArray{"Upgrade applied"}));
    }

    // Each unit's thread keeps what it prints to itself.
    void capturedOutputStaysWithItsThread()
    {
        constexpr int kThreads = 4;
        constexpr int kLines = 200;
        // The vector gets its full size before any thread starts. Each thread writes to its own
        // element, so no lock is needed, and growing it later would move elements the threads
        // refer to.
        std::vector<CapturedOutput> outputs(kThreads);
        std::vector<std::thread> threads;
        // All threads add to this one counter, so it has to be atomic. The check itself is made on
        // the main thread after the joins.
        std::atomic<int> sawCapture{0};
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &outputs, &sawCapture] {
                const OutputCapture capture(outputs[std::size_t(t)]);
                // Under a capture neither stdin nor stdout counts as a terminal, even when the
                // test is started from one.
                if (outputCaptured() && !stdinIsTerminal() && !stdoutIsTerminal())
                    ++sawCapture;
                for (int i = 0; i < kLines; ++i)
                    printLine(QStringLiteral("%1:%2").arg(t).arg(i));
                // The line break in the message is expected back as a space, so that an error
                // stays on one line.
                reportError({CliExit::refused, QStringLiteral("unit %1\nrefused").arg(t)});
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // The captures belonged to the other threads, and this one never had any.
        QVERIFY(!outputCaptured());
        QCOMPARE(sawCapture.load(), kThreads);
        for (int t = 0; t < kThreads; ++t) {
            const CapturedOutput &out = outputs[std::size_t(t)];
            QStringList expected;
            for (int i = 0; i < kLines; ++i)
                expected << QStringLiteral("%1:%2").arg(t).arg(i);
            // Comparing the full list checks the order as well as the content: a line lost,
            // doubled or taken from another thread would show.
            QCOMPARE(out.out, expected);
            QCOMPARE(out.errors, QStringList{QStringLiteral("unit %1 refused").arg(t)});
        }
    }

    // Watches on several threads: one ending must not give Ctrl+C back to the default (which
    // ends the program) while another still waits on it.
    void ctrlCWatchesOnSeveralThreads()
    {
        // The pressed state is shared by the process, so the test has to start without a press
        // left from before.
        QVERIFY(!ctrlCPressed());
        // Held by pointer so that the watch can be ended in the middle of the test, while the
        // later checks still run.
        auto outer = std::make_unique<CtrlCWatch>();
        QVERIFY(ctrlCWatchedOnThisThread());
        bool watchedBefore = true;
        bool innerWatched = false;
        std::thread([&watchedBefore, &innerWatched] {
            watchedBefore = ctrlCWatchedOnThisThread(); // the other thread's watch is not this one's
            // This watch ends with its thread while the outer one goes on, which is the case the
            // signal below depends on.
            const CtrlCWatch inner;
            innerWatched = ctrlCWatchedOnThisThread();
        }).join();
        QVERIFY(!watchedBefore);
        QVERIFY(innerWatched);
        // raise returns only after the handler has run, so the press can be checked on the next
        // line without waiting.
        std::raise(SIGINT); // would end this test with the watch given up
        QVERIFY(outer->pressed());
        QVERIFY(ctrlCPressed());
        // A watch that begins later sees the press that came before it.
        bool latePressed = false;
        std::thread([&latePressed] {
            const CtrlCWatch late;
            latePressed = late.pressed();
        }).join();
        QVERIFY(latePressed);
        // This was the last watch alive, and its end clears the press. Otherwise the next watch
        // would begin as already pressed, since a late one sees earlier presses.
        outer.reset();
        QVERIFY(!ctrlCPressed());
        const CtrlCWatch fresh;
        QVERIFY(!fresh.pressed());
    }

    void debugLinesOfSeveralThreadsArriveWhole()
    {
        QStringList lines; // not thread-safe on its own: the log's lock guards it
        // The sink refers to the local list, so it has to be taken out again before this function
        // returns.
        setDebugLogSink([&lines](const QString &line) { lines << line; });
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 500; ++i)
                    debugLog(QStringLiteral("RUP RX thread %1 line %2").arg(t).arg(i));
            });
        }
        // The threads are joined before the sink is removed; otherwise lines still being written
        // would miss the list and the count would fall short of 4 times 500.
        for (std::thread &thread : threads)
            thread.join();
        setDebugLogSink({});
        QCOMPARE(lines.size(), 2000);
        for (int t = 0; t < 4; ++t) {
            QStringList mine;
            for (const QString &line : lines) {
                // The space after the number is part of the match, so thread 1 would not also
                // collect the lines of a thread 10.
                if (line.startsWith(QStringLiteral("RUP RX thread %1 ").arg(t)))
                    mine << line;
            }
            QCOMPARE(mine.size(), 500);
            // Lines of different threads may mix in any order, but the last line a thread wrote
            // has to be the last one of its own.
            QCOMPARE(mine.last(), QStringLiteral("RUP RX thread %1 line 499").arg(t));
        }
    }
};

// Makes a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included below because the class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_GUILESS_MAIN(TestSeveralUnits)
#include "test_severalunits.moc"
