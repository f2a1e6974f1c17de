#pragma once

// What every GUI test shares: the program's window on its real QML, with the Material style, a
// simulated unit of each family listed as a serial port through the vserial library, and the
// helpers that find, read and work the window's items as a person would. Each area's test is a
// QtTest class derived from GuiFixture; GuiFixture's own slots start the window and the units,
// close a workspace a failed test left open, and fail the run on any warning.

#include "app/appcontroller.h"
#include "app/homepresenter.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "holdableclock.h"

#include <QDir>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

class GuiFixture : public QObject
{
    Q_OBJECT

protected:
    // The program's timers: held while pictures are taken, so that a state that times out is
    // still on screen in the last of them.
    HoldableClock m_clock;
    std::unique_ptr<AppController> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    WorkspaceRoute *m_route = nullptr;
    static constexpr QSize kDefaultWindowSize{1024, 720};
    static constexpr QSize kSmallWindowSize{800, 600};
    // What the pictures wait for: the drawer's and the pages' transitions, and the controls'
    // colour transitions when the theme changes.
    static constexpr int kTransitionMs = 350;
    static constexpr int kColourChangeMs = 200;
    bool m_shooting = false;
    QDir m_shots;
    QTemporaryDir m_ports;
    std::map<QString, std::unique_ptr<QProcess>> m_units;

    // ---- The simulated units

    // A simulated unit of the family, listed as a serial port through the vserial library.
    void startUnit(const QString &family);
    QString portOf(const QString &family) const { return m_ports.filePath(family + QStringLiteral(".sock")); }
    void command(const QString &family, const char *line);
    // A unit command's "ok ..." answer, or an empty text.
    QString ask(const QString &family, const char *line);
    // The unit's status line (asked on its standard input).
    QString unitStatus(const QString &family);

    // ---- Finding and reading the window's items

    // Walks the visual tree: pages created by the stack view have no QObject parent chain.
    // shownOnly: only among visible items (a list view keeps removed delegates hidden for a while).
    static QQuickItem *findIn(QQuickItem *item, const QString &name, bool shownOnly = false);
    QQuickItem *findItem(const QString &name) { return findIn(m_window->contentItem(), name); }
    // Every visible item under root that has the property, in tree order.
    static void collect(QQuickItem *root, const char *property, QList<QQuickItem *> &out);
    // Every visible text under an item, in tree order.
    static void textsIn(QQuickItem *item, QStringList &out);
    QStringList shownTexts(const QString &name);
    QString textOf(const QString &objectName);
    // The text of a Firmware page item as the screen shows it; empty while it is hidden.
    QString shown(const char *name);
    QStringList shownRows(const char *name);
    // label -> "value unit" of every info table row shown on the page.
    QMap<QString, QString> shownTableRows(QQuickItem *page);
    QStringList shownAlarmDiagnostics(QQuickItem *page);
    static QString fileText(const QString &path);

    // ---- Working the window

    void click(const char *name);
    void click(QQuickItem *item);
    // Scrolls the page that holds the item so that the item is in the window.
    static void scrollIntoView(QQuickItem *item);
    // Keys into whatever has the focus, one at a time.
    void typeText(const QString &text);
    // Tabs along the focus chain until the item has the keyboard focus; false if it never gets it.
    bool tabTo(QQuickItem *target);
    // Moves through an open menu with the arrow keys until the item has the keyboard focus; false
    // if it never gets it.
    bool arrowTo(QQuickItem *target);
    // The object name of what has the keyboard focus, for a failure's message.
    QString focusedName() const;
    // Presses an item through its accessibility interface, as a screen reader does.
    void pressAccessibly(QQuickItem *item);
    void pressAccessibly(const char *name) { pressAccessibly(findItem(QString::fromLatin1(name))); }
    // Turns the mouse wheel over the item, one notch towards the end of a list.
    void wheelDownOver(QQuickItem *item);
    void resizeWindow(int width, int height);
    void setTheme(bool dark);
    // Saves pictures of the window for review, when TW_SCREENSHOT_DIR asks for them: in the light
    // and the dark theme, and from the default size also at the small size.
    void shoot(const QString &name);
    // Lets a screen fill with its first polls before its pictures are taken. Only a run that takes
    // pictures waits: every check waits for what it reads itself (QTRY), so the run without
    // pictures goes straight on.
    void settleForPictures(int ms);
    // Runs the program's clock ahead, half a second at a time, until the condition holds, at most
    // maxMs on that clock; the window catches up after each step. For a demo unit alone (see
    // HoldableClock::skipAhead).
    bool skipAheadUntil(const std::function<bool()> &condition, int maxMs);
    // Whether this run draws in a real window (xcb), where keyboard focus follows the window
    // manager that Xvfb does not have.
    static bool inRealWindow();

    // ---- The workspace: connecting, its tabs and drawer, leaving

    // Whether the home screen's port list, refreshed, holds the port.
    bool listsPort(const QString &port);
    WorkspacePresenter *connectTo(const QString &entry);
    void leave(WorkspacePresenter *ws);
    void closeWorkspace(WorkspacePresenter *ws);
    bool offered(WorkspacePresenter *ws, int index);
    // Visits every tab the drawer offers and saves a picture of each.
    void visitEveryTab(WorkspacePresenter *ws, const QString &tag, int settleMs);
    // The loaded page is the tab's own: identified by the objectName set in its file.
    void checkTabPage(int index);
    // What the screens of a simulated unit show, against what the unit holds: its profile,
    // the values it reports unchanged, the ranges its wandering values stay in, its clock.
    void checkShownValues(WorkspacePresenter *ws, const QString &family);
    QObject *drawer()
    {
        return findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
    }
    // The tab list's delegate of an entry, while it exists.
    QQuickItem *drawerEntry(const QString &title);
    // Opens the drawer and its Tools menu as a person does: the menu button, then Tools.
    void openTools();
    QObject *toolsMenu() { return drawer()->findChild<QObject *>(QStringLiteral("toolsMenu")); }
    bool toolsMenuOpen() { return toolsMenu() && toolsMenu()->property("opened").toBool(); }
    // Closed and its closing transition over (a modal menu still takes clicks while it fades).
    bool toolsMenuGone() { return !toolsMenu() || !toolsMenu()->property("visible").toBool(); }
    // Whether the item lies whole inside the clip of the list that holds it.
    static bool wholeIn(QQuickItem *item, QQuickItem *view);

    // ---- The setting rows

    QQuickItem *partOf(const QString &row, const QString &part);
    QString rowValue(const QString &row);

    // ---- The BLE tags tab

    // A tag card on show.
    QQuickItem *findCard(const QString &name) { return findIn(m_window->contentItem(), name, true); }
    // What a tag card shows: its lines with the markup taken out, fields by "|", then the RSSI box.
    QString cardText(const QString &cardName);

    // ---- The Firmware tab

    // Opens the workspace of a simulated unit's port and shows its Firmware tab.
    WorkspacePresenter *openFirmwareTab(const QString &port);

    // ---- The Tools menu's report, recording and settings dialogs

    // The dialogs of the report and the recording (ReportTools), by object name.
    QObject *reportDialog(const char *name) { return toolObject("reportTools", name); }
    // The dialogs and the page of the settings files (SettingsFileTools), by object name.
    QObject *settingsObject(const char *name) { return toolObject("settingsFileTools", name); }
    QObject *toolObject(const char *tools, const char *name);
    // Fills in the open save dialog as a person would: the folder, the file name, then Save.
    void saveThroughFileDialog(QObject *dialog, const QString &suggested, const QString &folder, const QString &name,
                               const QString &shot);
    // The button of the dialog around item whose text is one of texts.
    QQuickItem *dialogButton(QQuickItem *item, const QStringList &texts);
    static QQuickItem *findButtonBox(QQuickItem *item);

    // ---- The traffic view

    // The rows of the traffic list on show: "channel|message|colour" each.
    QStringList trafficRows();
    int trafficRowCount();
    // The number a counter shows ("CRC failures: 2" -> 2), or -1.
    int trafficCounter(const QString &label);

    // ---- Warnings

    // Each warning is reported once, by the first check after it.
    void checkNoQmlWarnings();

private:
    void saveInBothThemes(const QString &name);
    void saveShot(const QString &name);

private slots:
    // Starts the units and the program's window at its home screen.
    void initTestCase();
    // A test that failed half-way leaves its workspace open: close it, so the next one starts
    // at home and checks its own workspace.
    void cleanup();
    // System back on the home screen ends the program; then the units are stopped.
    void cleanupTestCase();
};

// Sets the application up as the program does: its version and the Material style.
void setUpGuiApplication();

// The main function of an area's test program: the application, then the area's tests.
template <class Test>
int runGuiTests(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    setUpGuiApplication();
    Test test;
    return QTest::qExec(&test, argc, argv);
}
