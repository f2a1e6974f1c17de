// The Bluetooth screen saves the beacon settings through the device session, in virtual time:
// to a simulated serial unit (what goes out, what is read back, "Applying changes...") and on
// the demo (the module restarts: locked screen, disconnect 3 s later).

#include "screens/bluetoothpresenter.h"
#include "settingsbench.h"

namespace {

// Edits made through the screen's rows are followed to the words that reach the unit and back to
// the text shown after the next poll. The serial tests use Bench, whose simulated unit records
// each request, and cover accepted, refused and rejected input. The demo test builds its own link
// and session, since there a save locks the screen and ends the connection. Time passes only
// through the virtual clock, so each wait must be long enough for the reply or poll it stands for.
constexpr int kBluetoothTab = 7;

// The table stores these as int, and savedWrittenAndReadBack() casts them back.
enum Action { txPower, advertisingOff, interval, major, minor };

void act(BluetoothPresenter &screen, Action action)
{
    switch (action) {
    case txPower:
        // As in type(), the first editOrSave() opens the row and the second saves it; the
        // selection in between must fall while the row is being edited. Index 3 is -15 dBm.
        screen.txPowerRow()->editOrSave();
        screen.txPowerRow()->setSelectedIndex(3);
        screen.txPowerRow()->editOrSave();
        break;
    case advertisingOff:
        screen.setAdvertisingEnabled(false);
        break;
    case interval:
        type(*screen.intervalRow(), QStringLiteral("250"));
        break;
    case major:
        type(*screen.majorRow(), QStringLiteral("00042"));
        break;
    case minor:
        type(*screen.minorRow(), QStringLiteral("65535"));
        break;
    }
}

} // namespace

class TestBluetoothFlows : public QObject
{
    Q_OBJECT
private slots:
    void savedWrittenAndReadBack_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("readBack");
        // The simulated unit starts at -5 dBm, enabled, 1000 ms, major 100, minor 7.
        QTest::newRow("TX power -15 dBm") << int(txPower) << 41 << 0xFFF1 << "-15 dBm";
        // The flag goes with the interval as shown.
        QTest::newRow("switch off") << int(advertisingOff) << 43 << 1000 << "off";
        // The top bit is the enabled flag and the rest the interval, so 250 while enabled goes out
        // as 0x80FA. Switching off sends the unchanged 1000 with that bit clear.
        QTest::newRow("interval 250") << int(interval) << 43 << (0x8000 | 250) << "250";
        QTest::newRow("major 00042 is 42") << int(major) << 44 << 42 << "42";
        QTest::newRow("minor 65535") << int(minor) << 45 << 65535 << "65535";
    }
    void savedWrittenAndReadBack()
    {
        QFETCH(int, action);
        QFETCH(int, start);
        QFETCH(int, word);
        QFETCH(QString, readBack);
        Bench bench;
        BluetoothPresenter screen;
        bench.attach(screen, kBluetoothTab);
        QCOMPARE(screen.txPowerRow()->currentText(), QStringLiteral("-5 dBm"));
        QVERIFY(!screen.minorRow()->locked());

        // Counting from here keeps earlier traffic from identification and first polls out of the
        // comparison.
        const std::size_t from = bench.unit.requests().size();
        act(screen, Action(action));
        // Replies arrive 20 ms after a request, so 100 ms is enough for the write to be confirmed.
        bench.clock.advance(100);
        QCOMPARE(bench.writesSince(from), (Writes{{start, {quint16(word)}}}));
        QCOMPARE(bench.messageTexts(), QStringList{"Applying changes.../4000"});

        bench.clock.advance(2000); // the screen's poll reads the block again
        const QString shown = action == txPower          ? screen.txPowerRow()->currentText()
                              : action == advertisingOff ? (screen.advertisingEnabled() ? "on" : "off")
                              : action == interval       ? screen.intervalRow()->currentText()
                              : action == major          ? screen.majorRow()->currentText()
                                                         : screen.minorRow()->currentText();
        QCOMPARE(shown, readBack);
        // After the read-back no row may be left editing or locked, including those that were not
        // touched.
        for (SettingRow *row : std::initializer_list<SettingRow *>{screen.txPowerRow(), screen.intervalRow(),
                                                                   screen.majorRow(), screen.minorRow()}) {
            QCOMPARE(row->state(), QStringLiteral("idle"));
            QVERIFY(!row->locked());
        }
        // A serial unit stays connected.
        bench.clock.advance(5000);
        // 5 s is longer than the 3 s after which the demo disconnects, so a restart handled the
        // same way here would show.
        QVERIFY(bench.link->isConnected());
        QVERIFY(!bench.state.upgradeApplied);
    }

    // A write the unit refuses is not reported as applied; and the flag that failed to go
    // out is not sent again with a later interval.
    void refusedWriteIsNotApplied()
    {
        Bench bench;
        BluetoothPresenter screen;
        bench.attach(screen, kBluetoothTab);
        // The unit now answers with exceptions, so the write does reach it and is turned down,
        // unlike one lost on the line.
        bench.unit.setExceptionAnswers(true);
        screen.setAdvertisingEnabled(false);
        bench.clock.advance(500);
        QCOMPARE(bench.messageTexts(), QStringList{"Beacon setting not written/4000"});
        bench.unit.setExceptionAnswers(false);
        bench.clock.advance(2000);
        // The poll after the refusal restores what the unit really holds, which is still enabled.
        QVERIFY(screen.advertisingEnabled());

        const std::size_t from = bench.unit.requests().size();
        type(*screen.intervalRow(), QStringLiteral("300"));
        bench.clock.advance(100);
        // The flag bit is still set, giving 0x812C. Had the refused "off" been kept, the word
        // would be a plain 300.
        QCOMPARE(bench.writesSince(from), (Writes{{43, {quint16(0x8000 | 300)}}}));
    }

    void rejectedTextWritesNothing()
    {
        Bench bench;
        BluetoothPresenter screen;
        bench.attach(screen, kBluetoothTab);
        const std::size_t from = bench.unit.requests().size();
        // 99 and 65536 each lie one step outside their range, so the limits themselves are tested.
        type(*screen.intervalRow(), QStringLiteral("99"));
        QCOMPARE(screen.intervalRow()->message(), QStringLiteral("100 .. 5000"));
        type(*screen.majorRow(), QStringLiteral("65536"));
        QCOMPARE(screen.majorRow()->message(), QStringLiteral("0 .. 65535"));
        // The wait gives a delayed write time to show up before its absence is checked.
        bench.clock.advance(3000);
        QVERIFY(bench.writesSince(from).empty());
        QVERIFY(bench.messages->isEmpty());
    }

    // On the demo the beacon module restarts: the rows lock, the record learns it, and the
    // connection ends 3 s after the write.
    void demoRestartsAndDisconnects()
    {
        // The session is built on the link, state and clock, and the screen session on it, so this
        // order of declaration destroys the users before what they use.
        VirtualScheduler clock;
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, QStringLiteral("Coaxer"),
                                                 [] { return true; });
        link->setConnected(true);
        DeviceState state;
        DeviceSession session(link, state, clock);
        ScreenSession screens(session, clock);
        QSignalSpy messages(&screens, &ScreenSession::messageRequested);
        clock.advance(5000);
        BluetoothPresenter screen;
        screen.setDevice(&state);
        screen.setSession(&screens);
        QCOMPARE(screen.minorRow()->currentText(), QStringLiteral("20"));
        QCOMPARE(screen.view().uuidText, QStringLiteral("01010101-0202-0202-0303-030304040404"));

        type(*screen.minorRow(), QStringLiteral("21"));
        // The clock has not moved since the save, so message and locks must be in place as soon as
        // type() returns.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("BLE settings modified, module rebooting..."));
        QCOMPARE(messages.at(0).at(1).toInt(), 4000);
        QVERIFY(screen.locked());
        QVERIFY(screen.minorRow()->locked());
        QVERIFY(screen.txPowerRow()->locked());
        QCOMPARE(screen.minorRow()->state(), QStringLiteral("idle"));
        QVERIFY(state.upgradeApplied);
        // Still connected at 2999 ms and gone 1 ms later, which fixes the delay at exactly 3 s.
        clock.advance(2999);
        QVERIFY(link->isConnected());
        clock.advance(1);
        QVERIFY(!link->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestBluetoothFlows)
#include "test_bluetoothflows.moc"
