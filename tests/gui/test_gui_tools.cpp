// The drawer as a technician meets it: every tab in view, the Tools menu at its foot and what each
// tool opens, by click, keyboard and the Press action; the tools a unit restricted to its
// Firmware screen cannot use, each with its reason; the theme the program is asked for.

#include "support/besideprogram.h"
#include "guifixture.h"

#include "app/uiengine.h"
#include "link/seriallink.h"
#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSet>

class TestGuiTools : public GuiFixture
{
    Q_OBJECT

    // The tools in the menu's order, and what each opens.
    struct Tool
    {
        const char *name;
        const char *text;
    };
    static constexpr Tool kTools[] = {
        {"toolTraffic", "Traffic"},
        {"toolRecordValues", "Record values"},
        {"toolSaveReport", "Save report"},
        {"toolSaveSettings", "Save settings..."},
        {"toolApplySettings", "Apply settings..."},
    };

    WorkspacePresenter *connectSerial(const QString &port)
    {
        m_app->home()->selectSource(0);
        if (!QTest::qWaitFor([&] { return listsPort(port); }, 10000))
            return nullptr;
        WorkspacePresenter *ws = connectTo(port);
        if (!ws || !QTest::qWaitFor([this] { return !m_route->session().controller()->identifying(); }, 10000))
            return nullptr;
        return ws;
    }

    // Whether what the tool opens is on show: the traffic view, a dialog.
    bool toolOpened(const QString &tool)
    {
        if (tool == QLatin1String("toolTraffic"))
            return findItem(QStringLiteral("trafficPage")) != nullptr;
        QObject *dialog = openedBy(tool);
        return dialog && dialog->property("visible").toBool();
    }
    QObject *openedBy(const QString &tool)
    {
        if (tool == QLatin1String("toolRecordValues"))
            return reportDialog("recordFileDialog");
        if (tool == QLatin1String("toolSaveReport"))
            return reportDialog("reportNoteDialog");
        if (tool == QLatin1String("toolSaveSettings"))
            return settingsObject("settingsSaveDialog");
        if (tool == QLatin1String("toolApplySettings"))
            return settingsObject("settingsOpenDialog");
        return nullptr;
    }
    // Closes what the tool opened, and the workspace is as it was.
    void closeOpened(const QString &tool, WorkspacePresenter *ws)
    {
        if (tool == QLatin1String("toolTraffic")) {
            ws->selectTab(ws->selectedIndex());
            QTRY_VERIFY(!findItem(QStringLiteral("trafficPage")));
            return;
        }
        QObject *dialog = openedBy(tool);
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // The SVG text of an icon as the program holds it.
    static QByteArray iconFile(const QString &name)
    {
        QFile file(QStringLiteral(":/assets/icons/%1.svg").arg(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The theme a window loaded by the program's own set-up opens in: its Material theme
    // (0 light, 1 dark) and the colour of its page.
    struct Opened
    {
        int materialTheme = -1;
        QColor page;
    };
    Opened openWindowIn(ThemeChoice theme)
    {
        AppController app(std::make_unique<SerialLink>(besideProgram(TW_VSERIAL_LIBRARY)), m_clock);
        QQmlApplicationEngine engine;
        setUpUiEngine(engine, app, theme);
        engine.load(QUrl(QString::fromLatin1(kMainQml)));
        Opened opened;
        if (engine.rootObjects().size() != 1)
            return opened;
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window || !QTest::qWaitFor([window] { return window->isVisible(); }, 5000))
            return opened;
        QQmlExpression expression(qmlContext(window), window, QStringLiteral("Material.theme"));
        opened.materialTheme = expression.evaluate().toInt();
        // After the window's own 200 ms change of colour.
        QTest::qWait(kColourChangeMs + 100);
        opened.page = window->color();
        window->close();
        return opened;
    }

    // tarnwell-connect run with the arguments: its exit status and what it wrote.
    static std::tuple<int, QString, QString> runProgram(const QStringList &arguments)
    {
        QProcess program;
        program.start(besideProgram(TW_CONNECT_PROGRAM), arguments);
        if (!program.waitForFinished(10000)) {
            program.kill();
            return {-1, QString(), QString()};
        }
        return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
                QString::fromUtf8(program.readAllStandardError())};
    }

private slots:
    // A unit with every screen (the demo's Coaxer+Ethernet offers all ten): at the default size
    // every tab is in view without scrolling, at 800 x 600 eight at least, the rest behind the
    // scroll bar, which is drawn then and only then.
    void everyTabInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("1024x720") << QSize(1024, 720) << 10;
        QTest::newRow("800x600") << QSize(800, 600) << 8;
    }
    void everyTabInView()
    {
        QFETCH(QSize, size);
        QFETCH(int, atLeast);
        const QSize before = m_window->size();
        resizeWindow(size.width(), size.height());
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        WorkspacePresenter *ws = connectTo(QStringLiteral("Coaxer+Ethernet"));
        QVERIFY(ws);
        QTRY_COMPARE_WITH_TIMEOUT(ws->drawerTabs().size(), 10, 5000);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QQuickItem *list = findItem(QStringLiteral("drawerTabs"));
        QCOMPARE(list->property("contentY").toReal(), 0.0);
        int inView = 0;
        QStringList cut;
        for (const QVariant &tab : ws->drawerTabs()) {
            const QString title = tab.toMap()[QStringLiteral("title")].toString();
            QQuickItem *entry = drawerEntry(title);
            if (entry && entry->isVisible() && wholeIn(entry, list))
                ++inView;
            else
                cut << title;
        }
        QVERIFY2(inView >= atLeast, qPrintable(QStringLiteral("%1 in view; not: %2").arg(inView).arg(cut.join(", "))));
        // (Qt's bar shows for a moment while the list settles in the opening drawer.)
        QQuickItem *bar = findItem(QStringLiteral("drawerTabsScrollBar"));
        QTRY_COMPARE(bar->isVisible() && bar->property("contentItem").value<QQuickItem *>()->opacity() > 0,
                     inView < 10);
        // The footer keeps the Disconnect button, the version and Tools side by side, whole.
        QQuickItem *footer = findItem(QStringLiteral("drawerFooter"));
        for (const char *name : {"drawerDisconnect", "drawerVersion", "drawerTools"}) {
            QQuickItem *item = findItem(QString::fromLatin1(name));
            QVERIFY2(item && item->isVisible(), name);
            const QRectF at = item->mapRectToItem(footer, QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(footer->boundingRect().contains(at), name);
        }
        QCOMPARE(textOf(QStringLiteral("drawerVersion")), QStringLiteral("Version ") + QStringLiteral(TW_VERSION));
        shoot(QStringLiteral("drawer-ten-tabs-%1x%2").arg(size.width()).arg(size.height()));
        checkNoQmlWarnings();
        leave(ws);
        m_app->home()->selectSource(0);
        resizeWindow(before.width(), before.height());
    }

    // Each tool of the menu has its own icon, one no tab has, and opens its own view or dialog
    // when clicked.
    void eachToolOpensItsOwn()
    {
        WorkspacePresenter *ws = connectSerial(portOf(QStringLiteral("bda")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->state().unit.identity.deviceName.has_value(), 10000);
        openTools();
        QSet<QByteArray> icons;
        for (const QVariant &tab : ws->drawerTabs())
            icons.insert(iconFile(tab.toMap()[QStringLiteral("icon")].toString()));
        // The menu lies inside the window, the tools in their order.
        qreal lastY = -1;
        for (const Tool &tool : kTools) {
            QQuickItem *item = findItem(QString::fromLatin1(tool.name));
            QVERIFY2(item && item->isVisible() && item->isEnabled(), tool.name);
            QCOMPARE(item->property("text").toString(), QString::fromUtf8(tool.text));
            const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(QRectF(QPointF(), m_window->size()).contains(at), tool.name);
            QVERIFY2(at.top() > lastY, tool.name);
            lastY = at.top();
            const QByteArray icon = iconFile(item->property("iconName").toString());
            QVERIFY2(!icon.isEmpty(), tool.name);
            QVERIFY2(!icons.contains(icon), qPrintable(QStringLiteral("%1 shares its icon").arg(tool.name)));
            icons.insert(icon);
        }
        // Six tabs fit: no scroll bar is drawn beside them.
        QQuickItem *bar = findItem(QStringLiteral("drawerTabsScrollBar"));
        QVERIFY(!bar->isVisible() || bar->property("contentItem").value<QQuickItem *>()->opacity() == 0);
        shoot(QStringLiteral("tools-menu"));
        QMetaObject::invokeMethod(toolsMenu(), "close");
        QTRY_VERIFY(toolsMenuGone());

        for (const Tool &tool : kTools) {
            const QString name = QString::fromLatin1(tool.name);
            openTools();
            click(findItem(name));
            QTRY_VERIFY2(toolOpened(name), tool.name);
            QTRY_VERIFY(toolsMenuGone());
            QTRY_VERIFY(!drawer()->property("visible").toBool());
            closeOpened(name, ws);
        }
        checkNoQmlWarnings();
        leave(ws);
    }

    // With the keyboard alone: Tab to Tools, Space opens the menu, Down moves to a tool, Enter
    // opens it; Esc closes the menu and leaves the drawer open. The Press action opens each tool.
    void keyboardAndPressAction()
    {
        WorkspacePresenter *ws = connectSerial(portOf(QStringLiteral("tk2Sv2")));
        QVERIFY(ws);
        for (const Tool &tool : kTools) {
            const QString name = QString::fromLatin1(tool.name);
            const bool first = &tool == &kTools[0];
            QVERIFY2(tabTo(findItem(QStringLiteral("menuButton"))), qPrintable(focusedName()));
            QTest::keyClick(m_window, Qt::Key_Space);
            QTRY_VERIFY(drawer()->property("opened").toBool());
            QVERIFY2(tabTo(findItem(QStringLiteral("drawerTools"))), qPrintable(focusedName()));
            QTest::keyClick(m_window, Qt::Key_Space);
            QTRY_VERIFY(toolsMenuOpen());
            if (first) {
                // Esc closes the menu alone; Space opens it again.
                QTest::keyClick(m_window, Qt::Key_Escape);
                QTRY_VERIFY(toolsMenuGone());
                QVERIFY(drawer()->property("opened").toBool());
                QVERIFY2(tabTo(findItem(QStringLiteral("drawerTools"))), qPrintable(focusedName()));
                QTest::keyClick(m_window, Qt::Key_Space);
                QTRY_VERIFY(toolsMenuOpen());
            }
            QVERIFY2(arrowTo(findItem(name)), qPrintable(name + QStringLiteral(": ") + focusedName()));
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_VERIFY2(toolOpened(name), tool.name);
            closeOpened(name, ws);
            QTRY_VERIFY(!drawer()->property("visible").toBool());
        }
        for (const Tool &tool : kTools) {
            const QString name = QString::fromLatin1(tool.name);
            pressAccessibly("menuButton");
            QTRY_VERIFY(drawer()->property("opened").toBool());
            pressAccessibly("drawerTools");
            QTRY_VERIFY(toolsMenuOpen());
            pressAccessibly(findItem(name));
            QTRY_VERIFY2(toolOpened(name), tool.name);
            QTRY_VERIFY(toolsMenuGone());
            closeOpened(name, ws);
        }
        checkNoQmlWarnings();
        leave(ws);
    }

    // A unit whose firmware is too old offers only its Firmware screen: its settings can be
    // neither saved nor applied, and the Firmware screen reads nothing to record; each disabled
    // tool says why. The traffic view and the report stay.
    void restrictedUnitSaysWhy()
    {
        auto unit = std::make_unique<QProcess>();
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString socket = m_ports.filePath(QStringLiteral("old.sock"));
        unit->start(besideProgram(TW_UNITSIM_PROGRAM),
                    {QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), socket,
                     QStringLiteral("--firmware"), QStringLiteral("2.3.0"), QStringLiteral("--exit-with-parent")});
        QVERIFY(unit->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        m_units[QStringLiteral("old")] = std::move(unit);
        WorkspacePresenter *ws = connectSerial(socket);
        QVERIFY(ws);
        QTRY_COMPARE_WITH_TIMEOUT(ws->title(), QStringLiteral("Firmware"), 10000);
        QCOMPARE(ws->drawerTabs().size(), 1);
        openTools();
        const QString settingsReason = QStringLiteral(
            "The unit's firmware is too old for its settings to be read or written; update it on the Firmware "
            "screen first.");
        for (const char *name : {"toolSaveSettings", "toolApplySettings"}) {
            QQuickItem *item = findItem(QString::fromLatin1(name));
            QVERIFY2(item->isVisible() && !item->isEnabled(), name);
            QCOMPARE(textOf(QString::fromLatin1(name) + QStringLiteral("Detail")), settingsReason);
            QVERIFY(findItem(QString::fromLatin1(name) + QStringLiteral("Detail"))->isVisible());
        }
        QVERIFY(!findItem(QStringLiteral("toolRecordValues"))->isEnabled());
        QCOMPARE(textOf(QStringLiteral("toolRecordValuesDetail")),
                 QStringLiteral("The Firmware screen reads no values to record."));
        QVERIFY(findItem(QStringLiteral("toolTraffic"))->isEnabled());
        QVERIFY(findItem(QStringLiteral("toolSaveReport"))->isEnabled());
        shoot(QStringLiteral("tools-restricted-unit"));
        // A click on a disabled tool opens nothing.
        QQuickItem *save = findItem(QStringLiteral("toolSaveSettings"));
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint());
        QTest::qWait(200);
        QVERIFY(!toolOpened(QStringLiteral("toolSaveSettings")));
        QVERIFY(toolsMenuOpen());
        checkNoQmlWarnings();
        leave(ws);
    }

    // Recording is offered on a screen that reads values, not on Firmware, where the tool says
    // where to go; a recording started elsewhere can still be stopped there.
    void recordingFollowsTheScreen()
    {
        WorkspacePresenter *ws = connectSerial(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QTRY_COMPARE(ws->title(), QStringLiteral("Overview"));
        ws->selectTab(9);
        openTools();
        QTRY_VERIFY(!findItem(QStringLiteral("toolRecordValues"))->isEnabled());
        QCOMPARE(textOf(QStringLiteral("toolRecordValuesDetail")),
                 QStringLiteral("The Firmware screen reads no values; open another screen to record."));
        QMetaObject::invokeMethod(toolsMenu(), "close");
        QMetaObject::invokeMethod(drawer(), "close");
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        ws->selectTab(0);
        openTools();
        QTRY_VERIFY(findItem(QStringLiteral("toolRecordValues"))->isEnabled());
        QCOMPARE(textOf(QStringLiteral("toolRecordValuesDetail")), QString());
        QVERIFY(!findItem(QStringLiteral("toolRecordValuesDetail"))->isVisible());
        checkNoQmlWarnings();
        leave(ws);
    }

    // The theme the program is asked for (--theme, TW_THEME) is the one the window opens in;
    // an unknown one is refused before any window, and the help names the option.
    void themeOption()
    {
        const Opened dark = openWindowIn(ThemeChoice::dark);
        QCOMPARE(dark.materialTheme, 1);
        QVERIFY2(dark.page.lightness() < 100, qPrintable(dark.page.name()));
        const Opened light = openWindowIn(ThemeChoice::light);
        QCOMPARE(light.materialTheme, 0);
        QVERIFY2(light.page.lightness() > 200, qPrintable(light.page.name()));
        // The operating system's setting: this test's machine has none, so the style's light one.
        const Opened system = openWindowIn(ThemeChoice::system);
        QVERIFY(system.materialTheme == 0 || system.materialTheme == 1);
        if (inRealWindow())
            m_window->requestActivate();

        const auto [helpCode, help, helpErrors] = runProgram({QStringLiteral("--help")});
        QCOMPARE(helpCode, 0);
        QVERIFY2(help.contains(QLatin1String("--theme THEME")) && help.contains(QLatin1String("TW_THEME")),
                 qPrintable(help));
        const auto [code, out, errors] = runProgram({QStringLiteral("--theme"), QStringLiteral("purple")});
        QCOMPARE(code, 2);
        QCOMPARE(errors, QStringLiteral("tarnwell-connect: --theme takes light, dark or system, not \"purple\"\n"));
        QCOMPARE(out, QString());
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiTools>(argc, argv);
}
#include "test_gui_tools.moc"
