// What the Amplifier, Network, VHF diagnostics and Maintenance screens show for a record:
// the rows per family, fitted option and state, and every text rule of those screens.

#include "screens/amplifierpresenter.h"
#include "screens/maintenancepresenter.h"
#include "screens/screencolours.h"
#include "screens/networkpresenter.h"
#include "screens/vhfpresenter.h"
#include "support/unitwords.h"

#include <QTest>

namespace {

// Keeps the rows in view order, so comparing the result with a list checks which rows exist, which
// are missing and their sequence, all at once.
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

// "label=value unit" per row, after a prefix.
void addRows(QStringList &out, const QString &prefix, const std::vector<InfoRow> &rows)
{
    // The space before the unit is written even when the row has no unit, so such a row ends in a
    // blank: "MAC address=00:1A:2B:3C:4D:5E ". The expected strings must carry that blank too.
    for (const auto &r : rows)
        out << prefix + r.label + QLatin1Char('=') + r.value + QLatin1Char(' ') + r.unit.value_or(QString());
}

// A record as a serial Ethernet unit leaves it after its first reads.
void ethernetUnit(DeviceState &s)
{
    // Fills the link, switch port 1 and its PoE entry, and leaves everything else at its defaults.
    // Tests start from this record and change one or two fields, so a difference in the view comes
    // from those fields. Changing a value here affects all the network tests below.
    EocInterface &eoc = s.network.ethernet.eoc1;
    eoc.macAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    eoc.ipAddress = {192, 168, 10, 21};
    eoc.prefixLength = 24;
    eoc.gateway = {192, 168, 10, 1};
    eoc.firmwareVersion = QStringLiteral("1.8.2");
    eoc.enabled = true;
    eoc.bandplan = TwEocBandplan::mhz100;
    // A receive speed above zero on an enabled link is what gives Status "Up" and the two speed
    // rows; eocWithoutSpeed() sets it to 0 to take them away.
    eoc.rxSpeed = 180;
    eoc.txSpeed = 165;
    EthernetSwitch &sw = s.network.ethernet.ethSwitch;
    sw.passThroughEnabled = true;
    // Slot 0 is shown as "Port 1". The second field is the link state, the one portRows() varies;
    // the other slots stay empty and produce no port in the view.
    sw.ports[0] = {true, true, false, TwEthSpeed::mbps1000};
    sw.poe[0] = {true, TwPoeDetection::good, 6.42};
}

} // namespace

// Lets a vector of options travel as a test column in optionsAndMemoryRows(). The macro
// specialises a Qt template, so it has to stand outside the class and outside the unnamed
// namespace.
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
        // The algorithm decides first: unknown, manual and shutdown are each tried with a position
        // that does not match and still give their own text. For pilot and auto the switch
        // position counts as well, and a pair that does not fit gives "-".
        QTest::addColumn<A>("algorithm");
        QTest::addColumn<P>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << A::unknown << P::auto_ << "-";
        QTest::newRow("manual") << A::manual << P::unknown << "Manual";
        QTest::newRow("shutdown") << A::shutdown << P::auto_ << "Shutdown";
        QTest::newRow("pilot at pilot") << A::pilot << P::pilot << "Pilot";
        // Pilot control with the switch at auto is a valid pair and gets its own text, while the
        // reverse pair, auto control with the switch at pilot, gives "-".
        QTest::newRow("pilot at auto") << A::pilot << P::auto_ << "Pilot (fallback)";
        QTest::newRow("pilot at manual") << A::pilot << P::manual << "-";
        QTest::newRow("auto at auto") << A::auto_ << P::auto_ << "Auto";
        QTest::newRow("auto at pilot") << A::auto_ << P::pilot << "-";
    }
    void modeText()
    {
        // QFETCH looks the column up by the variable's name and checks its type, so both must
        // match the addColumn calls exactly or the test aborts.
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
        QTest::addColumn<S>("state");
        QTest::addColumn<std::optional<double>>("power");
        QTest::addColumn<QString>("text");
        // One decimal is kept, rounded: 3.45 becomes "3.5".
        QTest::newRow("in range") << S::inRange << std::optional(3.45) << "3.5";
        // Outside the measuring range the value is the limit that was passed, so the text puts
        // "less than" or "more than" in front of it.
        QTest::newRow("low") << S::outOfRangeLow << std::optional(-10.0) << "less than -10.0";
        QTest::newRow("high 9.0") << S::outOfRangeHigh << std::optional(9.0) << "more than 9.0";
        // A value is present here and still must not be shown, because without a known state it
        // cannot be said whether it is a reading or a limit.
        QTest::newRow("unknown state") << S::unknown << std::optional(1.0) << "-";
        QTest::newRow("absent value") << S::inRange << std::optional<double>() << "-";
    }
    void rfPowerText()
    {
        QFETCH(TwRfPowerLastSampleStateEnum, state);
        QFETCH(std::optional<double>, power);
        QFETCH(QString, text);
        // The leading :: is required: inside the class the plain name finds this test slot, which
        // hides the free function under test.
        QCOMPARE(::rfPowerText(RfPowerReading{state, power}), text);
    }

    void gainRowsByAlgorithm_data()
    {
        using A = TwGainCtrlAlgorithmEnum;
        // The hidden flag matters for automatic control alone. Pilot control adds its target row
        // even with the flag set, and manual control stays at the three base rows even with it
        // cleared.
        QTest::addColumn<A>("algorithm");
        QTest::addColumn<bool>("beaconRowsHidden");
        QTest::addColumn<QStringList>("labels");
        const QStringList base{"Mode", "Downlink gain", "Uplink gain"};
        QTest::newRow("auto, beacon rows hidden") << A::auto_ << true << base;
        QTest::newRow("auto, beacon rows shown")
            << A::auto_ << false << base + QStringList{"Beacon target", "Beacon input level"};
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
        // Nothing but the algorithm is set in the record, so this also shows that the rows are
        // listed before their values have been read.
        QCOMPARE(labelsOf(amplifierView(s, beaconRowsHidden, false).gainRows), labels);
    }

    // Covers the presenter's own toggle, where gainRowsByAlgorithm() passes the flag by hand. The
    // beacon level comes from the VHF part of the record although the Amplifier screen shows it.
    void tappingTogglesBeaconRows()
    {
        DeviceState s;
        s.amplifier.gainControl.algorithm = TwGainCtrlAlgorithmEnum::auto_;
        s.amplifier.gainControl.beaconTarget = 5.0;
        s.network.vhf.beaconInputLevel = -21.26;
        AmplifierPresenter presenter;
        presenter.setDevice(&s);
        // A new presenter starts with the beacon rows hidden: three base rows, five after the
        // first toggle, three again after the second.
        QCOMPARE(presenter.view().gainRows.size(), std::size_t(3));
        presenter.toggleBeaconRows();
        // Rounded to one decimal: -21.26 becomes "-21.3".
        QCOMPARE(valueOf(presenter.view().gainRows, QStringLiteral("Beacon input level")), QStringLiteral("-21.3"));
        QCOMPARE(valueOf(presenter.view().gainRows, QStringLiteral("Beacon target")), QStringLiteral("5.0"));
        presenter.toggleBeaconRows();
        QCOMPARE(presenter.view().gainRows.size(), std::size_t(3));
    }

    // The row locks for two separate reasons, a unit that cannot be written and a change under
    // way, and each has its own reason text. An unlocked row has an empty reason. A floor that was
    // not read shows "-" but does not lock the row.
    void gainFloorRow_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("applying");
        QTest::addColumn<std::optional<double>>("floor");
        QTest::addColumn<std::optional<double>>("pending");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("pendingText");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("reason");
        QTest::newRow("serial") << true << false << std::optional(7.0) << std::optional<double>() << "7.0"
                                << "" << false << "";
        QTest::newRow("demo") << false << false << std::optional(-30.0) << std::optional<double>() << "-30.0"
                              << "" << true << "read-only on a demo unit";
        // While a change is applied the old and the new value are both available: 7.0 stays the
        // current text until the unit's value is read again, and 2.5 is the pending one.
        QTest::newRow("applying") << true << true << std::optional(7.0) << std::optional(2.5) << "7.0"
                                  << "2.5" << true << "applying changes";
        QTest::newRow("not read") << true << false << std::optional<double>() << std::optional<double>() << "-"
                                  << "" << false << "";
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
        QFETCH(QString, reason);
        DeviceState s;
        s.gainSettingsWritable = writable;
        s.amplifier.gainControl.downlink.gainFloor = floor;
        s.amplifier.gainControl.downlink.pendingGainFloor = pending;
        // The beacon flag is fixed here since it plays no part in the gain floor fields compared
        // below.
        const AmplifierView v = amplifierView(s, true, applying);
        QCOMPARE(v.gainFloorText, current);
        QCOMPARE(v.pendingGainFloorText, pendingText);
        QCOMPARE(v.gainFloorLocked, locked);
        QCOMPARE(v.gainFloorLockReason, reason);
    }

    void chartStylesAndBands()
    {
        DeviceState s;
        // Four thresholds give four bands, not five. The first band ends at -1.5 and the second at
        // 5.5, so 2.5 is not the end of the second band. The outer edges are the fixed -11 and 11,
        // independent of the thresholds.
        s.amplifier.thresholds = {-1.5, 2.5, 5.5, 9.0};
        applyAmplifierHistoryStyles(s);
        QCOMPARE(s.gainHistory.colour(kDownlinkSeries), std::optional(HistoryRecord::Argb{0xFFF44336}));
        QCOMPARE(s.gainHistory.width(kDownlinkSeries), 3.0);
        QCOMPARE(s.gainHistory.colour(kUplinkSeries), std::optional(HistoryRecord::Argb{0xFF00BCD4}));
        QCOMPARE(s.rfPowerHistory.colour(kOutputDownlinkSeries), std::optional(HistoryRecord::Argb{0xFF002D72}));
        const auto &bands = s.rfPowerHistory.bands();
        QCOMPARE(bands.size(), std::size_t(4));
        QCOMPARE(bands[0].from, -11.0);
        QCOMPARE(bands[0].to, -1.5);
        QCOMPARE(bands[1].to, 5.5);
        // rgb() reports the colour as opaque whatever its alpha, so this compares the hue alone;
        // the transparency has its own check below.
        QCOMPARE(fromArgb(bands[2].colour).rgb(), QColor::fromRgba(0xFFF57F17).rgb());
        QCOMPARE(bands[3].to, 11.0);
        // 0.30 × 255 = 76.5, which rounds to 77.
        QCOMPARE(fromArgb(bands[1].colour).alpha(), 77); // 30 %
        // Without all four thresholds the bands stay as they were.
        s.amplifier.thresholds.t4.reset();
        // Emptied first because the call above has already set four bands. If they were left in
        // place, a second call that set them again would look the same as one that did nothing.
        s.rfPowerHistory.setBands({});
        applyAmplifierHistoryStyles(s);
        QVERIFY(s.rfPowerHistory.bands().empty());
    }

    // ---- Every screen of this file from the words of unitwords.h, written from what the words mean

    void everyRowFromTheUnitsWords_data()
    {
        // The expected lines are compared as one ordered list with what the test function
        // collects: Amplifier or Network first, then VHF, then Maintenance. A row added to,
        // removed from or moved within one of these views needs the same change here, at the same
        // position.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("rows");
        for (const QString &family : unitwords::familyNames()) {
            // This family gets the Network rows in place of the Amplifier rows and has one more
            // memory row. The other two families differ from each other in the Maintenance
            // identity and name alone.
            const bool tk2 = family == QLatin1String("tk2Sv2");
            const bool mx2 = family == QLatin1String("mx2");
            QStringList rows;
            if (!tk2) {
                rows << "Amplifier: Mode=Auto "
                     << "Amplifier: Downlink gain=15.3 dB"
                     << "Amplifier: Uplink gain=-2.4 dB"
                     << "Amplifier: Beacon target=-62.0 dBm"
                     << "Amplifier: Beacon input level=-47.3 dBm"
                     << "Amplifier: Input (downlink)=-31.7 dBm"
                     << "Amplifier: Output (downlink)=more than 14.2 dBm"
                     << "Amplifier: gain floor -8.5";
            } else {
                // The three ports cover different cases: port 1 has link and power, port 2 has no
                // link and so no Speed row, and port 3 has link but a failed PoE detection and so
                // no "Power out" row.
                rows << "Network: MAC address=00:1A:2B:3C:4D:5E "
                     << "Network: IP address=192.168.10.21/24 "
                     << "Network: Gateway=192.168.10.1 "
                     << "Network: VLANs enabled=No "
                     << "Network: ETH pass-through enabled=Yes "
                     << "Network: FW version=1.8.2 "
                     << "Network: Bandplan=100 MHz"
                     << "Network: Enabled=Yes "
                     << "Network: Status=Up "
                     << "Network: RX Speed=180 Mbps"
                     << "Network: TX Speed=165 Mbps"
                     << "Network: Port 1: Link=Up "
                     << "Network: Port 1: Speed=1000 Mbps"
                     << "Network: Port 1: PoE=On "
                     << "Network: Port 1: Power out=6.42 W"
                     << "Network: Port 2: Link=- "
                     << "Network: Port 2: PoE=Short circuit "
                     << "Network: Port 3: Link=Up "
                     << "Network: Port 3: Speed=100 Mbps"
                     << "Network: Port 3: PoE=RSIG too high ";
            }
            // Downlink 145.1625 + 37 × 0.0125; uplink 155.2750 + 205 × 0.0125; pilot 155.2750 + 1234 × 0.0125.
            rows << "VHF: chip UPLINK PILOT"
                 << "VHF: Beacon input level=-47.3 dBm"
                 << "VHF: Downlink=145.6250 MHz"
                 << "VHF: Uplink=157.8375 MHz"
                 << "VHF: TX power 12.5, pilot on at 170.7000";
            // The first literal is made a QString because two character pointers cannot be added,
            // and the conditional needs its parentheses because + binds tighter than ?:.
            rows << QString("Maintenance: Product type=")
                        + (tk2   ? "FourWay2 "
                           : mx2 ? "Coaxer2 "
                                 : "Coaxer ")
                 << QString("Maintenance: Product revision=") + (tk2 ? "PROTO " : "B ")
                 << QString("Maintenance: PCB revision=") + (tk2 ? "B " : "C ")
                 << QString("Maintenance: Part number=")
                        + (tk2   ? "MERLO-TK2-POE "
                           : mx2 ? "MERLO-MX2-V75 "
                                 : "MERLO-MX-V75 ")
                 << QString("Maintenance: Serial number=")
                        + (tk2   ? "TK0007 "
                           : mx2 ? "MX2-0815 "
                                 : "BD0042 ")
                 << QString("Maintenance: Unique ID=") + (tk2 ? "01-02-03-04-05 " : "3C-71-BF-12-4A ")
                 << "Maintenance: FW version=2.4.1 "
                 << QString("Maintenance: AUX board type=") + (tk2 ? "Ethernet (1 x EoC, 4 x RJ45) " : "LED ")
                 << QString("Maintenance: AUX board revision=") + (tk2 ? "A " : "B ")
                 << QString("Maintenance: options ") + (tk2 ? "POE controller, VHF diagnostics" : "VHF diagnostics")
                 << QString("Maintenance: name ")
                        + (tk2   ? "Platform_2_north"
                           : mx2 ? "Shaft_4_level_2"
                                 : "Tunnel_A_bay_3")
                 << "Maintenance: Uptime=1d, 3h 46m 40s     "
                 << "Maintenance: HEAP=23456 bytes"
                 << "Maintenance: APP=1200 bytes"
                 << "Maintenance: SVC_PORT=912 bytes"
                 << "Maintenance: BLE=3408 bytes"
                 << "Maintenance: COMMS_DL=2100 bytes"
                 << "Maintenance: COMMS_UL=2200 bytes"
                 << "Maintenance: LMAC=1500 bytes"
                 << "Maintenance: UMAC=1600 bytes";
            // The POE task row goes with the PoE controller option, which this family alone lists
            // among its options above, and it comes after the VHF tasks.
            if (tk2)
                rows << "Maintenance: POE=800 bytes";
            QTest::newRow(qPrintable(family)) << family << rows;
        }
    }
    // Runs a family's raw words through the decoder into a record and then through every view, so
    // a fault in either step shows up as a wrong line.
    void everyRowFromTheUnitsWords()
    {
        QFETCH(QString, family);
        DeviceState s;
        // Decoding also sets the family in the record, and the branch below relies on that, not on
        // the test's name for it. A family decoded wrongly would therefore bring up the wrong
        // screen's rows and fail the comparison.
        unitwords::decodeAll(unitwords::familyNamed(family), s);
        QStringList rows;
        if (s.family != TwProductFamilyEnum::tk2Sv2) {
            // The first flag is false so that the two beacon rows appear; these words select
            // automatic control, the one mode that has them.
            const AmplifierView a = amplifierView(s, false, false);
            addRows(rows, QStringLiteral("Amplifier: "), a.gainRows);
            addRows(rows, QStringLiteral("Amplifier: "), a.rfPowerRows);
            // The gain floor is a separate field of the view, not one of its rows, so it gets a
            // line of its own here. The VHF settings, fitted options and device name below are
            // handled the same way.
            rows << QStringLiteral("Amplifier: gain floor ") + a.gainFloorText;
        } else {
            const NetworkView n = networkView(s);
            addRows(rows, QStringLiteral("Network: "), n.configRows);
            addRows(rows, QStringLiteral("Network: "), n.eocRows);
            // The port title goes into the prefix because labels such as "Link" repeat for each
            // port and would otherwise not tell which port a line belongs to.
            for (const auto &port : n.ports)
                addRows(rows, QStringLiteral("Network: ") + port.title + QStringLiteral(": "), port.rows);
        }
        const VhfView v = vhfView(s, false);
        rows << QStringLiteral("VHF: chip ") + v.statusChip.text;
        addRows(rows, QStringLiteral("VHF: "), v.networkRows);
        addRows(rows, QStringLiteral("VHF: "), v.frequencyRows);
        // One arg() call with all three texts fills the places in a single pass, so a text that
        // happened to contain a percent sign and a digit would not be replaced again.
        rows << QStringLiteral("VHF: TX power %1, pilot %2 at %3")
                    .arg(v.txPowerText, v.pilotEnabled ? QStringLiteral("on") : QStringLiteral("off"),
                         v.pilotFrequencyText);
        const MaintenanceView m = maintenanceView(s);
        addRows(rows, QStringLiteral("Maintenance: "), m.identityRows);
        rows << QStringLiteral("Maintenance: options ") + m.fittedOptions.join(QStringLiteral(", "))
             << QStringLiteral("Maintenance: name ") + m.nameText;
        addRows(rows, QStringLiteral("Maintenance: "), m.operationRows);
        addRows(rows, QStringLiteral("Maintenance: "), m.memoryRows);
        // QTEST compares with the column directly. A QFETCH of "rows" would declare a second
        // variable with the name of the list built above.
        QTEST(rows, "rows");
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
        QCOMPARE(valueOf(v.configRows, "MAC address"), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(valueOf(v.configRows, "IP address"), QStringLiteral("192.168.10.21/24"));
        // ethernetUnit() does not touch the VLAN setting, so "No" is what a record shows by
        // default.
        QCOMPARE(valueOf(v.configRows, "VLANs enabled"), QStringLiteral("No"));
        QCOMPARE(valueOf(v.configRows, "ETH pass-through enabled"), QStringLiteral("Yes"));
        QCOMPARE(labelsOf(v.eocRows), (QStringList{"Bandplan", "Enabled", "Status", "RX Speed", "TX Speed"}));
        // valueOf() leaves the unit out; the full row reads "100 MHz", as the test of the units'
        // words checks.
        QCOMPARE(valueOf(v.eocRows, "Bandplan"), QStringLiteral("100"));
        QCOMPARE(valueOf(v.eocRows, "Status"), QStringLiteral("Up"));
        QCOMPARE(valueOf(v.eocRows, "TX Speed"), QStringLiteral("165"));
        // Slots without data give no entry at all, so the list holds the one port that was filled.
        QCOMPARE(v.ports.size(), std::size_t(1));
        QCOMPARE(v.ports[0].title, QStringLiteral("Port 1"));
        QCOMPARE(labelsOf(v.ports[0].rows), (QStringList{"Link", "Speed", "PoE", "Power out"}));
        QCOMPARE(valueOf(v.ports[0].rows, "Power out"), QStringLiteral("6.42"));
    }

    // An address of six zeros marks the whole interface as unknown. The IP address, speeds and
    // port data are still in the record, yet every list must come out empty.
    void allZeroMacIsUnknown()
    {
        DeviceState s;
        ethernetUnit(s);
        s.network.ethernet.eoc1.macAddress = {0, 0, 0, 0, 0, 0};
        const NetworkView v = networkView(s);
        QVERIFY(v.unknown);
        QVERIFY(v.configRows.empty() && v.eocRows.empty() && v.ports.empty());
    }

    void absentMacOctetAndAddresses()
    {
        DeviceState s;
        ethernetUnit(s);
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
        // Zero receive speed alone removes both speed rows, even though the transmit speed is
        // still 165, and turns Status into "-". Disabling the link as well removes the Status row
        // too.
        s.network.ethernet.eoc1.rxSpeed = 0;
        QCOMPARE(labelsOf(networkView(s).eocRows), (QStringList{"Bandplan", "Enabled", "Status"}));
        QCOMPARE(valueOf(networkView(s).eocRows, "Status"), QStringLiteral("-"));
        s.network.ethernet.eoc1.enabled = false;
        QCOMPARE(labelsOf(networkView(s).eocRows), (QStringList{"Bandplan", "Enabled"}));
    }

    void portRows_data()
    {
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<bool>("poe");
        QTest::addColumn<TwPoeDetection>("detection");
        QTest::addColumn<std::optional<double>>("power");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("powerText");
        QTest::addColumn<QString>("poeText");
        // PoE is reported independently of the link, so a fault such as a short circuit stays
        // visible on a port with no link.
        QTest::newRow("link down, short circuit") << false << true << TwPoeDetection::shortCircuit
                                                  << std::optional<double>() << QStringList{"Link", "PoE"} << "<none>"
                                                  << "Short circuit";
        // The good detection and the 3.0 W are there to be ignored: with PoE disabled neither row
        // may appear.
        QTest::newRow("link up, no PoE") << true << false << TwPoeDetection::good << std::optional(3.0)
                                         << QStringList{"Link", "Speed"} << "<none>"
                                         << "<none>";
        QTest::newRow("good with power") << true << true << TwPoeDetection::good << std::optional(3.1)
                                         << QStringList{"Link", "Speed", "PoE", "Power out"} << "3.10"
                                         << "On";
        // An absent power shows "-", not "NaN".
        QTest::newRow("good, power absent") << true << true << TwPoeDetection::good << std::optional<double>()
                                            << QStringList{"Link", "Speed", "PoE", "Power out"} << "-"
                                            << "On";
        // An open circuit counts as nothing to report, so the row stays with "-" and not with a
        // fault text like the cases that follow.
        QTest::newRow("open circuit") << true << true << TwPoeDetection::openCircuit << std::optional<double>()
                                      << QStringList{"Link", "Speed", "PoE"} << "<none>"
                                      << "-";
        QTest::newRow("RSIG too low") << true << true << TwPoeDetection::rsigTooLow << std::optional<double>()
                                      << QStringList{"Link", "Speed", "PoE"} << "<none>"
                                      << "RSIG too low";
        QTest::newRow("RSIG too high") << true << true << TwPoeDetection::rsigTooHigh << std::optional<double>()
                                       << QStringList{"Link", "Speed", "PoE"} << "<none>"
                                       << "RSIG too high";
        QTest::newRow("voltage out of range")
            << true << true << TwPoeDetection::voltageOutOfRange << std::optional<double>()
            << QStringList{"Link", "Speed", "PoE"} << "<none>"
            << "Voltage out of range";
        QTest::newRow("conn check invalid")
            << true << true << TwPoeDetection::connCheckInvalid << std::optional<double>()
            << QStringList{"Link", "Speed", "PoE"} << "<none>"
            << "Conn check invalid";
        QTest::newRow("refer to channel") << true << true << TwPoeDetection::referToChannel << std::optional<double>()
                                          << QStringList{"Link", "Speed", "PoE"} << "<none>"
                                          << "Refer to channel";
        QTest::newRow("unknown") << true << true << TwPoeDetection::unknown << std::optional<double>()
                                 << QStringList{"Link", "Speed", "PoE"} << "<none>"
                                 << "Unknown";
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
        // Port 1 from ethernetUnit() is cleared so that slot 2 is the only port left. Its title
        // must still be "Port 3", slot number plus one, and not its place in the list.
        s.network.ethernet.ethSwitch.ports[0] = {};
        s.network.ethernet.ethSwitch.poe[0] = {};
        s.network.ethernet.ethSwitch.ports[2] = {true, linkUp, false, TwEthSpeed::mbps100};
        s.network.ethernet.ethSwitch.poe[2] = {poe, detection, power};
        const NetworkView v = networkView(s);
        QCOMPARE(v.ports.size(), std::size_t(1));
        QCOMPARE(v.ports[0].title, QStringLiteral("Port 3"));
        QCOMPARE(labelsOf(v.ports[0].rows), labels);
        QCOMPARE(valueOf(v.ports[0].rows, "Link"), linkUp ? QStringLiteral("Up") : QStringLiteral("-"));
        QCOMPARE(valueOf(v.ports[0].rows, "Power out"), powerText);
        QTEST(valueOf(v.ports[0].rows, "PoE"), "poeText");
    }

    // ---- VHF diagnostics

    void frequencies()
    {
        // A frequency is base plus channel × 12.5 kHz, held in Hz and shown in MHz with four
        // decimals. Downlink: 160 MHz + 400 × 0.0125 = 165.0000. Pilot, on the uplink base: 150
        // MHz + 2 × 0.0125 = 150.0250.
        DeviceState s;
        VhfNetwork &vhf = s.network.vhf;
        vhf.downlinkBaseFrequency = 160e6;
        vhf.downlinkChannel = 400;
        vhf.uplinkBaseFrequency = 150e6;
        vhf.pilotChannel = 2;
        VhfView v = vhfView(s, false);
        QCOMPARE(valueOf(v.frequencyRows, "Downlink"), QStringLiteral("165.0000"));
        // The uplink base is known but no uplink channel has been set, and one without the other
        // gives "-" instead of the bare base frequency.
        QCOMPARE(valueOf(v.frequencyRows, "Uplink"), QStringLiteral("-"));
        QCOMPARE(v.pilotFrequencyText, QStringLiteral("150.0250"));
        QVERIFY(v.pilotFrequencyShown);
        vhf.pendingPilotChannel = 3;
        // The view is a snapshot, so it is built again after each change to the record. The
        // pending channel uses the same base: 150 MHz + 3 × 0.0125.
        QCOMPARE(vhfView(s, false).pendingPilotFrequencyText, QStringLiteral("150.0375"));
        // Without the uplink base no channel can be turned into a frequency, so the pilot
        // frequency is hidden altogether, although its channel is still known.
        vhf.uplinkBaseFrequency.reset();
        v = vhfView(s, false);
        QVERIFY(!v.pilotFrequencyShown);
    }

    void beaconRowOnlyWhileTracking_data()
    {
        QTest::addColumn<TwNbNetworkState>("state");
        QTest::addColumn<int>("rows");
        // The level is set in each case, so the network state alone decides. The beacon row is the
        // only one in this list, which makes the row count enough to test it.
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
        s.network.vhf.beaconInputLevel = -42.0;
        QCOMPARE(int(vhfView(s, false).networkRows.size()), rows);
    }

    void settingsLockedAndSwitch_data()
    {
        // The rows lock when the unit is not writable or a change is under way. The switch needs
        // more: it is also disabled while the pilot state has not been read, since there is
        // nothing yet to switch from, although the rows stay open then.
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<std::optional<bool>>("pilot");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("switchEnabled");
        QTest::addColumn<QString>("reason");
        QTest::newRow("serial, idle") << true << false << std::optional(true) << false << true << "";
        QTest::newRow("serial, busy") << true << true << std::optional(true) << true << false << "applying changes";
        QTest::newRow("demo") << false << false << std::optional(false) << true << false << "read-only on a demo unit";
        QTest::newRow("pilot not read") << true << false << std::optional<bool>() << false << false << "";
    }
    void settingsLockedAndSwitch()
    {
        QFETCH(bool, writable);
        QFETCH(bool, busy);
        QFETCH(std::optional<bool>, pilot);
        QFETCH(bool, locked);
        QFETCH(bool, switchEnabled);
        QFETCH(QString, reason);
        DeviceState s;
        s.vhfSettingsWritable = writable;
        s.network.vhf.pilotEnabled = pilot;
        const VhfView v = vhfView(s, busy);
        QCOMPARE(v.rowsLocked, locked);
        QCOMPARE(v.rowsLockReason, reason);
        QCOMPARE(v.pilotSwitchEnabled, switchEnabled);
        // A state that was not read is shown as off; the disabled switch is what sets it apart
        // from a pilot that really is off.
        QCOMPARE(v.pilotEnabled, pilot.value_or(false));
    }

    // ---- Maintenance

    void productRevision_data()
    {
        // A reported product revision wins whatever the PCB revision is. Without one, the PCB
        // revision is used as a hint: B gives "PROTO", while D gives "Unknown".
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
        // Four memory rows are there for each unit, and the options add their own tasks after
        // them: VHF four rows, then PoE one. With no options the fitted list holds a single "-" so
        // that the screen has something to show.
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
        // Count 0 is the HEAP row. The others are left unread to show that a row follows from the
        // options and not from its value: APP is listed with "-".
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
        // Six bytes are stored and five are shown, as two-digit hexadecimal: 171, 205 and 239
        // become AB, CD and EF, and the last byte, 16, does not appear.
        id.uniqueId = {1, 2, 171, 205, 239, 16};
        id.auxBoardType = TwAuxBrdType::led;
        id.deviceName = QStringLiteral("Tunnel");
        // 3725 s = 3600 + 2 × 60 + 5, shown as "1h 02m 05s": minutes and seconds are padded to two
        // digits, the hour is not, and no day part appears below one day.
        s.unit.uptime = 3725;
        MaintenanceView v = maintenanceView(s);
        QCOMPARE(labelsOf(v.identityRows),
                 (QStringList{"Product type", "Product revision", "PCB revision", "Part number", "Serial number",
                              "Unique ID", "FW version", "AUX board type", "AUX board revision"}));
        QCOMPARE(valueOf(v.identityRows, "Unique ID"), QStringLiteral("01-02-AB-CD-EF"));
        QCOMPARE(valueOf(v.identityRows, "Serial number"), QStringLiteral("-"));
        QCOMPARE(valueOf(v.identityRows, "AUX board type"), QStringLiteral("LED"));
        QCOMPARE(v.nameText, QStringLiteral("Tunnel"));
        QCOMPARE(valueOf(v.operationRows, "Uptime"), QStringLiteral("1h 02m 05s"));
        // The unit is four blanks, not an absent one. Together with the separating space of
        // addRows() this gives the five blanks at the end of the Uptime line expected above.
        QCOMPARE(v.operationRows[0].unit, std::optional<QString>(QStringLiteral("    ")));
        // Reloading defaults is off until the record allows maintenance operations, so a record
        // nobody has filled does not offer it.
        QVERIFY(!v.reloadDefaultsShown);
        s.maintenanceOperationsAllowed = true;
        QVERIFY(maintenanceView(s).reloadDefaultsShown);
        s.unit.uptime.reset();
        QCOMPARE(valueOf(maintenanceView(s).operationRows, "Uptime"), QStringLiteral("-"));
    }
};

// The views yield texts, flags and colours and no widgets, so a core application without a window
// system is enough. The moc include after it is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestSettingsScreens)
#include "test_settingsscreens.moc"
