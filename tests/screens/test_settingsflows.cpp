// The settings screens save through the device session to a simulated unit, in virtual time:
// what goes out on the line, what is read back, the busy and locked states on the way, the
// messages, and the disconnect that follows an operation that restarts the unit.

#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "screens/amplifierpresenter.h"
#include "screens/maintenancepresenter.h"
#include "screens/screensession.h"
#include "screens/vhfpresenter.h"
#include "settingsbench.h"
#include "support/virtualscheduler.h"
#include "unitsimulator.h"

#include <QSignalSpy>
#include <QTest>

class TestSettingsFlows : public QObject
{
    Q_OBJECT
private slots:
    void gainFloorWrittenAndReadBack()
    {
        Bench bench;
        AmplifierPresenter amplifier;
        bench.attach(amplifier, 1);
        SettingTextRow &row = *amplifier.gainFloorRow();
        QCOMPARE(row.currentText(), QStringLiteral("10.0"));
        QVERIFY(!row.locked());

        const std::size_t from = bench.unit.requests().size();
        type(row, QStringLiteral("2.5"));
        QCOMPARE(row.state(), QStringLiteral("saving"));
        QCOMPARE(row.pendingText(), QStringLiteral("2.5"));
        QVERIFY(amplifier.applying());
        bench.clock.advance(100);
        QCOMPARE(bench.writesSince(from), (Writes{{61, {25}}}));
        QCOMPARE(row.state(), QStringLiteral("saving")); // the write waits 1 s and re-reads
        QVERIFY(bench.messages->isEmpty());

        bench.clock.advance(1200);
        QCOMPARE(row.state(), QStringLiteral("idle"));
        QVERIFY(!amplifier.applying());
        QCOMPARE(row.currentText(), QStringLiteral("2.5"));
        QCOMPARE(bench.messageTexts(), QStringList{"Applying Changes.../4000"});
    }

    void gainFloorRejectedTextWritesNothing()
    {
        Bench bench;
        AmplifierPresenter amplifier;
        bench.attach(amplifier, 1);
        const std::size_t from = bench.unit.requests().size();
        type(*amplifier.gainFloorRow(), QStringLiteral("10.05"));
        QCOMPARE(amplifier.gainFloorRow()->state(), QStringLiteral("editing"));
        QCOMPARE(amplifier.gainFloorRow()->message(), QStringLiteral("-1.0 .. 10.0"));
        bench.clock.advance(3000);
        QVERIFY(bench.writesSince(from).empty());
    }

    void pilotFrequencyGoesOutAsItsChannel()
    {
        Bench bench; // uplink base 155 MHz, pilot on at channel 200
        VhfPresenter vhf;
        bench.attach(vhf, 5);
        SettingTextRow &row = *vhf.pilotFrequencyRow();
        QCOMPARE(row.currentText(), QStringLiteral("157.5000"));

        const std::size_t from = bench.unit.requests().size();
        type(row, QStringLiteral("155.0375"));
        QCOMPARE(bench.state.network.vhf.pendingPilotChannel, std::optional(3));
        QVERIFY(vhf.busy());
        QVERIFY(vhf.txPowerRow()->locked());
        QVERIFY(!vhf.pilotSwitchEnabled());
        QCOMPARE(row.pendingText(), QStringLiteral("155.0375"));
        bench.clock.advance(1300);
        QCOMPARE(bench.writesSince(from), (Writes{{32, {0x8003}}}));
        QCOMPARE(bench.state.network.vhf.pilotChannel, std::optional(3));
        QCOMPARE(row.currentText(), QStringLiteral("155.0375"));
        QCOMPARE(row.state(), QStringLiteral("idle"));
        QVERIFY(!vhf.busy());
        QCOMPARE(bench.messageTexts(), QStringList{"Applying Changes.../4000"});
    }

    void txPowerAndPilotSwitch()
    {
        Bench bench;
        VhfPresenter vhf;
        bench.attach(vhf, 5);
        SettingTextRow &tx = *vhf.txPowerRow();
        QCOMPARE(tx.currentText(), QStringLiteral("10.0"));
        tx.editOrSave();
        tx.setEditorText(QStringLiteral("25"));
        QCOMPARE(tx.message(), QStringLiteral("-10.0 .. 20.0"));
        tx.setEditorText(QStringLiteral("-7.5"));
        const std::size_t from = bench.unit.requests().size();
        tx.editOrSave();
        bench.clock.advance(1300);
        QCOMPARE(bench.writesSince(from), (Writes{{31, {quint16(-75)}}}));
        QCOMPARE(tx.currentText(), QStringLiteral("-7.5"));

        // Switching the pilot off rewrites the channel with it.
        QVERIFY(vhf.pilotEnabled());
        vhf.setPilotEnabled(false);
        vhf.setPilotEnabled(false); // busy: ignored
        bench.clock.advance(1300);
        QCOMPARE(bench.writesSince(from), (Writes{{31, {quint16(-75)}}, {32, {200}}}));
        QVERIFY(!vhf.pilotEnabled());
        QCOMPARE(bench.messages->size(), 2);
    }

    // Before the unit's bounds are known any text of the allowed characters passes the
    // validator; one that is no number is not written (as 0 dBm, say).
    void unreadableTxPowerWritesNothing()
    {
        Bench bench;
        VhfPresenter vhf;
        bench.attach(vhf, 5);
        bench.state.network.vhf.txPowerMinimum.reset();
        bench.state.notify();
        const std::size_t from = bench.unit.requests().size();
        type(*vhf.txPowerRow(), QStringLiteral("1-2"));
        QCOMPARE(vhf.txPowerRow()->state(), QStringLiteral("idle"));
        QVERIFY(!vhf.busy());
        QVERIFY(bench.writesSince(from).empty());
        QVERIFY(!bench.state.network.vhf.pendingTxPower);
    }

    void nameOf21CharactersWritesNothing()
    {
        Bench bench;
        MaintenancePresenter maintenance;
        bench.attach(maintenance, 8);
        SettingTextRow &row = *maintenance.nameRow();
        QCOMPARE(row.currentText(), QStringLiteral("Tunnel_A_bay_3"));
        const std::size_t from = bench.unit.requests().size();
        type(row, QStringLiteral("abcdefghijklmnopqrstu"));
        QCOMPARE(row.message(), QStringLiteral("Name is too long (Max 20 Characters)"));
        QCOMPARE(row.state(), QStringLiteral("editing"));
        bench.clock.advance(5000);
        QVERIFY(bench.writesSince(from).empty());
        QVERIFY(!maintenance.locked());
        QVERIFY(bench.link->isConnected());
        QVERIFY(bench.messages->isEmpty());
    }

    // Reboot ends the connection 3 s after the press, answered or not, and tells the user once
    // its write has completed. Reload defaults and a new name wait for their write (through its
    // resend when the first is lost on the line), then tell the user and end the connection
    // 3 s later; a unit that never answers is not said to be restarting. The screen locks when
    // the write has completed.
    void restartsWaitForTheirWrite_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("line"); // 0 answers, 1 loses the first write, 2 silent
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("writeStart");
        QTest::addColumn<int>("messageAfterMs"); // the earliest the message may come
        // From the press; -1: 3 s after the message; -2: when the silent line is given up.
        QTest::addColumn<int>("disconnectAfterMs");
        QTest::newRow("reboot") << 0 << 0 << "Rebooting.../4000" << 0 << 0 << 3000;
        QTest::newRow("reboot, first write lost") << 0 << 1 << "Rebooting.../4000" << 0 << 2000 << 3000;
        QTest::newRow("reboot, unit never answers") << 0 << 2 << "" << 0 << 0 << 3000;
        QTest::newRow("reload defaults") << 1 << 0 << "Reloading defaults. rebooting.../4000" << 1 << 0 << -1;
        QTest::newRow("reload defaults, first write lost")
            << 1 << 1 << "Reloading defaults. rebooting.../4000" << 1 << 2000 << -1;
        QTest::newRow("reload defaults, unit never answers") << 1 << 2 << "" << 1 << 0 << -2;
        QTest::newRow("name") << 2 << 0 << "Device name modified, module rebooting.../4000" << 3 << 0 << -1;
        QTest::newRow("name, first write lost")
            << 2 << 1 << "Device name modified, module rebooting.../4000" << 3 << 2000 << -1;
        QTest::newRow("name, unit never answers") << 2 << 2 << "" << 3 << 0 << -2;
    }
    void restartsWaitForTheirWrite()
    {
        QFETCH(int, operation);
        QFETCH(int, line);
        QFETCH(QString, message);
        QFETCH(int, writeStart);
        QFETCH(int, messageAfterMs);
        QFETCH(int, disconnectAfterMs);
        Bench bench;
        MaintenancePresenter maintenance;
        bench.attach(maintenance, 8);
        bench.loseNextWrite = line == 1;
        bench.unit.setSilent(line == 2);
        const std::size_t from = bench.unit.requests().size();
        switch (operation) {
        case 0:
            maintenance.reboot();
            break;
        case 1:
            maintenance.reloadDefaults();
            break;
        case 2:
            type(*maintenance.nameRow(), QStringLiteral("Shaft-B_07"));
            break;
        }
        QVERIFY(!maintenance.locked()); // until the write has completed
        QVERIFY(bench.messages->isEmpty());

        const qint64 messageAt = bench.advanceUntil(
            [&] { return !bench.messages->isEmpty() || !bench.link->isConnected(); }, 20000);
        QCOMPARE(bench.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QVERIFY2(messageAt >= messageAfterMs, qPrintable(QString::number(messageAt)));
            QVERIFY(maintenance.locked());
            QVERIFY(maintenance.nameRow()->locked());
        }
        const Writes writes = bench.writesSince(from);
        QVERIFY(!writes.empty());
        QCOMPARE(writes.front().first, writeStart);
        if (line == 1)
            QCOMPARE(int(writes.size()), 1); // the resend reached the unit before the end
        if (disconnectAfterMs == -2) {
            QVERIFY(!bench.link->isConnected());
            return;
        }

        const qint64 endsAt = disconnectAfterMs >= 0 ? disconnectAfterMs : messageAt + 3000;
        if (messageAt < endsAt) {
            bench.clock.advance(endsAt - messageAt - 10);
            QVERIFY(bench.link->isConnected());
            bench.clock.advance(10);
        }
        QCOMPARE(std::max(messageAt, endsAt), endsAt);
        QVERIFY(!bench.link->isConnected());
        QCOMPARE(bench.messages->size(), message.isEmpty() ? 0 : 1);
        QCOMPARE(bench.state.upgradeApplied, operation != 2 && line != 2);
    }

    // A second press while a restart's write is under way, and any press after it, sends nothing.
    void restartStartsOnce()
    {
        Bench bench;
        MaintenancePresenter maintenance;
        bench.attach(maintenance, 8);
        bench.loseNextWrite = true;
        const std::size_t from = bench.unit.requests().size();
        maintenance.reloadDefaults();
        bench.clock.advance(500);
        maintenance.reloadDefaults();
        maintenance.reboot();
        type(*maintenance.nameRow(), QStringLiteral("Shaft-B_07"));
        bench.clock.advance(2500); // the resend, answered
        QCOMPARE(bench.messageTexts(), QStringList{"Reloading defaults. rebooting.../4000"});
        maintenance.reloadDefaults();
        maintenance.reboot();
        bench.clock.advance(2000);
        QCOMPARE(bench.writesSince(from), (Writes{{1, {0xDEF0}}})); // the resend of the lost one, nothing more
        QCOMPARE(bench.unit.rebootCount(), 0);
    }

    // The route's session keeps a restart going when the user leaves the screen during its write.
    void restartOutlivesTheScreen()
    {
        Bench bench;
        auto maintenance = std::make_unique<MaintenancePresenter>();
        bench.attach(*maintenance, 8);
        maintenance->reloadDefaults();
        maintenance.reset();
        bench.clock.advance(100);
        QCOMPARE(bench.messageTexts(), QStringList{"Reloading defaults. rebooting.../4000"});
        bench.clock.advance(3000);
        QVERIFY(!bench.link->isConnected());
    }

    // A demo connection writes nothing: the rows are locked and show no edit button.
    void demoRowsAreLocked()
    {
        VirtualScheduler clock;
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, QStringLiteral("Coaxer"),
                                                 [] { return true; });
        link->setConnected(true);
        DeviceState state;
        DeviceSession session(link, state, clock);
        ScreenSession screens(session, clock);
        clock.advance(5000);
        AmplifierPresenter amplifier;
        amplifier.setDevice(&state);
        amplifier.setSession(&screens);
        VhfPresenter vhf;
        vhf.setDevice(&state);
        vhf.setSession(&screens);
        MaintenancePresenter maintenance;
        maintenance.setDevice(&state);
        maintenance.setSession(&screens);
        QVERIFY(amplifier.gainFloorRow()->locked());
        QCOMPARE(amplifier.gainFloorRow()->currentText(), QStringLiteral("-30.0"));
        QVERIFY(vhf.txPowerRow()->locked());
        QVERIFY(vhf.pilotFrequencyRow()->locked());
        QVERIFY(!vhf.pilotSwitchEnabled());
        QVERIFY(!maintenance.reloadDefaultsShown());
        QVERIFY(!maintenance.nameRow()->locked());
        // Reboot still ends the demo connection 3 s later.
        maintenance.reboot();
        clock.advance(3000);
        QVERIFY(!link->isConnected());
        session.disconnect();
    }
};

QTEST_GUILESS_MAIN(TestSettingsFlows)
#include "test_settingsflows.moc"
