#include "clitest.h"

#include <QJsonArray>
#include <QTest>
#include <csignal>
#include <sys/types.h>

// tarnwell-cli run as a child process against simulated units in other processes, through the
// vserial library, and against the demo units: identifying, reading, setting, rebooting, and the
// ways a run fails. (Upgrades, recordings, reports and traffic: test_cli_transfers_e2e.)
class TestCliEndToEnd : public CliTest
{
    Q_OBJECT

private slots:
    void identifiesEachFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("unitOptions");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("productType");
        QTest::addColumn<QString>("serialNumber");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("updateRequired");
        QTest::newRow("bda") << "bda" << QStringList{} << "MERLO-MX-V75"
                             << "Coaxer"
                             << "BD23110457"
                             << "2.4.1" << false;
        QTest::newRow("tk2Sv2") << "tk2Sv2" << QStringList{} << "MERLO-TK2-POE"
                                << "FourWay2"
                                << "TK24020981"
                                << "2.4.1" << false;
        QTest::newRow("mx2") << "mx2" << QStringList{} << "MERLO-MX2-V75"
                             << "Coaxer2"
                             << "MX24031502"
                             << "2.4.1" << false;
        QTest::newRow("bda, old firmware")
            << "bda" << QStringList{QStringLiteral("--firmware"), QStringLiteral("2.3.3")} << "MERLO-MX-V75"
            << "Coaxer"
            << "BD23110457"
            << "2.3.3" << true;
    }

    void identifiesEachFamily()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, unitOptions);
        startUnit(family, unitOptions);
        const Run run = cli({QStringLiteral("identify"), m_port, QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QJsonObject json = parsed(run);
        QCOMPARE(json[QStringLiteral("family")].toString(), family);
        QTEST(json[QStringLiteral("partNumber")].toString(), "partNumber");
        QTEST(json[QStringLiteral("productType")].toString(), "productType");
        QTEST(json[QStringLiteral("serialNumber")].toString(), "serialNumber");
        QTEST(json[QStringLiteral("firmwareVersion")].toString(), "firmware");
        QTEST(json[QStringLiteral("firmwareUpdateRequired")].toBool(), "updateRequired");
    }

    void statusCarriesWhatTheUnitHolds_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("expected");
        const QStringList overview;
        const QStringList amplifier{QStringLiteral("--screen"), QStringLiteral("amplifier")};
        const QStringList bluetooth{QStringLiteral("--screen"), QStringLiteral("bluetooth")};
        QTest::newRow("bda name") << "bda" << overview << "unit.identity.deviceName" << QJsonValue("Tunnel_A_bay_3");
        QTest::newRow("bda unique id") << "bda" << overview << "unit.identity.uniqueId"
                                       << QJsonValue(QJsonArray{0x3C, 0x71, 0xBF, 0x12, 0x4A, 0x01});
        QTest::newRow("bda gain floor") << "bda" << amplifier << "amplifier.gainControl.downlink.gainFloor"
                                        << QJsonValue(10.0);
        QTest::newRow("bda threshold") << "bda" << overview << "amplifier.thresholds.t3" << QJsonValue(6.0);
        QTest::newRow("tk2Sv2 name") << "tk2Sv2" << overview << "unit.identity.deviceName"
                                     << QJsonValue("Platform_2_north");
        QTest::newRow("tk2Sv2 EoC address")
            << "tk2Sv2" << overview << "network.ethernet.eoc1.ipAddress" << QJsonValue(QJsonArray{192, 168, 10, 21});
        QTest::newRow("tk2Sv2 uplink base")
            << "tk2Sv2" << overview << "network.vhf.uplinkBaseFrequency" << QJsonValue(155000000.0);
        QTest::newRow("mx2 name") << "mx2" << overview << "unit.identity.deviceName" << QJsonValue("Shaft_4_level_2");
        QTest::newRow("mx2 beacon major") << "mx2" << bluetooth << "network.ble.beacon.major" << QJsonValue(100);
        QTest::newRow("mx2 beacon TX power") << "mx2" << bluetooth << "network.ble.beaconTxPower" << QJsonValue(-5);
        QTest::newRow("mx2 TX power") << "mx2" << amplifier << "network.vhf.txPower" << QJsonValue(10.0);
    }

    void statusCarriesWhatTheUnitHolds()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, options);
        QFETCH(QString, path);
        startUnit(family);
        const Run run = cli(QStringList{QStringLiteral("status"), m_port, QStringLiteral("--json")} + options);
        QCOMPARE(run.exitCode, 0);
        QFETCH(QJsonValue, expected);
        QCOMPARE(at(parsed(run), path), expected);
    }

    void setNameIsReadBackFromTheUnit()
    {
        startUnit(QStringLiteral("bda"));
        const Run set = cli(
            {QStringLiteral("set"), m_port, QStringLiteral("name=Bench_7"), QStringLiteral("beacon-minor=42")});
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(set.out, QStringLiteral("name = Bench_7\nbeacon-minor = 42\n"));
        // A second run reads what the unit now holds.
        const Run status = cli({QStringLiteral("status"), m_port, QStringLiteral("--json"), QStringLiteral("--screen"),
                                QStringLiteral("maintenance")});
        QCOMPARE(at(parsed(status), QStringLiteral("unit.identity.deviceName")).toString(), QStringLiteral("Bench_7"));
    }

    void refusedValueExitsWithTheValidatorsMessage_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        QTest::newRow("name with a space")
            << "name=Bay 3"
            << "name=Bay 3: Name has invalid characters (Only A-Z,a-z,-,_ and 0-9 allowed)";
        QTest::newRow("gain floor not a number") << "gain-floor=abc"
                                                 << "gain-floor=abc: Only 0-9,.,- allowed";
        QTest::newRow("TX power above the unit's bound") << "vhf-tx-power=20.5"
                                                         << "vhf-tx-power=20.5: -10.0 .. 20.0";
        QTest::newRow("pilot off the raster") << "pilot-frequency=155.01"
                                              << "pilot-frequency=155.01: 155.0 .. 170.0, in 0.0125 increments";
        QTest::newRow("beacon interval too short") << "beacon-interval=99"
                                                   << "beacon-interval=99: 100 .. 5000";
        QTest::newRow("beacon TX power not offered") << "beacon-tx-power=-7"
                                                     << "beacon-tx-power=-7: one of 0, -5, -10, -15, -20, -25 (dBm)";
        QTest::newRow("pilot neither on nor off") << "pilot=maybe"
                                                  << "pilot=maybe: on or off";
    }

    void refusedValueExitsWithTheValidatorsMessage()
    {
        QFETCH(QString, argument);
        startUnit(QStringLiteral("mx2"));
        // The name goes first: a refused value after it must leave it unwritten as well.
        const Run run = cli({QStringLiteral("set"), m_port, argument, QStringLiteral("name=Never_written")});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QFETCH(QString, message);
        checkOneErrorLine(run, message);
        const Run status = cli({QStringLiteral("status"), m_port, QStringLiteral("--json"), QStringLiteral("--screen"),
                                QStringLiteral("maintenance")});
        QCOMPARE(at(parsed(status), QStringLiteral("unit.identity.deviceName")).toString(),
                 QStringLiteral("Shaft_4_level_2"));
    }

    void settingTheUnitLacksExitsOne()
    {
        startUnit(QStringLiteral("tk2Sv2")); // no gain control
        const Run run = cli({QStringLiteral("set"), m_port, QStringLiteral("gain-floor=5")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("gain-floor"));
    }

    void pulledCableExitsThree()
    {
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("watch"), m_port},
                            [this](QProcess &) { QVERIFY(m_unit->command(QStringLiteral("unplug"))); });
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.out.startsWith(QLatin1String("--- ")));
        checkOneErrorLine(run, QStringLiteral("the connection to \"%1\" was lost").arg(m_port));
    }

    void watchEndsCleanlyOnCtrlC()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        const Run run = cli({QStringLiteral("watch"), m_port, QStringLiteral("--screen"), QStringLiteral("network")},
                            [](QProcess &process) { ::kill(pid_t(process.processId()), SIGINT); });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // The port was let go: the next run opens it.
        QCOMPARE(cli({QStringLiteral("identify"), m_port}).exitCode, 0);
    }

    void silentUnitExitsThree()
    {
        startUnit(QStringLiteral("mx2"));
        QVERIFY(m_unit->command(QStringLiteral("silence on")));
        const Run run = cli({QStringLiteral("identify"), m_port});
        QCOMPARE(run.exitCode, 3);
        checkOneErrorLine(run, QStringLiteral("no answer"));
    }

    void rebootRestartsTheUnit()
    {
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("reboot"), m_port});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(m_unit->command(QStringLiteral("status")));
        QVERIFY2(m_unit->lines().constLast().contains(QLatin1String("restarting=1")),
                 qPrintable(m_unit->lines().constLast()));
    }

    void badUsageExitsTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{"identfy", "x"} << "no command \"identfy\"";
        QTest::newRow("no port") << QStringList{"identify"} << "which unit?";
        QTest::newRow("port that is not there")
            << QStringList{"identify", "/dev/ttyNOPE"} << "there is no serial port \"/dev/ttyNOPE\"";
        QTest::newRow("unknown option") << QStringList{"status", "--jsn", "x"} << "Unknown option 'jsn'";
        QTest::newRow("setting name typo")
            << QStringList{"set", "--demo", "Coaxer", "nmae=x"} << "no setting \"nmae\"; the settings are gain-floor, ";
        QTest::newRow("no value") << QStringList{"set", "--demo", "Coaxer", "name"} << "\"name\" is not SETTING=VALUE";
        QTest::newRow("unknown screen") << QStringList{"status", "--demo", "Coaxer", "--screen", "home"}
                                        << "no screen \"home\"";
        QTest::newRow("unknown demo model")
            << QStringList{"identify", "--demo", "Coaxer3"} << "no demo model \"Coaxer3\"";
    }

    void badUsageExitsTwo()
    {
        QFETCH(QStringList, arguments);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QFETCH(QString, message);
        checkOneErrorLine(run, message);
    }

    void demoOfEachModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("family");
        QTest::newRow("Coaxer") << "Coaxer"
                                << "bda";
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet"
                                         << "bda";
        QTest::newRow("Fourway 2") << "Fourway 2"
                                   << "tk2Sv2";
    }

    void demoOfEachModel()
    {
        QFETCH(QString, model);
        const Run identify = cli(
            {QStringLiteral("identify"), QStringLiteral("--demo"), model, QStringLiteral("--json")});
        QCOMPARE(identify.exitCode, 0);
        const QJsonObject id = parsed(identify);
        QCOMPARE(id[QStringLiteral("productType")].toString(), model);
        QTEST(id[QStringLiteral("family")].toString(), "family");
        QCOMPARE(id[QStringLiteral("serialNumber")].toString(), QStringLiteral("DEMO1"));

        const Run status = cli({QStringLiteral("status"), QStringLiteral("--demo"), model, QStringLiteral("--json")});
        QCOMPARE(status.exitCode, 0);
        const QJsonObject state = parsed(status);
        QCOMPARE(state[QStringLiteral("demo")].toBool(), true);
        QCOMPARE(state[QStringLiteral("productName")].toString(), model);

        const Run text = cli({QStringLiteral("status"), QStringLiteral("--demo"), model});
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(text.out.contains(QStringLiteral("\nproductName: ") + model + QLatin1Char('\n')),
                 qPrintable(text.out));
        QVERIFY(text.out.contains(QLatin1String("\nunit.identity.serialNumber: DEMO1\n")));

        const Run alarms = cli({QStringLiteral("alarms"), QStringLiteral("--demo"), model, QStringLiteral("--json")});
        QCOMPARE(alarms.exitCode, 0);
        QVERIFY(parsed(alarms)[QStringLiteral("alarms")].isArray());

        const Run set = cli({QStringLiteral("set"), QStringLiteral("--demo"), model, QStringLiteral("name=Demo_1")});
        QCOMPARE(set.exitCode, 1);
        checkOneErrorLine(set, QStringLiteral("a demo unit takes no settings"));
    }

    void everyCommandHasHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"ports", "identify", "status", "watch", "alarms", "set", "upgrade", "reboot",
                                    "record", "report", "traffic"})
            QTest::newRow(command) << command;
    }

    void everyCommandHasHelp()
    {
        QFETCH(QString, command);
        const Run run = cli({command, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: tarnwell-cli ") + command), qPrintable(run.out));
        QVERIFY(run.out.contains(QLatin1String("Exit codes: 0 done;")));
    }

    void portsListsTheSimulatedUnit()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        const Run run = cli({QStringLiteral("ports")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(m_port + QStringLiteral("  Simulated tk2Sv2 unit\n")), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "test_cli_e2e.moc"
