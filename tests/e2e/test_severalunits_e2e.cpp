// tarnwell-cli on several ports at once, as a child process, against simulated units in their
// own processes through the vserial library, and a port whose device is not a unit.

#include "unitprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Run = CliRun;

// A device on a port that takes the connection as any port's device would, then never
// answers as a unit: what a modem or another maker's adapter on the hub looks like.
class NotAUnit
{
public:
    // A failed step leaves m_listening false and no notifier behind, so a test must check
    // listening() before it runs the tool. The unlink comes first because bind() refuses a path
    // where a socket file already stands.
    explicit NotAUnit(const QString &path)
    {
        ::unlink(path.toLocal8Bit().constData());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        // The + 1 copies the terminating NUL too: a path of 40 bytes copies 41. The minimum keeps
        // the copy inside sun_path.
        std::memcpy(address.sun_path, name.constData(), std::min(name.size() + 1, qsizetype(sizeof address.sun_path)));
        // The && chain stops at the first failure, so bind() is not tried without a socket, nor
        // listen() without a bound name, and one flag answers for all three.
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                      && ::listen(m_fd, 4) == 0;
        if (!m_listening)
            return;
        // The notifier reports a waiting connection through the event loop of the thread that made
        // it. Nothing is accepted while that thread blocks without running its loop.
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            // Static and sent without its terminator: the array is 8 bytes with the NUL, and 7 go
            // out.
            static const char kGreeting[] = "TWSIM1\n"; // the vserial library's greeting: the port opens
            // A connection counts only once its greeting has been written, so connections() tells
            // how often the port opened as a vserial port, not how often someone knocked.
            if (::write(client, kGreeting, sizeof kGreeting - 1) > 0)
                ++m_connections;
            // The descriptor is kept open on purpose: the tool then meets silence, and not a
            // closed connection, which would be another kind of failure.
            m_clients.push_back(client);
        });
    }
    ~NotAUnit()
    {
        // The notifier has to go before m_fd is closed. Left to the member's own destruction, it
        // would still be watching a descriptor that is already closed.
        m_notifier.reset();
        for (const int client : m_clients)
            ::close(client);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptors a second time, and the notifier's lambda holds this
    // object's address.
    NotAUnit(const NotAUnit &) = delete;
    NotAUnit &operator=(const NotAUnit &) = delete;

    bool listening() const { return m_listening; }
    int connections() const { return m_connections; }

private:
    // -1 marks a socket that was not made; the destructor closes m_fd only from 0 upwards.
    int m_fd = -1;
    bool m_listening = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<int> m_clients;
    int m_connections = 0;
};

} // namespace

// One object serves all the cases: m_dir and m_started last for the whole run, while m_units holds
// only the units of the current case or data row, in the order it started them. Cases address
// their units by that index, so the order of the startUnit() calls matters.
class TestSeveralUnitsEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<UnitProgram>> m_units;
    // Not reset between cases, so a socket name is not used twice in the folder: bda-1.sock and
    // mx2-2.sock in one case are followed by bda-3.sock in the next.
    int m_started = 0;

    // Starts a unit; its port's name.
    QString startUnit(const QString &family, const QStringList &extra = {})
    {
        const QString port = m_dir.filePath(QStringLiteral("%1-%2.sock").arg(family).arg(++m_started));
        m_units.push_back(startUnitProgram(port, family, extra));
        return port;
    }

    // The :: is needed, since this member hides the free function of the same name. The tool is
    // left running, so a case can act on it midway and then collect its result with finishCli().
    void startCli(QProcess &process, const QStringList &arguments) { ::startCli(process, m_dir.path(), arguments); }

    // The not-a-unit port is served on this thread's event loop while the tool runs.
    Run cli(const QStringList &arguments) { return runCli(m_dir.path(), arguments); }

    // The summary's row of a port: its columns.
    static QStringList summaryRow(const Run &run, const QString &port)
    {
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        // indexOf() with an expression wants the whole line to match, so a message that merely
        // mentions these words is not taken for the header.
        const qsizetype header = lines.indexOf(
            QRegularExpression(QStringLiteral("Port +Family +Serial number +Result +Time")));
        // Without a header the index is -1 and the loop is skipped. The empty list returned then
        // gives empty strings from value(), so the caller's comparison fails instead of reading
        // past the end.
        for (qsizetype i = header + 1; header >= 0 && i < lines.size(); ++i) {
            // The space after the port tells a table row from a line of the form "port: result".
            // Splitting at two or more spaces keeps "critical alarm" together as column 3, after
            // the port (0), the family (1) and the serial number (2).
            if (lines[i].startsWith(port + QLatin1Char(' ')))
                return lines[i].split(QRegularExpression(QStringLiteral(" {2,}")));
        }
        return {};
    }

    // The firmware packets the unit has taken so far.
    static int storedPackets(UnitProgram &unit)
    {
        static const QRegularExpression packets(QStringLiteral("fw-packets=(\\d+)"));
        // 0 also stands for a status command that failed or a reply without the field, so callers
        // can poll this until the count rises.
        return unit.command(QStringLiteral("status")) ? packets.match(unit.lines().constLast()).captured(1).toInt() : 0;
    }

private slots:
    // A failure here makes Qt Test skip all the cases, which could not place a socket without the
    // folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test calls this after each case and each data row, failed ones too, so units do not
    // outlive the case that started them.
    void cleanup()
    {
        for (auto &unit : m_units) {
            // Only a unit that took the command is waited for, up to 5 s; one that does not answer
            // must not hold up the rest.
            if (unit->command(QStringLiteral("quit")))
                unit->process().waitForFinished(5000);
        }
        // Emptying the list makes the next case's first unit m_units[0] again.
        m_units.clear();
    }

    void readsSeveralPortsWithOneThatIsNoUnit_data()
    {
        QTest::addColumn<QString>("command");
        // What the table says of the bda unit (a critical alarm) and of the mx2 unit (none).
        QTest::addColumn<QString>("bdaResult");
        QTest::addColumn<QString>("mx2Result");
        QTest::newRow("identify") << "identify"
                                  << "done"
                                  << "done";
        // The critical alarm set on the bda unit does not change this result: status was read, so
        // the row says "done".
        QTest::newRow("status") << "status"
                                << "done"
                                << "done";
        // The one row where the two units' results differ, which shows that a result stands beside
        // the port it came from.
        QTest::newRow("alarms") << "alarms"
                                << "critical alarm"
                                << "no alarm";
    }

    void readsSeveralPortsWithOneThatIsNoUnit()
    {
        QFETCH(QString, command);
        const QString bda = startUnit(QStringLiteral("bda"));
        const QString mx2 = startUnit(QStringLiteral("mx2"));
        // Set before the tool runs; index 0 is the bda unit because it was started first.
        QVERIFY(m_units[0]->command(QStringLiteral("alarms critical")));
        QVERIFY(m_units[1]->command(QStringLiteral("alarms none")));
        const QString other = m_dir.filePath(QStringLiteral("modem.sock"));
        NotAUnit notAUnit(other);
        QVERIFY(notAUnit.listening());

        // The port without a unit stands between the two others, so giving up on it must not keep
        // the tool from the port after it. The 3 given here comes back in the message as "within 3
        // s".
        const Run run = cli({command, bda, other, mx2, QStringLiteral("--timeout"), QStringLiteral("3")});
        // One port without a unit decides the exit code, although both units were read.
        QCOMPARE(run.exitCode, 3);
        // The port did open, once: "no unit" comes from its silence and not from a failed
        // connection.
        QCOMPARE(notAUnit.connections(), 1);
        for (const QString &port : {bda, mx2}) {
            const QStringList row = summaryRow(run, port);
            QCOMPARE(row.value(1), port == bda ? QStringLiteral("bda") : QStringLiteral("mx2"));
            // A dash is what the table shows where no serial number was read, as in the row of the
            // other port below.
            QVERIFY2(!row.value(2).isEmpty() && row.value(2) != QLatin1String("-"), qPrintable(run.out));
            QFETCH(QString, bdaResult);
            QFETCH(QString, mx2Result);
            const QString result = port == bda ? bdaResult : mx2Result;
            QCOMPARE(row.value(3), result);
            // Its own lines, each with its port, came before the summary.
            QVERIFY2(run.out.contains(QRegularExpression(
                         QStringLiteral("^%1: %2 \\(\\d+\\.\\d s\\)$").arg(QRegularExpression::escape(port), result),
                         QRegularExpression::MultilineOption)),
                     qPrintable(run.out));
        }
        // Columns 1 to 3: family, serial number and result.
        const QStringList row = summaryRow(run, other);
        QCOMPARE(row.mid(1, 3), (QStringList{"-", "-", "no unit"}));
        // Standard error holds the tool's own message, and nothing else.
        QCOMPARE(run.err, QStringLiteral("tarnwell-cli: %1: no answer from a unit on \"%1\" within 3 s\n").arg(other));
    }

    void identifyOfSeveralUnitsAsOneJsonArray()
    {
        const QString tk2 = startUnit(QStringLiteral("tk2Sv2"));
        const QString bda = startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("identify"), tk2, bda, QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QJsonParseError error;
        // Standard output is parsed as a whole, so a progress line or a table beside the JSON
        // would fail here. A document that is not an array gives an empty one, which the size
        // check catches.
        const QJsonArray units = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
        QCOMPARE(units.size(), 2);
        QStringList families;
        for (const QJsonValue &value : units) {
            const QJsonObject unit = value.toObject();
            QCOMPARE(unit[QStringLiteral("result")].toString(), QStringLiteral("done"));
            const QJsonObject identity = unit[QStringLiteral("output")].toObject();
            // Serial number and family appear both in the entry and in the command's own output
            // inside it; the two must agree.
            QCOMPARE(identity[QStringLiteral("serialNumber")].toString(),
                     unit[QStringLiteral("serialNumber")].toString());
            QCOMPARE(identity[QStringLiteral("family")].toString(), unit[QStringLiteral("family")].toString());
            families << unit[QStringLiteral("port")].toString() + QLatin1Char('=')
                            + unit[QStringLiteral("family")].toString();
        }
        // The bda unit is expected first though it was given second: the array does not follow the
        // order of the command line.
        QCOMPARE(families, (QStringList{bda + QStringLiteral("=bda"), tk2 + QStringLiteral("=tk2Sv2")}));
    }

    // Four units upgrade together; one goes silent halfway through its transfer.
    void aUnitThatStopsAnsweringFailsAloneWhileOthersUpgrade()
    {
        // ports[i] and m_units[i] are the same unit, as the list was empty when the case began.
        QStringList ports;
        for (const char *family : {"bda", "bda", "bda", "bda"})
            ports << startUnit(QString::fromLatin1(family));
        UnitProgram &silent = *m_units[1];
        // Sent before the tool starts; at full speed the transfer could be over before the poll
        // below sees it halfway.
        QVERIFY(silent.command(QStringLiteral("fw-delay 20"))); // a transfer of some seconds
        QProcess process;
        startCli(process, QStringList{QStringLiteral("upgrade")} + ports + QStringList{QStringLiteral("--yes")});
        // Halfway: the unit has stored some of the image's packets.
        while (storedPackets(silent) < 60 && process.state() == QProcess::Running)
            QTest::qWait(100);
        // Silence concerns the unit's port only. Its command channel still answers, and the status
        // query at the end of this case relies on that.
        QVERIFY(silent.command(QStringLiteral("silence on")));
        const Run run = finishCli(process);

        // One failed unit out of four is enough for exit code 3.
        QCOMPARE(run.exitCode, 3);
        for (qsizetype i = 0; i < ports.size(); ++i) {
            const QStringList row = summaryRow(run, ports[i]);
            if (i == 1) {
                // A few words in the table; the message in full after it.
                QCOMPARE(row.value(3), QStringLiteral("no answer"));
                QVERIFY2(
                    run.err.contains(ports[i] + QStringLiteral(": the unit stopped answering during the transfer")),
                    qPrintable(run.err));
                QVERIFY(!run.out.contains(ports[i] + QStringLiteral(": Upgrade applied")));
            } else {
                QCOMPARE(row.value(3), QStringLiteral("done"));
                QVERIFY2(run.out.contains(ports[i] + QStringLiteral(": Upgrade applied, device rebooting...")),
                         qPrintable(run.out));
            }
        }
        // Every other unit took the whole image and applied it.
        for (qsizetype i = 0; i < ports.size(); ++i) {
            // The units themselves are asked, so the outcome does not rest on what the tool
            // printed.
            QVERIFY(m_units[std::size_t(i)]->command(QStringLiteral("status")));
            const QString status = m_units[std::size_t(i)]->lines().constLast();
            // Checks both directions at once: the field must be there for units 0, 2 and 3 and
            // must be missing for unit 1.
            QCOMPARE(status.contains(QLatin1String("fw-apply=1")), i != 1);
        }
    }

    // Ctrl+C during the transfers stops each as the one-unit upgrade does: nothing is applied.
    void ctrlCStopsEveryTransfer()
    {
        QStringList ports;
        for (int i = 0; i < 2; ++i) {
            ports << startUnit(QStringLiteral("bda"));
            // back() is the unit started on the line before.
            QVERIFY(m_units.back()->command(QStringLiteral("fw-delay 20")));
        }
        QProcess process;
        startCli(process, QStringList{QStringLiteral("upgrade")} + ports + QStringList{QStringLiteral("--yes")});
        // Both transfers must be under way before the signal, or one unit could be stopped before
        // it had begun. The macro evaluates the condition again on each try, so the units are
        // asked afresh, for up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(storedPackets(*m_units[0]) > 10 && storedPackets(*m_units[1]) > 10, 30000);
        ::kill(pid_t(process.processId()), SIGINT);
        const Run run = finishCli(process);
        // A stopped upgrade ends with 1, unlike the 3 of a unit that stopped answering.
        QCOMPARE(run.exitCode, 1);
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(summaryRow(run, ports[qsizetype(i)]).value(3), QStringLiteral("stopped"));
            QVERIFY(m_units[i]->command(QStringLiteral("status")));
            const QString status = m_units[i]->lines().constLast();
            // Two separate signs: no image was applied, and the version the unit reports is still
            // 2.4.1.
            QVERIFY2(status.contains(QLatin1String("fw-apply=0")) && status.contains(QLatin1String("version=2.4.1")),
                     qPrintable(status));
        }
        QVERIFY2(run.err.contains(QLatin1String("the upgrade was stopped; the installed firmware is unchanged")),
                 qPrintable(run.err));
    }

    void allPortsNarrowedByTheirDescription()
    {
        const QString bda = startUnit(QStringLiteral("bda"));
        const QString mx2a = startUnit(QStringLiteral("mx2"));
        const QString mx2b = startUnit(QStringLiteral("mx2"));
        // --yes is needed because the tool has no terminal here to ask its question on.
        const Run run = cli({QStringLiteral("identify"), QStringLiteral("--all-ports"), QStringLiteral("--match"),
                             QStringLiteral("MX2"), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(summaryRow(run, mx2a).value(3), QStringLiteral("done"));
        QCOMPARE(summaryRow(run, mx2b).value(3), QStringLiteral("done"));
        // Searches the whole output, not just the table: the unmatched port may not be mentioned
        // at all.
        QVERIFY2(!run.out.contains(bda), qPrintable(run.out));
        // The bda unit's port was never opened.
        QVERIFY(m_units[0]->command(QStringLiteral("status")));
        // The spaces on both sides make this match a whole field and not part of a longer one.
        QVERIFY2(m_units[0]->lines().constLast().contains(QLatin1String(" modbus=0 ")),
                 qPrintable(m_units[0]->lines().constLast()));
    }

    void allPortsWithOneThatIsNoUnit()
    {
        const QString tk2 = startUnit(QStringLiteral("tk2Sv2"));
        const QString other = m_dir.filePath(QStringLiteral("adapter.sock"));
        NotAUnit notAUnit(other);
        QVERIFY(notAUnit.listening());
        // The adapter's port is not named here; its row in the table shows that the tool found it
        // by itself.
        const Run run = cli({QStringLiteral("status"), QStringLiteral("--all-ports"), QStringLiteral("--yes"),
                             QStringLiteral("--timeout"), QStringLiteral("2")});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(summaryRow(run, tk2).value(3), QStringLiteral("done"));
        QCOMPARE(summaryRow(run, other).value(3), QStringLiteral("no unit"));
    }

    // Standard input is a pipe: nobody can answer the question, so no port is opened.
    void allPortsWithoutATerminalNeedsYes()
    {
        // The returned port name is dropped: the tool is to find the port through --all-ports.
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("reboot"), QStringLiteral("--all-ports")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QLatin1String("pass --yes")), qPrintable(run.err));
        QVERIFY(m_units[0]->command(QStringLiteral("status")));
        QVERIFY2(m_units[0]->lines().constLast().contains(QLatin1String(" client=0 ")),
                 qPrintable(m_units[0]->lines().constLast()));
    }

    // Each unit writes its own report, named by its serial number.
    void reportsNamedByTheirUnits()
    {
        const QString bda = startUnit(QStringLiteral("bda"));
        const QString mx2 = startUnit(QStringLiteral("mx2"));
        const QString folder = m_dir.filePath(QStringLiteral("reports"));
        // The folder has to exist beforehand, since the tool refuses a missing one instead of
        // making it.
        QVERIFY(QDir().mkpath(folder));
        // Two patterns in one run: {serial} becomes the unit's serial number and {port} the port's
        // file name, so a port bda-1.sock gives report-bda-1.sock.json.
        const Run run = cli({QStringLiteral("report"), bda, mx2, QStringLiteral("--pdf"),
                             folder + QStringLiteral("/report-{serial}.pdf"), QStringLiteral("--json"),
                             folder + QStringLiteral("/report-{port}.json")});
        // Qt's notice of a drawing program without a runtime folder stays off standard error.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        for (const QString &port : {bda, mx2}) {
            // Taken from the table, so the check needs no serial number written into the test and
            // also ties the file's name to the row.
            const QString serial = summaryRow(run, port).value(2);
            QVERIFY(!serial.isEmpty());
            QFile pdf(folder + QStringLiteral("/report-%1.pdf").arg(serial));
            QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
            QVERIFY(pdf.read(5) == "%PDF-");
            QFile json(folder + QStringLiteral("/report-%1.json").arg(QFileInfo(port).fileName()));
            QVERIFY2(json.open(QIODevice::ReadOnly), qPrintable(json.fileName()));
            QVERIFY(json.readAll().contains(serial.toUtf8()));
        }
    }

    // One file name for several units, or a folder that is not there: refused before any port
    // is opened.
    void oneFileForSeveralUnitsIsRefused_data()
    {
        // The first word is the command (for settings, the first two). A %1 in a message stands
        // for the test's folder and is filled in by the test itself.
        QTest::addColumn<QStringList>("arguments"); // after the ports
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("allPorts");
        QTest::newRow("one CSV file") << QStringList{"record", "--csv", "night.csv"} << "--csv" << false;
        QTest::newRow("reports into a folder that is not there")
            << QStringList{"report", "--pdf", "missing/{serial}.pdf"}
            << "--pdf \"%1/missing/{serial}.pdf\": there is no folder \"%1/missing\"; make it first" << false;
        // The first file name is fine and only the second is not; the whole command must still be
        // refused.
        QTest::newRow("report data into a folder that is not there")
            << QStringList{"report", "--pdf", "{serial}.pdf", "--json", "missing/{serial}.json"}
            << "--json \"%1/missing/{serial}.json\": there is no folder" << false;
        QTest::newRow("settings into a folder that is not there, every port")
            << QStringList{"settings", "save", "missing/{serial}.json", "--all-ports", "--yes"}
            << "the settings file \"%1/missing/{serial}.json\": there is no folder" << true;
    }

    void oneFileForSeveralUnitsIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(bool, allPorts);
        const QString bda = startUnit(QStringLiteral("bda"));
        const QString mx2 = startUnit(QStringLiteral("mx2"));
        // The file names are in the test's folder; a settings file goes last, after the ports.
        for (QString &argument : arguments) {
            // A dot marks a file name: "night.csv" gets the folder in front, while "record" or
            // "--csv" stays as it is. A new row whose other arguments hold a dot would be altered
            // too.
            if (argument.contains(QLatin1Char('.')))
                argument = m_dir.filePath(argument);
        }
        // The command's words are taken off the front so that the ports can go between them and
        // the rest: "settings save", then both ports, then the file.
        QStringList command{arguments.takeFirst()};
        if (command.first() == QLatin1String("settings"))
            command << arguments.takeFirst();
        // With --all-ports among the arguments, no port is named.
        if (!allPorts)
            command << bda << mx2;
        const Run run = cli(command + arguments);
        QCOMPARE(run.exitCode, 2);
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One refusal for the whole command, not one per unit.
        QCOMPARE(lines.size(), 1);
        // replace() and not arg(), because the row "one CSV file" has no %1 in its message; it
        // also fills both places where a message names the folder twice.
        QVERIFY2(lines[0].contains(message.replace(QStringLiteral("%1"), m_dir.path())), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("night.csv"))));
        for (std::size_t i = 0; i < 2; ++i) {
            QVERIFY(m_units[i]->command(QStringLiteral("status")));
            QVERIFY2(m_units[i]->lines().constLast().contains(QLatin1String(" client=0 ")),
                     qPrintable(m_units[i]->lines().constLast()));
        }
    }

    // settings save on a bench: one file per unit through the pattern; one name for all is refused.
    void settingsSavedOnePerUnit()
    {
        const QString bda = startUnit(QStringLiteral("bda"));
        const QString mx2 = startUnit(QStringLiteral("mx2"));
        const QString single = m_dir.filePath(QStringLiteral("bench.json"));
        // The refusal is to point the user to the {serial} pattern, and no file may be left
        // behind.
        const Run refused = cli({QStringLiteral("settings"), QStringLiteral("save"), bda, mx2, single});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(QLatin1String("{serial}")), qPrintable(refused.err));
        QVERIFY(!QFileInfo::exists(single));

        const Run run = cli({QStringLiteral("settings"), QStringLiteral("save"), bda, mx2,
                             m_dir.filePath(QStringLiteral("bench-{serial}.json"))});
        QCOMPARE(run.exitCode, 0);
        for (const QString &port : {bda, mx2}) {
            const QString serial = summaryRow(run, port).value(2);
            QVERIFY(!serial.isEmpty());
            QFile file(m_dir.filePath(QStringLiteral("bench-%1.json").arg(serial)));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QVERIFY(file.readAll().contains(serial.toUtf8()));
        }

        // The bda unit's file on both: the unit of another family refuses it in one short line,
        // without a comparison of what it will not take; the table says it in a few words and
        // the message in full follows the table.
        const QString bdaFile = m_dir.filePath(QStringLiteral("bench-%1.json").arg(summaryRow(run, bda).value(2)));
        const Run apply = cli(
            {QStringLiteral("settings"), QStringLiteral("apply"), bda, mx2, bdaFile, QStringLiteral("--yes")});
        // The bda unit took its settings, yet the other unit's refusal sets the exit code.
        QCOMPARE(apply.exitCode, 2);
        QCOMPARE(summaryRow(apply, bda).value(3), QStringLiteral("done"));
        QCOMPARE(summaryRow(apply, mx2).value(3), QStringLiteral("other family"));
        // The colon leaves out the table's row, where spaces follow the port, so only the unit's
        // own result line is counted.
        const QStringList mx2Lines = apply.out.split(QLatin1Char('\n')).filter(mx2 + QStringLiteral(": "));
        QCOMPARE(mx2Lines.size(), 1);
        QVERIFY2(mx2Lines[0].contains(QRegularExpression(QStringLiteral(": other family \\(\\d+\\.\\d s\\)$"))),
                 qPrintable(mx2Lines[0]));
        // Giving arg() both values in one call fills them in a single pass, so a percent sign in
        // the first path cannot be taken for a marker.
        QCOMPARE(apply.err, QStringLiteral("tarnwell-cli: %1: %2: saved from a unit of the family bda; this unit is "
                                           "of the family mx2 (--allow-other-family applies what it has of the file); "
                                           "nothing was written\n")
                                .arg(mx2, bdaFile));
    }

    // Ctrl+C ends every unit's recording with its "stopped" row, and the ports are let go.
    void ctrlCStopsEveryUnitCleanly()
    {
        const QString bda = startUnit(QStringLiteral("bda"));
        const QString mx2 = startUnit(QStringLiteral("mx2"));
        QProcess process;
        startCli(process, {QStringLiteral("record"), bda, mx2, QStringLiteral("--csv"),
                           m_dir.filePath(QStringLiteral("night-{port}.csv"))});
        // Both recordings have rows beyond their header.
        auto rows = [this](const QString &port) {
            // A file that is not there yet counts as 0 rows, so the wait goes on instead of
            // failing.
            QFile file(m_dir.filePath(QStringLiteral("night-%1.csv").arg(QFileInfo(port).fileName())));
            return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
        };
        // Counts line ends: more than 2 means at least three complete lines in each file before
        // the signal is sent.
        QTRY_VERIFY_WITH_TIMEOUT(rows(bda) > 2 && rows(mx2) > 2, 20000);
        ::kill(pid_t(process.processId()), SIGINT);
        const Run run = finishCli(process);
        QCOMPARE(run.err, QString());
        // Ctrl+C is the ordinary way to end a recording: exit code 0 and an empty standard error,
        // where a stopped upgrade gives 1 and a message.
        QCOMPARE(run.exitCode, 0);
        for (const QString &port : {bda, mx2}) {
            QFile file(m_dir.filePath(QStringLiteral("night-%1.csv").arg(QFileInfo(port).fileName())));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Without trimmed() the final line end would leave an empty last element, and last()
            // would not be the "stopped" row.
            const QByteArrayList lines = file.readAll().trimmed().split('\n');
            QVERIFY2(lines.last().contains("stopped by the user"), lines.last().constData());
            QCOMPARE(summaryRow(run, port).value(3), QStringLiteral("done"));
        }
        // A second run on the same two ports succeeds only if the first one has released them.
        QCOMPARE(cli({QStringLiteral("identify"), bda, mx2}).exitCode, 0);
    }
};

// No graphical application is made, so the test runs without a display; the core application still
// provides the event loop that NotAUnit and the waits depend on.
QTEST_GUILESS_MAIN(TestSeveralUnitsEndToEnd)
#include "test_severalunits_e2e.moc"
