// A real Prometheus server scrapes tarnwell-cli serve and two simulated units, configured with
// the README's two configurations as written there (only the exporter's port and a 1 s scrape
// interval are put in); its query API then has both units' line voltage and tarnwell_up, which
// falls to 0 when a unit is unplugged and comes back to 1 when it is plugged in again.

#include "httpclient.h"
#include "session/channelrouter.h"
#include "unitprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kScrapeMs = 1000;

// The fenced yaml blocks of the README's section on Prometheus, in order.
QStringList readmeConfigurations()
{
    QFile readme(besideProgram(TW_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## Live readings for Prometheus\n"));
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = text.mid(start, end - start);
    QStringList blocks;
    const QRegularExpression fence(QStringLiteral("```yaml\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &match : fence.globalMatch(section))
        blocks << match.captured(1);
    return blocks;
}

} // namespace

class TestPrometheusE2e : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<UnitProcess> m_bda;
    std::unique_ptr<UnitProcess> m_mx2;
    QProcess m_serve;
    QProcess m_prometheus;
    int m_prometheusPort = -1;

    // The query's result vector; empty when the query failed.
    QJsonArray query(const QString &promql)
    {
        const HttpAnswer answer = httpGet(m_prometheusPort, "/api/v1/query?query=" + QUrl::toPercentEncoding(promql));
        const QJsonObject reply = QJsonDocument::fromJson(answer.body).object();
        return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("result")).toArray();
    }

    // Asks Prometheus until every series of the query has the value, and there are `count` of
    // them (or the time runs out); the milliseconds it took, or -1.
    qint64 waitForValue(const QString &promql, int count, const QString &value, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QJsonArray result = query(promql);
            const bool all = std::all_of(result.begin(), result.end(), [&value](const QJsonValue &series) {
                return series.toObject().value(QStringLiteral("value")).toArray().at(1).toString() == value;
            });
            if (result.size() == count && all)
                return clock.elapsed();
            QTest::qWait(100);
        }
        qWarning("%s: %s", qPrintable(promql), QJsonDocument(query(promql)).toJson(QJsonDocument::Compact).constData());
        return -1;
    }

private slots:
    void initTestCase()
    {
        const QString prometheus = QStandardPaths::findExecutable(QStringLiteral("prometheus"));
        if (prometheus.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("prometheus is missing (scripts/install-deps.sh --tests installs it)");
            QSKIP("prometheus is not installed");
        }
        QVERIFY(m_dir.isValid());
        m_bda = std::make_unique<UnitProcess>(m_dir.filePath(QStringLiteral("bda.sock")), QStringLiteral("bda"));
        m_mx2 = std::make_unique<UnitProcess>(m_dir.filePath(QStringLiteral("mx2.sock")), QStringLiteral("mx2"));
        QVERIFY(m_bda->started());
        QVERIFY(m_mx2->started());
        startCli(m_serve, m_dir.path(),
                 {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), m_bda->port(),
                  m_mx2->port()});
        const int exporterPort = servedPort(m_serve);
        QVERIFY(exporterPort > 0);

        // The README's configurations, the one and the multi-target, as jobs of one file.
        const QStringList blocks = readmeConfigurations();
        QCOMPARE(blocks.size(), 2);
        QString configuration = QStringLiteral("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n");
        for (const QString &block : blocks) {
            QVERIFY(block.startsWith(QLatin1String("scrape_configs:\n")));
            configuration += configuration.contains(QLatin1String("scrape_configs:"))
                                 ? block.mid(block.indexOf(QLatin1Char('\n')) + 1)
                                 : block;
        }
        QVERIFY(configuration.contains(QLatin1String("127.0.0.1:9847")));
        configuration.replace(QStringLiteral("127.0.0.1:9847"), QStringLiteral("127.0.0.1:%1").arg(exporterPort));
        QFile file(m_dir.filePath(QStringLiteral("prometheus.yml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(configuration.toUtf8());
        file.close();

        m_prometheusPort = freeLoopbackPort();
        m_prometheus.setProcessChannelMode(QProcess::MergedChannels);
        m_prometheus.start(prometheus, {QStringLiteral("--config.file=") + file.fileName(),
                                        QStringLiteral("--storage.tsdb.path=") + m_dir.filePath(QStringLiteral("data")),
                                        QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_prometheusPort)});
        QVERIFY(m_prometheus.waitForStarted());
        QVERIFY2(!waitForOutputLine(m_prometheus, QStringLiteral("Server is ready to receive web requests")).isEmpty(),
                 m_prometheus.readAll().constData());
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {&m_prometheus, &m_serve}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
        }
    }

    // Both units' line voltage and tarnwell_up 1, through both configurations.
    void bothUnitsScraped()
    {
        QVERIFY(waitForValue(QStringLiteral("tarnwell_up{job=\"tarnwell\"}"), 2, QStringLiteral("1"), 30000) >= 0);
        const QJsonArray volts = query(QStringLiteral("tarnwell_supply_volts{job=\"tarnwell\",rail=\"line\"}"));
        QCOMPARE(volts.size(), 2);
        QStringList serials;
        for (const QJsonValue &series : volts) {
            const QJsonObject object = series.toObject();
            serials << object.value(QStringLiteral("metric")).toObject().value(QStringLiteral("serial")).toString();
            const double value = object.value(QStringLiteral("value")).toArray().at(1).toString().toDouble();
            QVERIFY2(value > 20 && value < 60, qPrintable(QString::number(value)));
        }
        serials.sort();
        QCOMPARE(serials, QStringList({QStringLiteral("BD23110457"), QStringLiteral("MX24031502")}));

        // The multi-target job: one target per unit, with the labels the configuration gives.
        QVERIFY(waitForValue(QStringLiteral("tarnwell_up{job=\"tarnwell-units\",site=\"shaft-4\",position=\"level-2\","
                                            "serial=\"MX24031502\"}"),
                             1, QStringLiteral("1"), 30000)
                >= 0);
        QVERIFY(waitForValue(QStringLiteral("count(tarnwell_supply_volts{job=\"tarnwell-units\",rail=\"line\"})"), 1,
                             QStringLiteral("2"), 30000)
                >= 0);
    }

    // Unplugged, the unit is 0 within the silence time and one scrape; plugged in again, 1.
    void unplugAndPlugAgain()
    {
        const QString mx2Up = QStringLiteral("tarnwell_up{job=\"tarnwell\",serial=\"MX24031502\"}");
        QVERIFY(waitForValue(mx2Up, 1, QStringLiteral("1"), 30000) >= 0);
        QVERIFY(m_mx2->reply("unplug").startsWith(QLatin1String("ok")));
        QVERIFY(waitForValue(mx2Up, 1, QStringLiteral("0"), ChannelRouter::kSilenceMs + kScrapeMs) >= 0);
        QCOMPARE(query(QStringLiteral("tarnwell_up{job=\"tarnwell\",serial=\"BD23110457\"}"))
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("value"))
                     .toArray()
                     .at(1)
                     .toString(),
                 QStringLiteral("1"));

        QVERIFY(m_mx2->reply("plug").startsWith(QLatin1String("ok")));
        QVERIFY(waitForValue(mx2Up, 1, QStringLiteral("1"), 30000) >= 0);
        QVERIFY(waitForValue(QStringLiteral("tarnwell_reconnects_total{job=\"tarnwell\",serial=\"MX24031502\"}"), 1,
                             QStringLiteral("1"), 30000)
                >= 0);
    }
};

QTEST_GUILESS_MAIN(TestPrometheusE2e)
#include "test_prometheus_e2e.moc"
