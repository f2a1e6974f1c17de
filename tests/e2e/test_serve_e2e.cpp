// tarnwell-cli serve against simulated units of every family, each in a process of its own
// behind a port of the vserial library: what each path answers, the limits that keep a slow
// client from holding the server, promtool's check of the live text, a unit in restricted mode,
// and --all-ports leaving alone a port where no unit answers.

#include "httpclient.h"
#include "unitprocess.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The value of the first series of the family whose labels hold every pair; none when absent.
std::optional<double> metricValue(const QByteArray &text, const QByteArray &family,
                                  const QList<QPair<QByteArray, QByteArray>> &labels = {})
{
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(family + '{') && !line.startsWith(family + ' '))
            continue;
        const bool all = std::all_of(labels.begin(), labels.end(), [&line](const auto &label) {
            return line.contains(label.first + "=\"" + label.second + '"');
        });
        if (all)
            return line.mid(line.lastIndexOf(' ') + 1).toDouble();
    }
    return std::nullopt;
}

// The unit families and their simulated units' serial numbers.
struct Family
{
    const char *name;
    const char *serial;
};
const Family kFamilies[] = {{"bda", "BD23110457"}, {"tk2Sv2", "TK24020981"}, {"mx2", "MX24031502"}};

} // namespace

class TestServeE2e : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<UnitProcess>> m_units;
    QProcess m_serve;
    int m_port = -1;

    QString portOf(int index) const { return m_units[std::size_t(index)]->port(); }

    // Scrapes /metrics until ready() holds for its text (30 s at most); the last text.
    QByteArray metricsWhen(const std::function<bool(const QByteArray &)> &ready)
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray text;
        while (clock.elapsed() < 30000) {
            text = httpGet(m_port, "/metrics").body;
            if (ready(text))
                return text;
            QTest::qWait(200);
        }
        return text;
    }

    // Once every unit is up with its readings (the first test waits for that).
    QByteArray whenAllServed()
    {
        return metricsWhen([](const QByteArray &t) {
            return std::all_of(std::begin(kFamilies), std::end(kFamilies), [&t](const Family &family) {
                return metricValue(t, "tarnwell_up", {{"serial", family.serial}}) == 1.0
                       && metricValue(t, "tarnwell_supply_volts", {{"serial", family.serial}, {"rail", "line"}});
            });
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStringList ports;
        for (const Family &family : kFamilies) {
            const QString port = m_dir.filePath(QString::fromLatin1(family.name) + QStringLiteral(".sock"));
            m_units.push_back(std::make_unique<UnitProcess>(port, QString::fromLatin1(family.name)));
            QVERIFY(m_units.back()->started());
            ports << port;
        }
        startCli(m_serve, m_dir.path(),
                 QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}
                     + ports);
        m_port = servedPort(m_serve);
        QVERIFY2(m_port > 0, m_serve.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        m_serve.terminate();
        if (!m_serve.waitForFinished(5000))
            m_serve.kill();
    }

    // Every unit is served under its serial number and port, with its identity; promtool,
    // Prometheus's own checker, finds nothing to say on the text.
    void everyFamilyServed()
    {
        const QByteArray text = whenAllServed();
        for (int i = 0; i < 3; ++i) {
            const Family &family = kFamilies[i];
            QVERIFY2(metricValue(text, "tarnwell_up", {{"serial", family.serial}, {"port", portOf(i).toUtf8()}}) == 1.0,
                     text.constData());
            QCOMPARE(metricValue(text, "tarnwell_unit_info", {{"serial", family.serial}, {"family", family.name}}),
                     1.0);
        }
        QCOMPARE(metricValue(text, "tarnwell_alarm_active", {{"serial", "TK24020981"}, {"alarm", "poeUndervoltage"}}),
                 1.0);
        QVERIFY(!text.contains("NaN"));

        // The README's table of metrics names every family served.
        QFile readme(besideProgram(TW_README));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QByteArray documented = readme.readAll();
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("# TYPE ")) {
                const QByteArray family = line.split(' ').value(2);
                QVERIFY2(documented.contains("| `" + family + "` |"), family.constData());
            }
        }

        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (promtool.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("promtool is missing (scripts/install-deps.sh --tests installs it)");
            QSKIP("promtool is not installed");
        }
        QProcess check;
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        check.write(text);
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(said.trimmed().isEmpty(), said.constData());
        QCOMPARE(check.exitCode(), 0);
    }

    // Only reading is served: an unknown path is 404, another method than GET or HEAD is 405;
    // /probe serves one unit, by serial number or port.
    void paths_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("holds");
        QTest::addColumn<QByteArray>("lacks");
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/metrics/x") << 404 << QByteArray()
                                      << QByteArray();
        QTest::newRow("a file") << QByteArray("GET") << QByteArray("/../../etc/passwd") << 404 << QByteArray()
                                << QByteArray("root:");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("/metrics") << 405 << QByteArray() << QByteArray();
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("/") << 405 << QByteArray() << QByteArray();
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/probe?target=BD23110457") << 405 << QByteArray()
                                << QByteArray();
        QTest::newRow("no target") << QByteArray("GET") << QByteArray("/probe") << 400 << QByteArray() << QByteArray();
        QTest::newRow("unknown target") << QByteArray("GET") << QByteArray("/probe?target=XX1") << 404 << QByteArray()
                                        << QByteArray();
        QTest::newRow("probe by serial") << QByteArray("GET") << QByteArray("/probe?target=MX24031502") << 200
                                         << QByteArray("tarnwell_up{serial=\"MX24031502\"") << QByteArray("BD23110457");
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/metrics") << 200 << QByteArray() << QByteArray("#");
        QTest::newRow("index") << QByteArray("GET") << QByteArray("/") << 200
                               << QByteArray("<a href=\"/probe?target=TK24020981\">") << QByteArray();
    }
    void paths()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, holds);
        QFETCH(QByteArray, lacks);
        whenAllServed();
        const HttpAnswer answer = httpGet(m_port, target, method);
        QTEST(answer.status, "status");
        QVERIFY2(answer.body.contains(holds), answer.body.constData());
        if (!lacks.isEmpty())
            QVERIFY2(!answer.body.contains(lacks), answer.body.constData());
        if (answer.status == 405)
            QVERIFY2(answer.headers.contains("Allow: GET, HEAD"), answer.headers.constData());
    }

    // The probe takes a port too, as Prometheus sends it (form-encoded).
    void probeByPort()
    {
        whenAllServed();
        const QByteArray port = QUrl::toPercentEncoding(portOf(0));
        const HttpAnswer answer = httpGet(m_port, "/probe?target=" + port);
        QCOMPARE(answer.status, 200);
        QCOMPARE(metricValue(answer.body, "tarnwell_up", {{"serial", "BD23110457"}}), 1.0);
        QVERIFY(!answer.body.contains("TK24020981"));
    }

    // A request larger than the cap is refused; clients that connect and send half a request
    // fill every connection the server serves at once, yet each is cut off after the read
    // time-out, and the scrape queued behind them is answered.
    void slowClientsCannotHoldIt()
    {
        const HttpAnswer huge = httpRequest(
            m_port, "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + QByteArray(20000, 'a') + "\r\n\r\n");
        QVERIFY2(huge.status != 200, huge.headers.constData());

        std::vector<std::unique_ptr<QTcpSocket>> halfOpen;
        for (int i = 0; i < 8; ++i) {
            halfOpen.push_back(std::make_unique<QTcpSocket>());
            halfOpen.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
            QVERIFY(halfOpen.back()->waitForConnected(5000));
            halfOpen.back()->write("GET /metrics HTTP/1.1\r\nHost: 127.0");
            QVERIFY(halfOpen.back()->waitForBytesWritten(5000));
        }
        const HttpAnswer scrape = httpGet(m_port, "/metrics");
        QCOMPARE(scrape.status, 200);
        for (const std::unique_ptr<QTcpSocket> &client : halfOpen) {
            // Closed by the server, not by us.
            QVERIFY(client->state() == QAbstractSocket::UnconnectedState || client->waitForDisconnected(20000));
        }
    }

    // An mx2 that goes over to USB power offers only the screens that stay safe: its identity,
    // tarnwell_up and alarms alone are served, and its readings come back with line power.
    void restrictedMode()
    {
        UnitProcess &mx2 = *m_units[2];
        QVERIFY(mx2.reply("power usb").startsWith(QLatin1String("ok")));
        const auto restricted = [](const QByteArray &t) {
            return metricValue(t, "tarnwell_up", {{"serial", "MX24031502"}}) == 1.0
                   && metricValue(t, "tarnwell_alarms_active", {{"serial", "MX24031502"}})
                   && !metricValue(t, "tarnwell_supply_volts", {{"serial", "MX24031502"}});
        };
        QByteArray text = metricsWhen(restricted);
        QVERIFY2(restricted(text), text.constData());
        QCOMPARE(metricValue(text, "tarnwell_unit_info", {{"serial", "MX24031502"}}), 1.0);
        QVERIFY(metricValue(text, "tarnwell_supply_volts", {{"serial", "BD23110457"}}));

        QVERIFY(mx2.reply("power main").startsWith(QLatin1String("ok")));
        text = metricsWhen([](const QByteArray &t) {
            return metricValue(t, "tarnwell_supply_volts", {{"serial", "MX24031502"}}).has_value();
        });
        QVERIFY(metricValue(text, "tarnwell_supply_volts", {{"serial", "MX24031502"}, {"rail", "line"}}));
    }

    // A unit that falls silent is 0 once the session has given it the silence time, with none of
    // its readings served; when it answers again it is 1, with one reconnection counted.
    void silentUnitGoesDown()
    {
        UnitProcess &bda = *m_units[0];
        QVERIFY(metricsWhen([](const QByteArray &t) {
                    return metricValue(t, "tarnwell_up", {{"serial", "BD23110457"}}) == 1.0;
                }).size()
                > 0);
        QVERIFY(bda.reply("silence on").startsWith(QLatin1String("ok")));
        const auto down = [](const QByteArray &t) {
            return metricValue(t, "tarnwell_up", {{"serial", "BD23110457"}}) == 0.0;
        };
        QByteArray text = metricsWhen(down);
        QVERIFY2(down(text), text.constData());
        QVERIFY(!metricValue(text, "tarnwell_supply_volts", {{"serial", "BD23110457"}}));
        QVERIFY(!metricValue(text, "tarnwell_alarms_active", {{"serial", "BD23110457"}}));
        QCOMPARE(metricValue(text, "tarnwell_unit_info", {{"serial", "BD23110457"}}), 1.0);
        QCOMPARE(metricValue(text, "tarnwell_up", {{"serial", "TK24020981"}}), 1.0);

        QVERIFY(bda.reply("silence off").startsWith(QLatin1String("ok")));
        text = metricsWhen([](const QByteArray &t) {
            return metricValue(t, "tarnwell_up", {{"serial", "BD23110457"}}) == 1.0
                   && metricValue(t, "tarnwell_supply_volts", {{"serial", "BD23110457"}});
        });
        QCOMPARE(metricValue(text, "tarnwell_reconnects_total", {{"serial", "BD23110457"}}), 1.0);
    }

    // What serve is given wrongly ends it at once with exit code 2 and one line that says why,
    // before any port is opened.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing to serve") << QStringList{} << "give the ports to serve";
        QTest::newRow("ports and --all-ports") << QStringList{"COM1", "--all-ports"} << "one of them";
        QTest::newRow("--match alone") << QStringList{"COM1", "--match", "USB"} << "--match narrows --all-ports";
        QTest::newRow("no such demo") << QStringList{"--demo", "Nope"} << "no demo model \"Nope\"";
        QTest::newRow("a name, not an address")
            << QStringList{"--demo", "Coaxer", "--listen", "localhost:9847"} << "--listen takes ADDRESS:PORT";
        QTest::newRow("no port") << QStringList{"--demo", "Coaxer", "--listen", "127.0.0.1"} << "--listen takes";
        QTest::newRow("port out of range")
            << QStringList{"--demo", "Coaxer", "--listen", "127.0.0.1:70000"} << "--listen takes";
        QTest::newRow("IPv6") << QStringList{"--demo", "Coaxer", "--listen", "[::1]:9847"} << "--listen takes";
        QTest::newRow("not an address") << QStringList{"--demo", "Coaxer", "--listen", "300.0.0.1:9847"}
                                        << "--listen takes";
        QTest::newRow("the firmware screen polls nothing")
            << QStringList{"--demo", "Coaxer", "--screen", "firmware"} << "no screen \"firmware\"";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        const CliRun run = runCli(m_dir.path(), QStringList{QStringLiteral("serve")} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }

    // An address already taken is said as such.
    void addressTaken()
    {
        const CliRun run = runCli(m_dir.path(),
                                  {QStringLiteral("serve"), QStringLiteral("--demo"), QStringLiteral("Coaxer"),
                                   QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(m_port)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("tarnwell-cli: cannot listen on 127.0.0.1:%1: ").arg(m_port)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("in use")), qPrintable(run.err));
    }

    // --all-ports --match serves only the ports whose description holds the text: another
    // port is never opened.
    void allPortsMatch()
    {
        QTemporaryDir dir;
        UnitProcess bda(dir.filePath(QStringLiteral("a.sock")), QStringLiteral("bda"));
        UnitProcess tk2(dir.filePath(QStringLiteral("b.sock")), QStringLiteral("tk2Sv2"));
        QVERIFY(bda.started() && tk2.started());
        QProcess serve;
        startCli(serve, dir.path(),
                 {QStringLiteral("serve"), QStringLiteral("--all-ports"), QStringLiteral("--match"),
                  QStringLiteral("simulated BDA"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        const int port = servedPort(serve);
        QVERIFY(port > 0);
        QVERIFY(!waitForOutputLine(serve, QStringLiteral("a.sock: unit BD23110457 (bda) answers")).isEmpty());
        const HttpAnswer answer = httpGet(port, "/metrics");
        QCOMPARE(metricValue(answer.body, "tarnwell_up", {{"serial", "BD23110457"}}), 1.0);
        QVERIFY(!answer.body.contains("b.sock"));
        QCOMPARE(tk2.statusValue(QStringLiteral("modbus")), 0);
        serve.terminate();
        QVERIFY(serve.waitForFinished(5000));
    }

    // --all-ports tries a port where nothing answers once, then leaves it alone; a unit
    // plugged in later is found by the next look at the ports.
    void allPortsLeaveANonUnitAlone()
    {
        QTemporaryDir dir;
        UnitProcess silent(dir.filePath(QStringLiteral("silent.sock")), QStringLiteral("bda"));
        QVERIFY(silent.started());
        QVERIFY(silent.reply("silence on").startsWith(QLatin1String("ok")));
        QProcess serve;
        startCli(serve, dir.path(),
                 {QStringLiteral("serve"), QStringLiteral("--all-ports"), QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1:0")});
        const int port = servedPort(serve);
        QVERIFY(port > 0);
        QVERIFY(!waitForOutputLine(serve, QStringLiteral("silent.sock: no unit answers")).isEmpty());
        const int sent = silent.statusValue(QStringLiteral("modbus"));
        QVERIFY(sent > 0);

        UnitProcess later(dir.filePath(QStringLiteral("later.sock")), QStringLiteral("tk2Sv2"));
        QVERIFY(later.started());
        QVERIFY(!waitForOutputLine(serve, QStringLiteral("later.sock: unit TK24020981 (tk2Sv2) answers")).isEmpty());
        QCOMPARE(silent.statusValue(QStringLiteral("modbus")), sent);
        const HttpAnswer answer = httpGet(port, "/metrics");
        QCOMPARE(metricValue(answer.body, "tarnwell_up", {{"serial", "TK24020981"}}), 1.0);
        QVERIFY(!answer.body.contains("silent.sock"));
        serve.terminate();
        QVERIFY(serve.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestServeE2e)
#include "test_serve_e2e.moc"
