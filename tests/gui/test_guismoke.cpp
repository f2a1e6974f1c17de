#include "../app/fakeuartconnector.h"
#include "app/appcontroller.h"
#include "app/homepresenter.h"
#include "app/uiengine.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "model/devicestate.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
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

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(catchQmlWarnings);
        m_shots.setPath(qEnvironmentVariable("TW_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots")));
        QVERIFY(m_shots.mkpath(QStringLiteral(".")));

        auto uart = std::make_unique<FakeUartConnector>();
        uart->ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM1")};
        uart->descriptions[QStringLiteral("/dev/ttyUSB0")] = QStringLiteral("Tarnwell USB service port");
        uart->openSucceeds = false;
        m_app = std::make_unique<AppController>(std::move(uart));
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
        QTRY_COMPARE(m_app->home()->entries().size(), 2);
        shoot(QStringLiteral("home-uart"));
        // The unit cannot be opened: the failure message shows at the bottom.
        m_app->home()->connectEntry(QStringLiteral("/dev/ttyUSB0"));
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

        const QVariantList tabs = ws->drawerTabs();
        for (const QVariant &tab : tabs) {
            const QVariantMap t = tab.toMap();
            ws->selectTab(t[QStringLiteral("index")].toInt());
            QTRY_COMPARE(ws->title(), QStringLiteral("DEMO - ") + t[QStringLiteral("title")].toString());
            shoot(QStringLiteral("tab-%1-%2").arg(tag, t[QStringLiteral("title")].toString().replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
        ws->selectTab(0);

        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-") + tag);
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QVERIFY(drawer);
        QMetaObject::invokeMethod(drawer, "close");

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

    void cleanupTestCase()
    {
        m_engine.reset();
        m_app.reset();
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
