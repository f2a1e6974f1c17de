// What the Amplifier, Network, VHF diagnostics and Maintenance screens show for a record:
// the rows per family, fitted option and state, and every text rule of those screens.

#include "screens/amplifierpresenter.h"
#include "screens/maintenancepresenter.h"
#include "screens/networkpresenter.h"
#include "screens/vhfpresenter.h"

#include <QTest>

namespace {

// Keeps the order of the rows, so comparing with a list checks which rows are there and their
// sequence on screen in one go.
QStringList labelsOf(const std::vector<InfoRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out.append(r.label);
    return out;
}

QString valueOf(const std::vector<InfoRow> &rows, const QString &label)
{
    for (const auto &r : rows)
        if (r.label == label)
            return r.value;
    return QStringLiteral("<none>");
}

// A record as a serial Ethernet unit leaves it after its first reads.
void ethernetUnit(DeviceState &s)
{
    // A reference, so the lines below write straight into the caller's record. Tests call this
    // first and then spoil single fields to see what changes.
    EocInterface &eoc = s.network.ethernet.eoc1;
    eoc.macAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    eoc.ipAddress = {192, 168, 10, 21};
    eoc.prefixLength = 24;
    eoc.gateway = {192, 168, 10, 1};
    eoc.firmwareVersion = QStringLiteral("1.8.2");
    eoc.enabled = true;
    eoc.bandplan = TwEocBandplan::mhz100;
    // Both speeds are set and the interface is enabled, which is what brings up the "Up" status
    // and the two speed rows. eocWithoutSpeed() takes these away again.
    eoc.rxSpeed = 180;
    eoc.txSpeed = 165;
    EthernetSwitch &sw = s.network.ethernet.ethSwitch;
    sw.passThroughEnabled = true;
    // The second field is the link state, as portRows() uses it. Only this port is filled in, so
    // the network view lists a single port.
    sw.ports[0] = {true, true, false, TwEthSpeed::mbps1000};
    sw.poe[0] = {true, TwPoeDetection::good, 6.42};
}

} // namespace

// Lets this vector type be a test data column for optionsAndMemoryRows_data() and its QFETCH. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace and ahead of its use.
Q_DECLARE_METATYPE(std::vector<TwFittedOptions>)

class TestSettingsScreens : public QObject
{
    Q_OBJECT
private slots:
    // ---- Amplifier

    void modeText_data()
    {
        using A = TwGainCtrlAlgorithmEnum;
        using P = TwGainCtrlSwPosEnum;
        // The text depends on the algorithm first. Manual and shutdown show their name even at a
        // switch position that does not match, while pilot and auto also need a fitting position
        // and otherwise give "-". Pilot at the auto position is the one mixed pair with a text of
        // its own, the fallback.
        QTest::addColumn<A>("algorithm");
        QTest::addColumn<P>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << A::unknown << P::auto_ << "-";
        QTest::newRow("manual") << A::manual << P::unknown << "Manual";
        QTest::newRow("shutdown") << A::shutdown << P::auto_ << "Shutdown";
        QTest::newRow("pilot at pilot") << A::pilot << P::pilot << "Pilot";
        QTest::newRow("pilot at auto") << A::pilot << P::auto_ << "Pilot (fallback)";
        QTest::newRow("pilot at manual") << A::pilot << P::manual << "-";
        QTest::newRow("auto at auto") << A::auto_ << P::auto_ << "Auto";
        QTest::newRow("auto at pilot") << A::auto_ << P::pilot << "-";
    }
    void modeText()
    {
        QFETCH(TwGainCtrlAlgorithmEnum, algorithm);
        QFETCH(TwGainCtrlSwPosEnum, position);
        QFETCH(QString, text);
        GainControl gc;
        gc.algorithm = algorithm;
        gc.switchPosition = position;
        QCOMPARE(amplifierModeText(gc), text);
    }

    void rfPowerText_data()
    {
        using S = TwRfPowerLastSampleStateEnum;
        // The state picks the wording and the value fills it in with one decimal, so 3.45 reads
        // "3.5". Either part can spoil the text: an unknown state hides a value that is there, and
        // an absent value gives "-" even when the state says in range.
        QTest::addColumn<S>("state");
        QTest::addColumn<std::optional<double>>("power");
        QTest::addColumn<QString>("text");
        QTest::newRow("in range") << S::inRange << std::optional(3.45) << "3.5";
        QTest::newRow("low") << S::outOfRangeLow << std::optional(-10.0) << "less than -10.0";
        QTest::newRow("high 9.0") << S::outOfRangeHigh << std::optional(9.0) << "more than 9.0";
        QTest::newRow("unknown state") << S::unknown << std::optional(1.0) << "-";
        QTest::newRow("absent value") << S::inRange << std::optional<double>() << "-";
    }
    void rfPowerText()
    {
        QFETCH(TwRfPowerLastSampleStateEnum, state);
        QFETCH(std::optional<double>, power);
        QFETCH(QString, text);
        // The leading :: is needed: inside the class the plain name finds this test slot, which
        // hides the free function under test.
        QCOMPARE(::rfPowerText(RfPowerReading{state, power}), text);
    }

    void gainRowsByAlgorithm_data()
    {
        using A = TwGainCtrlAlgorithmEnum;
        // Three rows are common to all algorithms here. Auto adds the two beacon rows unless they
        // are hidden, and pilot adds the RF power target. In the manual case the beacon rows are
        // not hidden, yet none appear, so the toggle has no effect there.
        QTest::addColumn<A>("algorithm");
        QTest::addColumn<bool>("beaconRowsHidden");
        QTest::addColumn<QStringList>("labels");
        const QStringList base{"Mode", "Downlink gain", "Uplink gain"};
        QTest::newRow("auto, beacon rows hidden") << A::auto_ << true << base;
        QTest::newRow("auto, beacon rows shown") << A::auto_ << false
                                                 << base + QStringList{"Beacon target", "Beacon input level"};
        QTest::newRow("pilot") << A::pilot << true << base + QStringList{"RF power target"};
        QTest::newRow("manual, tapped") << A::manual << false << base;
    }
    void gainRowsByAlgorithm()
    {
        QFETCH(TwGainCtrlAlgorithmEnum, algorithm);
        QFETCH(bool, beaconRowsHidden);
        QFETCH(QStringList, labels);
        DeviceState s;
        s.amplifier.gainControl.algorithm = algorithm;
        QCOMPARE(labelsOf(amplifierView(s, beaconRowsHidden, false).gainRows), labels);
    }

    void tappingTogglesBeaconRows()
    {
        // The record is declared before the presenter that is given its address, so it outlives
        // the presenter.
        DeviceState s;
        s.amplifier.gainControl.algorithm = TwGainCtrlAlgorithmEnum::auto_;
        s.amplifier.gainControl.beaconTarget = 5.0;
        // The beacon level is read from the VHF part of the record although the amplifier screen
        // shows it. One decimal is kept, so -21.26 becomes "-21.3".
        s.network.vhf.beaconInputLevel = -21.26;
        AmplifierPresenter presenter;
        presenter.setDevice(&s);
        // The beacon rows start hidden, which leaves mode, downlink gain and uplink gain. Each
        // toggle shows in the next view() without setting the device again.
        QCOMPARE(presenter.view().gainRows.size(), std::size_t(3));
        presenter.toggleBeaconRows();
        QCOMPARE(valueOf(presenter.view().gainRows, QStringLiteral("Beacon input level")), QStringLiteral("-21.3"));
        QCOMPARE(valueOf(presenter.view().gainRows, QStringLiteral("Beacon target")), QStringLiteral("5.0"));
        presenter.toggleBeaconRows();
        QCOMPARE(presenter.view().gainRows.size(), std::size_t(3));
    }

    void gainFloorRow_data()
    {
        // The row is locked when the settings are not writable or while a change is being applied;
        // a floor that was never read does not lock it. The two texts treat absence differently:
        // the current floor shows "-", the pending one is empty.
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("applying");
        QTest::addColumn<std::optional<double>>("floor");
        QTest::addColumn<std::optional<double>>("pending");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("pendingText");
        QTest::addColumn<bool>("locked");
        QTest::newRow("serial") << true << false << std::optional(7.0) << std::optional<double>() << "7.0" << "" << false;
        QTest::newRow("demo") << false << false << std::optional(-30.0) << std::optional<double>() << "-30.0" << ""
                              << true;
        // While applying, the current text stays at the old 7.0 and the new 2.5 appears as pending
        // beside it.
        QTest::newRow("applying") << true << true << std::optional(7.0) << std::optional(2.5) << "7.0" << "2.5" << true;
        QTest::newRow("not read") << true << false << std::optional<double>() << std::optional<double>() << "-" << ""
                                  << false;
    }
    void gainFloorRow()
    {
        QFETCH(bool, writable);
        QFETCH(bool, applying);
        QFETCH(std::optional<double>, floor);
        QFETCH(std::optional<double>, pending);
        QFETCH(QString, current);
        QFETCH(QString, pendingText);
        QFETCH(bool, locked);
        DeviceState s;
        s.gainSettingsWritable = writable;
        s.amplifier.gainControl.downlink.gainFloor = floor;
        s.amplifier.gainControl.downlink.pendingGainFloor = pending;
        // The second argument hides the beacon rows, which play no part here; the third is the
        // applying flag that locks the row.
        const AmplifierView v = amplifierView(s, true, applying);
        QCOMPARE(v.gainFloorText, current);
        QCOMPARE(v.pendingGainFloorText, pendingText);
        QCOMPARE(v.gainFloorLocked, locked);
    }

    void chartStylesAndBands()
    {
        DeviceState s;
        s.amplifier.thresholds = {-1.5, 2.5, 5.5, 9.0};
        applyAmplifierHistoryStyles(s);
        QCOMPARE(s.gainHistory.colour(kDownlinkSeries), std::optional(QColor::fromRgba(0xFFF44336)));
        QCOMPARE(s.gainHistory.width(kDownlinkSeries), 3.0);
        QCOMPARE(s.gainHistory.colour(kUplinkSeries), std::optional(QColor::fromRgba(0xFF00BCD4)));
        QCOMPARE(s.rfPowerHistory.colour(kOutputDownlinkSeries), std::optional(QColor::fromRgba(0xFF002D72)));
        const auto &bands = s.rfPowerHistory.bands();
        QCOMPARE(bands.size(), std::size_t(4));
        // The outer bands run past the thresholds to fixed ends, -11 below and 11 above, so the
        // first one covers -11 to -1.5.
        QCOMPARE(bands[0].from, -11.0);
        QCOMPARE(bands[0].to, -1.5);
        // The second band ends at the third threshold, 5.5, and not at the second, 2.5.
        QCOMPARE(bands[1].to, 5.5);
        // rgb() leaves the transparency out, so a see-through band can be compared with an opaque
        // colour. The alpha has its own check below.
        QCOMPARE(bands[2].colour.rgb(), QColor::fromRgba(0xFFF57F17).rgb());
        QCOMPARE(bands[3].to, 11.0);
        // 0.30 of 255 is 76.5, rounded up to 77.
        QCOMPARE(bands[1].colour.alpha(), 77); // 30 %
        // Without all four thresholds the bands stay as they were.
        s.amplifier.thresholds.t4.reset();
        // The bands are emptied by hand first. Otherwise the four old ones would still be there
        // and could not be told from newly made ones.
        s.rfPowerHistory.setBands({});
        applyAmplifierHistoryStyles(s);
        QVERIFY(s.rfPowerHistory.bands().empty());
    }

    // ---- Network

    void networkRows()
    {
        DeviceState s;
        ethernetUnit(s);
        const NetworkView v = networkView(s);
        QVERIFY(!v.unknown);
        QCOMPARE(labelsOf(v.configRows), (QStringList{"MAC address", "IP address", "Gateway", "VLANs enabled",
                                                     "ETH pass-through enabled", "FW version"}));
        // Octets are two upper-case hex digits, so 0x00 keeps its leading zero.
        QCOMPARE(valueOf(v.configRows, "MAC address"), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(valueOf(v.configRows, "IP address"), QStringLiteral("192.168.10.21/24"));
        // ethernetUnit() never sets the VLAN flag, so this is the text for its default.
        QCOMPARE(valueOf(v.configRows, "VLANs enabled"), QStringLiteral("No"));
        QCOMPARE(valueOf(v.configRows, "ETH pass-through enabled"), QStringLiteral("Yes"));
        QCOMPARE(labelsOf(v.eocRows), (QStringList{"Bandplan", "Enabled", "Status", "RX Speed", "TX Speed"}));
        QCOMPARE(valueOf(v.eocRows, "Bandplan"), QStringLiteral("100"));
        QCOMPARE(valueOf(v.eocRows, "Status"), QStringLiteral("Up"));
        QCOMPARE(valueOf(v.eocRows, "TX Speed"), QStringLiteral("165"));
        QCOMPARE(v.ports.size(), std::size_t(1));
        QCOMPARE(v.ports[0].title, QStringLiteral("Port 1"));
        QCOMPARE(labelsOf(v.ports[0].rows), (QStringList{"Link", "Speed", "PoE", "Power out"}));
        QCOMPARE(valueOf(v.ports[0].rows, "Power out"), QStringLiteral("6.42"));
    }

    void allZeroMacIsUnknown()
    {
        DeviceState s;
        ethernetUnit(s);
        // All the other fields stay filled in, which shows that the all-zero address alone makes
        // the unit unknown and empties every row list.
        s.network.ethernet.eoc1.macAddress = {0, 0, 0, 0, 0, 0};
        const NetworkView v = networkView(s);
        QVERIFY(v.unknown);
        QVERIFY(v.configRows.empty() && v.eocRows.empty() && v.ports.empty());
    }

    void absentMacOctetAndAddresses()
    {
        DeviceState s;
        ethernetUnit(s);
        // Each absent part gets its own "-" and the rest of the address is kept. A partly read MAC
        // address does not make the unit unknown.
        s.network.ethernet.eoc1.macAddress[2].reset();
        s.network.ethernet.eoc1.prefixLength.reset();
        s.network.ethernet.eoc1.gateway[3].reset();
        const NetworkView v = networkView(s);
        QVERIFY(!v.unknown);
        QCOMPARE(valueOf(v.configRows, "MAC address"), QStringLiteral("00:1A:-:3C:4D:5E"));
        QCOMPARE(valueOf(v.configRows, "IP address"), QStringLiteral("192.168.10.21/-"));
        QCOMPARE(valueOf(v.configRows, "Gateway"), QStringLiteral("192.168.10.-"));
        // Nothing read yet: six absent octets, not the all-zero address.
        QVERIFY(!networkView(DeviceState()).unknown);
    }

    void eocWithoutSpeed()
    {
        DeviceState s;
        ethernetUnit(s);
        // The transmit speed is still 165, but a receive speed of 0 is enough to turn the status
        // to "-" and to drop both speed rows.
        s.network.ethernet.eoc1.rxSpeed = 0;
        QCOMPARE(labelsOf(networkView(s).eocRows), (QStringList{"Bandplan", "Enabled", "Status"}));
        QCOMPARE(valueOf(networkView(s).eocRows, "Status"), QStringLiteral("-"));
        // Switching the interface off removes the status row as well, so a disabled interface
        // shows just its bandplan and the "No" or "Yes" row.
        s.network.ethernet.eoc1.enabled = false;
        QCOMPARE(labelsOf(networkView(s).eocRows), (QStringList{"Bandplan", "Enabled"}));
    }

    void portRows_data()
    {
        // Speed follows the link, and PoE follows the port's PoE flag. With that flag off, "Power
        // out" goes too, even with good detection and 3.0 read. An absent power does not drop the
        // row by itself, as the last case shows, and a present one has two decimals: 3.1 reads
        // "3.10".
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<bool>("poe");
        QTest::addColumn<TwPoeDetection>("detection");
        QTest::addColumn<std::optional<double>>("power");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("powerText");
        QTest::newRow("link down, short circuit")
            << false << true << TwPoeDetection::shortCircuit << std::optional<double>() << QStringList{"Link", "PoE"}
            << "<none>";
        QTest::newRow("link up, no PoE") << true << false << TwPoeDetection::good << std::optional(3.0)
                                         << QStringList{"Link", "Speed"} << "<none>";
        QTest::newRow("good with power") << true << true << TwPoeDetection::good << std::optional(3.1)
                                         << QStringList{"Link", "Speed", "PoE", "Power out"} << "3.10";
        // An absent power shows "-", not "NaN".
        QTest::newRow("good, power absent") << true << true << TwPoeDetection::good << std::optional<double>()
                                            << QStringList{"Link", "Speed", "PoE", "Power out"} << "-";
    }
    void portRows()
    {
        QFETCH(bool, linkUp);
        QFETCH(bool, poe);
        QFETCH(TwPoeDetection, detection);
        QFETCH(std::optional<double>, power);
        QFETCH(QStringList, labels);
        QFETCH(QString, powerText);
        DeviceState s;
        ethernetUnit(s);
        // Clears what ethernetUnit() put on the first port, so the one filled in below is the only
        // port listed.
        s.network.ethernet.ethSwitch.ports[0] = {};
        s.network.ethernet.ethSwitch.poe[0] = {};
        s.network.ethernet.ethSwitch.ports[2] = {true, linkUp, false, TwEthSpeed::mbps100};
        s.network.ethernet.ethSwitch.poe[2] = {poe, detection, power};
        const NetworkView v = networkView(s);
        QCOMPARE(v.ports.size(), std::size_t(1));
        // The title comes from the port's index in the switch, 2 + 1, not from its place in the
        // list, where it is the first.
        QCOMPARE(v.ports[0].title, QStringLiteral("Port 3"));
        QCOMPARE(labelsOf(v.ports[0].rows), labels);
        // A link that is down shows "-" and not a word for it.
        QCOMPARE(valueOf(v.ports[0].rows, "Link"), linkUp ? QStringLiteral("Up") : QStringLiteral("-"));
        QCOMPARE(valueOf(v.ports[0].rows, "Power out"), powerText);
        if (poe)
            QCOMPARE(valueOf(v.ports[0].rows, "PoE"), enumText(detection));
    }

    // ---- VHF diagnostics

    void frequencies()
    {
        DeviceState s;
        VhfNetwork &vhf = s.network.vhf;
        // Channels step by 12.5 kHz from the base and the text is in MHz with four decimals: 160
        // MHz + 400 x 12.5 kHz = 165.0000.
        vhf.downlinkBaseFrequency = 160e6;
        vhf.downlinkChannel = 400;
        vhf.uplinkBaseFrequency = 150e6;
        // The pilot counts from the uplink base: 150 MHz + 2 x 12.5 kHz = 150.0250, and the
        // pending channel 3 gives 150.0375. No uplink channel is set, so the uplink row shows "-"
        // although its base is known.
        vhf.pilotChannel = 2;
        VhfView v = vhfView(s, false);
        QCOMPARE(valueOf(v.frequencyRows, "Downlink"), QStringLiteral("165.0000"));
        QCOMPARE(valueOf(v.frequencyRows, "Uplink"), QStringLiteral("-"));
        QCOMPARE(v.pilotFrequencyText, QStringLiteral("150.0250"));
        QVERIFY(v.pilotFrequencyShown);
        vhf.pendingPilotChannel = 3;
        QCOMPARE(vhfView(s, false).pendingPilotFrequencyText, QStringLiteral("150.0375"));
        // Without the uplink base the pilot frequency cannot be worked out, and the view hides it
        // instead of showing "-".
        vhf.uplinkBaseFrequency.reset();
        v = vhfView(s, false);
        QVERIFY(!v.pilotFrequencyShown);
    }

    void beaconRowOnlyWhileTracking_data()
    {
        QTest::addColumn<TwNbNetworkState>("state");
        QTest::addColumn<int>("rows");
        QTest::newRow("tracking") << TwNbNetworkState::tracking << 1;
        QTest::newRow("syncing") << TwNbNetworkState::syncing << 0;
        QTest::newRow("idle") << TwNbNetworkState::idle << 0;
    }
    void beaconRowOnlyWhileTracking()
    {
        QFETCH(TwNbNetworkState, state);
        QFETCH(int, rows);
        DeviceState s;
        s.network.vhf.networkState = state;
        // The level is present in every case, so the row count depends on the network state alone.
        s.network.vhf.beaconInputLevel = -42.0;
        QCOMPARE(int(vhfView(s, false).networkRows.size()), rows);
    }

    void settingsLockedAndSwitch_data()
    {
        // Rows are locked when the settings are not writable or the presenter is busy. The switch
        // needs more: unlocked rows and a pilot state that has been read. So in the last case the
        // rows are open while the switch is disabled.
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<std::optional<bool>>("pilot");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("switchEnabled");
        QTest::newRow("serial, idle") << true << false << std::optional(true) << false << true;
        QTest::newRow("serial, busy") << true << true << std::optional(true) << true << false;
        QTest::newRow("demo") << false << false << std::optional(false) << true << false;
        QTest::newRow("pilot not read") << true << false << std::optional<bool>() << false << false;
    }
    void settingsLockedAndSwitch()
    {
        QFETCH(bool, writable);
        QFETCH(bool, busy);
        QFETCH(std::optional<bool>, pilot);
        QFETCH(bool, locked);
        QFETCH(bool, switchEnabled);
        DeviceState s;
        s.vhfSettingsWritable = writable;
        s.network.vhf.pilotEnabled = pilot;
        const VhfView v = vhfView(s, busy);
        QCOMPARE(v.rowsLocked, locked);
        QCOMPARE(v.pilotSwitchEnabled, switchEnabled);
        // A pilot state that was not read shows as off, and the disabled switch is what tells it
        // from a real off.
        QCOMPARE(v.pilotEnabled, pilot.value_or(false));
    }

    // ---- Maintenance

    void productRevision_data()
    {
        // A reported product revision wins and the PCB revision is ignored, as C over A shows.
        // When it is unknown the PCB decides: B gives "PROTO" and D gives "Unknown".
        QTest::addColumn<TwBrdRev>("product");
        QTest::addColumn<TwBrdRev>("pcb");
        QTest::addColumn<QString>("text");
        QTest::newRow("reported") << TwBrdRev::c << TwBrdRev::a << "C";
        QTest::newRow("not reported, PCB B") << TwBrdRev::unknown << TwBrdRev::b << "PROTO";
        QTest::newRow("not reported, PCB D") << TwBrdRev::unknown << TwBrdRev::d << "Unknown";
    }
    void productRevision()
    {
        QFETCH(TwBrdRev, product);
        QFETCH(TwBrdRev, pcb);
        QFETCH(QString, text);
        DeviceState s;
        s.unit.identity.productRevision = product;
        s.unit.identity.pcbRevision = pcb;
        QCOMPARE(valueOf(maintenanceView(s).identityRows, "Product revision"), text);
    }

    void optionsAndMemoryRows_data()
    {
        using O = TwFittedOptions;
        // Four memory rows are there whatever is fitted; VHF adds its four and PoE adds one. The
        // PoE row comes last even though its option is listed first, so the memory order does not
        // follow the option order. With nothing fitted the options still hold one entry, "-".
        QTest::addColumn<std::vector<O>>("options");
        QTest::addColumn<QStringList>("fitted");
        QTest::addColumn<QStringList>("memory");
        const QStringList base{"HEAP", "APP", "SVC_PORT", "BLE"};
        const QStringList vhf{"COMMS_DL", "COMMS_UL", "LMAC", "UMAC"};
        QTest::newRow("none fitted") << std::vector<O>{} << QStringList{"-"} << base;
        QTest::newRow("PoE and VHF") << std::vector<O>{O::poeCtrl, O::vhfPass}
                                     << QStringList{"POE controller", "VHF diagnostics"}
                                     << base + vhf + QStringList{"POE"};
        QTest::newRow("VHF") << std::vector<O>{O::vhfPass} << QStringList{"VHF diagnostics"} << base + vhf;
    }
    void optionsAndMemoryRows()
    {
        QFETCH(std::vector<TwFittedOptions>, options);
        QFETCH(QStringList, fitted);
        QFETCH(QStringList, memory);
        DeviceState s;
        s.unit.identity.fittedOptions = options;
        // The first counter belongs to the HEAP row. The others are left unread, so the next row
        // shows "-".
        s.unit.taskMemory.counts[0] = 1234;
        const MaintenanceView v = maintenanceView(s);
        QCOMPARE(v.fittedOptions, fitted);
        QCOMPARE(labelsOf(v.memoryRows), memory);
        QCOMPARE(v.memoryRows[0].value, QStringLiteral("1234"));
        QCOMPARE(v.memoryRows[1].value, QStringLiteral("-"));
        QCOMPARE(v.memoryRows[0].unit, std::optional<QString>(QStringLiteral("bytes")));
    }

    void identityAndOperations()
    {
        DeviceState s;
        DeviceIdentity &id = s.unit.identity;
        id.partNumber = QStringLiteral("MERLO-MX-V75");
        // The text shows the first five numbers as two-digit hex: 171 is AB, 205 is CD and 239 is
        // EF. The sixth, 16, does not appear.
        id.uniqueId = {1, 2, 171, 205, 239, 16};
        id.auxBoardType = TwAuxBrdType::led;
        id.deviceName = QStringLiteral("Tunnel");
        // 3725 = 1 x 3600 + 2 x 60 + 5. Minutes and seconds are padded to two digits, the hours
        // are not.
        s.unit.uptime = 3725;
        MaintenanceView v = maintenanceView(s);
        QCOMPARE(labelsOf(v.identityRows),
                 (QStringList{"Product type", "Product revision", "PCB revision", "Part number", "Serial number",
                              "Unique ID", "FW version", "AUX board type", "AUX board revision"}));
        QCOMPARE(valueOf(v.identityRows, "Unique ID"), QStringLiteral("01-02-AB-CD-EF"));
        QCOMPARE(valueOf(v.identityRows, "Serial number"), QStringLiteral("-"));
        QCOMPARE(valueOf(v.identityRows, "AUX board type"), QStringLiteral("LED"));
        // The device name has a field of its own and is not among the identity rows above.
        QCOMPARE(v.nameText, QStringLiteral("Tunnel"));
        QCOMPARE(valueOf(v.operationRows, "Uptime"), QStringLiteral("1h 02m 05s"));
        // The unit is present but made of four spaces, which is not the same as having no unit.
        QCOMPARE(v.operationRows[0].unit, std::optional<QString>(QStringLiteral("    ")));
        // Reloading the defaults is off in a fresh record and appears once maintenance operations
        // are allowed.
        QVERIFY(!v.reloadDefaultsShown);
        s.maintenanceOperationsAllowed = true;
        QVERIFY(maintenanceView(s).reloadDefaultsShown);
        s.unit.uptime.reset();
        QCOMPARE(valueOf(maintenanceView(s).operationRows, "Uptime"), QStringLiteral("-"));
    }
};

// These tests read values, texts and colours and open no window, so a core application is enough.
// A test that needs the clipboard or a window would have to switch to QTEST_MAIN.
QTEST_GUILESS_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
