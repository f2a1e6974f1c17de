/*
 * Starts one simulated unit process for each of three families, connects the application to them
 * through a virtual serial library, loads the QML window and gives tests the means to operate and
 * read it. initTestCase builds all this once, cleanup leaves an open workspace after each test,
 * and cleanupTestCase takes it down in reverse. The helpers find items by objectName, read their
 * properties, and act by mouse, keys or signals. Opening a connection stores its route in m_route,
 * from which the workspace is taken. Warnings from any part gather in one list, which
 * checkNoQmlWarnings turns into a failure.
 */
#include "support/besideprogram.h"
#include "guifixture.h"

#include "app/uiengine.h"
#include "link/seriallink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"
#include "unitfamily.h"
#include "unitprofile.h"

#include <QAccessible>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A local static exists from its first use on, however early a message comes. The handler appends
// to it and checkNoQmlWarnings empties it.
QStringList &qmlWarnings()
{
    static QStringList warnings;
    return warnings;
}

// Kept for two uses: each message is passed on to it, and cleanupTestCase puts it back. It is null
// until initTestCase has stored it.
QtMessageHandler previousHandler = nullptr;

// Any warning of any category fails the run: QML and JavaScript (bindings, type errors, missing
// files), but also the image and SVG loaders (a missing icon) and Qt itself. Only the test
// machine's own notice about its runtime folder is not the program's.
void catchQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool environment = message.contains(QLatin1String("XDG_RUNTIME_DIR"));
    // Critical and fatal messages count as well as warnings. Both texts go into one arg call, so a
    // "%1" inside the message itself is not taken for a placeholder.
    if (type != QtDebugMsg && type != QtInfoMsg && !environment)
        qmlWarnings() << QStringLiteral("[%1] %2").arg(QLatin1String(context.category ? context.category : ""),
                                                       message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// The page each built tab loads, by the objectName its file gives it. A tab not listed here
// must not load any of these.
const std::map<int, QString> kBuiltTabPages{
    {0, QStringLiteral("overviewPage")},      {1, QStringLiteral("amplifierPage")},
    {2, QStringLiteral("networkPage")},       {3, QStringLiteral("bleTagsPage")},
    {4, QStringLiteral("alarmsPage")},        {5, QStringLiteral("vhfPage")},
    {6, QStringLiteral("hwDiagnosticsPage")}, {7, QStringLiteral("bluetoothPage")},
    {8, QStringLiteral("maintenancePage")},   {9, QStringLiteral("firmwarePage")},
};

// Seconds in a duration text such as "1h 02m 05s" or " 7s".
qint64 secondsIn(const QString &text)
{
    // Days, hours and minutes may be missing; an absent part captures nothing and counts as 0. "1h
    // 02m 05s" gives 3600 + 120 + 5 = 3725. Without seconds there is no match and the result is
    // -1, so a wait for a value above 0 goes on while the text is not there yet.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?:(\\d+)d, )?(?:(\\d+)h)?\\s*(?:(\\d+)m)?\\s*(\\d+)s")).match(text);
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toLongLong() * 86400 + m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60
           + m.captured(4).toLongLong();
}

// The number in a text such as "Line:   54.2 V"; NaN when there is none.
double numberIn(const QString &text)
{
    // Takes the first number in the text. NaN lets a caller wait until a reading is shown, since 0
    // would be a possible reading.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("-?\\d+(\\.\\d+)?")).match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : std::nan("");
}

} // namespace

void setUpGuiApplication()
{
    QGuiApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded, thus before
    // initTestCase.
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void GuiFixture::initTestCase()
{
    // Comes first, so that warnings raised while the window loads are caught too.
    previousHandler = qInstallMessageHandler(catchQmlWarnings);
    // Pictures only where they are asked for: under the offscreen platform raised controls are
    // not drawn, so the pictures for review come from the run in a real window.
    m_shooting = qEnvironmentVariableIsSet("TW_SCREENSHOT_DIR");
    if (m_shooting) {
        m_shots.setPath(qEnvironmentVariable("TW_SCREENSHOT_DIR"));
        QVERIFY(m_shots.mkpath(QStringLiteral(".")));
    }

    QVERIFY(m_ports.isValid());
    // Set before the units start and before the link is made, because both have to meet in the
    // same folder: startUnit takes its socket path from portOf.
    qputenv("TW_VSERIAL_DIR", m_ports.path().toLocal8Bit());
    for (const char *family : {"bda", "tk2Sv2", "mx2"})
        startUnit(QString::fromLatin1(family));
    m_app = std::make_unique<AppController>(std::make_unique<SerialLink>(besideProgram(TW_VSERIAL_LIBRARY)), m_clock);
    // Sender and receiver live in the same thread, so the slot runs inside connectEntry.
    // openFirmwareTab and connectTo rely on it: they read m_route directly after the call.
    connect(m_app->home(), &HomePresenter::routeOpened, this, [this](WorkspaceRoute *r) { m_route = r; });

    m_engine = std::make_unique<QQmlApplicationEngine>();
    setUpUiEngine(*m_engine, *m_app);
    m_engine->load(QUrl(QString::fromLatin1(kMainQml)));
    // A QML file that fails to load leaves no root object, so this catches it before first() is
    // called.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    if (inRealWindow()) {
        // No window manager gives it the keyboard: it asks for it itself, as keys go to it.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The server's pointer starts in the middle of its screen, over the window: parked
        // outside it, it leaves no hover (a chart's tip, a lit button) in the pictures.
        QCursor::setPos(m_window->screen(), m_window->screen()->geometry().bottomRight());
    }
}

void GuiFixture::cleanup()
{
    // Covers a test that failed or returned with its workspace open, so that the next one starts
    // on the home screen. The screen is looked for as well because closeWorkspace and leave do not
    // reset m_route.
    if (m_route && findItem(QStringLiteral("workspaceScreen"))) {
        m_route->workspace()->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
    }
}

void GuiFixture::cleanupTestCase()
{
    // System back on the home screen ends the program.
    QTRY_VERIFY(findItem(QStringLiteral("workspaceScreen")) == nullptr);
    QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(quit.count(), 1);

    // The engine goes first: its QML objects use the application's, and the window m_window points
    // to goes with it. The units stop last, when nothing is connected to them any more.
    m_engine.reset();
    m_app.reset();
    for (auto &[family, unit] : m_units) {
        unit->write("quit\n");
        // Gives the unit 3 s to end by itself before it is killed, so that no process outlives the
        // run.
        if (!unit->waitForFinished(3000))
            unit->kill();
    }
    // Put back only now, so that warnings raised during the teardown are still collected. The
    // check comes last because its failure returns, and nothing must be left undone then.
    qInstallMessageHandler(previousHandler);
    checkNoQmlWarnings();
}

void GuiFixture::startUnit(const QString &family)
{
    auto unit = std::make_unique<QProcess>();
    // The unit's error output goes straight to the test's own, while its standard output stays
    // readable for ask and unitStatus.
    unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString socket = portOf(family);
    unit->start(besideProgram(TW_UNITSIM_PROGRAM), {QStringLiteral("--family"), family, QStringLiteral("--socket"),
                                                    socket, QStringLiteral("--exit-with-parent")});
    QVERIFY(unit->waitForStarted());
    // A started process does not yet listen; once its socket exists the application can find the
    // port.
    QTRY_VERIFY(QFileInfo::exists(socket));
    m_units[family] = std::move(unit);
}

void GuiFixture::command(const QString &family, const char *line)
{
    m_units[family]->write(QByteArray(line) + '\n');
    // Pushes the line out at once, without waiting for the event loop to do it.
    m_units[family]->waitForBytesWritten();
}

// Sends a line and returns the unit's answer to it, or an empty string after 5 s. Lines that do
// not begin with "ok " and the command, such as unread answers to earlier commands, are read and
// dropped: for "status" the answer begins with "ok status".
QString GuiFixture::ask(const QString &family, const char *line)
{
    QProcess &unit = *m_units[family];
    command(family, line);
    const QString expected = QStringLiteral("ok ") + QLatin1String(line);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        while (unit.canReadLine()) {
            const QString answer = QString::fromUtf8(unit.readLine()).trimmed();
            if (answer.startsWith(expected))
                return answer;
        }
        unit.waitForReadyRead(100);
    }
    return QString();
}

void GuiFixture::visitEveryTab(WorkspacePresenter *ws, const QString &tag, int settleMs)
{
    // Read once before the first change of tab: a demo workspace has "DEMO - " before each tab's
    // title, which the comparison below has to expect.
    const QString prefix = ws->title().startsWith(QLatin1String("DEMO")) ? QStringLiteral("DEMO - ") : QString();
    const QVariantList tabs = ws->drawerTabs();
    for (const QVariant &tab : tabs) {
        const QVariantMap t = tab.toMap();
        ws->selectTab(t[QStringLiteral("index")].toInt());
        QTRY_COMPARE(ws->title(), prefix + t[QStringLiteral("title")].toString());
        checkTabPage(t[QStringLiteral("index")].toInt());
        settleForPictures(settleMs); // a serial unit's screen fills with its first polls
        shoot(QStringLiteral("tab-%1-%2")
                  .arg(tag, t[QStringLiteral("title")].toString().replace(QLatin1Char(' '), QLatin1Char('_'))));
        // Checked for each tab, so that a warning is reported while the tab that caused it is
        // open.
        checkNoQmlWarnings();
    }
}

// Takes four pictures, in both themes and both sizes, or two when a test has changed the window's
// size. Does nothing unless pictures were asked for. It ends with the light theme and the size it
// began with, so the test can go on as before.
void GuiFixture::shoot(const QString &name)
{
    if (!m_shooting)
        return;
    // The state stays while its pictures are taken: the next one starts when they are done.
    const ClockHold hold(m_clock);
    QTest::qWait(kTransitionMs); // let animations (drawer, transitions) settle
    if (m_window->size() != kDefaultWindowSize) {
        saveInBothThemes(name);
        return;
    }
    // At the window's default size, the smallest size a technician's laptop gives it too. The
    // dark picture at one size is followed by the dark one at the other, so that each change of
    // size or theme is waited for once.
    const QString small = name + QStringLiteral("-%1x%2").arg(kSmallWindowSize.width()).arg(kSmallWindowSize.height());
    saveShot(name);
    setTheme(true);
    QTest::qWait(kColourChangeMs);
    saveShot(name + QStringLiteral("-dark"));
    resizeWindow(kSmallWindowSize.width(), kSmallWindowSize.height());
    QTest::qWait(kTransitionMs);
    saveShot(small + QStringLiteral("-dark"));
    setTheme(false);
    QTest::qWait(kColourChangeMs);
    saveShot(small);
    resizeWindow(kDefaultWindowSize.width(), kDefaultWindowSize.height());
    QTest::qWait(kTransitionMs);
}

void GuiFixture::settleForPictures(int ms)
{
    // A run without pictures skips the wait, so callers must not rely on it for the correctness of
    // a check.
    if (m_shooting)
        QTest::qWait(ms);
}

// Moves the test clock on in steps of 500 ms until the condition holds. The condition is checked
// before the first step and after the last one: with maxMs 1000 it is tried after 0, 500 and 1000
// ms. A limit between two steps is rounded up, so 1200 goes to 1500.
bool GuiFixture::skipAheadUntil(const std::function<bool()> &condition, int maxMs)
{
    constexpr int kStepMs = 500;
    for (int skipped = 0;; skipped += kStepMs) {
        // A short real wait runs the event loop, so that timers due after the skip and the
        // bindings that follow from them take effect before the condition is read.
        QTest::qWait(20);
        if (condition())
            return true;
        if (skipped >= maxMs)
            return false;
        m_clock.skipAhead(kStepMs);
    }
}

bool GuiFixture::inRealWindow()
{
    // True on X11 only; the offscreen platform used for plain runs gives false.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void GuiFixture::saveInBothThemes(const QString &name)
{
    saveShot(name);
    setTheme(true);
    QTest::qWait(kColourChangeMs);
    saveShot(name + QStringLiteral("-dark"));
    setTheme(false);
    QTest::qWait(kColourChangeMs);
}

void GuiFixture::saveShot(const QString &name)
{
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(m_shots.filePath(name + QStringLiteral(".png"))));
}

// Searches depth first and returns the first match, the item itself included, or null. With
// shownOnly a hidden item ends its branch at once, as its children are hidden with it; this finds
// the shown one of two items with the same name.
QQuickItem *GuiFixture::findIn(QQuickItem *item, const QString &name, bool shownOnly)
{
    if (shownOnly && !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name, shownOnly))
            return found;
    }
    return nullptr;
}

// Joins the visible texts of a card with "|", in the order of the item tree. A missing card gives
// a sentence that names it, so a failed comparison tells what was not found.
QString GuiFixture::cardText(const QString &cardName)
{
    QQuickItem *card = findCard(cardName);
    if (!card)
        return QStringLiteral("no card ") + cardName;
    QStringList texts;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->isVisible() && item->inherits("QQuickText")) {
            // Tags are removed before the entities are decoded, or a decoded "<" could be taken
            // for the start of a tag. "&amp;" comes last for a like reason: "&amp;lt;" must end as
            // "&lt;" and not as "<".
            QString text = item->property("text").toString().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            texts << text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                         .replace(QLatin1String("&gt;"), QLatin1String(">"))
                         .replace(QLatin1String("&amp;"), QLatin1String("&"));
        }
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(card);
    return texts.join(QLatin1Char('|'));
}

// Returns all output not read so far, after at most 1 s of waiting for more. It does not look for
// a certain answer as ask does, so lines left from earlier commands are part of the result.
QString GuiFixture::unitStatus(const QString &family)
{
    command(family, "status");
    m_units[family]->waitForReadyRead(1000);
    return QString::fromUtf8(m_units[family]->readAll());
}

void GuiFixture::checkTabPage(int index)
{
    QQuickItem *loader = findItem(QStringLiteral("tabLoader"));
    QVERIFY(loader);
    // Asks the loader anew on each call, because its item is replaced when the tab changes and is
    // null in between. shownPage then gives an empty name, so the waits below simply try again.
    auto page = [loader] { return loader->property("item").value<QQuickItem *>(); };
    auto shownPage = [&page] { return page() ? page()->objectName() : QString(); };
    const auto own = kBuiltTabPages.find(index);
    if (own != kBuiltTabPages.end()) {
        QTRY_COMPARE(shownPage(), own->second);
        return;
    }
    // Waits for some page first: while nothing is loaded the empty name would differ from all
    // built pages and the check would pass too early.
    QTRY_VERIFY(page());
    for (const auto &[builtIndex, name] : kBuiltTabPages)
        QVERIFY2(shownPage() != name, qPrintable(QStringLiteral("tab %1 shows %2").arg(index).arg(name)));
}

// Appends to out without clearing it, and goes on below a match, so nested matches are included.
// What counts is that the property exists, not its value.
void GuiFixture::collect(QQuickItem *root, const char *property, QList<QQuickItem *> &out)
{
    if (root->isVisible() && root->property(property).isValid())
        out << root;
    for (QQuickItem *child : root->childItems())
        collect(child, property, out);
}

QMap<QString, QString> GuiFixture::shownTableRows(QQuickItem *page)
{
    QList<QQuickItem *> tables;
    collect(page, "rows", tables);
    QMap<QString, QString> rows;
    for (QQuickItem *table : tables) {
        QMap<int, QString> cells; // by cell index: label, value, unit
        for (QQuickItem *cell : table->childItems()) {
            if (cell->property("column").isValid())
                cells[cell->property("index").toInt()] = cell->property("text").toString();
        }
        // Stops before a row that is not complete: with 7 cells the rows at 0 and 3 are taken and
        // cell 6 is left.
        for (int i = 0; i + 2 < int(cells.size()); i += 3)
            rows[cells.value(i)] = cells.value(i + 1) + QLatin1Char(' ') + cells.value(i + 2);
    }
    return rows;
}

QStringList GuiFixture::shownAlarmDiagnostics(QQuickItem *page)
{
    QList<QQuickItem *> cards;
    collect(page, "diagnostic", cards);
    QStringList texts;
    for (QQuickItem *card : cards)
        texts << card->property("diagnostic").toString();
    return texts;
}

QString GuiFixture::textOf(const QString &objectName)
{
    QQuickItem *item = findItem(objectName);
    // The placeholder holds no number, so numberIn and secondsIn treat a missing item as a value
    // not yet shown. Unlike shown(), this also reads a hidden item.
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

// Compares what three pages show with the simulated unit's default profile and its own status. The
// family has to be one that parseUnitFamily knows, as its result is dereferenced.
void GuiFixture::checkShownValues(WorkspacePresenter *ws, const QString &family)
{
    const UnitProfile profile = defaultProfile(*parseUnitFamily(family));

    ws->selectTab(0);
    QTRY_VERIFY(findItem(QStringLiteral("overviewPage")));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("overviewTitle")), profile.deviceName, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(numberIn(textOf(QStringLiteral("lineVoltageText")))), 5000);
    const double lineVoltage = numberIn(textOf(QStringLiteral("lineVoltageText")));
    // Accepts 0.4 V to either side of 54.2 V; the hardware page below has to meet the same range.
    QVERIFY2(lineVoltage >= 53.8 && lineVoltage <= 54.6, qPrintable(textOf(QStringLiteral("lineVoltageText"))));
    QTRY_VERIFY_WITH_TIMEOUT(secondsIn(textOf(QStringLiteral("uptimeText"))) > 0, 5000);
    // Read before the unit is asked, so the unit's uptime can only be equal or larger. The order
    // matters for the upper bound in the comparison below.
    const qint64 shownUptime = secondsIn(textOf(QStringLiteral("uptimeText")));
    const QRegularExpressionMatch status =
        QRegularExpression(QStringLiteral(" uptime=(\\d+) ")).match(ask(family, "status"));
    QVERIFY(status.hasMatch());
    const qint64 unitUptime = status.captured(1).toLongLong();
    // The screen shows a reading at most a poll or two old; a wide margin for slow machines.
    QVERIFY2(shownUptime <= unitUptime && shownUptime >= unitUptime - 10,
             qPrintable(QStringLiteral("shown %1 s, unit %2 s").arg(shownUptime).arg(unitUptime)));

    ws->selectTab(6);
    QTRY_VERIFY(findItem(QStringLiteral("hwDiagnosticsPage")));
    QQuickItem *hardware = findItem(QStringLiteral("hwDiagnosticsPage"));
    QTRY_COMPARE_WITH_TIMEOUT(shownTableRows(hardware).value(QStringLiteral("MCU")), QStringLiteral("3.31 V"), 5000);
    QCOMPARE(shownTableRows(hardware).value(QStringLiteral("Minor SMPS")), QStringLiteral("6.01 V"));
    const double railVoltage = numberIn(shownTableRows(hardware).value(QStringLiteral("Line voltage")));
    QVERIFY2(railVoltage >= 53.8 && railVoltage <= 54.6, qPrintable(QString::number(railVoltage)));

    ws->selectTab(4);
    QTRY_VERIFY(findItem(QStringLiteral("alarmsPage")));
    QQuickItem *alarms = findItem(QStringLiteral("alarmsPage"));
    // The unit's one coming-and-going alarm, and on PoE units an output short of voltage.
    QStringList possible{QStringLiteral("Beacon weak")};
    if (profile.fittedOptionsMask & 1) {
        possible << QStringLiteral("PoE undervoltage");
        QTRY_VERIFY_WITH_TIMEOUT(shownAlarmDiagnostics(alarms).contains(QStringLiteral("PoE undervoltage")), 5000);
    }
    // Taken once and used for both checks below. There is no wait in between, so the list and the
    // visibility of noAlarmsText describe the same moment even though an alarm comes and goes.
    const QStringList shown = shownAlarmDiagnostics(alarms);
    for (const QString &diagnostic : shown)
        QVERIFY2(possible.contains(diagnostic), qPrintable(diagnostic));
    QCOMPARE(findItem(QStringLiteral("noAlarmsText"))->isVisible(), shown.isEmpty());
}

void GuiFixture::checkNoQmlWarnings()
{
    if (!qmlWarnings().isEmpty()) {
        const QString all = qmlWarnings().join(QLatin1Char('\n'));
        // Emptied before QFAIL, which returns from the function; otherwise the same warnings would
        // fail each later check too.
        qmlWarnings().clear();
        QFAIL(qPrintable(all));
    }
}

bool GuiFixture::listsPort(const QString &port)
{
    // Refreshes the list on each call, so a wait that repeats this sees a port that appears
    // meanwhile.
    m_app->home()->refresh();
    const QVariantList entries = m_app->home()->entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QVariant &e) { return e.toMap()[QStringLiteral("id")].toString() == port; });
}

// Returns the workspace with its firmware tab ready, or null when a step failed. The waits stand
// in lambdas because the QTRY macros return without a value, which a function with a result does
// not allow. A failure thus leaves only the lambda, and currentTestFailed has to be asked
// afterwards.
WorkspacePresenter *GuiFixture::openFirmwareTab(const QString &port)
{
    m_app->home()->selectSource(0);
    [&] { QTRY_VERIFY(findItem(QStringLiteral("workspaceScreen")) == nullptr); }();
    // Cleared so that a route found after connectEntry is the new one and not the last test's.
    m_route = nullptr;
    [&] { QTRY_VERIFY_WITH_TIMEOUT(listsPort(port), 10000); }();
    m_app->home()->connectEntry(port);
    if (!m_route || QTest::currentTestFailed())
        return nullptr;
    WorkspacePresenter *ws = m_route->workspace();
    [&] { QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000); }();
    ws->selectTab(9);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(m_route->firmware()->ready(), 10000); }();
    return QTest::currentTestFailed() ? nullptr : ws;
}

QString GuiFixture::shown(const char *name)
{
    QQuickItem *item = findItem(QString::fromLatin1(name));
    // Missing, hidden and empty all give an empty string, so a test can wait for a text to go away
    // without telling these apart.
    return item && item->isVisible() ? item->property("text").toString() : QString();
}

QStringList GuiFixture::shownRows(const char *name)
{
    QStringList out;
    QQuickItem *item = findItem(QString::fromLatin1(name));
    if (!item || !item->isVisible())
        return out;
    // Takes the rows from the item's property as "label=value", whereas shownTableRows reads the
    // cells on the screen.
    for (const QVariant &row : item->property("rows").toList())
        out << row.toMap()[QStringLiteral("label")].toString() + QLatin1Char('=')
                   + row.toMap()[QStringLiteral("value")].toString();
    return out;
}

// Emits the signal directly, without a mouse event: it works wherever the item lies, even scrolled
// out of view. The overload for an item uses the real mouse.
void GuiFixture::click(const char *name)
{
    QQuickItem *item = findItem(QString::fromLatin1(name));
    QVERIFY(item && item->isVisible() && item->isEnabled());
    QMetaObject::invokeMethod(item, "clicked");
}

void GuiFixture::closeWorkspace(WorkspacePresenter *ws)
{
    ws->disconnectFromDrawer();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
}

void GuiFixture::textsIn(QQuickItem *item, QStringList &out)
{
    if (!item->isVisible())
        return;
    const QVariant text = item->property("text");
    // Any item with a text property counts. A control and the label inside it can both have one,
    // so the same text may appear twice.
    if (text.isValid() && !text.toString().isEmpty())
        out.append(text.toString());
    for (QQuickItem *child : item->childItems())
        textsIn(child, out);
}

QStringList GuiFixture::shownTexts(const QString &name)
{
    QStringList out;
    if (QQuickItem *item = findItem(name))
        textsIn(item, out);
    return out;
}

QQuickItem *GuiFixture::partOf(const QString &row, const QString &part)
{
    QQuickItem *item = findItem(row);
    return item ? findIn(item, part) : nullptr;
}

// Scrolls the nearest scrollable ancestor so that the item's top comes to the middle, as far as
// the content allows. With a view 400 high and content of 1000, an item at 700 gives 500, while
// one at 950 would give 750 and is held at 600. Content shorter than the view gives 0. Views
// further out stay as they are.
void GuiFixture::scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->property("contentY").isValid() || !p->property("contentHeight").isValid())
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = qMax<qreal>(0, p->property("contentHeight").toReal() - p->height());
        p->setProperty("contentY", qBound<qreal>(0, y - p->height() / 2, maxY));
        return;
    }
}

void GuiFixture::click(QQuickItem *item)
{
    QVERIFY(item && item->isVisible() && item->isEnabled());
    scrollIntoView(item);
    // Lets the scrolled layout settle. The position is mapped only after it, as the item has moved
    // in the window.
    QTest::qWait(50);
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QString GuiFixture::rowValue(const QString &row)
{
    QQuickItem *value = partOf(row, QStringLiteral("valueText"));
    // A missing row, a missing value and a hidden one all read "<hidden>", which no caller can
    // mistake for an empty value.
    return value && value->isVisible() ? value->property("text").toString() : QStringLiteral("<hidden>");
}

// Types into whatever has the focus, so the field must have it already. Characters outside Latin-1
// become 0 in the conversion and cannot be typed this way.
void GuiFixture::typeText(const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
}

bool GuiFixture::offered(WorkspacePresenter *ws, int index)
{
    for (const QVariant &tab : ws->drawerTabs()) {
        if (tab.toMap()[QStringLiteral("index")].toInt() == index)
            return true;
    }
    return false;
}

// Returns null when no route opens or the workspace is not ready within 10 s. It does not mark the
// test as failed, so the caller has to check the result.
WorkspacePresenter *GuiFixture::connectTo(const QString &entry)
{
    m_route = nullptr;
    m_app->home()->connectEntry(entry);
    if (!m_route)
        return nullptr;
    WorkspacePresenter *ws = m_route->workspace();
    if (!QTest::qWaitFor([ws] { return ws->page() == QLatin1String("ready"); }, 10000))
        return nullptr;
    return ws;
}

void GuiFixture::leave(WorkspacePresenter *ws)
{
    ws->disconnectFromDrawer();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
}

QObject *GuiFixture::toolObject(const char *tools, const char *name)
{
    QQuickItem *holder = findItem(QString::fromLatin1(tools));
    // Searches the tree of QObjects instead of the visual items, because a dialog is not an item
    // and findIn would pass it by.
    QObject *found = holder ? holder->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
    // A file dialog is parented to the window it opens over.
    return found ? found : m_window->findChild<QObject *>(QString::fromLatin1(name));
}

void GuiFixture::openTools()
{
    // The menu button's own signal: a click could land on a dialog still fading out.
    QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
    QTRY_VERIFY(drawer()->property("opened").toBool());
    // A tools menu still closing would take the click meant for the drawer entry, so it has to be
    // gone first.
    QTRY_VERIFY(toolsMenuGone());
    click(findItem(QStringLiteral("drawerTools")));
    QTRY_VERIFY(toolsMenuOpen());
}

void GuiFixture::saveThroughFileDialog(QObject *dialog, const QString &suggested, const QString &folder,
                                       const QString &name, const QString &shot)
{
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QQuickItem *field = nullptr;
    // Looks for the shown field only, as another dialog's hidden one may have the same name. The
    // value is assigned within the wait, so field holds the item of the try that succeeded.
    QTRY_VERIFY((field = findIn(m_window->contentItem(), QStringLiteral("fileNameTextField"), true)));
    QTRY_COMPARE(field->property("text").toString(), suggested);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    QTRY_VERIFY(field->isVisible());
    field->forceActiveFocus();
    // Selects the suggested name, so that typing replaces it instead of adding to it.
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    typeText(name);
    QTest::keyClick(m_window, Qt::Key_Return);
    shoot(shot);
    QQuickItem *accept = nullptr;
    // Both names of the accepting button are allowed, so the same steps serve a dialog that opens
    // a file.
    QTRY_VERIFY((accept = dialogButton(field, {QStringLiteral("Save"), QStringLiteral("Open")})));
    QTRY_VERIFY(accept->isEnabled());
    click(accept);
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// Returns the first visible button with one of the given texts, or null. Climbing from the item
// keeps the search to its own dialog when several are in the window.
QQuickItem *GuiFixture::dialogButton(QQuickItem *item, const QStringList &texts)
{
    // Up from the item to the first ancestor that holds the button box.
    QQuickItem *box = nullptr;
    for (QQuickItem *up = item; up && !box; up = up->parentItem())
        box = findButtonBox(up);
    if (!box)
        return nullptr;
    QList<QQuickItem *> buttons;
    // The checkable property serves to tell buttons from the other items in the box.
    collect(box, "checkable", buttons);
    for (QQuickItem *button : buttons) {
        if (texts.contains(button->property("text").toString()))
            return button;
    }
    return nullptr;
}

QQuickItem *GuiFixture::findButtonBox(QQuickItem *item)
{
    if (item->inherits("QQuickDialogButtonBox"))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findButtonBox(child))
            return found;
    }
    return nullptr;
}

QString GuiFixture::fileText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty string as an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList GuiFixture::trafficRows()
{
    QStringList rows;
    QQuickItem *list = findItem(QStringLiteral("trafficList"));
    if (!list)
        return rows;
    QList<QQuickItem *> delegates;
    // Sees only rows whose items exist at the moment, which for a long list need not be all;
    // trafficRowCount asks the list itself for its number.
    collect(list, "markColour", delegates);
    for (QQuickItem *row : delegates)
        rows << row->property("channelText").toString() + QLatin1Char('|') + row->property("message").toString()
                    + QLatin1Char('|') + row->property("markColour").toString();
    return rows;
}

int GuiFixture::trafficRowCount()
{
    QQuickItem *list = findItem(QStringLiteral("trafficList"));
    return list ? list->property("count").toInt() : -1;
}

int GuiFixture::trafficCounter(const QString &label)
{
    QQuickItem *counter = findItem(QStringLiteral("trafficCounter_") + label);
    if (!counter)
        return -1;
    const QString text = counter->property("text").toString();
    // The text must be the label, a colon and a number: for a label "Sent", "Sent: 12" gives 12. A
    // missing counter or another label gives -1, which no count can be.
    return text.startsWith(label + QStringLiteral(": ")) ? text.section(QStringLiteral(": "), 1).toInt() : -1;
}

void GuiFixture::setTheme(bool dark)
{
    // Material.theme is an attached property, so it is set by an expression in the window's own
    // QML context, where the name Material is known. Being an assignment, it ends any binding the
    // property had.
    QQmlExpression expression(qmlContext(m_window), m_window,
                              dark ? QStringLiteral("Material.theme = Material.Dark")
                                   : QStringLiteral("Material.theme = Material.Light"));
    expression.evaluate();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

bool GuiFixture::tabTo(QQuickItem *target)
{
    // At most twice round the window's focus chain.
    for (int i = 0; i < 60 && target && m_window->activeFocusItem() != target; ++i)
        QTest::keyClick(m_window, Qt::Key_Tab);
    // False for a null target as well as for one not reached within 60 presses, so callers need no
    // null check of their own.
    return target && m_window->activeFocusItem() == target;
}

bool GuiFixture::arrowTo(QQuickItem *target)
{
    // Down to the end of the menu, then Up, as a person looks for an entry.
    Qt::Key key = Qt::Key_Down;
    for (int i = 0; i < 20 && target && m_window->activeFocusItem() != target; ++i) {
        QQuickItem *before = m_window->activeFocusItem();
        QTest::keyClick(m_window, key);
        // Focus that stays where it was means the end of the menu. The direction changes once:
        // after that the key is Up until the target or the limit of 20 presses is reached.
        if (m_window->activeFocusItem() == before)
            key = Qt::Key_Up;
    }
    return target && m_window->activeFocusItem() == target;
}

QString GuiFixture::focusedName() const
{
    return m_window->activeFocusItem() ? m_window->activeFocusItem()->objectName() : QString();
}

void GuiFixture::pressAccessibly(QQuickItem *item)
{
    QVERIFY(item && item->isVisible());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QVERIFY2(iface, qPrintable(item->objectName()));
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY2(actions, qPrintable(item->objectName()));
    // The action must be among those offered before it is done, so an item that assistive tools
    // could not press fails here with the list of what it does offer.
    QVERIFY2(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
             qPrintable(item->objectName() + QStringLiteral(": ") + actions->actionNames().join(QLatin1Char(','))));

    actions->doAction(QAccessibleActionInterface::pressAction());
}

QQuickItem *GuiFixture::drawerEntry(const QString &title)
{
    QQuickItem *list = findItem(QStringLiteral("drawerTabs"));
    return list ? findIn(list, QStringLiteral("drawerTab_") + title) : nullptr;
}

// Looks at the vertical extent only. Half a pixel is allowed for rounding: in a view 400 high a
// bottom edge at 400.3 is still inside, one at 401 is not.
bool GuiFixture::wholeIn(QQuickItem *item, QQuickItem *view)
{
    const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
    return shown.top() >= -0.5 && shown.bottom() <= view->height() + 0.5;
}

void GuiFixture::wheelDownOver(QQuickItem *item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // An angle of -120 is one notch of a common wheel, turned towards the user. The pixel delta
    // stays empty, as with a plain mouse.
    QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &wheel);
}

void GuiFixture::resizeWindow(int width, int height)
{
    m_window->resize(width, height);
    // On a real platform the new size comes later with an event, so this waits until the window
    // reports it; anything measured before could still belong to the old size.
    QTRY_COMPARE(m_window->size(), QSize(width, height));
}
