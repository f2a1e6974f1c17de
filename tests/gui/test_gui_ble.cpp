// The BLE tags tab and the Bluetooth beacon tab, on each demo model and on a simulated unit:
// tag cards as they arrive, move and leave; the beacon's rows read and written.

#include "guifixture.h"

#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"

#include <QRegularExpression>

class TestGuiBle : public GuiFixture
{
    Q_OBJECT

    // Whether the record holds a report of the tag with this MAC address.
    bool heard(const Bytes &mac) const
    {
        for (const BleTagReport &tag : m_route->state().network.ble.tags) {
            if (tag.macAddress == mac)
                return true;
        }
        return false;
    }

private slots:
    // The BLE tags tab of each demo model: the demo's iBeacon, then its Eddystone UID, as cards.
    void bleTagsOnEveryDemoModel_data()
    {
        QTest::addColumn<QString>("model");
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

        // The demo's cycle brings its iBeacon within 30 s of the connection, on the program's clock.
        QVERIFY(skipAheadUntil([this] { return heard({1, 2, 3, 4, 5, 1}); }, 32000));
        QTRY_VERIFY(findCard(QStringLiteral("tagCard_01:02:03:04:05:01")));
        const QString ibeacon = cardText(QStringLiteral("tagCard_01:02:03:04:05:01"));
        QVERIFY2(ibeacon.contains(QLatin1String("MAC: 01:02:03:04:05:01")), qPrintable(ibeacon));
        QVERIFY2(ibeacon.contains(QLatin1String("Major: 0|Minor: 0")), qPrintable(ibeacon));
        QVERIFY2(ibeacon.contains(QLatin1String("UUID: 01010101-0202-0202-0303-030304040404")), qPrintable(ibeacon));
        // RSSI N(-60, -50) against -50 at 1 m: 1.1 m to 3.2 m.
        QVERIFY2(QRegularExpression(QStringLiteral("\\|-(5\\d|60)\\|[1-3]\\.\\dm$")).match(ibeacon).hasMatch(),
                 qPrintable(ibeacon));
        if (waitForEddystone) {
            QVERIFY(skipAheadUntil([this] { return heard({1, 2, 3, 4, 5, 2}); }, 15000));
            QTRY_VERIFY(findCard(QStringLiteral("tagCard_01:02:03:04:05:02")));
            const QString uid = cardText(QStringLiteral("tagCard_01:02:03:04:05:02"));
            QVERIFY2(uid.contains(QLatin1String("NS: 01010301010203010102|Instance: 010103010102")), qPrintable(uid));
            QVERIFY2(QRegularExpression(QStringLiteral("\\|-(5\\d|60)\\|0\\.\\dm$")).match(uid).hasMatch(),
                     qPrintable(uid));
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
        settleForPictures(1500);
        shoot(QStringLiteral("bletags-sim-") + family);
        QCOMPARE(m_route->state().network.ble.tags.size(), std::size_t(6));
        // The TLM shares the UID's MAC: both cards are there, the telemetry in the second.
        QStringList kinds;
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
        m_units[family]->readAll();
        QTRY_VERIFY(unitStatus(family).contains(QLatin1String("tags-subscribed=0")));
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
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
        QCOMPARE(rowValue(QStringLiteral("txPowerRow")), QStringLiteral("0 dBm"));
        QCOMPARE(rowValue(QStringLiteral("intervalRow")), QStringLiteral("500"));
        QCOMPARE(rowValue(QStringLiteral("majorRow")), QStringLiteral("10"));
        QVERIFY(findItem(QStringLiteral("advertisingSwitch"))->property("checked").toBool());
        QVERIFY(
            shownTexts(QStringLiteral("uuidTable")).contains(QStringLiteral("01010101-0202-0202-0303-030304040404")));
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
        QVERIFY(skipAheadUntil([ws] { return ws->page() == QLatin1String("ending"); }, 5000));
        m_clock.skipAhead(WorkspacePresenter::kEndingDelayMs);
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
        QVERIFY(
            shownTexts(QStringLiteral("uuidTable")).contains(QStringLiteral("f7826da6-4fa2-4e98-8024-bc5b71e0893e")));
        shoot(QStringLiteral("bluetooth-sim-") + family);

        click(partOf(row, QStringLiteral("editButton")));
        QQuickItem *editor = partOf(row, QStringLiteral("editor"));
        QTRY_VERIFY(editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("00042"));
        shoot(QStringLiteral("bluetooth-sim-editing"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(findItem(QStringLiteral("transientText"))->property("text").toString(),
                     QStringLiteral("Applying changes..."));
        QTRY_VERIFY_WITH_TIMEOUT(partOf(row, QStringLiteral("editButton"))->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("42"), 5000);
        QCOMPARE(m_route->state().network.ble.beacon.minor, std::optional(42));
        shoot(QStringLiteral("bluetooth-sim-saved"));
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));
        checkNoQmlWarnings();
        leave(ws);
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiBle>(argc, argv);
}
#include "test_gui_ble.moc"
