#include "support/besideprogram.h"
#include "app/workspacepresenter.h"
#include "imagewriter.h"
#include "model/devicestate.h"
#include "screens/firmwarepresenter.h"
#include "support/logcapture.h"
#include "serialapp.h"
#include "unitprocess.h"

#include <QTemporaryDir>

// Each way a line to a unit can go wrong, through the real serial path (SerialLink, the
// vserial library, a simulated unit in its own process), and how each one ends: the workspace
// returns home with its reason and the port opens again, or the connection rides the fault out.
namespace {

// When the fault comes.
enum class Stage { identifying, polling, transferring, applying };
// What follows it: the connection ends, or the polls go on.
enum class Outcome { ends, goesOn };

} // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Outcome)

class TestFaultMatrix : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_images;

    // The image each family is offered, bigger than a few packets so a transfer can be cut.
    static constexpr int kImageSize = 40000;
    static constexpr auto kOfferedVersion = "2.9.0";

    // Opens the Firmware tab and starts sending the offered image.
    static void startUpgrade(WorkspaceRoute &route)
    {
        route.workspace()->selectTab(9);
        FirmwarePresenter &screen = *route.firmware();
        QTRY_COMPARE_WITH_TIMEOUT(screen.startStopLabel(), QStringLiteral("Start upgrade"), 10000);
        screen.startOrStop();
    }

    // Waits for the route's closing request, closes it as the home screen does, and checks that
    // the same port connects again once the fault is undone.
    void endsAndReopens(SerialApp &app, UnitProcess &unit, const QByteArrayList &undo)
    {
        WorkspaceRoute *route = app.route;
        bool closeAsked = false;
        connect(route->workspace(), &WorkspacePresenter::closeRequested, this, [&] { closeAsked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(closeAsked, 3000);
        app.route = nullptr;
        app.home.closeRoute(route);
        for (const QByteArray &line : undo)
            QVERIFY(unit.reply(line).startsWith(QLatin1String("ok")));
        QTRY_COMPARE_WITH_TIMEOUT(unit.statusValue(QStringLiteral("restarting")), 0, 10000);
        for (int attempt = 0; attempt < 50 && !app.route; ++attempt) {
            app.home.refresh();
            if (app.lists(unit.port()))
                app.home.connectEntry(unit.port());
            if (!app.route)
                QTest::qWait(100); // the unit notices the earlier client's hang-up
        }
        QVERIFY2(app.route, "the port did not open again");
        QTRY_COMPARE_WITH_TIMEOUT(app.route->workspace()->page(), QStringLiteral("ready"), 10000);
    }

    // What the unit was left with: a cut transfer starts again from the first packet and
    // completes; an apply the unit took before the cable went is the version it now runs.
    void afterReopening(SerialApp &app, UnitProcess &unit, Stage stage)
    {
        if (!app.route)
            return;
        const DeviceState &state = app.route->state();
        if (stage == Stage::transferring) {
            const int packetsBefore = unit.statusValue(QStringLiteral("fw-packets"));
            startUpgrade(*app.route);
            QTRY_VERIFY_WITH_TIMEOUT(app.route->firmware()->showConfirm(), 30000);
            QCOMPARE(state.firmware.bytesSent, std::optional<qint64>(kImageSize));
            QCOMPARE(unit.statusValue(QStringLiteral("fw-start")), 2);
            // Every packet of the image again, none resumed from where the cable went.
            const int packets = unit.statusValue(QStringLiteral("fw-packets")) - packetsBefore;
            QVERIFY2(packets >= 520, qPrintable(QString::number(packets))); // 40000 bytes in 77-byte packets
        } else if (stage == Stage::applying) {
            QCOMPARE(state.unit.identity.firmwareVersion, std::optional<QString>(QString::fromLatin1(kOfferedVersion)));
        }
    }

    // The polls go on through the fault: the shown identity stays, fresh values come in, and
    // the unit sees as many resends as the row expects.
    void ridesItOut(SerialApp &app, UnitProcess &unit, const QByteArrayList &undo, int minRepeats, int maxRepeats,
                    int repeatsBefore)
    {
        WorkspacePresenter &ws = *app.route->workspace();
        const DeviceState &state = app.route->state();
        const QString header = ws.headerName();
        const QString title = ws.title();
        const auto uniqueId = state.unit.identity.uniqueId;
        const int requestsBefore = unit.statusValue(QStringLiteral("modbus"));

        // The tool keeps asking while the fault lasts, and resends as often as the row expects.
        QTRY_VERIFY_WITH_TIMEOUT(unit.statusValue(QStringLiteral("modbus")) >= requestsBefore + 4, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(unit.statusValue(QStringLiteral("repeats")) - repeatsBefore >= minRepeats, 15000);
        for (const QByteArray &line : undo)
            QVERIFY(unit.reply(line).startsWith(QLatin1String("ok")));

        const qint64 uptime = state.unit.uptime.value_or(0);
        QTRY_VERIFY_WITH_TIMEOUT(state.unit.uptime.value_or(0) > uptime, 15000);
        QCOMPARE(ws.page(), QStringLiteral("ready"));
        QCOMPARE(ws.headerName(), header);
        QCOMPARE(ws.title(), title);
        QVERIFY(state.unit.identity.uniqueId == uniqueId);
        QVERIFY(app.session.connectedLink->isConnected());

        const int repeats = unit.statusValue(QStringLiteral("repeats")) - repeatsBefore;
        QVERIFY2(repeats >= minRepeats && repeats <= maxRepeats, qPrintable(QStringLiteral("%1 resends").arg(repeats)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TW_VSERIAL_DIR", m_dir.path().toLocal8Bit());
        using T = TwFwUpgradeHardwareTargetEnum;
        const std::pair<const char *, T> shipped[] = {{"BDA", T::bdaMx}, {"TK2", T::tk2Sv2}, {"MX2", T::mx2}};
        for (const auto &[prefix, target] : shipped) {
            ImageRecipe recipe;
            recipe.hardwareTarget = target;
            recipe.version = QString::fromLatin1(kOfferedVersion);
            recipe.size = kImageSize;
            const Bytes image = *writeFirmwareImage(recipe);
            QFile file(m_images.filePath(QString::fromLatin1(prefix) + QStringLiteral("-latest.bin")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size())),
                     qint64(kImageSize));
        }
        qputenv("TW_FIRMWARE_DIR", m_images.path().toLocal8Bit());
    }

    void faults_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("unitOptions");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QByteArrayList>("fault");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArrayList>("undo");
        QTest::addColumn<int>("minRepeats"); // resends the unit sees (goesOn rows)
        QTest::addColumn<int>("maxRepeats");
        QTest::addColumn<QString>("logged"); // a line the tool writes, exactly once

        const QString lost = QStringLiteral("Lost Connection To Device");
        using L = QByteArrayList;
        QTest::newRow("1 cable pulled during identification")
            << "bda" << QStringList{} << Stage::identifying << L{"unplug"} << Outcome::ends << lost
            << L{"silence off", "plug"} << 0 << 0 << "Serial Error";
        QTest::newRow("2 cable pulled while polling") << "tk2Sv2" << QStringList{} << Stage::polling << L{"unplug"}
                                                      << Outcome::ends << lost << L{"plug"} << 0 << 0 << "Serial Error";
        // The unit is left holding part of an image, and then an applied one that it has not yet
        // confirmed (its answers held back 5 s): each ends like any other pulled cable.
        QTest::newRow("3 cable pulled during a firmware transfer")
            << "mx2" << QStringList{} << Stage::transferring << L{"unplug"} << Outcome::ends << lost << L{"plug"} << 0
            << 0 << "Serial Error";
        QTest::newRow("4 cable pulled while an apply waits")
            << "bda" << QStringList{} << Stage::applying << L{"unplug"} << Outcome::ends << lost
            << L{"fw-delay 0", "plug"} << 0 << 0 << "Serial Error";
        QTest::newRow("5 ten seconds of silence") << "mx2" << QStringList{} << Stage::polling << L{"silence on"}
                                                  << Outcome::ends << lost << L{"silence off"} << 0 << 0 << "";
        QTest::newRow("6 a burst of random bytes between frames")
            << "bda" << QStringList{} << Stage::polling << L{"noise 3000"} << Outcome::goesOn << "" << L{} << 0 << 1000
            << "";
        // A bad CRC drops the answer: the 2 s timer resends it. An undecodable answer is resent
        // at once, five times, and then the read fails and the next poll goes out.
        QTest::newRow("7 answers with a bad CRC") << "tk2Sv2" << QStringList{} << Stage::polling << L{"garbage 3"}
                                                  << Outcome::goesOn << "" << L{} << 3 << 3 << "";
        QTest::newRow("7 undecodable Modbus answers")
            << "mx2" << QStringList{} << Stage::polling << L{"undecodable on"} << Outcome::goesOn << ""
            << L{"undecodable off"} << 5 << 1000 << "";
        // An exception answer decodes: the read fails (mbTxnFail) without a resend.
        QTest::newRow("8 Modbus exception answers") << "bda" << QStringList{} << Stage::polling << L{"exception on"}
                                                    << Outcome::goesOn << "" << L{"exception off"} << 0 << 0 << "";
        QTest::newRow("9 every answer 1.9 s late") << "tk2Sv2" << QStringList{} << Stage::polling << L{"delay 1900"}
                                                   << Outcome::goesOn << "" << L{} << 0 << 0 << "";
        QTest::newRow("10 unit swapped on the same port")
            << "mx2" << QStringList{} << Stage::polling << L{"swap-uid"} << Outcome::ends
            << "Device unexpectedly changed, please reconnect." << L{"swap-uid"} << 0 << 0 << "";
        QTest::newRow("11 power source changed to USB")
            << "bda" << QStringList{} << Stage::polling << L{"power usb"} << Outcome::ends
            << "Power source changed, please reconnect." << L{"power main"} << 0 << 0 << "";
        QTest::newRow("13 a stream that never sends a frame end")
            << "tk2Sv2" << QStringList{"--no-pacing"} << Stage::polling << L{"endless 400000"} << Outcome::goesOn << ""
            << L{} << 0 << 1000 << "Slip RX frame longer than 131072 bytes dropped";
    }
    void faults()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, unitOptions);
        QFETCH(Stage, stage);
        QFETCH(QByteArrayList, fault);
        QFETCH(Outcome, outcome);
        QFETCH(QString, reason);
        QFETCH(QByteArrayList, undo);
        QFETCH(int, minRepeats);
        QFETCH(int, maxRepeats);
        QFETCH(QString, logged);

        UnitProcess unit(m_dir.filePath(family + QStringLiteral(".sock")), family, unitOptions);
        QVERIFY(unit.started());
        LogCapture log;
        SerialApp app;
        QTRY_VERIFY(app.lists(unit.port()));
        if (stage == Stage::identifying)
            QCOMPARE(unit.reply("silence on"), QStringLiteral("ok silence on")); // holds identification
        app.home.connectEntry(unit.port());
        QVERIFY2(app.route, qPrintable(log.lines().join(QLatin1Char('\n'))));
        WorkspacePresenter &ws = *app.route->workspace();
        if (stage == Stage::identifying) {
            QTRY_VERIFY_WITH_TIMEOUT(unit.statusValue(QStringLiteral("modbus")) >= 1, 5000);
            QCOMPARE(ws.page(), QStringLiteral("loading"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(ws.page(), QStringLiteral("ready"), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(app.route->state().unit.identity.deviceName.has_value(), 5000);
            // Hardware diagnostics: three blocks polled in turn (the uptime among them), so a
            // request sent twice in a row is a resend.
            ws.selectTab(6);
            QTRY_VERIFY_WITH_TIMEOUT(app.route->state().unit.uptime.has_value(), 5000);
        }
        if (stage == Stage::transferring) {
            startUpgrade(*app.route);
            QTRY_VERIFY_WITH_TIMEOUT(unit.statusValue(QStringLiteral("fw-packets")) >= 5, 10000);
        } else if (stage == Stage::applying) {
            startUpgrade(*app.route);
            QTRY_VERIFY_WITH_TIMEOUT(app.route->firmware()->showConfirm(), 30000);
            QCOMPARE(unit.reply("fw-delay 5000"), QStringLiteral("ok fw-delay 5000"));
            app.route->firmware()->apply();
            QTRY_COMPARE_WITH_TIMEOUT(unit.statusValue(QStringLiteral("fw-apply")), 1, 5000);
        }
        const int repeatsBefore = unit.statusValue(QStringLiteral("repeats"));

        const int requestsBeforeFault = unit.statusValue(QStringLiteral("modbus"));
        for (const QByteArray &line : fault)
            QVERIFY(unit.reply(line).startsWith(QLatin1String("ok")));

        if (outcome == Outcome::ends) {
            QTRY_COMPARE_WITH_TIMEOUT(ws.page(), QStringLiteral("ending"), 20000);
            QCOMPARE(ws.reasonText(), reason);
            QVERIFY(!app.session.connectedLink->isConnected());
            // The silence timer runs 10 s from the unit's last answer; the next request went out
            // within a poll period of it and is resent every 2 s: the unit has seen it five times
            // before the connection may end, however loaded the machine is.
            if (fault == QByteArrayList{"silence on"}) {
                const int requests = unit.statusValue(QStringLiteral("modbus")) - requestsBeforeFault;
                QVERIFY2(requests >= 5, qPrintable(QStringLiteral("%1 requests").arg(requests)));
            }
            endsAndReopens(app, unit, undo);
            afterReopening(app, unit, stage);
        } else {
            ridesItOut(app, unit, undo, minRepeats, maxRepeats, repeatsBefore);
        }
        if (!logged.isEmpty())
            QCOMPARE(log.lines().count(logged), 1);
    }

    // No usable serial library: the port list is empty, a line says why, the demo still opens.
    void brokenSerialLibrary_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("why");
        QTest::newRow("12 serial library missing")
            << m_dir.filePath(QStringLiteral("nowhere/libserialport.so.0")) << "Cannot load library";
        QTest::newRow("12 serial library without the calls")
            << besideProgram(TW_NO_SERIAL_CALLS_LIBRARY) << "missing sp_list_ports";
    }
    void brokenSerialLibrary()
    {
        QFETCH(QString, library);
        QFETCH(QString, why);
        UnitProcess unit(m_dir.filePath(QStringLiteral("bda.sock")), QStringLiteral("bda"));
        QVERIFY(unit.started()); // a port there is, but no library to list it
        LogCapture log;
        SerialApp app(library);
        app.home.refresh();
        QVERIFY(app.home.entries().isEmpty());
        const QStringList lines = log.lines().filter(QStringLiteral("Serial library not loaded: "));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(why), qPrintable(lines.first()));

        app.home.selectSource(1);
        QCOMPARE(app.home.entries().size(), 3);
        app.home.connectEntry(app.home.entries().first().toMap().value(QStringLiteral("id")).toString());
        QVERIFY(app.route);
        QTRY_COMPARE_WITH_TIMEOUT(app.route->workspace()->page(), QStringLiteral("ready"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app.route->state().unit.uptime.has_value(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "test_faultmatrix.moc"
