// The traffic view on a simulated unit: its rows, counters and the unit's faults standing out;
// pause, filter, clear and copy; the view listens on the link only while it is open.

#include "guifixture.h"

#include "link/devicelink.h"
#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QClipboard>
#include <QRegularExpression>

class TestGuiTraffic : public GuiFixture
{
    Q_OBJECT

    // Whether no row the list draws is cut by its top edge, and it draws some. (The newest row
    // may be cut at the bottom for the moment before the list moves to it.)
    bool topRowWhole()
    {
        QQuickItem *list = findItem(QStringLiteral("trafficList"));
        if (!list)
            return false;
        QList<QQuickItem *> rows;
        collect(list, "markColour", rows);
        int drawn = 0;
        for (QQuickItem *row : rows) {
            const QRectF at = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            if (row->opacity() == 0 || at.bottom() <= 0 || at.top() >= list->height())
                continue;
            if (at.top() < -0.5)
                return false;
            ++drawn;
        }
        return drawn > 0;
    }

private slots:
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
        QVERIFY(!m_route->session().link().trafficTap());

        openTools();
        QTRY_VERIFY(findItem(QStringLiteral("toolTraffic")) && findItem(QStringLiteral("toolTraffic"))->isVisible());
        QCOMPARE(findItem(QStringLiteral("toolTraffic"))->property("text").toString(), QStringLiteral("Traffic"));
        shoot(QStringLiteral("traffic-tools-sim"));
        click(findItem(QStringLiteral("toolTraffic")));
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        QVERIFY(m_route->session().link().trafficTap());
        QCOMPARE(findItem(QStringLiteral("workspaceScreen"))->property("trafficOpen").toBool(), true);

        // The overview's polls go on under the view.
        QTRY_VERIFY_WITH_TIMEOUT(trafficRowCount() >= 4, 5000);
        QTRY_VERIFY(
            trafficRows().join(QLatin1Char('\n')).contains(QLatin1String("Modbus|Read Input Registers start ")));
        QVERIFY(trafficCounter(QStringLiteral("Frames in")) > 0);
        QVERIFY(trafficCounter(QStringLiteral("Frames out")) > 0);
        QCOMPARE(trafficCounter(QStringLiteral("CRC failures")), 0);

        // Columns are named above the list, not over its rows; every colour of a marked row
        // is explained beside the counters.
        QCOMPARE(shownTexts(QStringLiteral("trafficHeaders")),
                 (QStringList{QStringLiteral("Time"), QStringLiteral("Dir"), QStringLiteral("Seq"),
                              QStringLiteral("Channel"), QStringLiteral("Message")}));
        QQuickItem *headers = findItem(QStringLiteral("trafficHeaders"));
        QQuickItem *list = findItem(QStringLiteral("trafficList"));
        QVERIFY(list->mapToScene(QPointF(0, 0)).y() >= headers->mapToScene(QPointF(0, headers->height())).y());
        QQuickItem *refused = findItem(QStringLiteral("trafficLegend_Refused by the unit"));
        QVERIFY(refused && refused->isVisible());
        QCOMPARE(refused->childItems().value(0)->property("color").value<QColor>().name(), QStringLiteral("#ab47bc"));

        // Damaged answers: CRC failures, counted and in red; then refused requests.
        command(family, "garbage 2");
        QTRY_VERIFY_WITH_TIMEOUT(trafficCounter(QStringLiteral("CRC failures")) >= 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(trafficRows().contains(QStringLiteral("|CRC failure|#f44336")), 5000);
        shoot(QStringLiteral("traffic-sim-crc"));
        QTRY_VERIFY_WITH_TIMEOUT(trafficCounter(QStringLiteral("Resends")) >= 2, 8000);
        command(family, "exception on");
        QTRY_VERIFY_WITH_TIMEOUT(
            trafficRows().join(QLatin1Char('\n')).contains(QLatin1String(": Slave Device Failure|#ab47bc")), 5000);
        command(family, "exception off");
        findItem(QStringLiteral("trafficRaw"))->setProperty("checked", true);
        QMetaObject::invokeMethod(findItem(QStringLiteral("trafficRaw")), "toggled");
        QTRY_VERIFY(findItem(QStringLiteral("trafficRawText"))
                    && findItem(QStringLiteral("trafficRawText"))->isVisible());
        // Rows of every height: the list, following the newest, never shows a row cut by its
        // top edge, whichever row the newest has pushed there.
        for (int look = 0; look < 8; ++look) {
            QTest::qWait(150);
            QVERIFY(topRowWhole());
        }
        shoot(QStringLiteral("traffic-sim-raw"));
        findItem(QStringLiteral("trafficRaw"))->setProperty("checked", false);
        QMetaObject::invokeMethod(findItem(QStringLiteral("trafficRaw")), "toggled");

        // Pause holds the list; resume catches up.
        click("trafficPause");
        QTRY_COMPARE(findItem(QStringLiteral("trafficPause"))->property("text").toString(), QStringLiteral("Resume"));
        const int held = trafficRowCount();
        QTest::qWait(1500);
        QCOMPARE(trafficRowCount(), held);
        QVERIFY(findItem(QStringLiteral("trafficStatus"))
                    ->property("text")
                    .toString()
                    .startsWith(QLatin1String("Paused, ")));
        click("trafficPause");
        QTRY_VERIFY(trafficRowCount() > held);

        // The filter: only Modbus rows.
        QMetaObject::invokeMethod(findItem(QStringLiteral("trafficFilter")), "activated", Q_ARG(int, 1));
        QTRY_COMPARE(findItem(QStringLiteral("trafficFilter"))->property("currentText").toString(),
                     QStringLiteral("Modbus"));
        for (const QString &row : trafficRows())
            QVERIFY2(row.startsWith(QLatin1String("Modbus|")), qPrintable(row));

        // Clear empties the list; the counters stay.
        const int framesIn = trafficCounter(QStringLiteral("Frames in"));
        click("trafficClear");
        QTRY_COMPARE(trafficRowCount(), 0);
        QVERIFY(trafficCounter(QStringLiteral("Frames in")) >= framesIn);
        QTRY_VERIFY_WITH_TIMEOUT(trafficRowCount() > 0, 5000);

        // A click selects a row; Copy puts its line on the clipboard.
        click("trafficPause");
        QTRY_VERIFY(findItem(QStringLiteral("trafficRow_0")));
        click(findItem(QStringLiteral("trafficRow_0")));
        QTRY_VERIFY(findItem(QStringLiteral("trafficCopy"))->isEnabled());
        click("trafficCopy");
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^ +\\d+\\.\\d{3}  (in |out)  #\\d+ +Modbus +Read .+\\n$"))
                     .match(copied)
                     .hasMatch(),
                 qPrintable(copied));
        QCOMPARE(copied.trimmed().section(QStringLiteral("  "), -1),
                 findItem(QStringLiteral("trafficRow_0"))->property("message").toString());
        click("trafficPause");
        checkNoQmlWarnings();

        // The workspace moving to another tab closes the view as well.
        openTools();
        click(findItem(QStringLiteral("toolTraffic")));
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        ws->goToScreen(4);
        QTRY_COMPARE(findItem(QStringLiteral("tabLoader"))->property("item").value<QQuickItem *>()->objectName(),
                     QStringLiteral("alarmsPage"));
        QVERIFY(!m_route->session().link().trafficTap());

        // A tab chosen in the drawer closes the view, which lets go of the link.
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        QTRY_VERIFY(findItem(QStringLiteral("drawerTab_Overview"))
                    && findItem(QStringLiteral("drawerTab_Overview"))->isVisible());
        click("drawerTab_Overview");
        QTRY_COMPARE(findItem(QStringLiteral("tabLoader"))->property("item").value<QQuickItem *>()->objectName(),
                     QStringLiteral("overviewPage"));
        QVERIFY(!m_route->session().link().trafficTap());
        leave(ws);

        // The demo has no cable: no traffic entry, and the menu's first entry is the next tool.
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        WorkspacePresenter *demo = connectTo(QStringLiteral("Coaxer"));
        QVERIFY(demo);
        QVERIFY(!m_route->traffic());
        openTools();
        QQuickItem *traffic = findItem(QStringLiteral("toolTraffic"));
        QVERIFY(!traffic->isVisible());
        QCOMPARE(traffic->height(), 0.0);
        QCOMPARE(findItem(QStringLiteral("toolRecordValues"))->mapToItem(traffic->parentItem(), QPointF()).y(),
                 traffic->y());
        checkNoQmlWarnings();
        leave(demo);
        m_app->home()->selectSource(0);
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiTraffic>(argc, argv);
}
#include "test_gui_traffic.moc"
