// The settings screens: what they show for each demo model and simulated unit, and editing
// through the real rows, with the keyboard and the mouse.

#include "guifixture.h"

#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"

#include <QPointer>
#include <QSignalSpy>

// Runs the settings screens against demo models and simulated units, driving the real window and
// reading back what its rows, tables and buttons show. A test picks a source on the home screen,
// connects, waits until the state it relies on has arrived, then switches tabs by index: 1 for the
// amplifier, 2 for the network, 5 for the frequencies and 8 for name, identity and reboot. After
// each switch the first check retries until the screen is filled, and the plain checks behind it
// rely on that wait. Tests end by leaving the workspace, except the editing one, where the reboot
// closes the connection.
class TestGuiSettings : public GuiFixture
{
    Q_OBJECT

private slots:
    // The two flags say which of the optional tabs the model must offer: "Coaxer" has the
    // amplifier tab alone, "Fourway 2" the network tab alone, and "Coaxer+Ethernet" both. They
    // also decide which blocks of the test run.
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
        // The offered tabs are compared once, without a retry, so a value from the unit's state
        // must have arrived first.
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());
        QCOMPARE(offered(ws, 1), amplifier);
        QCOMPARE(offered(ws, 2), network);
        if (amplifier) {
            ws->selectTab(1);
            QTRY_COMPARE(rowValue(QStringLiteral("gainFloorRow")), QStringLiteral("-30.0"));
            // The demo cannot write: no edit button.
            QVERIFY(!partOf(QStringLiteral("gainFloorRow"), QStringLiteral("editButton"))->isVisible());
            // Read once: the retried gain-floor check above has already waited for this tab to be
            // filled.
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
        // Maintenance on a demo keeps Reboot but hides the reload of defaults. The simulated units
        // show that second button, so the pair tells the two kinds of unit apart.
        QVERIFY(findItem(QStringLiteral("rebootButton"))->isVisible());
        QVERIFY(!findItem(QStringLiteral("reloadDefaultsButton"))->isVisible());
        checkNoQmlWarnings();
        leave(ws);
    }

    // A demo cannot be written: its setting rows show a lock and say why. A chart whose history
    // has just started says that it is collecting readings until it can draw a line.
    void lockedRowsAndNewChartsSayWhy()
    {
        m_app->home()->selectSource(1);
        WorkspacePresenter *ws = connectTo(QStringLiteral("Coaxer"));
        QVERIFY(ws);
        // The workspace picks its first screen once the identified unit has been drawn; then
        // the Amplifier tab.
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());
        // The spy counts from its construction, after the state has arrived, so two swaps mean
        // that the window has drawn since then. Selecting the tab sooner could let the workspace's
        // own choice of first screen come afterwards and replace it.
        QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
        QTRY_VERIFY(frames.count() >= 2);
        ws->selectTab(1);
        QTRY_VERIFY(findItem(QStringLiteral("amplifierPage")));
        // Showing the tab starts its history afresh.
        QPointer<QQuickItem> waiting = findItem(QStringLiteral("chartWaiting"));
        // The label is held in a QPointer, which turns null if the page is destroyed, so the
        // checks test the pointer before they use it. This check does not retry: the label has to
        // be seen before enough readings have come in to hide it.
        QVERIFY(waiting && waiting->isVisible());
        QCOMPARE(waiting->property("text").toString(), QStringLiteral("Collecting readings..."));
        shoot(QStringLiteral("amplifier-collecting"));
        // A label that was destroyed does not pass here: the pointer must still be set and the
        // item hidden. Together with the page check that follows, this shows that the chart began
        // to draw, not that the screen was replaced.
        QTRY_VERIFY_WITH_TIMEOUT(waiting && !waiting->isVisible(), 10000);
        QVERIFY(findItem(QStringLiteral("amplifierPage")));

        const QString gainFloor = QStringLiteral("gainFloorRow");
        QTRY_COMPARE(rowValue(gainFloor), QStringLiteral("-30.0"));
        QVERIFY(!partOf(gainFloor, QStringLiteral("editButton"))->isVisible());
        QVERIFY(partOf(gainFloor, QStringLiteral("lockIcon"))->isVisible());
        QCOMPARE(partOf(gainFloor, QStringLiteral("lockReason"))->property("text").toString(),
                 QStringLiteral("read-only on a demo unit"));
        // The same lock and reason are checked on a second tab, so the reason belongs to the demo
        // unit as a whole and not to the gain-floor row alone.
        ws->selectTab(5);
        QTRY_VERIFY(findItem(QStringLiteral("txPowerRow")));
        QTRY_COMPARE(partOf(QStringLiteral("txPowerRow"), QStringLiteral("lockReason"))->property("text").toString(),
                     QStringLiteral("read-only on a demo unit"));
        QVERIFY(partOf(QStringLiteral("txPowerRow"), QStringLiteral("lockIcon"))->isVisible());
        checkNoQmlWarnings();
        leave(ws);
    }

    // A chart's tip shows the readings under the pointer while it hovers over the plot or holds
    // it, and goes when the pointer leaves, the button is let go or a click ends.
    void chartTipGoesWithThePointer()
    {
        m_app->home()->selectSource(1);
        WorkspacePresenter *ws = connectTo(QStringLiteral("Coaxer"));
        QVERIFY(ws);
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());
        ws->selectTab(1);
        QTRY_VERIFY(findItem(QStringLiteral("amplifierPage")));
        QPointer<QQuickItem> waiting = findItem(QStringLiteral("chartWaiting"));
        // The tip needs readings to show, so the pointer is not moved until the chart has stopped
        // waiting for them.
        QTRY_VERIFY_WITH_TIMEOUT(waiting && !waiting->isVisible(), 10000);
        QQuickItem *tip = findItem(QStringLiteral("chartTip"));
        QVERIFY(tip);
        // The tip is a child of the chart, and the test points are fractions of that parent's
        // size.
        QQuickItem *chart = tip->parentItem();
        // Mouse events go to window positions, so the chart has to be inside the visible part of
        // the page. The short wait lets the scrolling settle, because the points below are
        // computed once and would be stale if the chart moved afterwards.
        scrollIntoView(chart);
        QTest::qWait(50);
        // In the plot, right of the axis and its labels; and well outside the chart.
        auto at = [chart](qreal fx, qreal fy) {
            // For a chart 400 wide and 200 high, (0.6, 0.5) is the point 240,100 inside it, (0.62,
            // 0.5) is 248,100, and (0.6, -0.5) is 240,-100, half a chart height above its top
            // edge. mapToScene then turns these into window positions.
            return chart->mapToScene(QPointF(chart->width() * fx, chart->height() * fy)).toPoint();
        };
        const QPoint inPlot = at(0.6, 0.5);
        const QPoint nearby = at(0.62, 0.5);
        const QPoint outside = at(0.6, -0.5);
        // Joins the texts found in the tip, so that one search covers them and a failed check can
        // print them all.
        auto tipText = [tip] {
            QStringList texts;
            textsIn(tip, texts);
            return texts.join(QLatin1Char('|'));
        };

        QTest::mouseMove(m_window, inPlot);
        QTRY_VERIFY(tip->isVisible());
        QVERIFY2(tipText().contains(QLatin1String("Downlink")), qPrintable(tipText()));
        QTest::mouseMove(m_window, outside);
        QTRY_VERIFY(!tip->isVisible());

        QTest::mouseMove(m_window, inPlot);
        QTRY_VERIFY(tip->isVisible());
        // The pointer stays over the plot after the click, so the tip goes because the click has
        // ended and not because the pointer left.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, inPlot);
        QTRY_VERIFY(!tip->isVisible());
        // The pointer already stands at inPlot, so the move goes to a point slightly beside it;
        // repeating the same position might not count as a move.
        QTest::mouseMove(m_window, nearby);
        QTRY_VERIFY(tip->isVisible());

        // Held, dragged off the chart and let go there.
        QTest::mousePress(m_window, Qt::LeftButton, {}, inPlot);
        QTRY_VERIFY(tip->isVisible());
        // Nothing is checked between the drag and the release: whether the tip stays while the
        // held pointer is outside is left open. What must hold is that it is gone after a release
        // that happens off the chart.
        QTest::mouseMove(m_window, outside);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, outside);
        QTRY_VERIFY(!tip->isVisible());
        checkNoQmlWarnings();
        leave(ws);
    }

    // Each row pairs a family, which selects the port, with the name that the simulated unit must
    // report on its Maintenance screen.
    void settingsScreensOfSimulatedUnits_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::newRow("bda") << "bda"
                             << "Tunnel_A_bay_3";
        QTest::newRow("tk2Sv2") << "tk2Sv2"
                                << "Platform_2_north";
        QTest::newRow("mx2") << "mx2"
                             << "Shaft_4_level_2";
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
        // Of the three families this one offers the network tab and no amplifier tab; the other
        // two are the reverse. One flag therefore gives both expectations and picks the branch
        // below.
        const bool tk2 = family == QLatin1String("tk2Sv2");
        QCOMPARE(offered(ws, 1), !tk2);
        QCOMPARE(offered(ws, 2), tk2);
        if (!tk2) {
            ws->selectTab(1);
            QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("gainFloorRow")), QStringLiteral("10.0"), 5000);
            // Unlike a demo, a simulated unit can be written, so the same row offers its edit
            // button here.
            QVERIFY(partOf(QStringLiteral("gainFloorRow"), QStringLiteral("editButton"))->isVisible());
        } else {
            ws->selectTab(2);
            QTRY_VERIFY_WITH_TIMEOUT(
                shownTexts(QStringLiteral("configTable")).contains(QStringLiteral("00:1A:2B:3C:4D:5E")), 5000);
            shoot(QStringLiteral("settings-sim-network-") + family);
        }
        ws->selectTab(5);
        // The retry on the pilot frequency waits for the tab's values to be read; the transmit
        // power is then compared once.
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
        // The lambda is called inside the retried expression, so every attempt refreshes the list
        // of ports again before looking at it. A single refresh ahead of the wait would give a
        // port that appears later no chance to be listed.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                m_app->home()->refresh();
                return !m_app->home()->entries().isEmpty();
            }(),
            10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("bda")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        ws->selectTab(1);
        const QString row = QStringLiteral("gainFloorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("10.0"), 5000);
        shoot(QStringLiteral("settings-row-idle"));

        click(partOf(row, QStringLiteral("editButton")));
        // This pointer, like the one to the message below, is looked up once. The editor is used
        // again for the second edit, so the test relies on the row keeping the same item between
        // edits.
        QQuickItem *editor = partOf(row, QStringLiteral("editor"));
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        QCOMPARE(editor->property("text").toString(), QStringLiteral("10.0"));
        // Select all first, so that the typed text replaces the 10.0 in the editor wherever the
        // cursor stands. Otherwise the digits would be added to the old value.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("11"));
        QQuickItem *message = partOf(row, QStringLiteral("validatorMessage"));
        QTRY_VERIFY(message->isVisible());
        // The message gives the permitted range. 11 lies above its upper end of 10.0, while the
        // 2.5 typed later lies inside it.
        QCOMPARE(message->property("text").toString(), QStringLiteral("-1.0 .. 10.0"));
        shoot(QStringLiteral("settings-row-rejected"));
        QTest::keyClick(m_window, Qt::Key_Return); // rejected: stays in the editor
        QVERIFY(editor->isVisible());
        QTest::keyClick(m_window, Qt::Key_Escape);
        // Cancelling brings back the value from before the edit; the typed 11 leaves no trace in
        // the row.
        QTRY_COMPARE(rowValue(row), QStringLiteral("10.0"));
        QVERIFY(findItem(QStringLiteral("workspaceScreen"))); // Esc stayed in the row

        click(partOf(row, QStringLiteral("editButton")));
        QTRY_VERIFY(editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("2.5"));
        shoot(QStringLiteral("settings-row-editing"));
        QTest::keyClick(m_window, Qt::Key_Return);
        // While the write is under way the row already shows the new value beside the indicator.
        // The indicator is a passing state, so it is looked for directly after Enter.
        QTRY_VERIFY(partOf(row, QStringLiteral("savingIndicator"))->isVisible());
        QCOMPARE(rowValue(row), QStringLiteral("2.5"));
        shoot(QStringLiteral("settings-row-saving"));
        // The edit button comes back when the saving is over. Only then are the row and the
        // session's state compared, both once: 2.5 must be what the unit now holds and not just
        // what was typed.
        QTRY_VERIFY_WITH_TIMEOUT(partOf(row, QStringLiteral("editButton"))->isVisible(), 10000);
        QCOMPARE(rowValue(row), QStringLiteral("2.5"));
        QCOMPARE(m_route->state().amplifier.gainControl.downlink.gainFloor, std::optional(2.5));
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("Applying Changes..."));
        // The message takes its own room at the bottom: the row just saved stays uncovered.
        QQuickItem *bar = findItem(QStringLiteral("transientText"))->parentItem();
        QQuickItem *savedRow = findItem(row);
        // Scene y grows downwards. In a window 800 high with a bar 50 high, the bar must end at
        // 800 and start at 750, so the saved row has to end at 750 or above. Both checks retry,
        // since the layout may still be moving when the text appears.
        QTRY_COMPARE(bar->mapToScene(QPointF(0, bar->height())).y(), qreal(m_window->height()));
        QTRY_VERIFY(savedRow->mapToScene(QPointF(0, savedRow->height())).y() <= bar->mapToScene(QPointF(0, 0)).y());
        shoot(QStringLiteral("settings-applying-changes"));

        ws->selectTab(8);
        const QString nameRow = QStringLiteral("nameRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(nameRow), QStringLiteral("Tunnel_A_bay_3"), 5000);
        click(partOf(nameRow, QStringLiteral("editButton")));
        QTRY_VERIFY(partOf(nameRow, QStringLiteral("editor"))->hasActiveFocus());
        typeText(QStringLiteral(" x"));
        QTRY_VERIFY(partOf(nameRow, QStringLiteral("validatorMessage"))->isVisible());
        // The name edit is given up with the button, where the gain floor used Esc; both ways must
        // restore the old value.
        click(partOf(nameRow, QStringLiteral("cancelButton")));
        QTRY_COMPARE(rowValue(nameRow), QStringLiteral("Tunnel_A_bay_3"));

        click(findItem(QStringLiteral("rebootButton")));
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("Rebooting..."));
        // Checked as soon as the message shows: from then until the connection ends a second
        // reboot cannot be requested.
        QVERIFY(!findItem(QStringLiteral("rebootButton"))->isEnabled());
        // The name can no longer be changed, and the row says why.
        QVERIFY(!partOf(nameRow, QStringLiteral("editButton"))->isVisible());
        QVERIFY(partOf(nameRow, QStringLiteral("lockIcon"))->isVisible());
        QCOMPARE(partOf(nameRow, QStringLiteral("lockReason"))->property("text").toString(),
                 QStringLiteral("unit restarting"));
        shoot(QStringLiteral("settings-rebooting"));
        // The timeout covers the 3 s before the connection ends, with room to spare. The page
        // turns to "ending" first and the workspace screen goes after it. The connection is then
        // already over, so this test does not leave the workspace itself.
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiSettings>(argc, argv);
}
#include "test_gui_settings.moc"
