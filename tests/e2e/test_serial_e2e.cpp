#include "support/besideprogram.h"
#include "app/workspacepresenter.h"
#include "imagewriter.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "support/logcapture.h"
#include "serialapp.h"
#include "unitprocess.h"

#include <QTemporaryDir>

Q_DECLARE_METATYPE(TwProductFamilyEnum)

// The whole path from the port to the workspace, in real time: the program's SerialLink loads
// the vserial library, whose ports are simulated units running as separate processes.
class TestSerialEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<UnitProcess> m_unit;
    QString m_port;

    void startUnit(const QString &family)
    {
        m_port = m_dir.filePath(family + QStringLiteral(".sock"));
        m_unit = std::make_unique<UnitProcess>(m_port, family);
        QVERIFY(m_unit->started());
    }
    void command(const char *line) { m_unit->command(line); }
    QString reply(const char *line) { return m_unit->reply(line); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TW_VSERIAL_DIR", m_dir.path().toLocal8Bit());
    }

    void cleanup() { m_unit.reset(); }

    void listsAndDescribesSimulatedPorts()
    {
        startUnit(QStringLiteral("bda"));
        SerialLink link(besideProgram(TW_VSERIAL_LIBRARY));
        QVERIFY(link.libraryLoaded());
        const auto names = link.listPortNames();
        QVERIFY(std::find(names.begin(), names.end(), m_port) != names.end());
        QCOMPARE(link.describePort(m_port), std::optional<QString>(QStringLiteral("Simulated bda unit")));

        LogCapture log;
        bool opened = true;
        link.open(m_dir.filePath(QStringLiteral("nothing.sock")), [&](bool ok) { opened = ok; });
        QVERIFY(!opened);
        QVERIFY(!log.lines().isEmpty()); // the library's message
    }

    void secondOpenOfABusyPortFails()
    {
        startUnit(QStringLiteral("mx2"));
        SerialLink first(besideProgram(TW_VSERIAL_LIBRARY));
        SerialLink second(besideProgram(TW_VSERIAL_LIBRARY));
        bool ok1 = false, ok2 = true;
        first.open(m_port, [&](bool ok) { ok1 = ok; });
        QVERIFY(ok1);
        LogCapture log;
        second.open(m_port, [&](bool ok) { ok2 = ok; });
        QVERIFY(!ok2);
        QVERIFY(!log.lines().isEmpty());
        // The failed open took nothing with it: once the other holder lets go, the port opens.
        first.currentLink()->close();
        bool reopened = false;
        for (int attempt = 0; attempt < 50 && !reopened; ++attempt) {
            second.open(m_port, [&](bool ok) { reopened = ok; });
            if (!reopened)
                QTest::qWait(100); // the unit notices the first holder's hang-up
        }
        QVERIFY(reopened);
        QVERIFY(second.currentLink()->isConnected());
        second.currentLink()->close();
    }

    // The sequence bytes as the unit receives them: 0..254, then 0 again; a write that fails
    // still uses up its number, so the frame after a failed 254 carries 0.
    void transmitSequenceOnTheWire()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        LogCapture log;
        SerialLink link(besideProgram(TW_VSERIAL_LIBRARY));
        bool opened = false;
        link.open(m_port, [&](bool ok) { opened = ok; });
        QVERIFY(opened);
        auto send = [&link](int frames) {
            for (int i = 0; i < frames; ++i)
                link.currentLink()->send({0}); // the authentication channel: the unit ignores it
        };
        send(256 + 253); // 0..254, 0, then 1..253: the next would be 254
        QTRY_COMPARE_WITH_TIMEOUT(reply("sequences").section(QLatin1Char(' '), 0, 2),
                                  QStringLiteral("ok sequences n=509"), 10000);

        // The unit goes away; the write comes before the reader has seen it, and fails.
        QCOMPARE(reply("unplug"), QStringLiteral("ok unplug"));
        send(1);
        QVERIFY2(log.lines().contains(QStringLiteral("Write failed: Broken pipe")),
                 qPrintable(log.lines().join(QLatin1Char(0x0a))));
        QTRY_VERIFY(!link.currentLink()->isConnected());

        QCOMPARE(reply("plug"), QStringLiteral("ok plug"));
        opened = false;
        for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
            link.open(m_port, [&](bool ok) { opened = ok; });
            if (!opened)
                QTest::qWait(100); // the unit notices the earlier client's end
        }
        QVERIFY(opened);
        send(1);

        QStringList expected;
        for (int s = 0; s <= 254; ++s)
            expected << QString::number(s);
        expected << QStringLiteral("0");
        for (int s = 1; s <= 253; ++s)
            expected << QString::number(s);
        expected << QStringLiteral("0");
        QTRY_COMPARE_WITH_TIMEOUT(reply("sequences"),
                                  QStringLiteral("ok sequences n=510 ") + expected.join(QLatin1Char(',')), 10000);
        link.currentLink()->close();
    }

    // Connect, identify, poll: each family is told apart and its live values arrive, logged on
    // the way. How connections end is the fault matrix's (test_faultmatrix).
    void connectsAndPolls_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<TwProductFamilyEnum>("expected");
        QTest::newRow("bda") << "bda" << TwProductFamilyEnum::bda;
        QTest::newRow("tk2Sv2") << "tk2Sv2" << TwProductFamilyEnum::tk2Sv2;
        QTest::newRow("mx2") << "mx2" << TwProductFamilyEnum::mx2;
    }
    void connectsAndPolls()
    {
        QFETCH(QString, family);
        QFETCH(TwProductFamilyEnum, expected);
        startUnit(family);
        LogCapture log;
        SerialApp app;
        QTRY_VERIFY(app.lists(m_port));
        app.home.connectEntry(m_port);
        QVERIFY(app.route);
        QTRY_COMPARE_WITH_TIMEOUT(app.route->workspace()->page(), QStringLiteral("ready"), 10000);
        QCOMPARE(app.route->state().family, expected);
        // Live values arrive through the polls of the screen shown.
        QTRY_VERIFY_WITH_TIMEOUT(app.route->state().unit.rails.lineVoltage.has_value(), 5000);
        const QString lines = log.lines().join(QLatin1Char('\n'));
        for (const char *wanted : {"Serial RX [", "Slip RX [", "RUP RX", "Start TX", "Finish TX"})
            QVERIFY2(lines.contains(QLatin1String(wanted)), wanted);
    }

    // An upgrade from the Firmware tab's presenter down to the unit's scratch partition and
    // back: the unit reboots into the image's version, which a reconnect then reads.
    void firmwareUpgradeRebootsIntoTheNewVersion()
    {
        QTemporaryDir images;
        ImageRecipe recipe;
        recipe.hardwareTarget = TwFwUpgradeHardwareTargetEnum::mx2;
        recipe.version = QStringLiteral("2.7.1");
        recipe.size = 6000;
        const Bytes image = *writeFirmwareImage(recipe);
        QFile file(images.filePath(QStringLiteral("MX2-latest.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
        file.close();
        qputenv("TW_FIRMWARE_DIR", images.path().toLocal8Bit());

        startUnit(QStringLiteral("mx2"));
        command("fw-drop 20"); // one answer lost on the way: resent, and the transfer goes on
        LogCapture log;
        SerialApp app;
        QTRY_VERIFY(!app.home.entries().isEmpty());
        app.home.connectEntry(m_port);
        QVERIFY(app.route);
        WorkspacePresenter &ws = *app.route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws.page(), QStringLiteral("ready"), 10000);
        ws.selectTab(9);
        FirmwarePresenter &screen = *app.route->firmware();
        QTRY_COMPARE_WITH_TIMEOUT(screen.startStopLabel(), QStringLiteral("Start upgrade"), 10000);
        QCOMPARE(screen.offerText(), QStringLiteral("New firmware available: 2.4.1 \u2192 2.7.1"));

        screen.startOrStop();
        QTRY_VERIFY_WITH_TIMEOUT(screen.showConfirm(), 30000);
        const FirmwareUpgradeStatus &fw = app.route->state().firmware;
        QCOMPARE(fw.bytesSent, std::optional<qint64>(6000));
        QCOMPARE(fw.resends, 1);
        QVERIFY(screen.applyEnabled());
        QVERIFY(log.lines().contains(QStringLiteral("Received OTA Finished ACK")));

        screen.apply();
        QTRY_COMPARE_WITH_TIMEOUT(app.messages.text(), QStringLiteral("Upgrade applied, device rebooting..."), 5000);
        QVERIFY(app.route->state().upgradeApplied);
        QTRY_COMPARE_WITH_TIMEOUT(ws.page(), QStringLiteral("ending"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.session.connectedLink || !app.session.connectedLink->isConnected(), 5000);
        QPointer<WorkspaceRoute> closing(app.route);
        app.home.closeRoute(app.route); // what the workspace screen does after showing the reason
        QTRY_VERIFY(!closing);

        // The unit reboots into the new image: connect once it answers again and has let the
        // earlier client go.
        QTRY_COMPARE_WITH_TIMEOUT(m_unit->statusValue(QStringLiteral("restarting")), 0, 10000);
        app.route = nullptr;
        for (int attempt = 0; attempt < 50 && !app.route; ++attempt) {
            app.home.refresh();
            app.home.connectEntry(m_port);
            if (!app.route)
                QTest::qWait(100);
        }
        QVERIFY(app.route);
        QTRY_COMPARE_WITH_TIMEOUT(app.route->workspace()->page(), QStringLiteral("ready"), 10000);
        QCOMPARE(app.route->state().unit.identity.firmwareVersion, std::optional<QString>(QStringLiteral("2.7.1")));
        app.route->workspace()->selectTab(9);
        QTRY_COMPARE_WITH_TIMEOUT(app.route->firmware()->latestText(), QStringLiteral("You have the latest firmware."),
                                  10000);
        qunsetenv("TW_FIRMWARE_DIR");
    }
};

QTEST_GUILESS_MAIN(TestSerialEndToEnd)
#include "test_serial_e2e.moc"
