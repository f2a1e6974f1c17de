#include "imagewriter.h"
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
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// tarnwell-cli run as a child process against simulated units in other processes, through the
// vserial library, and against the demo units. Expected values are the simulated units' own.
class TestCliEndToEnd : public QObject
{
    Q_OBJECT

    using Run = CliRun;

    QTemporaryDir m_dir;
    std::unique_ptr<UnitProgram> m_unit;
    QString m_port;
    int m_units = 0;

    void startUnit(const QString &family, const QStringList &extra = {})
    {
        // A fresh name for each unit: the last one's socket may linger while it exits.
        m_port = m_dir.filePath(QStringLiteral("%1-%2.sock").arg(family).arg(++m_units));
        m_unit = startUnitProgram(m_port, family, extra);
        QTRY_VERIFY(QFileInfo::exists(m_port));
    }

    // A terminal for the tool's standard input, so that it may ask; what a person types goes in
    // through type().
    class Terminal
    {
    public:
        Terminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY))
        {
            if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
                m_slave = QByteArray(::ptsname(m_master));
        }
        ~Terminal()
        {
            if (m_master >= 0)
                ::close(m_master);
        }
        Terminal(const Terminal &) = delete;
        Terminal &operator=(const Terminal &) = delete;
        bool valid() const { return !m_slave.isEmpty(); }
        void attachAsInput(QProcess &process) const
        {
            const QByteArray slave = m_slave;
            process.setChildProcessModifier([slave] {
                const int fd = ::open(slave.constData(), O_RDWR);
                if (fd >= 0) {
                    ::dup2(fd, STDIN_FILENO);
                    ::close(fd);
                }
            });
        }
        bool type(const QByteArray &keys) const
        {
            return ::write(m_master, keys.constData(), std::size_t(keys.size())) == keys.size();
        }

    private:
        int m_master = -1;
        QByteArray m_slave;
    };

    // Runs the tool to its end; during() runs once its first line of output has come. With a
    // terminal, standard input is that terminal instead of a pipe.
    Run cli(const QStringList &arguments, const std::function<void(QProcess &)> &during = {},
            const Terminal *terminal = nullptr)
    {
        QProcess process;
        if (terminal)
            terminal->attachAsInput(process);
        startCli(process, m_dir.path(), arguments);
        if (!process.waitForStarted())
            return {};
        if (during) {
            while (!process.canReadLine() && process.state() == QProcess::Running)
                process.waitForReadyRead(100);
            during(process);
        }
        return finishCli(process);
    }

    static QJsonObject parsed(const Run &run)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            qWarning("not one JSON object: %s", qPrintable(run.out));
        return document.object();
    }

    // The value at a dotted path such as "unit.identity.deviceName" or "network.vhf.txPower".
    static QJsonValue at(const QJsonObject &object, const QString &path)
    {
        QJsonValue value = object;
        for (const QString &key : path.split(QLatin1Char('.')))
            value = value.toObject().value(key);
        return value;
    }

    // The one line of an error on standard error.
    static void checkOneErrorLine(const Run &run, const QString &contains)
    {
        const QStringList lines = run.err.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("tarnwell-cli: ")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(contains), qPrintable(lines[0]));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        if (m_unit && m_unit->command(QStringLiteral("quit")))
            m_unit->process().waitForFinished(5000);
        m_unit.reset();
    }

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

    // The shipped image (2.5.0) goes over; the unit restarts into it, which identify then reads.
    void upgradeInstallsTheShippedVersion()
    {
        startUnit(QStringLiteral("bda"));
        const Run run = cli({QStringLiteral("upgrade"), m_port, QStringLiteral("--yes")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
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
        const Run identify = cli({QStringLiteral("identify"), m_port, QStringLiteral("--json")});
        QCOMPARE(identify.exitCode, 0);
        QCOMPARE(parsed(identify)[QStringLiteral("firmwareVersion")].toString(), QStringLiteral("2.5.0"));
    }

    void upgradeRefusedByTheUnitExitsOne()
    {
        startUnit(QStringLiteral("mx2"));
        QVERIFY(m_unit->command(QStringLiteral("fw-reject-hardware on")));
        const Run run = cli({QStringLiteral("upgrade"), m_port, QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"));
        QVERIFY(!run.out.contains(QLatin1String("Upgrade applied")));
    }

    void upgradeWithACorruptImageExitsTwo()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        QFile file(m_dir.filePath(QStringLiteral("corrupt.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, '\x5a'));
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
        QVERIFY(m_unit->command(QStringLiteral("status")));
        QVERIFY2(!m_unit->lines().constLast().contains(QLatin1String("restarting=1")),
                 qPrintable(m_unit->lines().constLast()));
    }

    void upgradeStopsOnCtrlC()
    {
        startUnit(QStringLiteral("bda"));
        QVERIFY(m_unit->command(QStringLiteral("fw-delay 20"))); // a transfer of some seconds
        const Run run = cli({QStringLiteral("upgrade"), m_port, QStringLiteral("--yes")}, [](QProcess &process) {
            // The first progress line: the transfer runs.
            QByteArray seen;
            while (!seen.contains('%') && process.state() == QProcess::Running) {
                process.waitForReadyRead(100);
                seen += process.peek(1 << 16);
            }
            ::kill(pid_t(process.processId()), SIGINT);
        });
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("the upgrade was stopped"));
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
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<QString>("error");
        // The answer's line end is echoed by the terminal, not written to standard output.
        const QString notSent = QStringLiteral("Send it anyway? [y/N] Not sent; the installed firmware is unchanged.");
        const QString partitionFailed = QStringLiteral("the unit's partition check failed (Hardware mismatch)");
        QTest::newRow("foreign image, answered no") << "mx2" << QByteArray("n\n") << true << false << notSent << "";
        QTest::newRow("foreign image, answered with nothing")
            << "mx2" << QByteArray("\n") << true << false << notSent << "";
        QTest::newRow("foreign image, answered yes")
            << "mx2" << QByteArray("yes\n") << true << true << "" << partitionFailed;
        QTest::newRow("foreign image, --yes") << "mx2" << QByteArray() << true << true << "" << partitionFailed;
        // No question before sending; the first one is the apply's.
        QTest::newRow("image for this hardware, answered no")
            << "tk2Sv2" << QByteArray("n\n") << false << true
            << "Apply the upgrade now? The unit restarts with the new firmware. [y/N] Not applied; the installed "
               "firmware is unchanged."
            << "";
    }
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
        const Bytes image = *writeFirmwareImage(recipe);
        file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
        file.close();

        startUnit(QStringLiteral("tk2Sv2"));
        QStringList arguments{QStringLiteral("upgrade"), m_port, QStringLiteral("--image"), file.fileName()};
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
                    while (!process.peek(1 << 20).contains("[y/N] ") && process.state() == QProcess::Running)
                        process.waitForReadyRead(100);
                    QVERIFY(terminal.type(answer));
                },
                &terminal);
        }

        const QString warning = QStringLiteral("This image is made for Coaxer2 hardware, but the connected unit "
                                               "(FourWay2) is FourWay2/Relayer2 hardware; the unit is likely to "
                                               "refuse it after the transfer.");
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.contains(warning), warned);
        QCOMPARE(run.out.contains(QLatin1String("Send it anyway? [y/N]")), warned && !answer.isEmpty());
        QCOMPARE(run.exitCode, 1);
        if (error.isEmpty()) {
            QCOMPARE(run.err, QString());
            QCOMPARE(lines.last(), lastLine);
        } else {
            checkOneErrorLine(run, error);
        }
        // What reached the unit: the transfer only when agreed to, and never an apply.
        QVERIFY(m_unit->command(QStringLiteral("status")));
        const QString status = m_unit->lines().constLast();
        QVERIFY2(status.contains(QLatin1String("fw-start=0 ")) == !sent, qPrintable(status));
        QVERIFY2(status.contains(QLatin1String("fw-apply=0 ")), qPrintable(status));
    }

    void upgradeOfADemoUnitExitsOne()
    {
        const Run run = cli(
            {QStringLiteral("upgrade"), QStringLiteral("--demo"), QStringLiteral("Coaxer"), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("a demo unit has no firmware to upgrade"));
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

    // ---- record and report

    static QString fileText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Standard error without the test machine's notice about its runtime folder.
    static QString errorsOf(const Run &run)
    {
        QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.contains(QLatin1String("XDG_RUNTIME_DIR")); });
        return lines.join(QLatin1Char('\n'));
    }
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
        for (const QJsonValue &s : report[QStringLiteral("sections")].toArray()) {
            if (s[QStringLiteral("title")].toString() != section)
                continue;
            for (const QJsonValue &row : s[QStringLiteral("rows")].toArray()) {
                if (row[QStringLiteral("label")].toString() == label)
                    return row[QStringLiteral("value")].toString();
            }
        }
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
        const Run run = cli({QStringLiteral("report"), QStringLiteral("--demo"), QStringLiteral("Fourway 2"),
                             QStringLiteral("--pdf"), pdf});
        QCOMPARE(run.exitCode, 0);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Commissioning report (DEMO)")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("DEMO1")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("demo.json")))); // only where asked
    }

    void reportThatCannotBeWrittenExitsOne()
    {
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
        const QStringList rows = fileText(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(run.out.startsWith(
            QStringLiteral("Recording to %1 for 3 s\n%2 rows written to %1\n").arg(csv).arg(rows.size())));
        QVERIFY(rows.first().startsWith(QLatin1String("time_utc,event,block,alarm_slot,alarm_severity,alarm_text,")));
        QCOMPARE(rows.at(1).section(QLatin1Char(','), 1, 2), QStringLiteral("started,"));
        QCOMPARE(rows.constLast().section(QLatin1Char(','), 1, 2), QStringLiteral("stopped,"));
        // The Network screen's blocks, and the unit's long-standing PoE alarm.
        QVERIFY(rows.filter(QStringLiteral(",read,switchPorts,")).size() >= 2);
        QVERIFY(rows.filter(QStringLiteral(",read,eocInterface1,")).size() >= 2);
        QCOMPARE(rows.filter(QStringLiteral(",alarm raised,alarms,1,minor,PoE undervoltage,")).size(), 1);
        // Every row has the header's columns.
        const qsizetype columns = rows.first().count(QLatin1Char(','));
        for (const QString &row : rows)
            QCOMPARE(row.count(QLatin1Char(',')), columns);
    }

    void pulledCableLeavesACompleteRecording()
    {
        startUnit(QStringLiteral("bda"));
        const QString csv = m_dir.filePath(QStringLiteral("pulled.csv"));
        const Run run = cli({QStringLiteral("record"), m_port, QStringLiteral("--csv"), csv}, [&](QProcess &) {
            QTRY_VERIFY_WITH_TIMEOUT(fileText(csv).count(QLatin1String(",read,alarms,")) >= 3, 10000);
            QVERIFY(m_unit->command(QStringLiteral("unplug")));
        });
        QCOMPARE(run.exitCode, 3);
        checkOneErrorLine(run, QStringLiteral("the connection to \"%1\" was lost").arg(m_port));
        const QString text = fileText(csv);
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        const QStringList rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(rows.filter(QStringLiteral(",read,alarms,")).size() >= 3);
        QVERIFY2(rows.constLast().contains(QLatin1String(",stopped,,,,connection ended,")),
                 qPrintable(rows.constLast()));
        const qsizetype columns = rows.first().count(QLatin1Char(','));
        for (const QString &row : rows)
            QCOMPARE(row.count(QLatin1Char(',')), columns);
    }

    void recordingToAFullDiskExitsOne()
    {
        const Run run = cli({QStringLiteral("record"), QStringLiteral("--demo"), QStringLiteral("Coaxer"),
                             QStringLiteral("--csv"), QStringLiteral("/dev/full"), QStringLiteral("--seconds"),
                             QStringLiteral("2")});
        QCOMPARE(run.exitCode, 1);
        checkOneErrorLine(run, QStringLiteral("Could not write the recording to /dev/full: No space left on device"));
    }

    // ---- traffic

    void trafficOfADemoSaysThereIsNoCable()
    {
        const Run run = cli({QStringLiteral("traffic"), QStringLiteral("--demo"), QStringLiteral("Fourway 2")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("The demo unit \"Fourway 2\" has no cable: there is no traffic to show.\n"));
        QCOMPARE(run.err, QString());
    }

    // Decoded lines as they come, a damaged answer among them; Ctrl+C ends it with the counts.
    void trafficPrintsDecodedLinesUntilCtrlC()
    {
        startUnit(QStringLiteral("bda"));
        QProcess process;
        startCli(process, m_dir.path(), {QStringLiteral("traffic"), m_port, QStringLiteral("--raw")});
        QVERIFY(process.waitForStarted());
        QByteArray out;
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
        QVERIFY(m_unit->command(QStringLiteral("garbage 1")));
        QVERIFY2(waitFor("CRC failure\n"), out.constData());
        QVERIFY2(waitFor("Modbus          Resend: Read "), out.constData());
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        out += process.readAllStandardOutput();
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        const QString last = QString::fromUtf8(out).trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Since the port opened: frames in \\d+, frames out \\d+, "
                                                   "CRC failures [12], resends [1-9]\\d*, time-outs 0$"))
                     .match(last)
                     .hasMatch(),
                 qPrintable(last));
    }
};

QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "test_cli_e2e.moc"
