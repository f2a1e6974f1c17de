// What the Bluetooth screen shows of the beacon record: the TX power positions, the UUID
// grouping, the "-" and pending rules, and the rows locked while nothing can be saved.

#include "model/devicestate.h"
#include "screens/bluetoothpresenter.h"
#include "support/unitwords.h"

#include <QTest>

namespace {

// Fills in only the values the unit reports and leaves every pending field empty, so a test that
// wants a pending value has to set it itself.
void fullBeacon(DeviceState &s)
{
    s.network.ble.beaconTxPower = -10;
    BeaconSettings &b = s.network.ble.beacon;
    b.advertisingEnabled = true;
    b.advertisingInterval = 500;
    b.major = 10;
    b.minor = 20;
    // Byte i holds i + 1, so no two bytes are alike and a swapped or dropped byte shows in the
    // grouped text. The last one, 16, prints as 10 because the text is hexadecimal.
    for (int i = 0; i < 16; ++i)
        b.uuid[std::size_t(i)] = i + 1;
}

} // namespace

class TestBluetoothPresenter : public QObject
{
    Q_OBJECT
private slots:
    void txPowerPosition_data()
    {
        QTest::addColumn<std::optional<int>>("dBm");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        // The options go down in steps of 5 dBm, so the expected index is the power divided by -5:
        // -15 dBm gives 3.
        QTest::newRow("0") << std::optional<int>(0) << 0 << "0 dBm";
        QTest::newRow("-5") << std::optional<int>(-5) << 1 << "-5 dBm";
        QTest::newRow("-10") << std::optional<int>(-10) << 2 << "-10 dBm";
        QTest::newRow("-15") << std::optional<int>(-15) << 3 << "-15 dBm";
        QTest::newRow("-20") << std::optional<int>(-20) << 4 << "-20 dBm";
        QTest::newRow("-25") << std::optional<int>(-25) << 5 << "-25 dBm";
        // An absent power is not shown as "-" like the other beacon values: it selects the first
        // option.
        QTest::newRow("absent looks up 0") << std::optional<int>() << 0 << "0 dBm";
        // A power the unit has that is no option is shown as it is, not as a wrong option.
        QTest::newRow("no option 3") << std::optional<int>(3) << -1 << "3 dBm";
        // -7 lies between two options and must not be rounded to -5 or -10, so the index is -1 and
        // the text keeps the real value.
        QTest::newRow("no option -7") << std::optional<int>(-7) << -1 << "-7 dBm";
    }
    void txPowerPosition()
    {
        QFETCH(std::optional<int>, dBm);
        QFETCH(int, index);
        QFETCH(QString, shown);
        DeviceState state;
        state.network.ble.beaconTxPower = dBm;
        // The same value goes into both fields, so one table row checks the current and the
        // pending lookup against the same expectation.
        state.network.ble.pendingBeaconTxPower = dBm;
        // Declared after the state, so it is destroyed first and the address given to setDevice
        // stays valid for its whole life.
        BluetoothPresenter presenter;
        presenter.setDevice(&state);
        SettingDropdownRow &row = *presenter.txPowerRow();
        QCOMPARE(row.currentIndex(), index);
        QCOMPARE(row.currentText(), shown);
        QCOMPARE(row.pendingIndex(), index);
        QCOMPARE(row.pendingText(), shown);
    }

    void txPowerOptionsInOrder()
    {
        QCOMPARE(txPowerOptions(), (QStringList{"0 dBm", "-5 dBm", "-10 dBm", "-15 dBm", "-20 dBm", "-25 dBm"}));
    }

    void uuidGrouping()
    {
        DeviceState state;
        fullBeacon(state);
        QCOMPARE(beaconUuidText(state.network.ble.beacon), QStringLiteral("01020304-0506-0708-090a-0b0c0d0e0f10"));
        // 0xAB closes the first group and 0xF0 ends the last one: this pins lower-case digits and,
        // with 01 to 09 above, two digits for each byte.
        state.network.ble.beacon.uuid[3] = 0xAB;
        state.network.ble.beacon.uuid[15] = 0xF0;
        QCOMPARE(beaconUuidText(state.network.ble.beacon), QStringLiteral("010203ab-0506-0708-090a-0b0c0d0e0ff0"));
        // One absent byte out of sixteen is enough to give "-"; a UUID is not shown in part.
        state.network.ble.beacon.uuid[9].reset();
        QCOMPARE(beaconUuidText(state.network.ble.beacon), QStringLiteral("-"));
        QCOMPARE(beaconUuidText(BeaconSettings{}), QStringLiteral("-"));
    }

    void textsAndPending()
    {
        DeviceState state;
        fullBeacon(state);
        BeaconSettings &b = state.network.ble.beacon;
        b.pendingMajor = 42;
        const BluetoothView v = bluetoothView(state);
        QCOMPARE(v.intervalText, QStringLiteral("500"));
        QCOMPARE(v.majorText, QStringLiteral("10"));
        QCOMPARE(v.pendingMajorText, QStringLiteral("42"));
        // With no change pending the text is empty, not "-": the dash stands for a current value
        // that is absent.
        QCOMPARE(v.pendingMinorText, QString());
        QCOMPARE(v.minorText, QStringLiteral("20"));
        QVERIFY(v.advertisingEnabled);
        // The view is worked out from the record alone, so the switch counts as usable here. The
        // same record in a presenter without a session has it locked, as
        // withoutSessionEverythingLocked checks.
        QVERIFY(v.advertisingSwitchEnabled);

        const BluetoothView empty = bluetoothView(DeviceState{});
        QCOMPARE(empty.intervalText, QStringLiteral("-"));
        QCOMPARE(empty.majorText, QStringLiteral("-"));
        QCOMPARE(empty.minorText, QStringLiteral("-"));
        QCOMPARE(empty.uuidText, QStringLiteral("-"));
        QVERIFY(!empty.advertisingEnabled);
        QVERIFY(!empty.advertisingSwitchEnabled);
    }

    // Shown on its own, without the route's session, nothing can be edited.
    // The beacon block of unitwords.h: -15 dBm, advertising every 1000 ms, major 4660 (0x1234),
    // minor 43981 (0xABCD), UUID words F782 6DA6 4FA2 4E98 8024 BC5B 71E0 893E.
    void textsFromTheUnitsWords()
    {
        DeviceState s;
        decodeBeaconSettings(unitwords::unitWords(TwProductFamilyEnum::mx2).beaconSettings, s);
        const BluetoothView v = bluetoothView(s);
        // -15 dBm is the fourth option, hence index 3.
        QCOMPARE(v.txPowerIndex, 3);
        QCOMPARE(v.txPowerText, QStringLiteral("-15 dBm"));
        QVERIFY(v.advertisingEnabled);
        QCOMPARE(v.intervalText, QStringLiteral("1000"));
        QCOMPARE(v.majorText, QStringLiteral("4660"));
        // 43981 is above 32767, so the word must be read as unsigned; as a signed 16-bit number it
        // would come out as -21555.
        QCOMPARE(v.minorText, QStringLiteral("43981"));
        // Each word gives its high byte first. The first group takes two words, the next three
        // take one each and the last takes three.
        QCOMPARE(v.uuidText, QStringLiteral("f7826da6-4fa2-4e98-8024-bc5b71e0893e"));
    }

    void withoutSessionEverythingLocked()
    {
        DeviceState state;
        fullBeacon(state);
        BluetoothPresenter presenter;
        presenter.setDevice(&state);
        QVERIFY(presenter.txPowerRow()->locked());
        QVERIFY(presenter.intervalRow()->locked());
        QVERIFY(presenter.majorRow()->locked());
        QVERIFY(presenter.minorRow()->locked());
        QVERIFY(!presenter.advertisingSwitchEnabled());
        QCOMPARE(presenter.majorRow()->currentText(), QStringLiteral("10"));
        QCOMPARE(presenter.txPowerRow()->currentText(), QStringLiteral("-10 dBm"));
        // The setter is called although the switch is locked: it must leave the record without a
        // pending value, not rely on the screen to hold the call back.
        presenter.setAdvertisingEnabled(false);
        QCOMPARE(state.network.ble.beacon.pendingAdvertisingEnabled, std::optional<bool>());
        QCOMPARE(presenter.uuidRows().size(), 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBluetoothPresenter)
#include "test_bluetoothpresenter.moc"
