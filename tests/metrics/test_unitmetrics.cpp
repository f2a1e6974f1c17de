// A unit's series for Prometheus: named by rule from the table of values, with the base unit in
// the name and the place on the unit as a label; only the polled values of a unit that answers,
// never one the unit reports as not available; the identity, tarnwell_up and the alarms alone
// for a unit in restricted mode. Units are simulated ones and the demo models, in virtual time.

#include "metrics/exposition.h"
#include "metrics/metricnames.h"
#include "metrics/unitmetrics.h"
#include "model/screenindex.h"
#include "session/screenpolls.h"
#include "support/simulatedline.h"
#include "views/activealarms.h"

#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <set>

using Labels = std::map<std::string, std::string>;

namespace {

// One series of a scrape: its family, its labels and its value.
struct Series
{
    std::string family;
    Labels labels;
    double value;
};

std::vector<Series> seriesOf(const std::vector<prometheus::MetricFamily> &families)
{
    std::vector<Series> out;
    for (const prometheus::MetricFamily &family : families) {
        for (const prometheus::ClientMetric &metric : family.metric) {
            Labels labels;
            for (const auto &label : metric.label)
                labels[label.name] = label.value;
            const double value = family.type == prometheus::MetricType::Counter ? metric.counter.value
                                                                                : metric.gauge.value;
            out.push_back({family.name, labels, value});
        }
    }
    return out;
}

// The series of the family whose labels hold all of these; none, or the value.
std::optional<double> valueOf(const std::vector<Series> &series, const std::string &family, const Labels &wanted = {})
{
    for (const Series &one : series) {
        if (one.family != family)
            continue;
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&one](const auto &label) {
            const auto found = one.labels.find(label.first);
            return found != one.labels.end() && found->second == label.second;
        });
        if (all)
            return one.value;
    }
    return std::nullopt;
}

UnitScrape scrapeOf(const QString &port, int screen = TabIndex::overview)
{
    UnitScrape scrape;
    scrape.port = port;
    scrape.up = true;
    const std::span<const PolledBlock> blocks = screenPolls(screen);
    scrape.polled.assign(blocks.begin(), blocks.end());
    return scrape;
}

// A simulated unit of the family, identified and polled by the Overview for a few seconds.
std::unique_ptr<SimulatedLine> polledUnit(UnitFamily family, const std::function<void(SimulatedLine &)> &before = {})
{
    auto line = std::make_unique<SimulatedLine>(family, before);
    line->run(2);
    line->session->showScreen(TabIndex::overview);
    line->run(3);
    return line;
}

std::unique_ptr<SimulatedLine> polledDemo(const QString &model)
{
    auto line = std::make_unique<SimulatedLine>(model);
    line->session->showScreen(TabIndex::overview);
    line->run(3);
    return line;
}

std::set<std::string> familyNames(const std::vector<prometheus::MetricFamily> &families)
{
    std::set<std::string> out;
    for (const prometheus::MetricFamily &family : families)
        out.insert(family.name);
    return out;
}

} // namespace

class TestUnitMetrics : public QObject
{
    Q_OBJECT
private slots:
    // The rule at work on a value of each kind of path; the scale brings the record's unit to
    // the base unit.
    void names_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<double>("scale");
        QTest::newRow("rail") << "unit.rails.lineVoltage"
                              << "tarnwell_supply_volts"
                              << "rail=line" << 1.0;
        QTest::newRow("rail current") << "unit.rails.downlinkSubsystemCurrent"
                                      << "tarnwell_supply_amperes"
                                      << "rail=downlink_subsystem" << 1.0;
        QTest::newRow("path") << "amplifier.gainControl.uplink.gain"
                              << "tarnwell_gain_control_gain_db"
                              << "path=uplink" << 1.0;
        QTest::newRow("path in the field") << "network.vhf.downlinkBaseFrequency"
                                           << "tarnwell_vhf_base_frequency_hertz"
                                           << "path=downlink" << 1.0;
        QTest::newRow("measuring point") << "amplifier.rfPower.output.power"
                                         << "tarnwell_rf_power_dbm"
                                         << "point=output" << 1.0;
        QTest::newRow("EoC interface") << "network.ethernet.eoc2.rxSpeed"
                                       << "tarnwell_ethernet_eoc_rx_speed_bytes_per_second"
                                       << "eoc=2" << 125000.0;
        QTest::newRow("switch port") << "network.ethernet.ethSwitch.ports[2].linkUp"
                                     << "tarnwell_ethernet_switch_port_link_up"
                                     << "switch_port=3" << 1.0;
        QTest::newRow("threshold") << "amplifier.thresholds.t4"
                                   << "tarnwell_rf_power_threshold_dbm"
                                   << "threshold=4" << 1.0;
        QTest::newRow("task") << "unit.taskMemory.HEAP"
                              << "tarnwell_task_memory_free"
                              << "task=HEAP" << 1.0;
        QTest::newRow("milliseconds") << "network.ble.beacon.advertisingInterval"
                                      << "tarnwell_ble_beacon_advertising_interval_seconds"
                                      << "" << 0.001;
        QTest::newRow("percent") << "unit.environment.humidity"
                                 << "tarnwell_environment_humidity_ratio"
                                 << "" << 0.01;
        QTest::newRow("temperature") << "unit.environment.temperature"
                                     << "tarnwell_environment_temperature_celsius"
                                     << "" << 1.0;
        QTest::newRow("seconds") << "unit.uptime"
                                 << "tarnwell_uptime_seconds"
                                 << "" << 1.0;
        QTest::newRow("a word once") << "network.ble.blePresent"
                                     << "tarnwell_ble_present"
                                     << "" << 1.0;
    }
    void names()
    {
        QFETCH(QString, path);
        QFETCH(QString, labels);
        const std::optional<MetricName> name = metricName(deviceValue(path));
        QVERIFY(name);
        QTEST(QString::fromStdString(name->family()), "family");
        QStringList got;
        for (const auto &[label, value] : name->labels)
            got << QString::fromStdString(label + "=" + value);
        QCOMPARE(got.join(QLatin1Char(',')), labels);
        QTEST(name->scale, "scale");
        QVERIFY(!metricHelp(*name).empty());
        // Only the labels of the values the family gathers.
        QVERIFY(
            !QString::fromStdString(metricHelp(*metricName(deviceValue(QStringLiteral("unit.rails.supplyCurrent")))))
                 .contains(QStringLiteral("Line voltage")));
    }

    // An enumeration is a state label with value 1, under a name without a unit.
    void enumerationIsAState()
    {
        const auto line = polledDemo(QStringLiteral("Fourway 2"));
        const std::vector<Series> series = seriesOf(unitMetrics(line->state, scrapeOf(QStringLiteral("Fourway 2"))));
        QCOMPARE(valueOf(series, "tarnwell_ethernet_switch_port_speed", {{"switch_port", "2"}, {"state", "mbps1000"}}),
                 1.0);
        QVERIFY(!valueOf(series, "tarnwell_ethernet_switch_port_speed_bytes_per_second"));
    }

    // Every value a unit of each family (and each demo) reports as a number, a flag or an
    // enumeration has a name; no two values of a unit make the same series; every series
    // carries the unit's serial number and port.
    void everyReadingOnce_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("demo");
        QTest::newRow("bda") << int(UnitFamily::bda) << "";
        QTest::newRow("tk2Sv2") << int(UnitFamily::tk2Sv2) << "";
        QTest::newRow("mx2") << int(UnitFamily::mx2) << "";
        QTest::newRow("demo Coaxer") << -1 << "Coaxer";
        QTest::newRow("demo Coaxer+Ethernet") << -1 << "Coaxer+Ethernet";
        QTest::newRow("demo Fourway 2") << -1 << "Fourway 2";
    }
    void everyReadingOnce()
    {
        QFETCH(int, family);
        QFETCH(QString, demo);
        const auto line = demo.isEmpty() ? polledUnit(UnitFamily(family)) : polledDemo(demo);
        const DeviceState &state = line->state;
        int numbers = 0;
        for (const DeviceValue &value : deviceValues()) {
            const RecordValue reading = value.get(state);
            const bool served = std::holds_alternative<bool>(reading) || std::holds_alternative<qint64>(reading)
                                || std::holds_alternative<double>(reading)
                                || std::holds_alternative<EnumValue>(reading);
            if (!served || !listedFor(value, state))
                continue;
            ++numbers;
            QVERIFY2(metricName(value), qPrintable(value.path));
        }
        QVERIFY(numbers > 30);
        const std::vector<Series> series = seriesOf(unitMetrics(state, scrapeOf(QStringLiteral("COM7"))));
        std::set<std::pair<std::string, Labels>> seen;
        for (const Series &one : series) {
            QVERIFY2(seen.insert({one.family, one.labels}).second, one.family.c_str());
            QCOMPARE(one.labels.at("port"), std::string("COM7"));
            QCOMPARE(QString::fromStdString(one.labels.at("serial")), *state.unit.identity.serialNumber);
        }
        QCOMPARE(valueOf(series, "tarnwell_up"), 1.0);
        QCOMPARE(valueOf(series, "tarnwell_supply_volts", {{"rail", "line"}}),
                 std::round(*state.unit.rails.lineVoltage * 100) / 100);
        const Labels info{{"family", enumName(state.family).toStdString()},
                          {"part_number", state.unit.identity.partNumber->toStdString()},
                          {"firmware", state.unit.identity.firmwareVersion->toStdString()}};
        QCOMPARE(valueOf(series, "tarnwell_unit_info", info), 1.0);
    }

    // A value the unit reports as not available is absent from the record, and so from the
    // scrape: never a number in its place. So is a value of a block not polled now.
    void absentOrUnpolledLeftOut()
    {
        const auto line = polledUnit(UnitFamily::bda);
        DeviceState &state = line->state;
        QVERIFY(valueOf(seriesOf(unitMetrics(state, scrapeOf(QStringLiteral("COM7")))), "tarnwell_supply_volts",
                        {{"rail", "line"}}));
        state.unit.rails.lineVoltage.reset();
        // In the base unit with the unit's own decimals, not a product's rounding error.
        state.unit.environment.humidity = 0.7;
        state.amplifier.gainControl.downlink.gain = std::numeric_limits<double>::quiet_NaN();
        const std::vector<Series> series = seriesOf(unitMetrics(state, scrapeOf(QStringLiteral("COM7"))));
        QVERIFY(!valueOf(series, "tarnwell_supply_volts", {{"rail", "line"}}));
        QVERIFY(valueOf(series, "tarnwell_supply_volts", {{"rail", "radio"}}));
        QVERIFY(!valueOf(series, "tarnwell_gain_control_gain_db", {{"path", "downlink"}}));
        QVERIFY(valueOf(series, "tarnwell_environment_humidity_ratio") == 0.007); // exactly, not fuzzily
        QVERIFY(valueOf(series, "tarnwell_gain_control_gain_db", {{"path", "uplink"}}));

        // The Alarms screen polls no rails: what was read of them before is not served.
        const std::vector<Series> alarmsOnly = seriesOf(
            unitMetrics(state, scrapeOf(QStringLiteral("COM7"), TabIndex::alarms)));
        QVERIFY(!valueOf(alarmsOnly, "tarnwell_supply_volts"));
        QVERIFY(valueOf(alarmsOnly, "tarnwell_alarms_active", {{"severity", "minor"}}));
    }

    // Every diagnostic is a series, 1 while active; the counts go by severity.
    void alarms()
    {
        const auto line = polledUnit(UnitFamily::tk2Sv2,
                                     [](SimulatedLine &l) { l.unit->setAlarmScene(AlarmScene::critical); });
        const std::vector<Series> series = seriesOf(unitMetrics(line->state, scrapeOf(QStringLiteral("COM7"))));
        const std::vector<ActiveAlarm> active = allActiveAlarms(line->state);
        QVERIFY(!active.empty());
        double on = 0;
        int diagnostics = 0;
        for (const Series &one : series) {
            if (one.family == "tarnwell_alarm_active") {
                on += one.value;
                ++diagnostics;
            }
        }
        QCOMPARE(on, double(active.size()));
        QVERIFY(diagnostics > 60);
        QCOMPARE(valueOf(series, "tarnwell_alarm_active", {{"alarm", "poeUndervoltage"}}), 1.0);
        QCOMPARE(valueOf(series, "tarnwell_alarm_active", {{"alarm", "tempTooHigh"}}), 0.0);
        QCOMPARE(valueOf(series, "tarnwell_alarms_active", {{"severity", "critical"}}), 1.0);
        QCOMPARE(valueOf(series, "tarnwell_alarms_active", {{"severity", "minor"}}), 1.0);
    }

    // Restricted mode (an mx2 on USB power) and a unit that is away: the identity, tarnwell_up,
    // the counters, and the alarms only while the unit answers.
    void restrictedAndDown()
    {
        const auto line = polledUnit(UnitFamily::mx2,
                                     [](SimulatedLine &l) { l.unit->setMainPowerSource(UnitPowerSource::usb); });
        UnitScrape scrape = scrapeOf(QStringLiteral("COM7"), TabIndex::maintenance);
        scrape.restricted = true;
        const std::set<std::string> identityAndAlarms{"tarnwell_up",
                                                      "tarnwell_unit_info",
                                                      "tarnwell_alarm_active",
                                                      "tarnwell_alarms_active",
                                                      "tarnwell_reconnects_total",
                                                      "tarnwell_requests_unanswered_total"};
        QCOMPARE(familyNames(unitMetrics(line->state, scrape)), identityAndAlarms);

        scrape.up = false;
        scrape.serial = QStringLiteral("MX-GONE");
        const std::vector<Series> down = seriesOf(unitMetrics(line->state, scrape));
        QCOMPARE(valueOf(down, "tarnwell_up"), 0.0);
        QVERIFY(valueOf(down, "tarnwell_unit_info"));
        QVERIFY(!valueOf(down, "tarnwell_alarms_active"));

        // A port whose unit never answered: tarnwell_up 0 under the serial number last known.
        const DeviceState empty;
        const std::vector<Series> never = seriesOf(unitMetrics(empty, scrape));
        QCOMPARE(valueOf(never, "tarnwell_up", {{"serial", "MX-GONE"}, {"port", "COM7"}}), 0.0);
        QVERIFY(!valueOf(never, "tarnwell_unit_info"));
    }

    // Two units make one family of each name, with both units' series under one HELP and TYPE.
    void unitsGathered()
    {
        const auto first = polledUnit(UnitFamily::bda);
        const auto second = polledUnit(UnitFamily::mx2);
        std::vector<prometheus::MetricFamily> families = unitMetrics(first->state, scrapeOf(QStringLiteral("A")));
        for (prometheus::MetricFamily &family : unitMetrics(second->state, scrapeOf(QStringLiteral("B"))))
            families.push_back(std::move(family));
        families.push_back(scrapesFamily(7));
        const QString text = QString::fromStdString(expositionText(families));
        QCOMPARE(text.count(QStringLiteral("# TYPE tarnwell_up gauge\n")), 1);
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("^tarnwell_up\\{"), QRegularExpression::MultilineOption)),
                 2);
        QVERIFY(text.contains(QStringLiteral("\ntarnwell_scrapes_total 7\n")));
    }

    // promtool, Prometheus's own checker, finds nothing to say on the text of any family or
    // demo model, alarms and all.
    void promtoolFindsNothing_data() { everyReadingOnce_data(); }
    void promtoolFindsNothing()
    {
        QFETCH(int, family);
        QFETCH(QString, demo);
        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (promtool.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("promtool is missing (scripts/install-deps.sh --tests installs it)");
            QSKIP("promtool is not installed");
        }
        const auto line = demo.isEmpty() ? polledUnit(
                              UnitFamily(family), [](SimulatedLine &l) { l.unit->setAlarmScene(AlarmScene::critical); })
                                         : polledDemo(demo);
        std::vector<prometheus::MetricFamily> families = unitMetrics(line->state, scrapeOf(QStringLiteral("COM7")));
        families.push_back(scrapesFamily(1));
        QProcess check;
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        check.write(QByteArray::fromStdString(expositionText(families)));
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(said.trimmed().isEmpty(), said.constData());
        QCOMPARE(check.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUnitMetrics)
#include "test_unitmetrics.moc"
