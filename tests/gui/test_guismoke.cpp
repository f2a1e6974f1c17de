/*
 * Drives the real QML interface of the program against simulated units and the built-in demo
 * models, and checks what the screens show, what the units report back and that Qt logs no warning
 * on the way. initTestCase starts the unit processes, the application object and the window once,
 * and the tests share them in declaration order, so the state one test leaves in a unit reaches
 * the next. A test connects an entry of the home screen, receives the route through a signal,
 * drives the workspace by presenter calls or real input, then waits until the workspace screen is
 * gone.
 */
#include "app/appcontroller.h"
#include "app/transientmessage.h"
#include "app/homepresenter.h"
#include "app/uiengine.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "link/devicelink.h"
#include "link/seriallink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"
#include "unitfamily.h"
#include "unitprofile.h"

#include <QAccessible>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The list lives inside the function so that it is built on first use, whenever the first message
// comes. The handler appends to it, and checkNoQmlWarnings reads and empties it.
QStringList &qmlWarnings()
{
    static QStringList warnings;
    return warnings;
}

// Set by initTestCase from what qInstallMessageHandler returns and put back by cleanupTestCase.
// Messages are passed on to it, so they still reach the test log as well as the warning list.
QtMessageHandler previousHandler = nullptr;

// Any warning of any category fails the run: QML and JavaScript (bindings, type errors, missing
// files), but also the image and SVG loaders (a missing icon) and Qt itself. Only the test
// machine's own notice about its runtime folder is not the program's.
void catchQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The exemption goes by the text of the message and not by its category, so any message that
    // mentions this variable is let through, whoever logs it.
    const bool environment = message.contains(QLatin1String("XDG_RUNTIME_DIR"));
    // Debug and info messages pass; warnings and critical messages are kept with their category in
    // front, as in "[qml] text". A null category becomes an empty one, because QLatin1String is
    // built from the pointer.
    if (type != QtDebugMsg && type != QtInfoMsg && !environment)
        qmlWarnings() << QStringLiteral("[%1] %2").arg(QLatin1String(context.category ? context.category : ""), message);
    // Outside the condition above, so the messages that are not collected are passed on too.
    if (previousHandler)
        previousHandler(type, context, message);
}

// The page each built tab loads, by the objectName its file gives it. A tab not listed here
// must not load any of these.
const std::map<int, QString> kBuiltTabPages{
    {0, QStringLiteral("overviewPage")},
    {1, QStringLiteral("amplifierPage")},
    {2, QStringLiteral("networkPage")},
    {3, QStringLiteral("bleTagsPage")},
    {4, QStringLiteral("alarmsPage")},
    {5, QStringLiteral("vhfPage")},
    {6, QStringLiteral("hwDiagnosticsPage")},
    {7, QStringLiteral("bluetoothPage")},
    {8, QStringLiteral("maintenancePage")},
    {9, QStringLiteral("firmwarePage")},
};

// Seconds in a duration text such as "1h 02m 05s" or " 7s".
qint64 secondsIn(const QString &text)
{
    // Days, hours and minutes are optional groups and the seconds are required. The match may
    // start anywhere in the text, so a leading space or label does no harm.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?:(\\d+)d, )?(?:(\\d+)h)?\\s*(?:(\\d+)m)?\\s*(\\d+)s")).match(text);
    // Minus one cannot be mistaken for a duration, so a caller that waits for a value above 0 goes
    // on waiting while the text is still a placeholder.
    if (!m.hasMatch())
        return -1;
    // A group that took no part captures an empty text, which converts to 0. "1h 02m 05s" gives
    // 3600 + 120 + 5 = 3725, and "2d, 3h 04m 05s" gives 172800 + 10800 + 240 + 5 = 183845.
    return m.captured(1).toLongLong() * 86400 + m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60
           + m.captured(4).toLongLong();
}

// The number in a text such as "Line:   54.2 V"; NaN when there is none.
double numberIn(const QString &text)
{
    // Takes the first number in the text, so a label with a digit in it would be read in place of
    // the value. A hyphen directly before a digit counts as the sign.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("-?\\d+(\\.\\d+)?")).match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : std::nan("");
}

} // namespace

// Holds the one window and the unit processes that the tests share, with the helpers that find,
// read and press items. Qt Test runs the private slots in the order they are declared, and several
// tests rely on it: the port count in homeScreen holds before firmwareRequired adds a unit, and
// the firmware fault tests need units that firmwareUpgradeEveryFamily has not yet brought to the
// new version.
class TestGuiSmoke : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppController> m_app;
    // Declared after the application object so that it is destroyed before it, as the QML items
    // work on that object's presenters. cleanupTestCase resets the two in the same order.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The root object of the engine, which owns it; the pointer is dead once the engine is reset.
    QQuickWindow *m_window = nullptr;
    // The route opened last, set by the routeOpened connection made in initTestCase and not owned
    // here. It is not cleared when a route closes, so a test sets it to null before it connects
    // and can then tell a refused connection from an old route.
    WorkspaceRoute *m_route = nullptr;
    // Where shoot saves its pictures: the folder in TW_SCREENSHOT_DIR, or "screenshots" under the
    // current directory.
    QDir m_shots;
    // Holds the units' sockets and is removed with its contents on destruction. It stands before
    // the processes, so those are destroyed first and do not lose the folder under them.
    QTemporaryDir m_ports;
    // The running units by family name; firmwareRequired adds one more under "old". A lookup with
    // an unknown name would insert a null process, so the helpers that use this map need a unit
    // that has been started.
    std::map<QString, std::unique_ptr<QProcess>> m_units;

    // A simulated unit of the family, listed as a serial port through the vserial library.
    void startUnit(const QString &family)
    {
        // The local pointer owns the process until the last line. If a check fails before that,
        // the function returns and the QProcess destructor ends the half-started unit, so the map
        // holds only units whose socket was seen.
        auto unit = std::make_unique<QProcess>();
        // What the unit writes to standard error shows in the test's own output, while standard
        // output stays readable here for the answers that ask and unitStatus parse.
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString socket = portOf(family);
        // The program path and the vserial library path are compiled in by the build. The
        // exit-with-parent option is there for a test run that ends without reaching
        // cleanupTestCase, which would otherwise ask the units to quit.
        unit->start(QStringLiteral(TW_UNITSIM_PROGRAM),
                    {QStringLiteral("--family"), family, QStringLiteral("--socket"), socket,
                     QStringLiteral("--exit-with-parent")});
        // A started process does not yet have its socket, so the two are waited for one after the
        // other; a test that listed the ports in between would miss the unit.
        QVERIFY(unit->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        m_units[family] = std::move(unit);
    }
    // The socket's file path serves as the port's id as well: connectEntry and listsPort take this
    // same text, so the name has one source.
    QString portOf(const QString &family) const { return m_ports.filePath(family + QStringLiteral(".sock")); }
    void command(const QString &family, const char *line)
    {
        // QProcess buffers what is written until the event loop runs or a wait flushes it. The
        // wait pushes the line out now, so the unit can act on it even if the test goes on without
        // returning to the event loop.
        m_units[family]->write(QByteArray(line) + '\n');
        m_units[family]->waitForBytesWritten();
    }
    // A unit command's "ok ..." answer, or an empty text.
    QString ask(const QString &family, const char *line)
    {
        // Sends the line and reads answers until one begins with "ok " and that same line. Other
        // complete lines met on the way, such as answers to commands sent by tests that did not
        // read them, are thrown away.
        QProcess &unit = *m_units[family];
        command(family, line);
        const QString expected = QStringLiteral("ok ") + QLatin1String(line);
        QElapsedTimer clock;
        clock.start();
        // The outer loop bounds the whole wait at 5 s, in slices of 100 ms. The inner one takes
        // whole lines only, so an answer that arrives in two pieces is not compared while it is
        // incomplete.
        while (clock.elapsed() < 5000) {
            while (unit.canReadLine()) {
                const QString answer = QString::fromUtf8(unit.readLine()).trimmed();
                if (answer.startsWith(expected))
                    return answer;
            }
            unit.waitForReadyRead(100);
        }
        // Callers match a pattern against the result, and an empty text fails that match, so a
        // silent unit shows up as a failed check there.
        return QString();
    }

    // Visits every tab the drawer offers and saves a picture of each.
    void visitEveryTab(WorkspacePresenter *ws, const QString &tag, int settleMs)
    {
        // The presenter puts "DEMO - " before its title on a demo model, but the titles in the
        // drawer list come without it. The prefix is read off once, so the comparison in the loop
        // holds for both kinds of source.
        const QString prefix = ws->title().startsWith(QLatin1String("DEMO")) ? QStringLiteral("DEMO - ") : QString();
        // The list is copied before the walk, so a change in what the drawer offers while the tabs
        // are visited does not disturb the loop.
        const QVariantList tabs = ws->drawerTabs();
        for (const QVariant &tab : tabs) {
            const QVariantMap t = tab.toMap();
            ws->selectTab(t[QStringLiteral("index")].toInt());
            QTRY_COMPARE(ws->title(), prefix + t[QStringLiteral("title")].toString());
            // The title comes from the presenter and the page from the loader in the window, so
            // both are checked: a right title over a wrong or missing page would otherwise pass.
            checkTabPage(t[QStringLiteral("index")].toInt());
            QTest::qWait(settleMs); // a serial unit's screen fills with its first polls
            // Spaces become underscores in the picture's name: tag "sim-bda" and title "BLE tags"
            // give "tab-sim-bda-BLE_tags".
            shoot(QStringLiteral("tab-%1-%2").arg(tag, t[QStringLiteral("title")].toString().replace(QLatin1Char(' '), QLatin1Char('_'))));
            checkNoQmlWarnings();
        }
    }

    void shoot(const QString &name)
    {
        // The wait runs the event loop, so every picture also gives the program 350 ms to go on. A
        // state shorter than that can be over by the time a picture taken after it is saved.
        QTest::qWait(350); // let animations (drawer, transitions) settle
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_shots.filePath(name + QStringLiteral(".png"))));
    }

    // Walks the visual tree: pages created by the stack view have no QObject parent chain.
    // shownOnly: only among visible items (a list view keeps removed delegates hidden for a while).
    static QQuickItem *findIn(QQuickItem *item, const QString &name, bool shownOnly = false)
    {
        // Visibility in Qt Quick includes that of the ancestors, so a hidden item ends the search
        // of its whole subtree. Without shownOnly, items on hidden parts are found too, and the
        // caller has to test isVisible itself.
        if (shownOnly && !item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        // Depth first, parent before children, and the first match wins. Names need to be unique
        // only within what is loaded at the time: "txPowerRow" is looked up on the VHF tab and on
        // the Bluetooth tab, and the answer depends on which page is loaded.
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name, shownOnly))
                return found;
        }
        return nullptr;
    }
    // Starts at the window's content item and includes hidden items. It returns null when the name
    // is nowhere in the tree, which the tests use to learn that the workspace screen is gone.
    QQuickItem *findItem(const QString &name) { return findIn(m_window->contentItem(), name); }

    // A tag card on show.
    QQuickItem *findCard(const QString &name) { return findIn(m_window->contentItem(), name, true); }

    // What a tag card shows: its lines with the markup taken out, fields by "|", then the RSSI box.
    QString cardText(const QString &cardName)
    {
        QQuickItem *card = findCard(cardName);
        // A missing card gives a text that names it instead of an empty one, so the check that
        // fails prints what was looked for.
        if (!card)
            return QStringLiteral("no card ") + cardName;
        QStringList texts;
        // A std::function because the lambda calls itself; a plain auto lambda could not name
        // itself in its own body.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->isVisible() && item->inherits("QQuickText")) {
                // Tags are taken out while the text's own angle brackets are still escaped, so a
                // bracket that belongs to the shown text survives. The ampersand comes last:
                // "&amp;lt;" becomes "&lt;" and stays so, where the other order would turn it into
                // "<".
                QString text = item->property("text").toString().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
                texts << text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
                             .replace(QLatin1String("&amp;"), QLatin1String("&"));
            }
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(card);
        return texts.join(QLatin1Char('|'));
    }
    // The unit's status line (asked on its standard input).
    QString unitStatus(const QString &family)
    {
        // Waits once and returns whatever has arrived, which may hold older answers or be empty.
        // The caller therefore drains the output first and repeats the call until the wanted text
        // appears.
        command(family, "status");
        m_units[family]->waitForReadyRead(1000);
        return QString::fromUtf8(m_units[family]->readAll());
    }

    // The loaded page is the tab's own: identified by the objectName set in its file.
    void checkTabPage(int index)
    {
        // For a listed tab the loaded page must carry the name in the table. For an unlisted one
        // some page must load, and it must be none of the listed ones.
        QQuickItem *loader = findItem(QStringLiteral("tabLoader"));
        QVERIFY(loader);
        // Read from the loader afresh at each call, because the loader replaces its item when the
        // tab changes and a kept pointer would be to the old page.
        auto page = [loader] { return loader->property("item").value<QQuickItem *>(); };
        auto shownPage = [&page] { return page() ? page()->objectName() : QString(); };
        const auto own = kBuiltTabPages.find(index);
        if (own != kBuiltTabPages.end()) {
            // Retried, since the page may follow the change of tab with a delay; in the meantime
            // shownPage gives the old page's name or an empty text.
            QTRY_COMPARE(shownPage(), own->second);
            return;
        }
        QTRY_VERIFY(page());
        for (const auto &[builtIndex, name] : kBuiltTabPages)
            QVERIFY2(shownPage() != name, qPrintable(QStringLiteral("tab %1 shows %2").arg(index).arg(name)));
    }

    // Every visible item under root that has the property, in tree order.
    static void collect(QQuickItem *root, const char *property, QList<QQuickItem *> &out)
    {
        // The property stands in for a type: QML components have no C++ class to test for, so
        // callers pass a property that just the wanted component declares, such as "diagnostic"
        // for alarm cards or "markColour" for traffic rows. The root itself can be among the
        // results.
        if (root->isVisible() && root->property(property).isValid())
            out << root;
        for (QQuickItem *child : root->childItems())
            collect(child, property, out);
    }
    // label -> "value unit" of every info table row shown on the page.
    QMap<QString, QString> shownTableRows(QQuickItem *page)
    {
        // Tables are recognised by their "rows" property and cells by "column". Labels are the
        // keys, so if two tables on the page share a label the later one in tree order replaces
        // the earlier.
        QList<QQuickItem *> tables;
        collect(page, "rows", tables);
        QMap<QString, QString> rows;
        for (QQuickItem *table : tables) {
            // Sorted by the cell's own index, because the order of the child items is not relied
            // on to be the reading order.
            QMap<int, QString> cells; // by cell index: label, value, unit
            for (QQuickItem *cell : table->childItems()) {
                if (cell->property("column").isValid())
                    cells[cell->property("index").toInt()] = cell->property("text").toString();
            }
            // Three cells make a row: indexes 0, 1 and 2 holding "MCU", "3.31" and "V" give
            // rows["MCU"] = "3.31 V". The bound i + 2 leaves out a last row whose cells are not
            // all there yet, so a table caught half built gives fewer rows and no mixed ones.
            for (int i = 0; i + 2 < int(cells.size()); i += 3)
                rows[cells.value(i)] = cells.value(i + 1) + QLatin1Char(' ') + cells.value(i + 2);
        }
        return rows;
    }
    QStringList shownAlarmDiagnostics(QQuickItem *page)
    {
        // The alarms on the page as their diagnostic texts, in tree order. Hidden cards do not
        // count, so a card that the list keeps after its alarm has gone is left out.
        QList<QQuickItem *> cards;
        collect(page, "diagnostic", cards);
        QStringList texts;
        for (QQuickItem *card : cards)
            texts << card->property("diagnostic").toString();
        return texts;
    }
    QString textOf(const QString &objectName)
    {
        // The marker for a missing item keeps it apart from an item with an empty text, and it
        // shows the name in a failed comparison. It holds no digits under the names used with
        // numberIn and secondsIn, so those waits treat it as no value yet.
        QQuickItem *item = findItem(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
    }

    // What the screens of a simulated unit show, against what the unit holds: its profile,
    // the values it reports unchanged, the ranges its wandering values stay in, its clock.
    void checkShownValues(WorkspacePresenter *ws, const QString &family)
    {
        // The expected values come from the same profile code that describes a simulated unit of
        // the family, so the device name need not be repeated here. The family name must be one
        // that parseUnitFamily knows, since its result is dereferenced unchecked.
        const UnitProfile profile = defaultProfile(*parseUnitFamily(family));

        ws->selectTab(0);
        QTRY_VERIFY(findItem(QStringLiteral("overviewPage")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("overviewTitle")), profile.deviceName, 5000);
        // Until the first reading is in, the text has no number and numberIn gives NaN. Comparing
        // NaN with a range is false, so the range test below has to wait for a real reading.
        QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(numberIn(textOf(QStringLiteral("lineVoltageText")))), 5000);
        const double lineVoltage = numberIn(textOf(QStringLiteral("lineVoltageText")));
        QVERIFY2(lineVoltage >= 53.8 && lineVoltage <= 54.6, qPrintable(textOf(QStringLiteral("lineVoltageText"))));
        // Zero is not accepted as a reading, and neither is the minus one of a text without
        // seconds; both keep the wait going.
        QTRY_VERIFY_WITH_TIMEOUT(secondsIn(textOf(QStringLiteral("uptimeText"))) > 0, 5000);
        // The screen is read before the unit is asked, so the unit's figure is the later one and
        // the shown value can at most equal it. With 41 s shown, answers from 41 to 51 pass.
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
        // Waiting for one row is enough for the others to be compared directly after it. The table
        // is read again at each try, since its cells change as the polls arrive.
        QTRY_COMPARE_WITH_TIMEOUT(shownTableRows(hardware).value(QStringLiteral("MCU")), QStringLiteral("3.31 V"), 5000);
        QCOMPARE(shownTableRows(hardware).value(QStringLiteral("Minor SMPS")), QStringLiteral("6.01 V"));
        const double railVoltage = numberIn(shownTableRows(hardware).value(QStringLiteral("Line voltage")));
        QVERIFY2(railVoltage >= 53.8 && railVoltage <= 54.6, qPrintable(QString::number(railVoltage)));

        ws->selectTab(4);
        QTRY_VERIFY(findItem(QStringLiteral("alarmsPage")));
        QQuickItem *alarms = findItem(QStringLiteral("alarmsPage"));
        // The unit's one coming-and-going alarm, and on PoE units an output short of voltage.
        QStringList possible{QStringLiteral("Beacon weak")};
        // On units with the lowest option bit set, the second alarm is not just allowed but waited
        // for. The first one comes and goes, so it is accepted when present and not missed when
        // absent.
        if (profile.fittedOptionsMask & 1) {
            possible << QStringLiteral("PoE undervoltage");
            QTRY_VERIFY_WITH_TIMEOUT(shownAlarmDiagnostics(alarms).contains(QStringLiteral("PoE undervoltage")), 5000);
        }
        // One snapshot serves both checks. No events are processed between taking it and testing
        // the "no alarms" text, so an alarm that comes or goes cannot make the two disagree.
        const QStringList shown = shownAlarmDiagnostics(alarms);
        for (const QString &diagnostic : shown)
            QVERIFY2(possible.contains(diagnostic), qPrintable(diagnostic));
        QCOMPARE(findItem(QStringLiteral("noAlarmsText"))->isVisible(), shown.isEmpty());
    }

    // Each warning is reported once, by the first check after it.
    void checkNoQmlWarnings()
    {
        // The list is emptied before QFAIL, because QFAIL returns from the function. With the
        // order reversed, the same warnings would fail the following tests too.
        if (!qmlWarnings().isEmpty()) {
            const QString all = qmlWarnings().join(QLatin1Char('\n'));
            qmlWarnings().clear();
            QFAIL(qPrintable(all));
        }
    }

    // Whether the home screen's port list, refreshed, holds the port.
    bool listsPort(const QString &port)
    {
        // Refreshes at each call, so a wait on this function also picks up a unit whose socket
        // appeared, or which was plugged in again, after the list was last built.
        m_app->home()->refresh();
        const QVariantList entries = m_app->home()->entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const QVariant &e) { return e.toMap()[QStringLiteral("id")].toString() == port; });
    }

    // Firmware tab helpers.
    // Opens the workspace of a simulated unit's port and shows its Firmware tab.
    WorkspacePresenter *openFirmwareTab(const QString &port)
    {
        // Returns null on failure, and callers verify the pointer before use. It first waits for
        // an earlier workspace to be gone, as looking up an item by name would otherwise find the
        // old screen's.
        m_app->home()->selectSource(0);
        // The QTRY macros contain a plain return, which does not compile in a function that
        // returns a pointer. The lambda gives them a void function to leave, and the failure is
        // picked up afterwards through currentTestFailed.
        [&] { QTRY_VERIFY(findItem(QStringLiteral("workspaceScreen")) == nullptr); }();
        m_route = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(listsPort(port), 10000); }();
        m_app->home()->connectEntry(port);
        // A successful connectEntry has emitted routeOpened by the time it returns, so the route
        // is looked at without waiting. The second test stops here when one of the waits above has
        // failed.
        if (!m_route || QTest::currentTestFailed())
            return nullptr;
        WorkspacePresenter *ws = m_route->workspace();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000); }();
        ws->selectTab(9);
        // The presenter is ready some time after the tab is selected. The tests compare the offer
        // and the installed version without retrying, so the wait belongs here.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_route->firmware()->ready(), 10000); }();
        return QTest::currentTestFailed() ? nullptr : ws;
    }
    // The text of a Firmware page item as the screen shows it; empty while it is hidden.
    QString shown(const char *name)
    {
        // A hidden item and a missing one both read as empty, so comparing with an empty text
        // checks that something is not on show, as with the "latest" line while an upgrade is on
        // offer.
        QQuickItem *item = findItem(QString::fromLatin1(name));
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    QStringList shownRows(const char *name)
    {
        QStringList out;
        QQuickItem *item = findItem(QString::fromLatin1(name));
        // A hidden table gives an empty list, so stale rows behind a hidden part of the page are
        // not taken for shown ones.
        if (!item || !item->isVisible())
            return out;
        // The rows are read from the table's model and not from its drawn cells, as "label=value",
        // for example "FW version=2.5.0".
        for (const QVariant &row : item->property("rows").toList())
            out << row.toMap()[QStringLiteral("label")].toString() + QLatin1Char('=') +
                       row.toMap()[QStringLiteral("value")].toString();
        return out;
    }
    void click(const char *name)
    {
        // Emits the item's clicked signal directly, without scrolling or a mouse event, so it
        // works wherever the item is in the window. The overload that takes an item sends a real
        // mouse click, and a string literal as argument selects this one.
        QQuickItem *item = findItem(QString::fromLatin1(name));
        QVERIFY(item && item->isVisible() && item->isEnabled());
        QMetaObject::invokeMethod(item, "clicked");
    }
    void closeWorkspace(WorkspacePresenter *ws)
    {
        // Takes the same way out as the drawer's entry and waits for the screen to disappear, so
        // the next connection starts from the home screen.
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
    }

private slots:
    void initTestCase()
    {
        // Installed before anything else is built, so warnings from loading the QML are caught as
        // well.
        previousHandler = qInstallMessageHandler(catchQmlWarnings);
        m_shots.setPath(qEnvironmentVariable("TW_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots")));
        QVERIFY(m_shots.mkpath(QStringLiteral(".")));

        QVERIFY(m_ports.isValid());
        // Set before the serial link is built with the vserial library, so that the library finds
        // the folder where the units put their sockets.
        qputenv("TW_VSERIAL_DIR", m_ports.path().toLocal8Bit());
        for (const char *family : {"bda", "tk2Sv2", "mx2"})
            startUnit(QString::fromLatin1(family));
        // The link is handed over to the application object, which then owns it. It is the
        // ordinary SerialLink with the library path swapped, so the tests run the same link code
        // that a real port would.
        m_app = std::make_unique<AppController>(std::make_unique<SerialLink>(QStringLiteral(TW_VSERIAL_LIBRARY)));
        // Connected before any test can open a route. The handler runs inside connectEntry, which
        // is why the tests can read m_route on the next line.
        connect(m_app->home(), &HomePresenter::routeOpened, this, [this](WorkspaceRoute *r) { m_route = r; });

        m_engine = std::make_unique<QQmlApplicationEngine>();
        setUpUiEngine(*m_engine, *m_app);
        m_engine->load(QUrl(QString::fromLatin1(kMainQml)));
        // A QML file that fails to load leaves no root object and does not throw, so the count is
        // the test for it; first() on an empty list would not be allowed.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QTRY_VERIFY(m_window->isVisible());
        // Visible is not yet exposed: taking pictures and sending keys need a window that the
        // platform has really put on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // A test that failed half-way leaves its workspace open: close it, so the next one starts
    // at home and checks its own workspace.
    void cleanup()
    {
        // The route pointer alone is not enough, because it keeps its value after the route has
        // closed. The screen's presence in the window tells whether the workspace is still open.
        if (m_route && findItem(QStringLiteral("workspaceScreen"))) {
            m_route->workspace()->disconnectFromDrawer();
            QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        }
    }

    void homeScreen()
    {
        // One entry for each of the three units from initTestCase. The count holds because
        // firmwareRequired, which starts a fourth, is declared later.
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        shoot(QStringLiteral("home-uart"));
        // A port that another program holds cannot be opened: the failure shows at the bottom.
        SerialLink otherProgram(QStringLiteral(TW_VSERIAL_LIBRARY));
        // A second link in this process takes the port first. The callback reports whether it did,
        // since otherwise the next connection would succeed and the test would prove nothing.
        otherProgram.open(portOf(QStringLiteral("mx2")), [](bool ok) { QVERIFY(ok); });
        m_app->home()->connectEntry(portOf(QStringLiteral("mx2")));
        // Relies on no test having connected before this one, since the pointer is not set to null
        // here.
        QVERIFY(!m_route);
        // Given back at once, because the later tests connect to this same unit.
        otherProgram.currentLink()->close();
        shoot(QStringLiteral("home-connect-failed"));
        m_app->home()->showVersion();
        shoot(QStringLiteral("home-version"));
        // The demo source stays selected when this test ends, and everyDemoModel, which follows,
        // connects to its models without selecting a source.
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
        // The tag goes into file names, so "Coaxer+Ethernet" becomes "Coaxer-Ethernet" and
        // "Fourway 2" becomes "Fourway2". The text is copied first because replace changes it in
        // place.
        const QString tag = QString(model).replace(QLatin1Char(' '), QString()).replace(QLatin1Char('+'), QLatin1Char('-'));
        m_route = nullptr;
        m_app->home()->connectEntry(model);
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        // Compared without a wait: no events have run since the connection, so the workspace is
        // still in its first state.
        QCOMPARE(ws->page(), QStringLiteral("loading"));
        shoot(QStringLiteral("workspace-loading-") + tag);
        QTRY_COMPARE(ws->page(), QStringLiteral("ready"));
        QTRY_COMPARE(ws->title(), QStringLiteral("DEMO - Overview"));
        // The BLE tabs appear once the first reading of the BLE module is in.
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());

        // No settling time beyond the picture's own, unlike a serial unit, which is given 1200 ms
        // for a tab to fill by polling.
        visitEveryTab(ws, tag, 0);
        ws->selectTab(0);

        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-") + tag);
        // The drawer is a popup and so not an item of the visual tree. findItem cannot reach it,
        // and it is looked up among the QObject children of the workspace screen.
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QVERIFY(drawer);
        QMetaObject::invokeMethod(drawer, "close");
        // The close is animated, and visible turns false when the animation has ended, hence the
        // wait.
        QTRY_VERIFY(!drawer->property("visible").toBool());

        // System back does nothing in the workspace.
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        // The drawer has to be closed by now, because an open one would take the Esc itself and
        // the check would say nothing about the workspace.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(); // a quit would have been posted by now
        QCoreApplication::processEvents();
        QCOMPARE(quit.count(), 0);
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));

        // The alarm indicator, as a minor alarm shows it.
        DeviceState &state = m_route->state();
        // Written straight into the live state, as the demo need not raise such an alarm by
        // itself. The fields are plain data, so nothing on the screen changes until notify is
        // called.
        state.unit.alarms.minorPresent = true;
        state.notify();
        QTRY_VERIFY(findItem(QStringLiteral("alarmIndicator")) && findItem(QStringLiteral("alarmIndicator"))->isVisible());
        shoot(QStringLiteral("alarm-indicator-") + tag);

        ws->disconnectFromDrawer();
        // The ending page is shown for a while before the screen goes, so it is checked and
        // pictured first, and the removal is waited for after that.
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
        // Each row names the command that breaks the connection and the reason the user must then
        // read: a lost link, another unit answering, and a change of power source.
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
        QTRY_VERIFY(listsPort(portOf(family)));
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(family));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000);
        // Waited for apart from the ready page, so that the walk through the tabs starts when the
        // unit's identity is settled.
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        visitEveryTab(ws, QStringLiteral("sim-") + family, 1200);
        checkShownValues(ws, family);
        // A failed check inside a helper leaves the helper and not this function. Without this
        // test the run would go on to the fault after the values had already failed.
        if (QTest::currentTestFailed())
            return;
        ws->selectTab(0);
        QTest::qWait(1200);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-sim-") + family);
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QMetaObject::invokeMethod(drawer, "close");

        command(family, fault.constData());
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 10000);
        // Compared once, without a wait: the reason must be in place as soon as the ending page
        // is.
        QCOMPARE(ws->reasonText(), reason);
        shoot(QStringLiteral("workspace-ending-sim-") + family);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        // Sent after every kind of fault, though only the unplugged unit needs it, so that the
        // later tests find the port again. The mx2 unit stays on USB power here; mx2OnUsbPower
        // comes next and switches it back.
        command(family, "plug");
        checkNoQmlWarnings();
    }

    // A second-generation amplifier on USB power opens on Maintenance with a short drawer.
    void mx2OnUsbPower()
    {
        // Sent again although the preceding test may have left the unit in this state, so the test
        // also works when it is run alone.
        command(QStringLiteral("mx2"), "power usb");
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(QStringLiteral("mx2")));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        // The title itself is waited for instead of the ready page, because what matters is where
        // the workspace lands without a tab being chosen.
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
        // Put back to main power, since the later tests on this unit need the full drawer:
        // drawerEntriesAsDrawn counts nine entries, where USB power leaves three.
        command(QStringLiteral("mx2"), "power main");
        checkNoQmlWarnings();
    }

    // The BLE tags tab of each demo model: the demo's iBeacon, then its Eddystone UID, as cards.
    void bleTagsOnEveryDemoModel_data()
    {
        QTest::addColumn<QString>("model");
        // One row also waits for the second tag, which can take up to 15 s more; the other two
        // stop after the first.
        QTest::addColumn<bool>("waitForEddystone");
        QTest::newRow("Coaxer") << "Coaxer" << true;
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet" << false;
        QTest::newRow("Fourway 2") << "Fourway 2" << false;
    }
    void bleTagsOnEveryDemoModel()
    {
        QFETCH(QString, model);
        QFETCH(bool, waitForEddystone);
        m_route = nullptr;
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        m_app->home()->connectEntry(model);
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE(ws->page(), QStringLiteral("ready"));
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());
        ws->selectTab(3);
        QTRY_COMPARE(ws->title(), QStringLiteral("DEMO - BLE tags"));

        // The demo's cycle brings its iBeacon within 30 s of the connection.
        QTRY_VERIFY_WITH_TIMEOUT(findCard(QStringLiteral("tagCard_01:02:03:04:05:01")), 32000);
        // Taken once the card is on show. The checks go by neighbouring fields, as in "Major:
        // 0|Minor: 0", so they test the order of the lines as well as their content.
        const QString ibeacon = cardText(QStringLiteral("tagCard_01:02:03:04:05:01"));
        QVERIFY2(ibeacon.contains(QLatin1String("MAC: 01:02:03:04:05:01")), qPrintable(ibeacon));
        QVERIFY2(ibeacon.contains(QLatin1String("Major: 0|Minor: 0")), qPrintable(ibeacon));
        QVERIFY2(ibeacon.contains(QLatin1String("UUID: 01010101-0202-0202-0303-030304040404")), qPrintable(ibeacon));
        // RSSI N(-60, -50) against -50 at 1 m: 1.1 m to 3.2 m.
        QVERIFY2(QRegularExpression(QStringLiteral("\\|-(5\\d|60)\\|[1-3]\\.\\dm$")).match(ibeacon).hasMatch(),
                 qPrintable(ibeacon));
        if (waitForEddystone) {
            QTRY_VERIFY_WITH_TIMEOUT(findCard(QStringLiteral("tagCard_01:02:03:04:05:02")), 15000);
            const QString uid = cardText(QStringLiteral("tagCard_01:02:03:04:05:02"));
            QVERIFY2(uid.contains(QLatin1String("NS: 01010301010203010102|Instance: 010103010102")), qPrintable(uid));
            QVERIFY2(QRegularExpression(QStringLiteral("\\|-(5\\d|60)\\|0\\.\\dm$")).match(uid).hasMatch(), qPrintable(uid));
        }
        shoot(QStringLiteral("bletags-demo-") + QString(model).replace(QLatin1Char(' '), QString()));
        checkNoQmlWarnings();
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
    }

    // A simulated unit's tags arrive, move and leave on the tab; leaving it ends the reports.
    void bleTagsOnSimulatedUnit()
    {
        const QString family = QStringLiteral("bda");
        m_app->home()->selectSource(0);
        QTRY_VERIFY(!m_app->home()->entries().isEmpty());
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(family));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        ws->selectTab(3);
        QTRY_COMPARE(ws->title(), QStringLiteral("BLE tags"));

        // One tag a second from the subscription; the last of the six kinds comes at 7 s.
        QTRY_VERIFY_WITH_TIMEOUT(findCard(QStringLiteral("tagCard_5A:33:90:01:7E:C2")), 12000);
        command(family, "bad-tags 6"); // dropped by the tool, the cards stay
        const QString ibeacon = cardText(QStringLiteral("tagCard_C4:7C:8D:6A:3F:01"));
        QVERIFY2(ibeacon.contains(QLatin1String("UUID: f7826da6-4fa2-4e98-8024-bc5b71e0893e")), qPrintable(ibeacon));
        QVERIFY2(ibeacon.contains(QLatin1String("Major: 10|Minor: 7")), qPrintable(ibeacon));
        QVERIFY2(QRegularExpression(QStringLiteral("\\|-\\d\\d\\|\\d+\\.\\dm$")).match(ibeacon).hasMatch(),
                 qPrintable(ibeacon));
        const QString forklift = cardText(QStringLiteral("tagCard_D0:4B:1C:72:05:E3"));
        QVERIFY2(forklift.contains(QLatin1String("Name: Forklift 7")), qPrintable(forklift));
        const QString lamp = cardText(QStringLiteral("tagCard_D0:4B:1C:72:05:10"));
        QVERIFY2(lamp.contains(QLatin1String("Name: Lamp B2-14")), qPrintable(lamp));
        QTest::qWait(1500);
        shoot(QStringLiteral("bletags-sim-") + family);
        // The state is compared as well as the cards, which shows that the malformed reports sent
        // above added no entry of their own.
        QCOMPARE(m_route->state().network.ble.tags.size(), std::size_t(6));
        // The TLM shares the UID's MAC: both cards are there, the telemetry in the second.
        QStringList kinds;
        // The kinds are listed in the order the state keeps them. A report of no known kind has an
        // empty tagType, which must not be dereferenced, and is listed as "none".
        for (const BleTagReport &t : m_route->state().network.ble.tags)
            kinds << (t.tagType ? enumName(*t.tagType) : QStringLiteral("none"));
        QCOMPARE(kinds, (QStringList{"ibeacon", "eddystoneUid", "eddystoneTlm", "varerTag", "varerLamp", "none"}));

        // The forklift leaves at 14 s.
        QTRY_VERIFY_WITH_TIMEOUT(!findCard(QStringLiteral("tagCard_D0:4B:1C:72:05:E3")), 12000);
        QVERIFY(findCard(QStringLiteral("tagCard_D0:4B:1C:72:05:10")));
        checkNoQmlWarnings();

        // Leaving the tab unsubscribes: the unit says so.
        ws->selectTab(4);
        QTRY_COMPARE(ws->title(), QStringLiteral("Alarms"));
        // Throws away answers that are still unread, so an old status line cannot be taken for the
        // new one. The unit is then asked afresh at each retry until it reports no subscription.
        m_units[family]->readAll();
        QTRY_VERIFY(unitStatus(family).contains(QLatin1String("tags-subscribed=0")));
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
    }

    // --- Firmware tab ---

    // Faults of the unit during a transfer and at apply, as the Firmware tab shows them.
    void firmwareFaultStates()
    {
        const QString bda = QStringLiteral("bda");
        WorkspacePresenter *ws = openFirmwareTab(portOf(bda));
        QVERIFY(ws);
        // The installed and the offered version stand on either side of the arrow. This needs a
        // unit that has not been upgraded yet, and nothing in this test applies an image
        // successfully, so the upgrade test still finds 2.4.1.
        QCOMPARE(shown("firmwareOfferText"), QStringLiteral("New firmware available: 2.4.1 \u2192 2.5.0"));
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        QCOMPARE(shown("firmwareLatest"), QString());
        shoot(QStringLiteral("firmware-offer"));

        // A write failure at the second data packet: back to Start with the error line.
        command(bda, "fw-error 3 7");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareError"), QStringLiteral("Error: Write failed"), 10000);
        // Being back at "Start upgrade" is what lets the next fault be tried on the same
        // connection without reopening the tab.
        QCOMPARE(shown("firmwareStartStop"), QStringLiteral("Start upgrade"));
        shoot(QStringLiteral("firmware-transfer-error"));

        // The image arrives damaged: the partition's status says so and Apply stays off.
        command(bda, "fw-bad-checksum on");
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QCOMPARE(shownRows("firmwarePartition"), QStringList{"Status=Partition Code Checksum Failed"});
        // Two separate guards: a damaged image can be cancelled but not applied. The progress
        // still reads 100.0%, because the bytes did all arrive.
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
        // Unlike the damaged image, this one verifies, so Apply is on and the refusal comes from
        // the unit only after it is pressed.
        QCOMPARE(shownRows("firmwarePartition"),
                 (QStringList{"Status=Partition Code Verified", "Run mode=User", "Product type=BDA/Coaxer",
                              "FW version=2.5.0"}));
        shoot(QStringLiteral("firmware-confirm"));
        click("firmwareApply");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareFailedApply"), QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"),
                                  10000);
        // A refusal leaves the page as it was, so applying can be tried again; compare the
        // successful case, where both buttons go off.
        QVERIFY(findItem(QStringLiteral("firmwareApply"))->isEnabled());
        shoot(QStringLiteral("firmware-apply-failed"));
        // The unit lives on after this test, and the fault would otherwise still be set when
        // firmwareUpgradeEveryFamily applies an image to it.
        command(bda, "fw-reject-hardware off");
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // An image made for other hardware: the partition table says "Hardware mismatch".
    void firmwareHardwareMismatch()
    {
        QTemporaryDir images;
        QProcess writer;
        // The image carries the name looked for by the tk2Sv2 unit but is built for mx2, so it is
        // offered and transferred like a good one, and the mismatch shows in the partition's
        // status.
        writer.start(QStringLiteral(TW_FWIMAGE_PROGRAM),
                     {QStringLiteral("write"), images.filePath(QStringLiteral("TK2-latest.bin")), QStringLiteral("--family"),
                      QStringLiteral("mx2"), QStringLiteral("--version"), QStringLiteral("2.6.0"), QStringLiteral("--size"),
                      QStringLiteral("4000")});
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitCode(), 0);
        qputenv("TW_FIRMWARE_DIR", images.path().toLocal8Bit());
        WorkspacePresenter *ws = openFirmwareTab(portOf(QStringLiteral("tk2Sv2")));
        // Unset as soon as the tab is ready and before the check on ws, which may return. A
        // failure to connect thus cannot leave the folder in force for the following tests.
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
        // The starting version is checked first. A unit stays upgraded afterwards, so this test
        // cannot be run twice on the same processes.
        QVERIFY(shownRows("firmwareInstalled").contains(QStringLiteral("FW version=2.4.1")));
        click("firmwareStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareStartStop"), QStringLiteral("Stop upgrade"), 5000);
        // Until the first bytes are reported the optional is empty and counts as 0. Waiting for
        // more than 4000 makes sure the figures below are those of a transfer in progress.
        QTRY_VERIFY_WITH_TIMEOUT(m_route->state().firmware.bytesSent.value_or(0) > 4000, 10000);
        QVERIFY(shown("firmwareProgressText").endsWith(QLatin1Char('%')));
        QVERIFY(findItem(QStringLiteral("firmwareFigures"))->isVisible());
        // A loaded machine may be slow to acknowledge: the count shown is the transfer's own.
        QTRY_COMPARE(m_route->firmware()->resendsText(), QStringLiteral("Resends: %1").arg(m_route->state().firmware.resends));
        QVERIFY(m_route->firmware()->rateText().endsWith(QLatin1String(" KB/s")));
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-transfer"));
        QTRY_COMPARE_WITH_TIMEOUT(shown("firmwareConfirmTitle"), QStringLiteral("CONFIRM UPGRADE"), 20000);
        QVERIFY(shownRows("firmwarePartition").contains(QStringLiteral("Status=Partition Code Verified")));
        click("firmwareApply");
        QTRY_COMPARE_WITH_TIMEOUT(m_app->messages()->text(), QStringLiteral("Upgrade applied, device rebooting..."),
                                  5000);
        // Both buttons are off between the accepted apply and the end of the connection, so the
        // upgrade can be neither repeated nor cancelled while the unit restarts.
        QVERIFY(!findItem(QStringLiteral("firmwareApply"))->isEnabled());
        QVERIFY(!findItem(QStringLiteral("firmwareCancel"))->isEnabled());
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-applied"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 10000);

        // The unit is silent while it reboots; then it runs 2.5.0, the shipped version.
        QTest::qWait(3500);
        // The old presenter went with its workspace, so the pointer is replaced by that of the new
        // connection. openFirmwareTab also waits up to 10 s for the port to be listed again.
        ws = openFirmwareTab(portOf(family));
        QVERIFY(ws);
        QCOMPARE(shown("firmwareLatest"), QStringLiteral("You have the latest firmware."));
        QVERIFY(shownRows("firmwareInstalled").contains(QStringLiteral("FW version=2.5.0")));
        // Empty because the button is hidden: with the shipped version installed there is nothing
        // to start.
        QCOMPARE(shown("firmwareStartStop"), QString());
        if (family == QLatin1String("bda"))
            shoot(QStringLiteral("firmware-latest"));
        closeWorkspace(ws);
        checkNoQmlWarnings();
    }

    // A unit whose firmware is too old offers only the Firmware tab, with the red box.
    void firmwareRequired()
    {
        // Started here and not with the others, because its port would be a fourth entry in the
        // list that homeScreen counts.
        auto unit = std::make_unique<QProcess>();
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString socket = m_ports.filePath(QStringLiteral("old.sock"));
        unit->start(QStringLiteral(TW_UNITSIM_PROGRAM),
                    {QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), socket,
                     QStringLiteral("--firmware"), QStringLiteral("2.3.0"), QStringLiteral("--exit-with-parent")});
        QVERIFY(unit->waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        // Kept under a name of its own beside the normal bda unit, so cleanupTestCase stops it
        // with the rest.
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
        // The opposite of the check in everyDemoModel: the same key that does nothing in the
        // workspace asks to quit from the home screen. The wait above makes sure it is the home
        // screen that gets it.
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(quit.count(), 1);

        // The engine goes first, because its items still refer to the application's presenters
        // while they are being destroyed.
        m_engine.reset();
        m_app.reset();
        // A unit gets 3 s to end by itself after "quit" and is killed if it does not.
        for (auto &[family, unit] : m_units) {
            unit->write("quit\n");
            if (!unit->waitForFinished(3000))
                unit->kill();
        }
        // The handler is put back first, but the collected list is still there, so warnings logged
        // while the engine and the application were torn down fail this step.
        qInstallMessageHandler(previousHandler);
        checkNoQmlWarnings();
    }

    // ---- The settings screens: what they show and editing through the real rows.

    // Every visible text under an item, in tree order.
    static void textsIn(QQuickItem *item, QStringList &out)
    {
        // A hidden item hides its children as well, so the walk stops there.
        if (!item->isVisible())
            return;
        // Any item with a text property counts, not just text elements. A control and the label
        // inside it may both be listed, so callers test whether a text is contained and not how
        // often.
        const QVariant text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            out.append(text.toString());
        for (QQuickItem *child : item->childItems())
            textsIn(child, out);
    }
    QStringList shownTexts(const QString &name)
    {
        QStringList out;
        if (QQuickItem *item = findItem(name))
            textsIn(item, out);
        return out;
    }
    QQuickItem *partOf(const QString &row, const QString &part)
    {
        // Looks for the part inside the one row, because names such as "editButton" and "editor"
        // repeat in the rows of a page and a search of the window would give the first row's.
        QQuickItem *item = findItem(row);
        return item ? findIn(item, part) : nullptr;
    }
    // Scrolls the page that holds the item so that the item is in the window.
    static void scrollIntoView(QQuickItem *item)
    {
        // Goes up to the nearest ancestor that scrolls, recognised by contentY together with
        // contentHeight, and moves that one alone. An item with no such ancestor is left where it
        // is.
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->property("contentY").isValid() || !p->property("contentHeight").isValid())
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
            const qreal maxY = qMax<qreal>(0, p->property("contentHeight").toReal() - p->height());
            // Puts the item's top at the middle of the view, kept within the scroll range. With a
            // view of 600 and a content height of 1400, maxY is 800: an item at 900 scrolls to
            // 600, one at 1300 is held at 800, and one at 100 stays at 0.
            p->setProperty("contentY", qBound<qreal>(0, y - p->height() / 2, maxY));
            return;
        }
    }
    void click(QQuickItem *item)
    {
        // A real mouse click at the item's centre, so the item must also be uncovered there. The
        // position is worked out after the scrolling and a short wait, because scrolling moves the
        // item.
        QVERIFY(item && item->isVisible() && item->isEnabled());
        scrollIntoView(item);
        QTest::qWait(50);
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QString rowValue(const QString &row)
    {
        // Gives "<hidden>" when the row is missing or its value is not on show, as while the
        // editor takes its place. A wait for the old value after Esc therefore also proves that
        // the editor has closed.
        QQuickItem *value = partOf(row, QStringLiteral("valueText"));
        return value && value->isVisible() ? value->property("text").toString() : QStringLiteral("<hidden>");
    }
    // Keys into whatever has the focus, one at a time.
    void typeText(const QString &text)
    {
        // Goes through Latin-1, so the text has to stay within that character set. The field must
        // already have the focus; nothing here gives it.
        for (QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    bool offered(WorkspacePresenter *ws, int index)
    {
        for (const QVariant &tab : ws->drawerTabs()) {
            if (tab.toMap()[QStringLiteral("index")].toInt() == index)
                return true;
        }
        return false;
    }
    WorkspacePresenter *connectTo(const QString &entry)
    {
        // Returns null when the port is refused or the workspace is not ready within 10 s.
        // qWaitFor is used because it gives a bool, while the QTRY macros cannot return from a
        // function with a result.
        m_route = nullptr;
        m_app->home()->connectEntry(entry);
        if (!m_route)
            return nullptr;
        WorkspacePresenter *ws = m_route->workspace();
        if (!QTest::qWaitFor([ws] { return ws->page() == QLatin1String("ready"); }, 10000))
            return nullptr;
        return ws;
    }
    void leave(WorkspacePresenter *ws)
    {
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
    }

    void settingsScreensOfDemoModels_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("amplifier");
        QTest::addColumn<bool>("network");
        QTest::newRow("Coaxer") << "Coaxer" << true << false;
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet" << true << true;
        QTest::newRow("Fourway 2") << "Fourway 2" << false << true;
    }
    void settingsScreensOfDemoModels()
    {
        QFETCH(QString, model);
        QFETCH(bool, amplifier);
        QFETCH(bool, network);
        m_app->home()->selectSource(1);
        WorkspacePresenter *ws = connectTo(model);
        QVERIFY(ws);
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());
        // The drawer is checked in both directions: a tab the model lacks must not be offered,
        // just as one it has must be.
        QCOMPARE(offered(ws, 1), amplifier);
        QCOMPARE(offered(ws, 2), network);
        if (amplifier) {
            ws->selectTab(1);
            // The first row of a page is waited for, and the rest is then compared directly.
            QTRY_COMPARE(rowValue(QStringLiteral("gainFloorRow")), QStringLiteral("-30.0"));
            // The demo cannot write: no edit button.
            QVERIFY(!partOf(QStringLiteral("gainFloorRow"), QStringLiteral("editButton"))->isVisible());
            QVERIFY(shownTexts(QStringLiteral("gainTable")).contains(QStringLiteral("Auto")));
        }
        if (network) {
            ws->selectTab(2);
            QTRY_VERIFY(shownTexts(QStringLiteral("configTable")).contains(QStringLiteral("FF:FF:FF:FF:FF:FF")));
            QVERIFY(shownTexts(QStringLiteral("eocTable")).contains(QStringLiteral("Up")));
        }
        ws->selectTab(5);
        QTRY_VERIFY(shownTexts(QStringLiteral("frequencyTable")).contains(QStringLiteral("145.0000")));
        QCOMPARE(rowValue(QStringLiteral("pilotFrequencyRow")), QStringLiteral("177.5000"));
        QVERIFY(!partOf(QStringLiteral("txPowerRow"), QStringLiteral("editButton"))->isVisible());
        ws->selectTab(8);
        QTRY_VERIFY(shownTexts(QStringLiteral("identityTable")).contains(QStringLiteral("DEMO1")));
        // Reboot is there in the demo but reloading the defaults is not; the test on simulated
        // units expects the latter to be visible.
        QVERIFY(findItem(QStringLiteral("rebootButton"))->isVisible());
        QVERIFY(!findItem(QStringLiteral("reloadDefaultsButton"))->isVisible());
        checkNoQmlWarnings();
        leave(ws);
    }

    void settingsScreensOfSimulatedUnits_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::newRow("bda") << "bda" << "Tunnel_A_bay_3";
        QTest::newRow("tk2Sv2") << "tk2Sv2" << "Platform_2_north";
        QTest::newRow("mx2") << "mx2" << "Shaft_4_level_2";
    }
    void settingsScreensOfSimulatedUnits()
    {
        QFETCH(QString, family);
        QFETCH(QString, name);
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        // Of the three families here this is the one with a Network tab and no Amplifier tab; for
        // the other two it is the reverse.
        const bool tk2 = family == QLatin1String("tk2Sv2");
        QCOMPARE(offered(ws, 1), !tk2);
        QCOMPARE(offered(ws, 2), tk2);
        if (!tk2) {
            ws->selectTab(1);
            QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("gainFloorRow")), QStringLiteral("10.0"), 5000);
            QVERIFY(partOf(QStringLiteral("gainFloorRow"), QStringLiteral("editButton"))->isVisible());
        } else {
            ws->selectTab(2);
            QTRY_VERIFY_WITH_TIMEOUT(shownTexts(QStringLiteral("configTable")).contains(QStringLiteral("00:1A:2B:3C:4D:5E")),
                                     5000);
            shoot(QStringLiteral("settings-sim-network-") + family);
        }
        ws->selectTab(5);
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("pilotFrequencyRow")), QStringLiteral("157.5000"), 5000);
        QCOMPARE(rowValue(QStringLiteral("txPowerRow")), QStringLiteral("10.0"));
        ws->selectTab(8);
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("nameRow")), name, 5000);
        QVERIFY(findItem(QStringLiteral("reloadDefaultsButton"))->isVisible());
        checkNoQmlWarnings();
        leave(ws);
    }

    // Typing into the gain-floor row of a simulated amplifier: a rejected value shows its
    // message, Esc cancels, Enter saves and the value read back from the unit shows. Then the
    // name row is cancelled with its button, and Reboot ends the connection 3 s later.
    void editingThroughTheRealRows()
    {
        m_app->home()->selectSource(0);
        // The lambda runs again at each try, so the list is refreshed until a port shows up
        // instead of being read once.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            m_app->home()->refresh();
            return !m_app->home()->entries().isEmpty();
        }(), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("bda")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        ws->selectTab(1);
        const QString row = QStringLiteral("gainFloorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("10.0"), 5000);
        shoot(QStringLiteral("settings-row-idle"));

        click(partOf(row, QStringLiteral("editButton")));
        // The same editor pointer is used for both edits below, so the test counts on the row
        // keeping its editor item and merely hiding it in between.
        QQuickItem *editor = partOf(row, QStringLiteral("editor"));
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        QCOMPARE(editor->property("text").toString(), QStringLiteral("10.0"));
        // Selects the whole text so that the typed value replaces "10.0"; otherwise the digits
        // would be added to it.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("11"));
        QQuickItem *message = partOf(row, QStringLiteral("validatorMessage"));
        QTRY_VERIFY(message->isVisible());
        // The message is the permitted range itself: 11 lies above its upper end of 10.0.
        QCOMPARE(message->property("text").toString(), QStringLiteral("-1.0 .. 10.0"));
        shoot(QStringLiteral("settings-row-rejected"));
        QTest::keyClick(m_window, Qt::Key_Return); // rejected: stays in the editor
        QVERIFY(editor->isVisible());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(rowValue(row), QStringLiteral("10.0"));
        QVERIFY(findItem(QStringLiteral("workspaceScreen"))); // Esc stayed in the row

        click(partOf(row, QStringLiteral("editButton")));
        QTRY_VERIFY(editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("2.5"));
        shoot(QStringLiteral("settings-row-editing"));
        QTest::keyClick(m_window, Qt::Key_Return);
        // The indicator is caught while the write is under way, and the row already shows the
        // typed value then. The value is compared again once the edit button is back, which is
        // when the unit has answered.
        QTRY_VERIFY(partOf(row, QStringLiteral("savingIndicator"))->isVisible());
        QCOMPARE(rowValue(row), QStringLiteral("2.5"));
        shoot(QStringLiteral("settings-row-saving"));
        QTRY_VERIFY_WITH_TIMEOUT(partOf(row, QStringLiteral("editButton"))->isVisible(), 10000);
        QCOMPARE(rowValue(row), QStringLiteral("2.5"));
        // Checks the state behind the screen too, so a row that merely kept the typed text would
        // not pass. Values such as 2.5 have an exact binary form, so comparing for equality is
        // sound.
        QCOMPARE(m_route->state().amplifier.gainControl.downlink.gainFloor, std::optional(2.5));
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("Applying Changes..."));
        shoot(QStringLiteral("settings-applying-changes"));

        ws->selectTab(8);
        const QString nameRow = QStringLiteral("nameRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(nameRow), QStringLiteral("Tunnel_A_bay_3"), 5000);
        click(partOf(nameRow, QStringLiteral("editButton")));
        QTRY_VERIFY(partOf(nameRow, QStringLiteral("editor"))->hasActiveFocus());
        typeText(QStringLiteral(" x"));
        QTRY_VERIFY(partOf(nameRow, QStringLiteral("validatorMessage"))->isVisible());
        click(partOf(nameRow, QStringLiteral("cancelButton")));
        QTRY_COMPARE(rowValue(nameRow), QStringLiteral("Tunnel_A_bay_3"));

        click(findItem(QStringLiteral("rebootButton")));
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("Rebooting..."));
        // Disabled at once, so a second press during the delay before the connection ends is not
        // possible.
        QVERIFY(!findItem(QStringLiteral("rebootButton"))->isEnabled());
        shoot(QStringLiteral("settings-rebooting"));
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        checkNoQmlWarnings();
    }

    // The link falls while the drawer is open: the drawer closes over the reason page, which
    // keeps the real reason.
    void drawerClosesWhenTheLinkFalls()
    {
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("mx2"))), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        // Gone with the workspace page when the route closes: the drawer must close before.
        QPointer<QObject> drawer =
            findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        // The drawer must be fully open before the link is cut, or the test would meet a drawer
        // still on its way and prove less.
        QTRY_VERIFY(drawer->property("opened").toBool());
        command(QStringLiteral("mx2"), "unplug");
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 10000);
        // The pointer is tested as well: if the page had gone first, it would be null and this
        // wait would fail, so closing the drawer together with the page does not count.
        QTRY_VERIFY(drawer && !drawer->property("visible").toBool());
        ws->disconnectFromDrawer(); // too late: changes nothing
        QCOMPARE(ws->reasonText(), QStringLiteral("Lost Connection To Device"));
        QCOMPARE(findItem(QStringLiteral("reasonText"))->property("text").toString(),
                 QStringLiteral("Lost Connection To Device"));
        shoot(QStringLiteral("drawer-closed-over-reason"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        command(QStringLiteral("mx2"), "plug");
        checkNoQmlWarnings();
    }

    // ---- The Bluetooth tab

    // Each demo model's beacon as the tab shows it; a change through the Minor row restarts the
    // demo's beacon module and ends the connection.
    void bluetoothOnEveryDemoModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("Coaxer") << "Coaxer";
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet";
        QTest::newRow("Fourway 2") << "Fourway 2";
    }
    void bluetoothOnEveryDemoModel()
    {
        QFETCH(QString, model);
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        WorkspacePresenter *ws = connectTo(model);
        QVERIFY(ws);
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());
        ws->selectTab(7);
        QTRY_COMPARE(ws->title(), QStringLiteral("DEMO - Bluetooth"));
        QTRY_COMPARE(rowValue(QStringLiteral("minorRow")), QStringLiteral("20"));
        // This row has the same name as the one on the VHF tab, but here the value includes its
        // unit; the lookup finds the row of the page that is loaded.
        QCOMPARE(rowValue(QStringLiteral("txPowerRow")), QStringLiteral("0 dBm"));
        QCOMPARE(rowValue(QStringLiteral("intervalRow")), QStringLiteral("500"));
        QCOMPARE(rowValue(QStringLiteral("majorRow")), QStringLiteral("10"));
        QVERIFY(findItem(QStringLiteral("advertisingSwitch"))->property("checked").toBool());
        QVERIFY(shownTexts(QStringLiteral("uuidTable")).contains(QStringLiteral("01010101-0202-0202-0303-030304040404")));
        const QString tag = QString(model).replace(QLatin1Char(' '), QString());
        shoot(QStringLiteral("bluetooth-demo-") + tag);

        const QString row = QStringLiteral("minorRow");
        click(partOf(row, QStringLiteral("editButton")));
        QTRY_VERIFY(partOf(row, QStringLiteral("editor"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("21"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("BLE settings modified, module rebooting..."));
        QVERIFY(!partOf(row, QStringLiteral("editButton"))->isVisible()); // locked
        shoot(QStringLiteral("bluetooth-demo-rebooting-") + tag);
        // A saved beacon change ends the connection in the demo. On the simulated unit in the next
        // test the workspace stays open after the same edit.
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        checkNoQmlWarnings();
    }

    // A simulated unit's beacon: the Minor row is typed into, saved, and what the unit reads
    // back shows; the connection stays.
    void bluetoothOnSimulatedUnit()
    {
        const QString family = QStringLiteral("bda");
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        ws->selectTab(7);
        const QString row = QStringLiteral("minorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("7"), 5000);
        QCOMPARE(rowValue(QStringLiteral("txPowerRow")), QStringLiteral("-5 dBm"));
        QVERIFY(shownTexts(QStringLiteral("uuidTable")).contains(QStringLiteral("f7826da6-4fa2-4e98-8024-bc5b71e0893e")));
        shoot(QStringLiteral("bluetooth-sim-") + family);

        click(partOf(row, QStringLiteral("editButton")));
        QQuickItem *editor = partOf(row, QStringLiteral("editor"));
        QTRY_VERIFY(editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        // Leading zeros are accepted and dropped: "00042" is saved, and both the row and the state
        // then hold 42.
        typeText(QStringLiteral("00042"));
        shoot(QStringLiteral("bluetooth-sim-editing"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("Applying changes..."));
        QTRY_VERIFY_WITH_TIMEOUT(partOf(row, QStringLiteral("editButton"))->isVisible(), 10000);
        // Waited for even though the edit button is back, as the shown value is the one read from
        // the unit and may come with a later poll.
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("42"), 5000);
        QCOMPARE(m_route->state().network.ble.beacon.minor, std::optional(42));
        shoot(QStringLiteral("bluetooth-sim-saved"));
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));
        checkNoQmlWarnings();
        leave(ws);
    }

    // ---- The drawer's value recording and commissioning report, through the real dialogs.

    // The drawer's dialogs sit beside its report entries.
    QObject *reportDialog(const char *name)
    {
        // Looks first among the objects around the drawer's report entry and then among the
        // window's, so callers need not know which of the two holds a dialog. The result is null
        // if neither does.
        QQuickItem *entry = findItem(QStringLiteral("drawerSaveReport"));
        QObject *dialog = entry ? entry->parentItem()->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
        // A file dialog is parented to the window it opens over.
        return dialog ? dialog : m_window->findChild<QObject *>(QString::fromLatin1(name));
    }
    // Fills in the open save dialog as a person would: the folder, the file name, then Save.
    void saveThroughFileDialog(QObject *dialog, const QString &suggested, const QString &folder, const QString &name,
                               const QString &shot)
    {
        // Works on the items of a dialog drawn inside the window, so it needs the Qt Quick file
        // dialog; a native one would have no name field in this tree.
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QQuickItem *field = nullptr;
        // The assignment inside the macro is repeated at each try, so the pointer is set as soon
        // as the field is on show. The extra parentheses mark the assignment as meant.
        QTRY_VERIFY((field = findIn(m_window->contentItem(), QStringLiteral("fileNameTextField"), true)));
        QTRY_COMPARE(field->property("text").toString(), suggested);
        // The folder is changed before the name is typed, so that a reaction of the dialog to the
        // new folder cannot undo the typed name.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        QTRY_VERIFY(field->isVisible());
        field->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(name);
        QTest::keyClick(m_window, Qt::Key_Return);
        shoot(shot);
        QQuickItem *accept = nullptr;
        // The button appears under either label depending on the dialog, so both are accepted. It
        // is looked up from the name field, which ties it to this dialog.
        QTRY_VERIFY((accept = dialogButton(field, {QStringLiteral("Save"), QStringLiteral("Open")})));
        QTRY_VERIFY(accept->isEnabled());
        click(accept);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
    // The button of the dialog around item whose text is one of texts.
    QQuickItem *dialogButton(QQuickItem *item, const QStringList &texts)
    {
        // Up from the item to the first ancestor that holds the button box.
        QQuickItem *box = nullptr;
        // Searches the subtree of each ancestor in turn, so the first box found is the nearest
        // one. Starting from the window could give the box of another dialog, such as the note
        // dialog.
        for (QQuickItem *up = item; up && !box; up = up->parentItem())
            box = findButtonBox(up);
        if (!box)
            return nullptr;
        QList<QQuickItem *> buttons;
        // The "checkable" property picks out the controls that are buttons, whatever their style.
        collect(box, "checkable", buttons);
        for (QQuickItem *button : buttons) {
            if (texts.contains(button->property("text").toString()))
                return button;
        }
        return nullptr;
    }
    static QQuickItem *findButtonBox(QQuickItem *item)
    {
        // Tested by class name, because the class behind the QML type is private to Qt and has no
        // public header.
        if (item->inherits("QQuickDialogButtonBox"))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findButtonBox(child))
                return found;
        }
        return nullptr;
    }
    static QString fileText(const QString &path)
    {
        // A file that cannot be opened reads as empty, so a wait on its content simply goes on
        // until the file is there.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void reportAndRecordingThroughTheDrawer()
    {
        const QString family = QStringLiteral("bda");
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Waits for position 1.0, fully open, because the clicks that follow go to coordinates and
        // the entries move while the drawer slides in.
        auto openDrawer = [this] {
            QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
            QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
            QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        };

        // The report: the entry, the note, the file dialog; then the PDF and the JSON beside it.
        openDrawer();
        QCOMPARE(textOf(QStringLiteral("drawerSaveReport")), QStringLiteral("Save report"));
        QCOMPARE(textOf(QStringLiteral("drawerRecordValues")), QStringLiteral("Record values"));
        shoot(QStringLiteral("drawer-report-entries"));
        click(findItem(QStringLiteral("drawerSaveReport")));
        QObject *note = reportDialog("reportNoteDialog");
        QVERIFY(note);
        QTRY_VERIFY(note->property("opened").toBool());
        QQuickItem *noteText = findIn(m_window->contentItem(), QStringLiteral("reportNoteText"), true);
        QVERIFY(noteText);
        QTRY_VERIFY(noteText->hasActiveFocus());
        typeText(QStringLiteral("Bay 3 checked"));
        shoot(QStringLiteral("report-note-dialog"));
        // The note is accepted through its accessibility action, which needs no position in the
        // window.
        pressAccessibly(findIn(m_window->contentItem(), QStringLiteral("reportNoteOk"), true));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        saveThroughFileDialog(reportDialog("reportFileDialog"), QStringLiteral("Tunnel_A_bay_3-%1.pdf").arg(today), folder.path(), QStringLiteral("bay3.pdf"),
                              QStringLiteral("report-file-dialog"));
        const QString pdf = folder.filePath(QStringLiteral("bay3.pdf"));
        // The message is waited for before the files are read, as it comes when both are written.
        // The JSON takes its name from the PDF: "bay3.pdf" gives "bay3.json" in the same folder.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(QStringLiteral("transientText"))->property("text").toString(),
                                  QStringLiteral("Report saved to %1 and bay3.json").arg(pdf), 10000);
        QVERIFY(fileText(pdf).startsWith(QLatin1String("%PDF")));
        const QString json = fileText(folder.filePath(QStringLiteral("bay3.json")));
        QVERIFY2(json.contains(QLatin1String("\"value\": \"Tunnel_A_bay_3\"")), qPrintable(json.left(400)));
        QVERIFY(json.contains(QLatin1String("\"note\": \"Bay 3 checked\"")));

        // The recording: started through the dialog, shown in the drawer, stopped from it.
        openDrawer();
        click(findItem(QStringLiteral("drawerRecordValues")));
        saveThroughFileDialog(reportDialog("recordFileDialog"), QStringLiteral("Tunnel_A_bay_3-%1.csv").arg(today), folder.path(), QStringLiteral("night.csv"),
                              QStringLiteral("record-file-dialog"));
        const QString csv = folder.filePath(QStringLiteral("night.csv"));
        openDrawer();
        QCOMPARE(textOf(QStringLiteral("drawerRecordValues")), QStringLiteral("Stop recording"));
        QCOMPARE(textOf(QStringLiteral("recordDetail")), QStringLiteral("Recording to night.csv"));
        QVERIFY(findItem(QStringLiteral("recordingDot"))->isVisible());
        // The file is read while the recording runs, so rows must reach the disk as they come. Two
        // alarm readings show that it follows the polls and does not write just one set.
        QTRY_VERIFY_WITH_TIMEOUT(fileText(csv).count(QLatin1String(",read,alarms,")) >= 2, 10000);
        shoot(QStringLiteral("drawer-recording"));
        click(findItem(QStringLiteral("drawerRecordValues")));
        QTRY_COMPARE(textOf(QStringLiteral("drawerRecordValues")), QStringLiteral("Record values"));
        QVERIFY(!findItem(QStringLiteral("recordingDot"))->isVisible());
        // Trimmed first, so the newline at the end does not produce an empty last row in place of
        // the "stopped" one.
        const QStringList rows = fileText(csv).trimmed().split(QLatin1Char('\n'));
        QVERIFY(rows.first().startsWith(QLatin1String("time_utc,event,block,")));
        QVERIFY(rows.at(1).contains(QLatin1String(",started,")));
        QVERIFY2(rows.constLast().contains(QLatin1String(",stopped,,,,stopped by the user")), qPrintable(rows.constLast()));
        checkNoQmlWarnings();
        leave(ws);
    }

    // ---- The traffic view

    // The rows of the traffic list on show: "channel|message|colour" each.
    QStringList trafficRows()
    {
        // Reads the delegates that exist in the list, which are those near the visible part.
        // trafficRowCount gives the length of the whole model, so the two can differ.
        QStringList rows;
        QQuickItem *list = findItem(QStringLiteral("trafficList"));
        if (!list)
            return rows;
        QList<QQuickItem *> delegates;
        collect(list, "markColour", delegates);
        for (QQuickItem *row : delegates)
            rows << row->property("channelText").toString() + QLatin1Char('|') + row->property("message").toString()
                        + QLatin1Char('|') + row->property("markColour").toString();
        return rows;
    }
    int trafficRowCount()
    {
        // Minus one for a missing list, so a wait for an empty list is not satisfied by the page
        // having gone.
        QQuickItem *list = findItem(QStringLiteral("trafficList"));
        return list ? list->property("count").toInt() : -1;
    }
    // The number a counter shows ("CRC failures: 2" -> 2), or -1.
    int trafficCounter(const QString &label)
    {
        // The label serves both to find the item and to check the start of its text. A missing
        // counter gives minus one, which keeps it apart from a counter that stands at zero.
        QQuickItem *counter = findItem(QStringLiteral("trafficCounter_") + label);
        if (!counter)
            return -1;
        const QString text = counter->property("text").toString();
        return text.startsWith(label + QStringLiteral(": ")) ? text.section(QStringLiteral(": "), 1).toInt() : -1;
    }
    void setTheme(bool dark)
    {
        // The theme is an attached property, which setProperty cannot reach from C++, so a small
        // expression is evaluated in the window's own QML context.
        QQmlExpression expression(qmlContext(m_window), m_window,
                                  dark ? QStringLiteral("Material.theme = Material.Dark")
                                       : QStringLiteral("Material.theme = Material.Light"));
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }

    // A simulated unit's traffic as the view shows it, with the unit's faults standing out;
    // pause, filter and clear; the view listens only while it is open.
    void trafficOnSimulatedUnit()
    {
        const QString family = QStringLiteral("tk2Sv2");
        m_app->home()->selectSource(0);
        QTRY_VERIFY(!m_app->home()->entries().isEmpty());
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        // Nothing may listen on the link before the view is opened; this is the state that the
        // same check finds again each time the view has closed.
        QVERIFY(!m_route->session().link().trafficTap());

        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        QTRY_VERIFY(findItem(QStringLiteral("drawerTraffic")) && findItem(QStringLiteral("drawerTraffic"))->isVisible());
        QCOMPARE(findItem(QStringLiteral("drawerTraffic"))->property("text").toString(), QStringLiteral("Traffic"));
        shoot(QStringLiteral("traffic-drawer-sim"));
        click("drawerTraffic");
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        QVERIFY(m_route->session().link().trafficTap());
        QCOMPARE(findItem(QStringLiteral("workspaceScreen"))->property("trafficOpen").toBool(), true);

        // The overview's polls go on under the view.
        QTRY_VERIFY_WITH_TIMEOUT(trafficRowCount() >= 4, 5000);
        QTRY_VERIFY(trafficRows().join(QLatin1Char('\n')).contains(QLatin1String("Modbus|Read Input Registers start ")));
        QVERIFY(trafficCounter(QStringLiteral("Frames in")) > 0);
        QVERIFY(trafficCounter(QStringLiteral("Frames out")) > 0);
        // Zero before the damage is ordered, so the failures counted below come from the command
        // and not from earlier traffic.
        QCOMPARE(trafficCounter(QStringLiteral("CRC failures")), 0);

        // Damaged answers: CRC failures, counted and in red; then refused requests.
        command(family, "garbage 2");
        // At least two and not exactly two, so that the check does not depend on the moment at
        // which the counter is read.
        QTRY_VERIFY_WITH_TIMEOUT(trafficCounter(QStringLiteral("CRC failures")) >= 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(trafficRows().contains(QStringLiteral("|CRC failure|#f44336")), 5000);
        shoot(QStringLiteral("traffic-sim-crc"));
        // Follows from the damaged answers: a request whose answer failed its checksum has to be
        // sent again.
        QTRY_VERIFY_WITH_TIMEOUT(trafficCounter(QStringLiteral("Resends")) >= 2, 8000);
        command(family, "exception on");
        QTRY_VERIFY_WITH_TIMEOUT(trafficRows().join(QLatin1Char('\n')).contains(QLatin1String(": Slave Device Failure|#ab47bc")), 5000);
        command(family, "exception off");
        // Setting the property does not emit toggled, which Qt keeps for changes made by the user,
        // so the signal is sent by hand for the page to react.
        findItem(QStringLiteral("trafficRaw"))->setProperty("checked", true);
        QMetaObject::invokeMethod(findItem(QStringLiteral("trafficRaw")), "toggled");
        QTRY_VERIFY(findItem(QStringLiteral("trafficRawText")) && findItem(QStringLiteral("trafficRawText"))->isVisible());
        shoot(QStringLiteral("traffic-sim-light"));
        setTheme(true);
        shoot(QStringLiteral("traffic-sim-dark"));
        setTheme(false);
        findItem(QStringLiteral("trafficRaw"))->setProperty("checked", false);
        QMetaObject::invokeMethod(findItem(QStringLiteral("trafficRaw")), "toggled");

        // Pause holds the list; resume catches up.
        click("trafficPause");
        QTRY_COMPARE(findItem(QStringLiteral("trafficPause"))->property("text").toString(), QStringLiteral("Resume"));
        // The unit is polled on during the 1.5 s, so an unchanged count means the list is held and
        // not that the traffic has stopped. After resuming, the count must rise above this value.
        const int held = trafficRowCount();
        QTest::qWait(1500);
        QCOMPARE(trafficRowCount(), held);
        QVERIFY(findItem(QStringLiteral("trafficStatus"))->property("text").toString().startsWith(QLatin1String("Paused, ")));
        click("trafficPause");
        QTRY_VERIFY(trafficRowCount() > held);

        // The filter: only Modbus rows.
        QMetaObject::invokeMethod(findItem(QStringLiteral("trafficFilter")), "activated", Q_ARG(int, 1));
        // Index 1 was sent to the filter, and the shown text confirms which choice that is before
        // the rows are checked.
        QTRY_COMPARE(findItem(QStringLiteral("trafficFilter"))->property("currentText").toString(), QStringLiteral("Modbus"));
        for (const QString &row : trafficRows())
            QVERIFY2(row.startsWith(QLatin1String("Modbus|")), qPrintable(row));

        // Clear empties the list; the counters stay.
        const int framesIn = trafficCounter(QStringLiteral("Frames in"));
        click("trafficClear");
        QTRY_COMPARE(trafficRowCount(), 0);
        // Not an equality, because frames keep arriving during the clearing; what matters is that
        // the counter did not start again from zero.
        QVERIFY(trafficCounter(QStringLiteral("Frames in")) >= framesIn);
        QTRY_VERIFY_WITH_TIMEOUT(trafficRowCount() > 0, 5000);

        // A click selects a row; Copy puts its line on the clipboard.
        click("trafficPause");
        // The list is paused first, so that row 0 remains the same message from the click until
        // its line has been compared.
        QTRY_VERIFY(findItem(QStringLiteral("trafficRow_0")));
        click(findItem(QStringLiteral("trafficRow_0")));
        QTRY_VERIFY(findItem(QStringLiteral("trafficCopy"))->isEnabled());
        click("trafficCopy");
        const QString copied = QGuiApplication::clipboard()->text();
        // The copied line is time, direction, number, channel and message, ending in one newline.
        // "in " is padded to the width of "out", and two spaces separate the fields.
        QVERIFY2(QRegularExpression(QStringLiteral("^ +\\d+\\.\\d{3}  (in |out)  #\\d+ +Modbus +Read .+\\n$")).match(copied).hasMatch(),
                 qPrintable(copied));
        // Split on double spaces, the last piece is the message: a line ending in "Modbus  Read X"
        // gives "Read X". This works as long as the message itself has no double space.
        QCOMPARE(copied.trimmed().section(QStringLiteral("  "), -1),
                 findItem(QStringLiteral("trafficRow_0"))->property("message").toString());
        click("trafficPause");
        checkNoQmlWarnings();

        // The workspace moving to another tab closes the view as well.
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        QTRY_VERIFY(findItem(QStringLiteral("drawerTraffic")) && findItem(QStringLiteral("drawerTraffic"))->isVisible());
        click("drawerTraffic");
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        // The tab is changed through the presenter and not by the user, which is a different path
        // from the drawer entry tried next; both must release the link.
        ws->goToScreen(4);
        QTRY_COMPARE(findItem(QStringLiteral("tabLoader"))->property("item").value<QQuickItem *>()->objectName(),
                     QStringLiteral("alarmsPage"));
        QVERIFY(!m_route->session().link().trafficTap());

        // A tab chosen in the drawer closes the view, which lets go of the link.
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        QTRY_VERIFY(findItem(QStringLiteral("drawerTab_Overview")) && findItem(QStringLiteral("drawerTab_Overview"))->isVisible());
        click("drawerTab_Overview");
        QTRY_COMPARE(findItem(QStringLiteral("tabLoader"))->property("item").value<QQuickItem *>()->objectName(),
                     QStringLiteral("overviewPage"));
        QVERIFY(!m_route->session().link().trafficTap());
        leave(ws);

        // The demo has no cable: no traffic entry.
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        WorkspacePresenter *demo = connectTo(QStringLiteral("Coaxer"));
        QVERIFY(demo);
        // The route has no traffic object at all for a demo, so hiding the entry is not the only
        // thing that keeps the view away.
        QVERIFY(!m_route->traffic());
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        QTRY_VERIFY(findItem(QStringLiteral("drawerTab_Overview")) && findItem(QStringLiteral("drawerTab_Overview"))->isVisible());
        QVERIFY(!findItem(QStringLiteral("drawerTraffic"))->isVisible());
        checkNoQmlWarnings();
        leave(demo);
        m_app->home()->selectSource(0);
    }

    // ---- Working the window as a person does: the drawer as drawn, the accessibility Press
    // action that screen readers send, and the keyboard alone.

    // Presses an item through its accessibility interface, as a screen reader does.
    void pressAccessibly(QQuickItem *item)
    {
        // Checks step by step that the item has an accessible interface, that it has actions and
        // that Press is among them, so a failure tells which part is missing. The item need not be
        // scrolled into view.
        QVERIFY(item && item->isVisible());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        QVERIFY2(iface, qPrintable(item->objectName()));
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY2(actions, qPrintable(item->objectName()));
        QVERIFY2(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 qPrintable(item->objectName() + QStringLiteral(": ") + actions->actionNames().join(QLatin1Char(','))));


        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    void pressAccessibly(const char *name) { pressAccessibly(findItem(QString::fromLatin1(name))); }
    // Needs an open workspace, as the screen is dereferenced without a test. It takes no arguments
    // but returns a pointer, so Qt Test does not run it; a helper added among these slots with no
    // arguments and no result would be run as a test.
    QObject *drawer() { return findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer")); }
    // The tab list's delegate of an entry, while it exists.
    QQuickItem *drawerEntry(const QString &title)
    {
        // The list creates its delegates as they come near the view and may destroy them again, so
        // the result can be null for an entry that is offered, and it should not be kept across
        // scrolling.
        QQuickItem *list = findItem(QStringLiteral("drawerTabs"));
        return list ? findIn(list, QStringLiteral("drawerTab_") + title) : nullptr;
    }
    // Whether the item lies whole inside the clip of the list that holds it.
    static bool wholeIn(QQuickItem *item, QQuickItem *view)
    {
        // Half a pixel of tolerance absorbs rounding: with a view of height 400, a bottom edge at
        // 400.4 still counts as whole and one at 401 does not.
        const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        return shown.top() >= -0.5 && shown.bottom() <= view->height() + 0.5;
    }
    // Turns the mouse wheel over the item, one notch towards the end of a list.
    void wheelDownOver(QQuickItem *item)
    {
        // Minus 120 is one wheel step in Qt's units of an eighth of a degree, and the negative
        // sign moves towards the end. The event goes to the window, which finds the item under the
        // point as it would for a real wheel.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_window, &wheel);
    }
    void resizeWindow(int width, int height)
    {
        m_window->resize(width, height);
        // Resizing takes effect when the platform has answered, so the new size is waited for
        // before anything is laid out against it.
        QTRY_COMPARE(m_window->size(), QSize(width, height));
    }

    // Every drawer entry opened as a person does on a serial unit with the most tabs, at the
    // default size and at 800 x 600: the list shows a scroll bar when it runs past the drawer,
    // the wheel brings the entry into view, and a click on it as drawn opens its own page.
    void drawerEntriesAsDrawn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x720") << QSize(1024, 720);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void drawerEntriesAsDrawn()
    {
        QFETCH(QSize, size);
        // Kept to restore the window at the end, because the other tests share it.
        const QSize before = m_window->size();
        resizeWindow(size.width(), size.height());
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("mx2"))), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);

        // The family with the most tabs: all but Network.
        QTRY_COMPARE_WITH_TIMEOUT(ws->drawerTabs().size(), 9, 10000);
        QStringList titles;
        for (const QVariant &tab : ws->drawerTabs())
            titles << tab.toMap()[QStringLiteral("title")].toString();
        bool shotTaken = false;
        for (const QString &title : titles) {
            click(findItem(QStringLiteral("menuButton")));
            QTRY_VERIFY(drawer()->property("opened").toBool());
            QQuickItem *list = findItem(QStringLiteral("drawerTabs"));
            QQuickItem *bar = findItem(QStringLiteral("drawerTabsScrollBar"));
            QVERIFY(bar);
            // Worked out from the list itself and then compared with the bar, so both directions
            // are tested: a bar must be drawn when the entries do not fit, and none when they do.
            const bool overflows = list->property("contentHeight").toReal() > list->height() + 0.5;
            // A list that runs past the drawer says so, with a bar drawn beside it.
            QCOMPARE(bar->isVisible() && bar->property("size").toReal() < 1.0
                         && bar->property("contentItem").value<QQuickItem *>()->opacity() > 0,
                     overflows);
            if (!shotTaken) {
                shoot(QStringLiteral("drawer-%1x%2").arg(size.width()).arg(size.height()));
                setTheme(true);
                shoot(QStringLiteral("drawer-%1x%2-dark").arg(size.width()).arg(size.height()));
                setTheme(false);
                shotTaken = true;
            }
            // Turns the wheel downwards only, which is enough because the titles are visited in
            // the list's own order. The entry is looked up again at each step, as it may not exist
            // until the list has moved, and 20 notches bound the search.
            for (int notch = 0; notch < 20 && !(drawerEntry(title) && wholeIn(drawerEntry(title), list)); ++notch) {
                wheelDownOver(list);
                QTest::qWait(50);
            }
            QVERIFY2(drawerEntry(title) && wholeIn(drawerEntry(title), list), qPrintable(title));
            click(drawerEntry(title));
            QTRY_VERIFY(!drawer()->property("visible").toBool());
            // The title and then the page are checked, so a click that landed on a neighbouring
            // entry is noticed.
            QTRY_COMPARE(ws->title(), title);
            checkTabPage(ws->selectedIndex());
        }
        click(findItem(QStringLiteral("menuButton")));
        QTRY_VERIFY(drawer()->property("opened").toBool());
        click(findItem(QStringLiteral("drawerTraffic")));
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        checkNoQmlWarnings();
        leave(ws);
        resizeWindow(before.width(), before.height());
    }

    // The Press action does what a click does, on the home screen's buttons, the app bar, the
    // drawer's entries, a setting row and the button that ends the connection.
    void pressActionDoesWhatAClickDoes()
    {
        pressAccessibly("source_Demo");
        QTRY_COMPARE(m_app->home()->selectedSource(), 1);
        pressAccessibly("source_UART");
        QTRY_COMPARE(m_app->home()->selectedSource(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("bda"))), 10000);
        // The spy is set up after the port is listed, so changes from the earlier refreshes are
        // not counted.
        QSignalSpy refreshed(m_app->home(), &HomePresenter::changed);
        pressAccessibly("refreshButton");
        QTRY_VERIFY(refreshed.count() > 0);

        QQuickItem *card = nullptr;
        // The card's name contains the port's path. It is waited for because the list creates the
        // card after the model has changed.
        QTRY_VERIFY((card = findIn(findItem(QStringLiteral("deviceList")), QStringLiteral("connect_") + portOf(QStringLiteral("bda")))));
        m_route = nullptr;
        pressAccessibly(card);
        QTRY_VERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        // Waited for on its own, since an open drawer may not yet have built the delegate.
        QTRY_VERIFY(drawerEntry(QStringLiteral("Amplifier")));
        pressAccessibly(drawerEntry(QStringLiteral("Amplifier")));
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QTRY_VERIFY(findItem(QStringLiteral("amplifierPage")));

        const QString row = QStringLiteral("gainFloorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("10.0"), 5000);
        pressAccessibly(partOf(row, QStringLiteral("editButton")));
        QTRY_VERIFY(partOf(row, QStringLiteral("editor"))->isVisible());
        pressAccessibly(partOf(row, QStringLiteral("cancelButton")));
        // The value is on show again only when the editor has closed, so this one comparison
        // covers both the closing and the unchanged value.
        QTRY_COMPARE(rowValue(row), QStringLiteral("10.0"));

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        pressAccessibly("drawerTraffic");
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        pressAccessibly("trafficPause");
        QTRY_COMPARE(findItem(QStringLiteral("trafficPause"))->property("text").toString(), QStringLiteral("Resume"));

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        pressAccessibly("drawerDisconnect");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        QTRY_VERIFY(findItem(QStringLiteral("homeScreen"))->isVisible());
        checkNoQmlWarnings();
    }

    // The drawer and a setting row with the keyboard alone: Tab to the menu button, Space
    // opens the drawer, Tab walks its entries, Enter opens one, Esc closes the drawer; Tab to
    // a row's edit button, Space opens the editor, Esc cancels, Enter saves.
    void keyboardAlone()
    {
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("mx2"))), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);

        // Used in failure messages only: it names the item where the focus stopped.
        auto focused = [this] { return m_window->activeFocusItem() ? m_window->activeFocusItem()->objectName() : QString(); };
        // Tabs along the focus chain until the item has the focus, at most twice round.
        auto tabTo = [this](QQuickItem *target) {
            // Stops at once if the target already has the focus. A null target gives false, and 40
            // presses bound the walk if the item is not in the focus chain.
            for (int i = 0; i < 40 && target && m_window->activeFocusItem() != target; ++i)
                QTest::keyClick(m_window, Qt::Key_Tab);
            return target && m_window->activeFocusItem() == target;
        };
        QVERIFY2(tabTo(findItem(QStringLiteral("menuButton"))), qPrintable(focused()));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QVERIFY(findItem(QStringLiteral("workspaceScreen"))); // Esc closed the drawer, not the program's screen

        // No Tab is needed: closing the drawer must have given the focus back to the menu button,
        // or this Space would not open it again.
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QVERIFY2(tabTo(drawerEntry(QStringLiteral("Firmware"))), qPrintable(focused()));
        // The entry lies far down the list, so this shows that the list scrolls along with the
        // focus and does not leave it on a row outside the view.
        QVERIFY(wholeIn(drawerEntry(QStringLiteral("Firmware")), findItem(QStringLiteral("drawerTabs"))));
        // The target stands before the current entry, so the walk has to go past the end of the
        // chain and round again.
        QVERIFY2(tabTo(drawerEntry(QStringLiteral("Amplifier"))), qPrintable(focused()));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QTRY_VERIFY(findItem(QStringLiteral("amplifierPage")));

        const QString row = QStringLiteral("gainFloorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("10.0"), 5000);
        QQuickItem *edit = partOf(row, QStringLiteral("editButton"));
        QVERIFY2(tabTo(edit), qPrintable(focused()));
        QTest::keyClick(m_window, Qt::Key_Space);
        QQuickItem *editor = partOf(row, QStringLiteral("editor"));
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(rowValue(row), QStringLiteral("10.0"));
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));
        // Esc need not leave the focus on the edit button, so it is sought again; this time Enter
        // opens the editor where Space did before.
        QVERIFY2(tabTo(edit), qPrintable(focused()));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("3.5"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), 10000);
        QCOMPARE(rowValue(row), QStringLiteral("3.5"));
        QCOMPARE(m_route->state().amplifier.gainControl.downlink.gainFloor, std::optional(3.5));
        checkNoQmlWarnings();
        leave(ws);
    }
};

int main(int argc, char *argv[])
{
    // Created first and so destroyed last, because the test object holds a window and other Qt
    // objects that need the application.
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    // The style has to be chosen before the first QML that imports the controls is loaded, which
    // initTestCase does. setTheme depends on it too, as it sets a property of the Material style.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TestGuiSmoke test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_guismoke.moc"
