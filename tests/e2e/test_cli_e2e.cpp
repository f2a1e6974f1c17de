/*
 * Starts the command-line tool once per question and checks its exit code, standard output and
 * standard error. Most tests first call startUnit(), which sets m_port and m_unit; cli() then runs
 * the tool on that port while m_unit->command() changes the simulated unit from its own side. What
 * one run sets is read back by another run, so it has to come from the unit and not from the
 * tool's memory. The usage, demo and help tests need no unit. Across the tests, exit code 0 means
 * done, 1 a request that cannot be carried out, 2 a bad command line or value and 3 a lost or
 * silent unit.
 */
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

    // The rows of a text listing, each "Label  value" with the label's padding squeezed.
    static QStringList rowsOf(const Run &run)
    {
        // Two or more spaces shrink to exactly two, while single spaces inside a label or value
        // stay: "  Line voltage      48.17 V" becomes "Line voltage  48.17 V". Trimming also
        // removes the indent under a heading, so a row can be compared without knowing its
        // section.
        static const QRegularExpression padding(QStringLiteral("  +"));
        QStringList out;
        for (const QString &line : run.out.split(QLatin1Char('\n')))
            out << line.trimmed().replace(padding, QStringLiteral("  "));
        return out;
    }

private slots:
    void identifiesEachFamily_data()
    {
        // The columns are read by name in the test, partly through QFETCH and partly through
        // QTEST, so a renamed column has to be renamed there as well.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("unitOptions");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("productType");
        QTest::addColumn<QString>("serialNumber");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("updateRequired");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uniqueId");
        // Rows of status's text that only this family has, and texts it must not hold.
        QTest::addColumn<QStringList>("rows");
        // Looked for anywhere in the raw text, not as whole rows, so a short entry such as "EoC"
        // rules out every label that contains it.
        QTest::addColumn<QStringList>("absent");
        const QStringList noEthernet{"EoC", "Ethernet", "Port 1"};
        QTest::newRow("bda") << "bda" << QStringList{} << "MERLO-MX-V75"
                             << "Coaxer"
                             << "BD23110457"
                             << "2.4.1" << false << "Tunnel_A_bay_3"
                             << "3C-71-BF-12-4A" << QStringList{"Gain control", "RF power threshold 3  6.0 dBm"}
                             << noEthernet + QStringList{"VHF network"};
        // This family has Ethernet, so in place of noEthernet it names the parts that must stay
        // out: the second EoC and the speed of port 3.
        QTest::newRow("tk2Sv2") << "tk2Sv2" << QStringList{} << "MERLO-TK2-POE"
                                << "FourWay2"
                                << "TK24020981"
                                << "2.4.1" << false << "Platform_2_north"
                                << "3C-71-BF-27-90"
                                << QStringList{"EoC 1 IP address  192.168.10.21", "Port 1 PoE detection  On",
                                               "Uplink base frequency  155.0000 MHz"}
                                << QStringList{"Gain control", "EoC 2", "Port 3 speed"};
        QTest::newRow("mx2") << "mx2" << QStringList{} << "MERLO-MX2-V75"
                             << "Coaxer2"
                             << "MX24031502"
                             << "2.4.1" << false << "Shaft_4_level_2"
                             << "3C-71-BF-33-0C" << QStringList{"Gain control", "Downlink channel  96"} << noEthernet;
        // The same unit as the first row, started with an older firmware version. It is the one
        // row with updateRequired true, which also runs the settings check at the end of the test.
        QTest::newRow("bda, old firmware")
            << "bda" << QStringList{QStringLiteral("--firmware"), QStringLiteral("2.3.3")} << "MERLO-MX-V75"
            << "Coaxer"
            << "BD23110457"
            << "2.3.3" << true << "Tunnel_A_bay_3"
            << "3C-71-BF-12-4A" << QStringList{"Firmware update required  Yes"} << noEthernet;
    }

    // One unit of each family: identify, status, alarms and watch, as JSON and as the text that
    // reads like the screens.
    void identifiesEachFamily()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, unitOptions);
        startUnit(family, unitOptions);
        // Each cli() call is a process of its own, so the runs that follow also show that the one
        // before let go of the port.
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

        QFETCH(QString, productType);
        QFETCH(QString, name);
        QFETCH(QString, serialNumber);
        const Run identify = cli({QStringLiteral("identify"), m_port});
        QCOMPARE(identify.exitCode, 0);
        QCOMPARE(identify.err, QString());
        const QStringList identity = rowsOf(identify);
        // The first two rows are fixed in content and order. mid() returns what there is when the
        // output is shorter, so a short listing fails the comparison instead of reading past the
        // end.
        QCOMPARE(identity.mid(0, 2), (QStringList{"Product type  " + productType, "Device name  " + name}));
        QVERIFY(identity.contains("Serial number  " + serialNumber));

        QFETCH(QString, uniqueId);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, absent);
        const Run status = cli({QStringLiteral("status"), m_port});
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(status.err, QString());
        const QStringList shown = rowsOf(status);
        // Whole rows are compared here, label and value together, so "Unique ID  3C-71-BF-12-4A"
        // does not match a row with anything after it.
        for (const QString &row : rows + QStringList{"Unique ID  " + uniqueId, "Device name  " + name})
            QVERIFY2(shown.contains(row), qPrintable(row + QStringLiteral(" not in:\n") + status.out));
        for (const QString &text : absent + QStringList{"Alarm slot", "third flag", "[", "_Hz"})
            QVERIFY2(!status.out.contains(text), qPrintable(text + QStringLiteral(" in:\n") + status.out));
        // Checked for its form only: two decimals and the unit V, whatever the reading.
        QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("^Line voltage  \\d+\\.\\d\\d V$"))),
                 qPrintable(status.out));

        // The alarm is raised on the unit first, so that the next run has a critical one to list.
        // The output must open with that heading, followed by an indented line.
        QVERIFY(m_unit->command(QStringLiteral("alarms critical")));
        const Run alarms = cli({QStringLiteral("alarms"), m_port});
        QCOMPARE(alarms.exitCode, 0);
        QVERIFY2(alarms.out.startsWith(QLatin1String("Critical\n  ")), qPrintable(alarms.out));
        QVERIFY2(rowsOf(alarms).filter(QStringLiteral("Age: ")).size() >= 1, qPrintable(alarms.out));

        // Into a pipe, watch prints the listing once, then a line per change.
        const Run watch = cli({QStringLiteral("watch"), m_port}, [](QProcess &process) {
            static const QRegularExpression change(QStringLiteral("\n\\d\\d:\\d\\d:\\d\\d  .+: .+\n"));
            while (!change.match(QString::fromUtf8(process.peek(1 << 20))).hasMatch()
                   && process.state() == QProcess::Running)
                process.waitForReadyRead(100);
            ::kill(pid_t(process.processId()), SIGINT);
        });
        // An interrupt is the normal way to leave watch, hence 0 and nothing on standard error.
        QCOMPARE(watch.exitCode, 0);
        QCOMPARE(watch.err, QString());
        QVERIFY2(watch.out.contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\nUnit\n"))),
                 qPrintable(watch.out));
        // The heading may appear once only; a second one would mean that the listing was printed
        // again instead of a line per change.
        QCOMPARE(watch.out.count(QStringLiteral("\nUnit\n")), 1);
        // The simulated unit's radio rail never changes: the first listing was of a full read.
        QVERIFY2(watch.out.contains(QRegularExpression(QStringLiteral("\n  Radio rail +3.30 V\n"))),
                 qPrintable(watch.out));
        // A change is written with its section before the label, so this text would appear if the
        // rail had been filled in or altered after the first listing.
        QVERIFY2(!watch.out.contains(QLatin1String("/ Radio rail:")), qPrintable(watch.out));

        // A unit that offers only its Firmware screen has no settings a file could carry.
        QFETCH(bool, updateRequired);
        // save must refuse before it creates the file: exit 1, one error line, nothing on standard
        // output and no file left behind.
        if (updateRequired) {
            const QString file = m_dir.filePath(QStringLiteral("old-firmware.json"));
            const Run save = cli({QStringLiteral("settings"), QStringLiteral("save"), m_port, file});
            QCOMPARE(save.exitCode, 1);
            QCOMPARE(save.out, QString());
            checkOneErrorLine(save, QStringLiteral("the unit's firmware is too old for this tool"));
            QVERIFY(!QFileInfo::exists(file));
        }
    }

    void statusCarriesWhatTheUnitHolds_data()
    {
        // path is a dotted path for at(), which steps through objects only. An array such as an
        // address is therefore compared whole, not element by element.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("expected");
        // An empty list leaves the choice of screen to the tool; the other two name the screen
        // that the value is asked for with.
        const QStringList overview;
        const QStringList amplifier{QStringLiteral("--screen"), QStringLiteral("amplifier")};
        const QStringList bluetooth{QStringLiteral("--screen"), QStringLiteral("bluetooth")};
        QTest::newRow("bda name") << "bda" << overview << "unit.identity.deviceName" << QJsonValue("Tunnel_A_bay_3");
        // The JSON has all six bytes as numbers, while the text listing in the test above shows
        // the first five in hex: 3C-71-BF-12-4A.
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
        // A path that is missing gives an undefined value, which equals none of the expected ones,
        // so a renamed key fails here.
        QCOMPARE(at(parsed(run), path), expected);
    }

    void setNameIsReadBackFromTheUnit()
    {
        startUnit(QStringLiteral("bda"));
        // Two settings in one run. The tool echoes them in the order given, one "setting = value"
        // line each.
        const Run set = cli(
            {QStringLiteral("set"), m_port, QStringLiteral("name=Bench_7"), QStringLiteral("beacon-minor=42")});
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(set.out, QStringLiteral("name = Bench_7\nbeacon-minor = 42\n"));
        // A second run reads what the unit now holds.
        const Run status = cli({QStringLiteral("status"), m_port, QStringLiteral("--json"), QStringLiteral("--screen"),
                                QStringLiteral("maintenance")});
        // Only the name is read back; beacon-minor is checked through the echo alone.
        QCOMPARE(at(parsed(status), QStringLiteral("unit.identity.deviceName")).toString(), QStringLiteral("Bench_7"));
    }

    void refusedValueExitsWithTheValidatorsMessage_data()
    {
        // Each message repeats the argument as typed before the reason, so the user can tell which
        // of several settings was refused.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        QTest::newRow("name with a space")
            << "name=Bay 3"
            << "name=Bay 3: Name has invalid characters (Only A-Z,a-z,-,_ and 0-9 allowed)";
        QTest::newRow("gain floor not a number") << "gain-floor=abc"
                                                 << "gain-floor=abc: Only 0-9,.,- allowed";
        // The bound is 20.0, so 20.5 is a well-formed number that fails on its range alone.
        QTest::newRow("TX power above the unit's bound") << "vhf-tx-power=20.5"
                                                         << "vhf-tx-power=20.5: -10.0 .. 20.0";
        // Inside the range but between two steps: 155.01 is 0.01 above 155.0, and the next allowed
        // value is 155.0125.
        QTest::newRow("pilot off the raster") << "pilot-frequency=155.01"
                                              << "pilot-frequency=155.01: 155.0 .. 170.0, in 0.0125 increments";
        // One below the lower bound of 100.
        QTest::newRow("beacon interval too short") << "beacon-interval=99"
                                                   << "beacon-interval=99: 100 .. 5000";
        // -7 lies within 0 to -25 but is not in the list, so a plain range check would let it
        // through.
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
        // Exit 2 with empty output: nothing was echoed as set.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QFETCH(QString, message);
        checkOneErrorLine(run, message);
        // Asks the unit itself in a new run. The name it started with shows that the valid setting
        // beside the refused one was not written either.
        const Run status = cli({QStringLiteral("status"), m_port, QStringLiteral("--json"), QStringLiteral("--screen"),
                                QStringLiteral("maintenance")});
        QCOMPARE(at(parsed(status), QStringLiteral("unit.identity.deviceName")).toString(),
                 QStringLiteral("Shaft_4_level_2"));
    }

    void settingTheUnitLacksExitsOne()
    {
        startUnit(QStringLiteral("tk2Sv2")); // no gain control
        const Run run = cli({QStringLiteral("set"), m_port, QStringLiteral("gain-floor=5")});
        // Exit 1, not 2: the value is well formed, but this unit has no such setting.
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("gain-floor"));
    }

    void pulledCableExitsThree()
    {
        startUnit(QStringLiteral("bda"));
        // The cable is pulled once the tool has printed its first line, so the run fails in the
        // middle of watching and not while connecting. A QVERIFY that fails inside the lambda
        // leaves only the lambda; the failure is still recorded.
        const Run run = cli({QStringLiteral("watch"), m_port},
                            [this](QProcess &) { QVERIFY(m_unit->command(QStringLiteral("unplug"))); });
        QCOMPARE(run.exitCode, 3);
        // What was listed before the loss stays on standard output; the error goes to standard
        // error alone.
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\nUnit\n"))),
                 qPrintable(run.out));
        checkOneErrorLine(run, QStringLiteral("the connection to \"%1\" was lost").arg(m_port));
    }

    void watchEndsCleanlyOnCtrlC()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        // The interrupt comes right after the first line of output, without waiting for a change
        // as the family test does.
        const Run run = cli({QStringLiteral("watch"), m_port, QStringLiteral("--screen"), QStringLiteral("network")},
                            [](QProcess &process) { ::kill(pid_t(process.processId()), SIGINT); });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // The port was let go: the next run opens it.
        QCOMPARE(cli({QStringLiteral("identify"), m_port}).exitCode, 0);
    }

    // A silent unit ends as the session ends every silent connection; on a terminal a line says
    // what the tool waits for meanwhile, and is wiped before the error.
    void silentUnitExitsThree()
    {
        startUnit(QStringLiteral("mx2"));
        // Silenced before the tool starts, so the port opens but no answer arrives.
        QVERIFY(m_unit->command(QStringLiteral("silence on")));
        Terminal terminal;
        QVERIFY(terminal.valid());
        // Standard error goes to the terminal here, so the messages have to be read from screen()
        // and not from run.err.
        const Run run = cli({QStringLiteral("identify"), m_port}, {}, &terminal, true);
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.out, QString());
        // Read after the tool has ended, so the screen holds everything it wrote.
        const QString screen = QString::fromUtf8(terminal.screen());
        const QString waiting =
            QStringLiteral("tarnwell-cli: waiting for the unit on \"%1\" to answer (up to 15 s)...").arg(m_port);
        const QString error =
            QStringLiteral("tarnwell-cli: no answer from a unit on \"%1\": nothing came for 10 s").arg(m_port);
        // The carriage return moves to the start of the line and the escape sequence erases to its
        // end, so the error takes the place of the waiting message. trimmed() drops the line
        // ending after the error.
        QCOMPARE(screen.trimmed(), waiting + QStringLiteral("\r\x1b[K") + error);
    }

    void rebootRestartsTheUnit()
    {
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("reboot"), m_port});
        QCOMPARE(run.exitCode, 0);
        // The unit is asked, not the tool: its answer to "status" is the last line it printed, so
        // the command has to succeed before that line is read.
        QVERIFY(m_unit->command(QStringLiteral("status")));
        QVERIFY2(m_unit->lines().constLast().contains(QLatin1String("restarting=1")),
                 qPrintable(m_unit->lines().constLast()));
    }

    // These rows need no unit. Where a command wants one, a demo model stands in, so that the run
    // gets as far as the mistake being tested.
    void badUsageExitsTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{"identfy", "x"} << "no command \"identfy\"";
        QTest::newRow("no port") << QStringList{"identify"} << "which unit?";
        // A port that does not exist counts as bad usage, exit 2, unlike the 3 for a unit that is
        // lost or does not answer.
        QTest::newRow("port that is not there")
            << QStringList{"identify", "/dev/ttyNOPE"} << "there is no serial port \"/dev/ttyNOPE\"";
        QTest::newRow("unknown option") << QStringList{"status", "--jsn", "x"} << "Unknown option 'jsn'";
        // Only the start of the list of settings is compared, so settings added after gain-floor
        // do not break the row.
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
        // Two of the models share the bda family, so the family alone does not identify a demo;
        // the test also compares the product type with the model name.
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
        // The status record gives the model as productName, where identify gives it as
        // productType.
        QCOMPARE(state[QStringLiteral("productName")].toString(), model);

        const Run text = cli({QStringLiteral("status"), QStringLiteral("--demo"), model});
        QCOMPARE(text.exitCode, 0);
        const QStringList rows = rowsOf(text);
        QVERIFY2(rows.contains(QStringLiteral("Product type  ") + model), qPrintable(text.out));
        QVERIFY(rows.contains(QStringLiteral("Demo unit  Yes")));
        QVERIFY(rows.contains(QStringLiteral("Serial number  DEMO1")));
        QVERIFY(rows.contains(QStringLiteral("Unique ID  FF-FF-FF-FF-FF")));
        // Its readings come with the demo's first tick, as on the window's screens.
        QVERIFY2(rows.filter(QRegularExpression(QStringLiteral("^Line voltage  \\d+\\.\\d\\d V$"))).size() == 1,
                 qPrintable(text.out));

        const Run alarms = cli({QStringLiteral("alarms"), QStringLiteral("--demo"), model, QStringLiteral("--json")});
        QCOMPARE(alarms.exitCode, 0);
        // Only the presence of the array is checked, so a demo without alarms passes too.
        QVERIFY(parsed(alarms)[QStringLiteral("alarms")].isArray());

        const Run set = cli({QStringLiteral("set"), QStringLiteral("--demo"), model, QStringLiteral("name=Demo_1")});
        // Refused with exit 1 although the setting and its value are valid: the demo is what
        // cannot take them.
        QCOMPARE(set.exitCode, 1);
        checkOneErrorLine(set, QStringLiteral("a demo unit takes no settings"));

        // The settings the window saves from the demo are the demo's own on the command line too:
        // none of them is "not on this unit", and the demo still takes no write. (The line
        // amplifiers' demo gain floor, -30 dB, is one no unit takes: their files are refused.)
        QFETCH(QString, family);
        // The settings file part below runs for the Fourway 2 row alone.
        if (family != QLatin1String("tk2Sv2"))
            return;
        const QString file = m_dir.filePath(QStringLiteral("demo.json"));
        // Writes the file that both apply runs below read, so it has to succeed first.
        const Run save = cli(
            {QStringLiteral("settings"), QStringLiteral("save"), QStringLiteral("--demo"), model, file});
        QCOMPARE(save.exitCode, 0);
        // The file goes back unchanged. With no difference to write the run ends with 0, even
        // though a demo takes no writes.
        const Run same = cli({QStringLiteral("settings"), QStringLiteral("apply"), QStringLiteral("--demo"), model,
                              file, QStringLiteral("--yes")});
        QCOMPARE(same.err, QString());
        QCOMPARE(same.exitCode, 0);
        QVERIFY2(!same.out.contains(QLatin1String("not on this unit")), qPrintable(same.out));
        QVERIFY2(same.out.endsWith(QLatin1String("The unit holds every setting of the file; nothing to write.\n")),
                 qPrintable(same.out));
        {
            QFile edited(file);
            QVERIFY(edited.open(QIODevice::ReadWrite));
            QByteArray settings = edited.readAll();
            // replace() does nothing when the text is not found. Without this check a change in
            // the file's format would show up later as an apply with nothing to write.
            QVERIFY(settings.contains("\"beacon-minor\": 20"));
            settings.replace("\"beacon-minor\": 20", "\"beacon-minor\": 21");
            // After readAll() the position is at the end; resize(0) empties the file and moves it
            // back to the start, so the new text replaces the old one.
            QVERIFY(edited.resize(0) && edited.write(settings) == settings.size());
            // Closing flushes the buffered text to disk, where the tool's process can read it.
            edited.close();
            const Run apply = cli({QStringLiteral("settings"), QStringLiteral("apply"), QStringLiteral("--demo"), model,
                                   file, QStringLiteral("--yes"), QStringLiteral("--include-unit-specific")});
            // The comparison is printed before the write is refused, so standard output shows
            // beacon-minor going from 20 to 21 while the error stands alone on standard error.
            QCOMPARE(apply.exitCode, 1);
            checkOneErrorLine(apply, QStringLiteral("a demo unit cannot be written"));
            QVERIFY2(apply.out.contains(QRegularExpression(QStringLiteral("beacon-minor.* 20 +21 +change\n"))),
                     qPrintable(apply.out));
        }
    }

    void everyCommandHasHelp_data()
    {
        QTest::addColumn<QString>("command");
        // The list is kept by hand: a new command is tested only once its name is added here.
        for (const char *command : {"ports", "identify", "status", "watch", "alarms", "set", "upgrade", "reboot",
                                    "record", "report", "traffic", "settings"})
            QTest::newRow(command) << command;
    }

    void everyCommandHasHelp()
    {
        QFETCH(QString, command);
        // Help is given without a port or any other argument the command would need.
        const Run run = cli({command, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: tarnwell-cli ") + command), qPrintable(run.out));
        QVERIFY(run.out.contains(QLatin1String("Exit codes: 0 done;")));
    }

    void portsListsTheSimulatedUnit()
    {
        // The unit has to be running before the ports are listed. Its line is searched for within
        // the output, so other ports of the machine do not disturb the test.
        startUnit(QStringLiteral("tk2Sv2"));
        const Run run = cli({QStringLiteral("ports")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(m_port + QStringLiteral("  Simulated tk2Sv2 unit\n")), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "test_cli_e2e.moc"
