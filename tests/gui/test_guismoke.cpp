#include "app/appcontroller.h"
#include "app/transientmessage.h"
#include "app/devicelink.h"
#include "app/homepresenter.h"
#include "app/uiengine.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "link/seriallink.h"
#include "model/devicesession.h"
#include "model/devicestate.h"
#include "model/modelcontroller.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList &qmlWarnings()
{
    static QStringList warnings;
    return warnings;
}

QtMessageHandler previousHandler = nullptr;

// Any warning from QML or JavaScript (bindings, type errors, missing files) fails the run.
void catchQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromQml = QString::fromUtf8(context.file ? context.file : "").startsWith(QLatin1String("qrc:"))
                         || message.contains(QLatin1String("qrc:/"))
                         || qstrcmp(context.category, "qml") == 0 || qstrcmp(context.category, "js") == 0;
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml)
        qmlWarnings() << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestGuiSmoke : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppController> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    WorkspaceRoute *m_route = nullptr;
    QDir m_shots;
    QTemporaryDir m_ports;
    std::map<QString, std::unique_ptr<QProcess>> m_units;

    // A simulated unit of the family, listed as a serial port through the vserial library.
    void startUnit(const QString &family)
    {
        auto unit = std::make_unique<QProcess>();
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString socket = portOf(family);
        unit->start(QStringLiteral(TW_UNITSIM_PROGRAM),
                    {QStringLiteral("--family"), family, QStringLiteral("--socket"), socket,
                     QStringLiteral("--exit-with-parent")});
        QVERIFY(unit->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        m_units[family] = std::move(unit);
    }
    QString portOf(const QString &family) const { return m_ports.filePath(family + QStringLiteral(".sock")); }
    void command(const QString &family, const char *line)
    {
        m_units[family]->write(QByteArray(line) + '\n');
        m_units[family]->waitForBytesWritten();
    }

    // Visits every tab the drawer offers and saves a picture of each.
    void visitEveryTab(WorkspacePresenter *ws, const QString &tag, int settleMs)
    {
        const QString prefix = ws->title().startsWith(QLatin1String("DEMO")) ? QStringLiteral("DEMO - ") : QString();
        const QVariantList tabs = ws->drawerTabs();
        for (const QVariant &tab : tabs) {
            const QVariantMap t = tab.toMap();
            ws->selectTab(t[QStringLiteral("index")].toInt());
            QTRY_COMPARE(ws->title(), prefix + t[QStringLiteral("title")].toString());
            QTest::qWait(settleMs); // a serial unit's screen fills with its first polls
            shoot(QStringLiteral("tab-%1-%2").arg(tag, t[QStringLiteral("title")].toString().replace(QLatin1Char(' '), QLatin1Char('_'))));
            checkNoQmlWarnings();
        }
    }

    void shoot(const QString &name)
    {
        QTest::qWait(350); // let animations (drawer, transitions) settle
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_shots.filePath(name + QStringLiteral(".png"))));
    }

    // Walks the visual tree: pages created by the stack view have no QObject parent chain.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *findItem(const QString &name) { return findIn(m_window->contentItem(), name); }

    void checkNoQmlWarnings()
    {
        if (!qmlWarnings().isEmpty())
            QFAIL(qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    }

    // Firmware tab helpers.
    // Opens the workspace of a simulated unit's port and shows its Firmware tab.
    WorkspacePresenter *openFirmwareTab(const QString &port)
    {
        m_app->home()->selectSource(0);
        [&] { QTRY_VERIFY(findItem(QStringLiteral("workspaceScreen")) == nullptr); }();
        m_route = nullptr;
        auto listed = [this, &port] {
            m_app->home()->refresh();
            for (const QVariant &entry : m_app->home()->entries())
                if (entry.toMap()[QStringLiteral("id")].toString() == port)
                    return true;
            return false;
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000); }();
        m_app->home()->connectEntry(port);
        if (!m_route || QTest::currentTestFailed())
            return nullptr;
        WorkspacePresenter *ws = m_route->workspace();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000); }();
        ws->selectTab(9);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_route->firmware()->ready(), 10000); }();
        return QTest::currentTestFailed() ? nullptr : ws;
    }
    // The text of a Firmware page item as the screen shows it; empty while it is hidden.
    QString shown(const char *name)
    {
        QQuickItem *item = findItem(QString::fromLatin1(name));
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    QStringList shownRows(const char *name)
    {
        QStringList out;
        QQuickItem *item = findItem(QString::fromLatin1(name));
        if (!item || !item->isVisible())
            return out;
        for (const QVariant &row : item->property("rows").toList())
            out << row.toMap()[QStringLiteral("label")].toString() + QLatin1Char('=') +
                       row.toMap()[QStringLiteral("value")].toString();
        return out;
    }
    void click(const char *name)
    {
        QQuickItem *item = findItem(QString::fromLatin1(name));
        QVERIFY(item && item->isVisible() && item->isEnabled());
        QMetaObject::invokeMethod(item, "clicked");
    }
    void closeWorkspace(WorkspacePresenter *ws)
    {
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
    }

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(catchQmlWarnings);
        m_shots.setPath(qEnvironmentVariable("TW_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots")));
        QVERIFY(m_shots.mkpath(QStringLiteral(".")));

        QVERIFY(m_ports.isValid());
        qputenv("TW_VSERIAL_DIR", m_ports.path().toLocal8Bit());
        for (const char *family : {"bda", "tk2Sv2", "mx2"})
            startUnit(QString::fromLatin1(family));
        m_app = std::make_unique<AppController>(std::make_unique<SerialLink>(QStringLiteral(TW_VSERIAL_LIBRARY)));
        connect(m_app->home(), &HomePresenter::routeOpened, this, [this](WorkspaceRoute *r) { m_route = r; });

        m_engine = std::make_unique<QQmlApplicationEngine>();
        setUpUiEngine(*m_engine, *m_app);
        m_engine->load(QUrl(QString::fromLatin1(kMainQml)));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QTRY_VERIFY(m_window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void homeScreen()
    {
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        shoot(QStringLiteral("home-uart"));
        // A port that another program holds cannot be opened: the failure shows at the bottom.
        SerialLink otherProgram(QStringLiteral(TW_VSERIAL_LIBRARY));
        otherProgram.open(portOf(QStringLiteral("mx2")), [](bool ok) { QVERIFY(ok); });
        m_app->home()->connectEntry(portOf(QStringLiteral("mx2")));
        QVERIFY(!m_route);
        otherProgram.currentLink()->close();
        shoot(QStringLiteral("home-connect-failed"));
        m_app->home()->showVersion();
        shoot(QStringLiteral("home-version"));
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        QTRY_VERIFY(findItem(QStringLiteral("disclaimer")) && findItem(QStringLiteral("disclaimer"))->isVisible());
        shoot(QStringLiteral("home-demo"));
        checkNoQmlWarnings();
    }

    void everyDemoModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("Coaxer") << "Coaxer";
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet";
        QTest::newRow("Fourway 2") << "Fourway 2";
    }
    void everyDemoModel()
    {
        QFETCH(QString, model);
        const QString tag = QString(model).replace(QLatin1Char(' '), QString()).replace(QLatin1Char('+'), QLatin1Char('-'));
        m_route = nullptr;
        m_app->home()->connectEntry(model);
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QCOMPARE(ws->page(), QStringLiteral("loading"));
        shoot(QStringLiteral("workspace-loading-") + tag);
        QTRY_COMPARE(ws->page(), QStringLiteral("ready"));
        QTRY_COMPARE(ws->title(), QStringLiteral("DEMO - Overview"));
        // The BLE tabs appear once the first reading of the BLE module is in.
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());

        visitEveryTab(ws, tag, 0);
        ws->selectTab(0);

        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-") + tag);
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QVERIFY(drawer);
        QMetaObject::invokeMethod(drawer, "close");
        QTRY_VERIFY(!drawer->property("visible").toBool());

        // System back does nothing in the workspace.
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::qWait(100);
        QCOMPARE(quit.count(), 0);
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));

        // The alarm indicator, as a minor alarm shows it.
        DeviceState &state = m_route->state();
        state.unit.alarms.minorPresent = true;
        state.notify();
        QTRY_VERIFY(findItem(QStringLiteral("alarmIndicator")) && findItem(QStringLiteral("alarmIndicator"))->isVisible());
        shoot(QStringLiteral("alarm-indicator-") + tag);

        ws->disconnectFromDrawer();
        QTRY_COMPARE(ws->page(), QStringLiteral("ending"));
        shoot(QStringLiteral("workspace-ending-") + tag);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        QCOMPARE(m_app->home()->entries().size(), 3);
        checkNoQmlWarnings();
    }

    // A simulated unit of each family over the UART source; each connection ends another way.
    void everySimulatedFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bda") << "bda" << QByteArray("unplug") << "Lost Connection To Device";
        QTest::newRow("tk2Sv2") << "tk2Sv2" << QByteArray("swap-uid") << "Device unexpectedly changed, please reconnect.";
        QTest::newRow("mx2") << "mx2" << QByteArray("power usb") << "Power source changed, please reconnect.";
    }
    void everySimulatedFamily()
    {
        QFETCH(QString, family);
        QFETCH(QByteArray, fault);
        QFETCH(QString, reason);
        m_app->home()->selectSource(0);
        auto listed = [this, &family] {
            m_app->home()->refresh();
            for (const QVariant &entry : m_app->home()->entries()) {
                if (entry.toMap()[QStringLiteral("id")].toString() == portOf(family))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(listed());
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(family));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        visitEveryTab(ws, QStringLiteral("sim-") + family, 1200);
        ws->selectTab(0);
        QTest::qWait(1200);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-sim-") + family);
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QMetaObject::invokeMethod(drawer, "close");

        command(family, fault.constData());
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 10000);
        QCOMPARE(ws->reasonText(), reason);
        shoot(QStringLiteral("workspace-ending-sim-") + family);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        command(family, "plug");
        checkNoQmlWarnings();
    }

    // A second-generation amplifier on USB power opens on Maintenance with a short drawer.
    void mx2OnUsbPower()
    {
        command(QStringLiteral("mx2"), "power usb");
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(QStringLiteral("mx2")));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->title(), QStringLiteral("Maintenance"), 10000);
        QStringList titles;
        for (const QVariant &tab : ws->drawerTabs())
            titles << tab.toMap()[QStringLiteral("title")].toString();
        QCOMPARE(titles, (QStringList{"Alarms", "Maintenance", "Firmware"}));
        QTest::qWait(1200);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-sim-mx2-usb"));
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QMetaObject::invokeMethod(drawer, "close");
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        command(QStringLiteral("mx2"), "power main");
        checkNoQmlWarnings();
    }

    // --- Firmware tab ---

    // Faults of the unit during a transfer and at apply, as the Firmware tab shows them.
    void firmwareFaultStates()
    {
        const QString bda = QStringLiteral("bda");
        WorkspacePresenter *ws = openFirmwareTab(portOf(bda));
        QVERIFY(ws);
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.4.1 \u2192 2.5.0"));
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        QCOMPARE(shown("firmwareLatest"), QString());
        shoot(QStringLiteral("firmware-offer"));

        // A write failure at the second data packet: back to Start with the error line.
        command(bda, "fw-error 3 7");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareError"), QStringLiteral("Error: Write failed"), 10000);
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        shoot(QStringLiteral("firmware-transfer-error"));

        // The image arrives damaged: the partition's status says so and Apply stays off.
        command(bda, "fw-bad-checksum on");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QCOMPARE(shownRows("firmwarePartition"), QStringList{"Status=Partition Code Checksum Failed"});
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        QCOMPARE(shown("firmwareProgressText"), QStringLiteral("100.0%"));
        shoot(QStringLiteral("firmware-confirm-checksum-failed"));
        command(bda, "fw-bad-checksum off");
        click("firmwareCancel");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareStartStop"), QStringLiteral("Start upgrade"), 10000);

        // The unit refuses the image at apply.
        command(bda, "fw-reject-hardware on");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QCOMPARE(shownRows("firmwarePartition"),
                 (QStringList{"Status=Partition Code Verified", "Run mode=User", "Product type=BDA/Coaxer",
                              "FW version=2.5.0"}));
        shoot(QStringLiteral("firmware-confirm"));
        click("firmwareApply");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareFailedApply"), QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"),
                                  10000);
        QVERIFY(findItem(QStringLiteral("firmwareApply"))->isEnabled());
        shoot(QStringLiteral("firmware-apply-failed"));
        command(bda, "fw-reject-hardware off");
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // An image made for other hardware: the partition table says "Hardware mismatch".
    void firmwareHardwareMismatch()
    {
        QTemporaryDir images;
        QProcess writer;
        writer.start(QStringLiteral(TW_FWIMAGE_PROGRAM),
                     {QStringLiteral("write"), images.filePath(QStringLiteral("TK2-latest.bin")), QStringLiteral("--family"),
                      QStringLiteral("mx2"), QStringLiteral("--version"), QStringLiteral("2.6.0"), QStringLiteral("--size"),
                      QStringLiteral("4000")});
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitCode(), 0);
        qputenv("TW_FIRMWARE_DIR", images.path().toLocal8Bit());
        WorkspacePresenter *ws = openFirmwareTab(portOf(QStringLiteral("tk2Sv2")));
        qunsetenv("TW_FIRMWARE_DIR");
        QVERIFY(ws);
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.4.1 \u2192 2.6.0"));
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QCOMPARE(shownRows("firmwarePartition"),
                 (QStringList{"Status=Hardware mismatch", "Run mode=User", "Product type=Coaxer2", "FW version=2.6.0"}));
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        shoot(QStringLiteral("firmware-hardware-mismatch"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // Each family upgraded from the Firmware tab: transfer, confirm, apply, the disconnect,
    // and a reconnect that finds the new version installed.
    void firmwareUpgradeEveryFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("bda") << "bda";
        QTest::newRow("tk2Sv2") << "tk2Sv2";
        QTest::newRow("mx2") << "mx2";
    }
    void firmwareUpgradeEveryFamily()
    {
        QFETCH(QString, family);
        WorkspacePresenter *ws = openFirmwareTab(portOf(family));
        QVERIFY(ws);
        QVERIFY(shownRows("firmwareInstalled").contains(QStringLiteral("FW version=2.4.1")));
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareStartStop"), QStringLiteral("Stop upgrade"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->state().firmware.bytesSent.value_or(0) > 4000, 10000);
        QVERIFY(shown("firmwareProgressText").endsWith(QLatin1Char('%')));
        QVERIFY(findItem(QStringLiteral("firmwareFigures"))->isVisible());
        QCOMPARE(m_route->firmware()->resendsText(), QStringLiteral("Resends: 0"));
        QVERIFY(m_route->firmware()->rateText().endsWith(QLatin1String(" KB/s")));
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-transfer"));
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QVERIFY(shownRows("firmwarePartition").contains(QStringLiteral("Status=Partition Code Verified")));
        click("firmwareApply");
        QTRY_COMPARE_WITH_TIMEOUT(m_app->messages()->text(), QStringLiteral("Upgrade applied, device rebooting..."),
                                  5000);
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(!findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-applied"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 10000);

        // The unit is silent while it reboots; then it runs 2.5.0, the shipped version.
        QTest::qWait(3500);
        ws = openFirmwareTab(portOf(family));
        QVERIFY(ws);
        QCOMPARE(shown("firmwareLatest"), QStringLiteral("You have the latest firmware."));
        QVERIFY(shownRows("firmwareInstalled").contains(QStringLiteral("FW version=2.5.0")));
        QCOMPARE(shown("firmwareStartStop"), QString());
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-latest"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // A unit whose firmware is too old offers only the Firmware tab, with the red box.
    void firmwareRequired()
    {
        auto unit = std::make_unique<QProcess>();
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString socket = m_ports.filePath(QStringLiteral("old.sock"));
        unit->start(QStringLiteral(TW_UNITSIM_PROGRAM),
                    {QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), socket,
                     QStringLiteral("--firmware"), QStringLiteral("2.3.0"), QStringLiteral("--exit-with-parent")});
        QVERIFY(unit->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        m_units[QStringLiteral("old")] = std::move(unit);
        WorkspacePresenter *ws = openFirmwareTab(socket);
        QVERIFY(ws);
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.3.0 \u2192 2.5.0"));
        QVERIFY(findItem(QStringLiteral("firmwareRequired"))->isVisible());
        QCOMPARE(ws->drawerTabs().size(), 1);
        shoot(QStringLiteral("firmware-required"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    void cleanupTestCase()
    {
        // System back on the home screen ends the program.
        QTRY_VERIFY(findItem(QStringLiteral("workspaceScreen")) == nullptr);
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(quit.count(), 1);

        m_engine.reset();
        m_app.reset();
        for (auto &[family, unit] : m_units) {
            unit->write("quit\n");
            if (!unit->waitForFinished(3000))
                unit->kill();
        }
        qInstallMessageHandler(previousHandler);
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TestGuiSmoke test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_guismoke.moc"
