// The simulated unit: its registers decode back to its values through the tool's register
// map, it keeps writes, refuses addresses it does not have, records what it received, speaks
// the line framing, and each fault does what it says.

#include "link/rupframe.h"
#include "link/slipcodec.h"
#include "model/settingvalidators.h"
#include "registerlayout.h"
#include "unitsimfixture.h"

#include <QtTest>
#include <cmath>
#include <functional>
#include <set>

using namespace UnitSimTest;

using StateCheck = std::function<bool(const DeviceState &)>;
// These let the types travel through the QVariant columns of the data tables. They need global
// scope and must come before the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(StateCheck)
Q_DECLARE_METATYPE(UnitFamily)
Q_DECLARE_METATYPE(AlarmScene)
Q_DECLARE_METATYPE(Bytes)

namespace {

// Every data frame in a stream of line bytes, decoded; frames that fail to decode are counted.
struct LineFrames
{
    // In the order they came on the line, so a test can check how the sequence numbers run on.
    std::vector<RupFrame> frames;
    // Counted rather than thrown away, since the garbage test expects an exact number of broken
    // frames.
    int invalid = 0;
};

// Starts with a new decoder on each call, so a frame split over two calls would not be joined;
// callers pass the whole output of receiveBytes() or frameMessage().
LineFrames splitLine(const Bytes &bytes)
{
    LineFrames out;
    SlipCodec slip;
    // The codec calls this once for each complete frame it finds between END markers.
    slip.decode(bytes, [&](const Bytes &frame) {
        try {
            // Decoding throws on a damaged frame. Catching it inside the callback lets the frames
            // behind it still be read.
            out.frames.push_back(decodeRupFrame(frame));
        } catch (const std::exception &) {
            ++out.invalid;
        }
    });
    return out;
}

// Wraps a PDU the way the tool does: channel byte first, then header and CRC, then the line
// escaping with its END bytes. Sequence 0 with the identity read gives the 14 bytes written out in
// framingRoundTripOfTheToolsExample().
Bytes lineRequest(const Bytes &pdu, std::uint8_t sequence)
{
    return SlipCodec::encode(encodeDataFrame(modbusMessage(pdu), sequence));
}

// Five bytes, 04 00 00 00 16: read 22 input registers from address 0. There is no channel byte, so
// it suits askUnit() as it is, and lineRequest() adds the rest for the line.
const Bytes kReadIdentityPdu = encodeRequest(ModbusFunctionCodeEnum::readInputRegisters, RegisterReadRequest{0, 22});

// Shared by the tests that run once per family. It has to be called from a _data function, and a
// test using it must fetch the column under the name "family".
void addFamilyRows()
{
    QTest::addColumn<UnitFamily>("family");
    QTest::newRow("bda") << UnitFamily::bda;
    QTest::newRow("tk2Sv2") << UnitFamily::tk2Sv2;
    QTest::newRow("mx2") << UnitFamily::mx2;
}

} // namespace

// Drives the simulator in the test process at three levels: Modbus PDUs through askUnit() and
// request(), channel messages through handleMessage(), and raw line bytes through receiveBytes().
// What comes back is mostly read with the tool's own decoders, so the two sides check each other.
// Each test function builds its own simulator. Its clock moves only by tick(), which lets tests
// pass through restarts and minutes of alarms without waiting, but also means that a restarting
// unit stays silent until the test ticks it on.
class TestUnitSimulator : public QObject
{
    Q_OBJECT

private slots:
    void identityDecodesToTheProfile_data() { addFamilyRows(); }
    void identityDecodesToTheProfile()
    {
        QFETCH(UnitFamily, family);
        UnitSimulator sim(family);
        const UnitProfile &p = sim.profile();
        DeviceState state;
        // Reads the unit's registers into one state through the tool's decoders. It needs a unit
        // that answers, so a test that causes a restart ticks past it first.
        readState(sim, state);

        // Indexed by the number of the UnitFamily value, so the entries must stand in the order
        // bda, tk2Sv2, mx2. The same goes for expectedOptions below.
        const TwProductFamilyEnum expectedFamily[] = {TwProductFamilyEnum::bda, TwProductFamilyEnum::tk2Sv2,
                                                      TwProductFamilyEnum::mx2};
        QCOMPARE(state.family, expectedFamily[int(family)]);
        const DeviceIdentity &id = state.unit.identity;
        QCOMPARE(id.partNumber, p.partNumber);
        QCOMPARE(id.serialNumber, p.serialNumber);
        // Written out instead of taken from the profile, so that a change of the default version
        // is noticed.
        QCOMPARE(id.firmwareVersion, QStringLiteral("2.4.1"));
        QCOMPARE(id.uniqueId.size(), std::size_t(6));
        for (std::size_t i = 0; i < 6; ++i)
            QCOMPARE(id.uniqueId[i], p.uniqueId[i]);
        QCOMPARE(id.pcbRevision, TwBrdRev::c);
        QCOMPARE(id.productRevision, TwBrdRev::b);
        using O = TwFittedOptions;
        const std::vector<O> expectedOptions[] = {{}, {O::poeCtrl, O::vhfPass}, {O::vhfPass}};
        QCOMPARE(id.fittedOptions, expectedOptions[int(family)]);
        QCOMPARE(enumCode(id.auxBoardType), p.auxBoardType);
        QCOMPARE(id.mainPowerSource, TwMainPowerSource::main);
        QCOMPARE(id.deviceName, p.deviceName);
        // No tick has run yet, so the unit has only just started.
        QCOMPARE(state.unit.uptime, qint64(0));
        QCOMPARE(state.unit.taskMemory.counts[0], qint64(23456));
    }

    void statusBlocksDecodeToTheReadings_data() { addFamilyRows(); }
    void statusBlocksDecodeToTheReadings()
    {
        QFETCH(UnitFamily, family);
        UnitSimulator sim(family);
        // The alarm stands from 30 to 50 s of each minute, so 35 lies inside that span.
        sim.tick(35.0); // into the part of the minute where the cycling alarm stands
        const UnitReadings &r = sim.readings();
        const UnitProfile &p = sim.profile();
        DeviceState state;
        readState(sim, state);

        QCOMPARE(state.unit.uptime, qint64(35));
        // The register holds tenths, so the unrounded reading has to be brought to the same step
        // before an exact comparison. The other measured values follow suit, each with the factor
        // of its register: 100 for the line voltage, 1000 for the current.
        QCOMPARE(*state.unit.environment.temperature, std::round(r.temperature * 10) / 10);
        QCOMPARE(state.unit.environment.humidity.has_value(), p.hasHumiditySensor);

        const SupplyRails &rails = state.unit.rails;
        QCOMPARE(*rails.lineVoltage, std::round(r.lineVoltage * 100) / 100);
        QCOMPARE(*rails.passCurrent, std::round(r.passCurrent * 1000) / 1000);
        // Makes sure that the comparison above ran on a negative number, and so covers the sign of
        // the register too.
        QVERIFY(*rails.passCurrent < 0);
        QCOMPARE(*rails.majorSmpsVoltage, 12.04);

        const VhfNetwork &vhf = state.network.vhf;
        QCOMPARE(*vhf.downlinkBaseFrequency, 150.0e6);
        QCOMPARE(*vhf.uplinkBaseFrequency, 155.0e6);
        QCOMPARE(vhf.networkState, TwNbNetworkState::tracking);
        QCOMPARE(*vhf.connected, true);
        QCOMPARE(*vhf.txPowerMinimum, -10.0);
        QCOMPARE(*vhf.txPower, 10.0);
        QCOMPARE(*vhf.pilotEnabled, true);
        QCOMPARE(*vhf.pilotChannel, 200);

        const GainControl &gain = state.amplifier.gainControl;
        QCOMPARE(gain.switchPosition, TwGainCtrlSwPosEnum::auto_);
        QCOMPARE(*gain.downlink.gain, std::round(r.downlinkGain * 10) / 10);
        QCOMPARE(*gain.downlink.invalid, false);
        QCOMPARE(*gain.downlink.gainFloor, 10.0);
        QCOMPARE(*gain.beaconTarget, -60.0);
        QCOMPARE(state.amplifier.rfPower.output.lastSampleState, TwRfPowerLastSampleStateEnum::inRange);
        QCOMPARE(*state.amplifier.rfPower.output.power, std::round(r.outputPower * 10) / 10);
        QCOMPARE(*state.amplifier.thresholds.t4, 9.0);

        const AlarmSummary &alarms = state.unit.alarms;
        QCOMPARE(*alarms.active[0], true);
        QCOMPARE(*alarms.majorPresent, true);
        QCOMPARE(alarms.entries[0].type, TwAlarmType::agcLevelFault);
        QCOMPARE(*alarms.entries[0].diagnosticCode, 3);
        // The alarm came up at 30 s or later, so at 35 s no full ten seconds have passed, and the
        // age counts in tens.
        QCOMPARE(*alarms.entries[0].age, qint64(0));

        const BleModule &ble = state.network.ble;
        QCOMPARE(*ble.blePresent, p.blePresent);
        QCOMPARE(*ble.beaconTxPower, -5);
        QCOMPARE(*ble.beacon.advertisingInterval, 1000);
        QCOMPARE(*ble.beacon.uuid[15], 0x3E);

        const EthernetStatus &eth = state.network.ethernet;
        // Checked for each family, also where the answer is no; the port, PoE and EoC values below
        // mean something only on a unit that has the hardware.
        QCOMPARE(*eth.ethSwitch.ethernetPresent, p.ethernetPresent);
        if (p.ethernetPresent) {
            QCOMPARE(eth.ethSwitch.ports[0].speed, TwEthSpeed::mbps1000);
            QCOMPARE(*eth.ethSwitch.ports[2].linkUp, false);
            QCOMPARE(eth.ethSwitch.poe[0].detection, TwPoeDetection::good);
            // Compared with a margin, unlike its neighbours: anything from 6.37 to 6.47 will do.
            QVERIFY(qAbs(*eth.ethSwitch.poe[0].powerOut - 6.42) < 0.05);
            QCOMPARE(eth.eoc1.firmwareVersion, QStringLiteral("1.8.2"));
            QCOMPARE(*eth.eoc1.ipAddress[0], 192);
            QCOMPARE(*eth.eoc1.prefixLength, 24);
            QCOMPARE(eth.eoc1.bandplan, TwEocBandplan::mhz100);
            QCOMPARE(*eth.eoc1.rxSpeed, 180);
            // The PoE output short of voltage, raised long ago.
            QCOMPARE(alarms.entries[1].type, TwAlarmType::poeFault);
            // The age has run to the end of its counter, unlike the fresh alarm in entry 0.
            QCOMPARE(*alarms.entries[1].ageSaturated, true);
            QCOMPARE(*alarms.minorPresent, true);
        }
    }

    // What the alarm summary says in each scene, 35 s into the minute where the usual
    // coming-and-going alarm stands; the tk2Sv2 unit alone has a PoE output with its minor alarm.
    void alarmScenes_data()
    {
        QTest::addColumn<UnitFamily>("family");
        QTest::addColumn<AlarmScene>("scene");
        // For example "C-m" means critical and minor present, but no major.
        QTest::addColumn<QString>("present"); // critical, major, minor present, as "c m n" letters
        QTest::newRow("bda usual") << UnitFamily::bda << AlarmScene::usual << "-M-";
        QTest::newRow("tk2Sv2 usual") << UnitFamily::tk2Sv2 << AlarmScene::usual << "-Mm";
        QTest::newRow("bda none") << UnitFamily::bda << AlarmScene::none << "---";
        QTest::newRow("tk2Sv2 none") << UnitFamily::tk2Sv2 << AlarmScene::none << "---";
        // The critical scene takes the place of the usual major alarm and does not add to it, so
        // the M is missing. The minor PoE alarm of the tk2Sv2 unit stays, as its row shows.
        QTest::newRow("bda critical") << UnitFamily::bda << AlarmScene::critical << "C--";
        QTest::newRow("tk2Sv2 critical") << UnitFamily::tk2Sv2 << AlarmScene::critical << "C-m";
        QTest::newRow("mx2 critical") << UnitFamily::mx2 << AlarmScene::critical << "C--";
    }
    void alarmScenes()
    {
        QFETCH(UnitFamily, family);
        QFETCH(AlarmScene, scene);
        QFETCH(QString, present);
        UnitSimulator sim(family);
        // Chosen before the time moves, so the tick to 35 s already runs under this scene.
        sim.setAlarmScene(scene);
        sim.tick(35.0);
        DeviceState state;
        readState(sim, state);
        const auto &alarms = state.unit.alarms;
        // A flag the decoder left empty shows as a dash, the same as one that says not present.
        const QString shown = QString(alarms.criticalPresent.value_or(false) ? QLatin1Char('C') : QLatin1Char('-'))
                              + (alarms.majorPresent.value_or(false) ? QLatin1Char('M') : QLatin1Char('-'))
                              + (alarms.minorPresent.value_or(false) ? QLatin1Char('m') : QLatin1Char('-'));
        QCOMPARE(shown, present);
    }

    // One row for each pair of family and register block. The column carries the block's index and
    // not the block, and the test looks it up in allBlocks() again.
    void everyBlockAnswersWithItsCount_data()
    {
        QTest::addColumn<UnitFamily>("family");
        QTest::addColumn<int>("block");
        for (UnitFamily f : {UnitFamily::bda, UnitFamily::tk2Sv2, UnitFamily::mx2}) {
            for (std::size_t i = 0; i < allBlocks().size(); ++i) {
                const QByteArray row = unitFamilyName(f).toLatin1() + " " + allBlocks()[i].name;
                QTest::newRow(row.constData()) << f << int(i);
            }
        }
    }
    void everyBlockAnswersWithItsCount()
    {
        QFETCH(UnitFamily, family);
        QFETCH(int, block);
        const BlockCase &c = allBlocks()[std::size_t(block)];
        UnitSimulator sim(family);
        // Asks for exactly the range the tool reads. A block that reached one register into a gap
        // would be refused as a whole and fail at the next line.
        const ModbusResponse r = request(sim, c.block.function, RegisterReadRequest{c.block.start, c.block.count});
        QVERIFY(isProperResponse(r, c.block.function));
        QCOMPARE(r.values.size(), std::size_t(c.block.count));
        DeviceState state;
        c.decode(r.values, state); // throws on anything the tool would reject
    }

    // A line of simulated units falls along the cable: each holds its own line voltage and RF
    // output, and its readings stay close to them as time passes.
    void lineVoltageAndRfOutputAreTheUnitsOwn()
    {
        UnitOptions options;
        options.lineVoltage = 47.5;
        options.outputPower = -2.0;
        UnitSimulator sim(UnitFamily::bda, options);
        // The option shows in the register at once, before the first tick: 47.5 V is 4750
        // hundredths.
        QCOMPARE(sim.inputRegisters().word(100), quint16(4750));
        for (int second = 0; second < 600; ++second) {
            sim.tick(1.0);
            // The reading may wander by 0.4 V either way. The 1e-9 takes up rounding in the
            // doubles, so a reading exactly on the limit passes.
            QVERIFY(std::abs(sim.readings().lineVoltage - 47.5) <= 0.4 + 1e-9);
            // The span is not even: 0.8 below the level of -2.0 and 1.2 above it.
            QVERIFY(sim.readings().outputPower >= -2.8 - 1e-9 && sim.readings().outputPower <= -0.8 + 1e-9);
        }
        QVERIFY(sim.setLineVoltage(39.0));
        // Setting a level updates the register right away, with no tick needed.
        QCOMPARE(sim.inputRegisters().word(100), quint16(3900));
        QVERIFY(!sim.setLineVoltage(151.0));
        // The refused 151 V has left the level set before it in place.
        QCOMPARE(sim.readings().lineVoltageLevel, 39.0);
    }

    // The gains are the unit's own: each reading stays within 0.2 dB of its level, so two rounds of
    // a line read a gain left alone as unchanged, and one set anew as moved. The downlink gain
    // still never goes below the gain floor.
    void gainsAreTheUnitsOwn()
    {
        UnitOptions options;
        options.downlinkGain = 21.0;
        options.uplinkGain = -3.4;
        UnitSimulator sim(UnitFamily::mx2, options);
        QCOMPARE(sim.inputRegisters().word(251), quint16(210));
        // -3.4 dB is -34 tenths; in nine bits that is 512 - 34 = 478.
        QCOMPARE(sim.inputRegisters().word(252), quint16(-34 & 0x1FF)); // nine bits, bit 8 the sign
        for (int second = 0; second < 600; ++second) {
            sim.tick(1.0);
            // Checked on each of 600 seconds, because a drift away from the level would show only
            // after some time.
            QVERIFY(std::abs(sim.readings().downlinkGain - 21.0) <= kGainWander + 1e-9);
            QVERIFY(std::abs(sim.readings().uplinkGain + 3.4) <= kGainWander + 1e-9);
        }
        QVERIFY(sim.setGain(GainDirection::downlink, 14.0));
        QCOMPARE(sim.inputRegisters().word(251), quint16(140));
        // 25.5 and -25.6 dB are the two ends of a signed 9-bit count of tenths, 255 and -256, and
        // both are still taken.
        QVERIFY(sim.setGain(GainDirection::uplink, 25.5));
        QVERIFY(sim.setGain(GainDirection::uplink, -25.6));
        // One tenth beyond either end, and NaN, which a plain comparison with the bounds does not
        // catch. Both directions must refuse all three.
        for (double beyond : {25.6, -25.7, std::nan("")}) {
            QVERIFY(!sim.setGain(GainDirection::downlink, beyond));
            QVERIFY(!sim.setGain(GainDirection::uplink, beyond));
        }
        // The levels are the last accepted ones: 14.0 from the first call, -25.6 from the third.
        QCOMPARE(sim.readings().downlinkGainLevel, 14.0);
        QCOMPARE(sim.readings().uplinkGainLevel, -25.6);

        // Below the floor (10 dB) the gain is held at the floor, and follows the level once the
        // floor is lowered.
        QVERIFY(sim.setGain(GainDirection::downlink, 5.0));
        QCOMPARE(sim.inputRegisters().word(251), quint16(100));
        sim.tick(1.0);
        // Exact, with no margin: 5.0 plus or minus the wander lies well below the floor, so the
        // reading is the floor itself.
        QCOMPARE(sim.readings().downlinkGain, 10.0);
        // -3.5 dB is below the level of 5.0, so the floor no longer holds the gain up and the
        // stored level comes through.
        QVERIFY(writeOk(sim, RegisterWrites::writeGainFloor(-3.5)));
        sim.tick(1.0);
        QVERIFY(std::abs(sim.readings().downlinkGain - 5.0) <= kGainWander + 1e-9);
    }

    void firmwareVersionNameAndSerialAreOptions()
    {
        // Filled by position, so the values depend on the order of the fields in UnitOptions: a
        // field added in front would shift them. The empty braces leave the last four unset.
        UnitSimulator sim(UnitFamily::mx2, UnitOptions{QStringLiteral("2.3.3"),
                                                       QStringLiteral("Test bench"),
                                                       1,
                                                       QStringLiteral("MX24039999"),
                                                       {},
                                                       {},
                                                       {},
                                                       {}});
        DeviceState state;
        // Decodes only the identity and the name, the two blocks in which the options have to show
        // up.
        decodeIdentity(readFullIdentity(sim), IdentityRead::full, state);
        decodeDeviceName(readBlock(sim, RegisterBlocks::deviceName), state);
        QCOMPARE(state.unit.identity.firmwareVersion, QStringLiteral("2.3.3"));
        QCOMPARE(state.unit.identity.deviceName, QStringLiteral("Test bench"));
        QCOMPARE(state.unit.identity.serialNumber, QStringLiteral("MX24039999"));
    }

    // A technician can save a unit's name unchanged: the default names pass the Name check.
    void defaultNamesCanBeSavedAgain_data() { addFamilyRows(); }
    void defaultNamesCanBeSavedAgain()
    {
        QFETCH(UnitFamily, family);
        UnitSimulator sim(family);
        DeviceState state;
        decodeDeviceName(readBlock(sim, RegisterBlocks::deviceName), state);
        // Has to come first, as the next line reads the optional's value.
        QVERIFY(state.unit.identity.deviceName.has_value());
        // A default-made message means that the check found nothing to object to.
        QCOMPARE(validateDeviceName(*state.unit.identity.deviceName), ValidationMessage());
    }

    // Each row pairs a write built by the tool with a check on the state decoded afterwards, so a
    // write and a read that disagree on address, scale or sign fail here.
    void writesAreKept_data()
    {
        QTest::addColumn<RegisterWriteRequest>("write");
        QTest::addColumn<StateCheck>("check");
        QTest::newRow("device name") << RegisterWrites::writeDeviceName(QStringLiteral("Pier 7"))
                                     << StateCheck([](const DeviceState &s) {
                                            return s.unit.identity.deviceName == QStringLiteral("Pier 7");
                                        });
        // Twenty characters fill the ten name registers to the last byte, which leaves no room for
        // a terminating zero.
        QTest::newRow("20-character name")
            << RegisterWrites::writeDeviceName(QStringLiteral("ABCDEFGHIJKLMNOPQRST"))
            << StateCheck([](const DeviceState &s) {
                   return s.unit.identity.deviceName == QStringLiteral("ABCDEFGHIJKLMNOPQRST");
               });
        QTest::newRow("gain floor") << RegisterWrites::writeGainFloor(-3.5) << StateCheck([](const DeviceState &s) {
            return s.amplifier.gainControl.downlink.gainFloor == -3.5;
        });
        QTest::newRow("VHF TX power") << RegisterWrites::writeVhfTxPower(-7.2)
                                      << StateCheck([](const DeviceState &s) { return s.network.vhf.txPower == -7.2; });
        QTest::newRow("pilot") << RegisterWrites::writePilot(false, 4095) << StateCheck([](const DeviceState &s) {
            return s.network.vhf.pilotEnabled == false && s.network.vhf.pilotChannel == 4095;
        });
        QTest::newRow("beacon TX power") << RegisterWrites::writeBeaconTxPower(
            -20) << StateCheck([](const DeviceState &s) { return s.network.ble.beaconTxPower == -20; });
        QTest::newRow("advertising") << RegisterWrites::writeBeaconAdvertising(
            false, 250) << StateCheck([](const DeviceState &s) {
            return s.network.ble.beacon.advertisingEnabled == false && s.network.ble.beacon.advertisingInterval == 250;
        });
        // 65535 and, in the minor row, 0 are the ends of a 16-bit register, where a wrong sign or
        // a "not set" value would show.
        QTest::newRow("major") << RegisterWrites::writeBeaconMajor(65535)
                               << StateCheck([](const DeviceState &s) { return s.network.ble.beacon.major == 65535; });
        QTest::newRow("minor") << RegisterWrites::writeBeaconMinor(0)
                               << StateCheck([](const DeviceState &s) { return s.network.ble.beacon.minor == 0; });
    }
    void writesAreKept()
    {
        QFETCH(RegisterWriteRequest, write);
        QFETCH(StateCheck, check);
        UnitSimulator sim(UnitFamily::mx2);
        // The same write is sent twice: this time to check the decoded response, below to compare
        // the raw bytes of the answer.
        const ModbusResponse r = request(sim, ModbusFunctionCodeEnum::writeMultipleRegisters, write);
        QVERIFY(isProperResponse(r, ModbusFunctionCodeEnum::writeMultipleRegisters));
        // The answer echoes start and quantity.
        // A new name restarts the unit (see nameWriteRestartsTheUnit): it is read once the unit is up.
        sim.tick(UnitSimulator::kRestartSeconds);
        // For the beacon minor, one register at address 45, the answer is 10 00 2D 00 01. The high
        // bytes can be written as 0 because the addresses and counts in these rows stay below 256.
        QCOMPARE(askUnit(sim, encodeRequest(ModbusFunctionCodeEnum::writeMultipleRegisters, write)),
                 (Bytes{0x10, 0, std::uint8_t(write.startAddress), 0, std::uint8_t(write.values.size())}));
        // The second write of a name restarts the unit once more, so it needs its time again
        // before the state is read. For the other rows the tick only lets time pass.
        sim.tick(UnitSimulator::kRestartSeconds);
        DeviceState state;
        readState(sim, state);
        QVERIFY(check(state));
    }

    void reloadTakesTheUnitsOwnKey()
    {
        UnitSimulator sim(UnitFamily::tk2Sv2);
        QCOMPARE(sim.profile().reloadDefaultsKey, quint16(0xDEF0));
        // The key written out by hand, to register 1. The tool's own request is tried further
        // down, so the two cannot both be wrong in the same way without the test failing.
        QVERIFY(writeOk(sim, RegisterWriteRequest{1, {0xDEF0}}));
        QCOMPARE(sim.reloadDefaultsCount(), 1);
        // Without this the unit would still be restarting and would not hear the second write.
        sim.tick(UnitSimulator::kRestartSeconds);
        // The tool's reload write is the one the unit takes.
        QVERIFY(writeOk(sim, RegisterWrites::reloadDefaults()));
        QCOMPARE(sim.reloadDefaultsCount(), 2);
    }

    void rebootAndReloadRestartTheUnit()
    {
        UnitSimulator sim(UnitFamily::bda);
        // Gives the unit an uptime other than 0, so that the 0 found after the restart means
        // something.
        sim.tick(100.0);
        QVERIFY(writeOk(sim, RegisterWrites::writeDeviceName(QStringLiteral("Renamed"))));
        sim.tick(UnitSimulator::kRestartSeconds); // a new name restarts the unit
        QVERIFY(writeOk(sim, RegisterWrites::writeGainFloor(15.0)));

        // The reboot is answered; then the unit is silent while it restarts.
        QVERIFY(writeOk(sim, RegisterWrites::rebootUnit()));
        QCOMPARE(sim.rebootCount(), 1);
        QVERIFY(sim.restarting());
        QVERIFY(
            askUnit(sim, encodeRequest(ModbusFunctionCodeEnum::readInputRegisters,
                                       RegisterReadRequest{RegisterBlocks::alarms.start, RegisterBlocks::alarms.count}))
                .empty());
        // Stops one second short of the end and then goes the last second, which pins the length
        // of the restart from both sides.
        sim.tick(UnitSimulator::kRestartSeconds - 1.0);
        QVERIFY(sim.restarting());
        sim.tick(1.0);
        QVERIFY(!sim.restarting());
        DeviceState state;
        readState(sim, state);
        // Uptime counts from the end of the restart, so the seconds spent silent are not in it.
        QCOMPARE(state.unit.uptime, qint64(0));
        QCOMPARE(state.unit.identity.deviceName, QStringLiteral("Renamed")); // a reboot keeps settings
        QCOMPARE(*state.amplifier.gainControl.downlink.gainFloor, 15.0);

        sim.tick(20.0);
        QVERIFY(writeOk(sim, RegisterWrites::reloadDefaults()));
        QCOMPARE(sim.reloadDefaultsCount(), 1);
        QVERIFY(sim.restarting());
        sim.tick(UnitSimulator::kRestartSeconds);
        readState(sim, state);
        QCOMPARE(state.unit.uptime, qint64(0));
        // Unlike the reboot before, a reload brings back the factory values: the name of the
        // profile here, and a floor of 10 dB in place of the 15 that was written.
        QCOMPARE(state.unit.identity.deviceName, sim.profile().deviceName);
        QCOMPARE(*state.amplifier.gainControl.downlink.gainFloor, 10.0);
        // The command registers read back as 0.
        QCOMPARE(readBlock(sim, RegisterBlocks::deviceName).at(0), quint16(0));
        QCOMPARE(readBlock(sim, RegisterBlocks::deviceName).at(1), quint16(0));
    }

    // A new name takes effect when the unit starts: the write is answered, then the unit is
    // silent for its restart time and answers again from an uptime of 0, the name kept.
    void nameWriteRestartsTheUnit_data()
    {
        QTest::addColumn<RegisterWriteRequest>("write");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("the tool's name write") << RegisterWrites::writeDeviceName(QStringLiteral("Pier_7")) << true;
        QTest::newRow("the same name again")
            << RegisterWrites::writeDeviceName(QStringLiteral("Tunnel_A_bay_3")) << true;
        // The name lies in registers 3 to 12. Writing register 12 alone is enough for a restart,
        // so the unit goes by the addresses written and not by the tool's full-length request.
        QTest::newRow("the last name word alone") << RegisterWriteRequest{12, {0x4142}} << true;
        // Starts at register 2, outside the name, and reaches into it with the second word. The
        // next row writes register 2 alone and must not restart the unit.
        QTest::newRow("service port mode and the first name word") << RegisterWriteRequest{2, {1, 0x4142}} << true;
        QTest::newRow("service port mode alone") << RegisterWriteRequest{2, {1}} << false;
        QTest::newRow("a beacon setting") << RegisterWrites::writeBeaconMinor(3) << false;
    }
    void nameWriteRestartsTheUnit()
    {
        QFETCH(RegisterWriteRequest, write);
        QFETCH(bool, restarts);
        UnitSimulator sim(UnitFamily::bda);
        sim.tick(100.0);
        QVERIFY(writeOk(sim, write));
        QCOMPARE(sim.restarting(), restarts);
        const Bytes readAlarms = encodeRequest(
            ModbusFunctionCodeEnum::readInputRegisters,
            RegisterReadRequest{RegisterBlocks::alarms.start, RegisterBlocks::alarms.count});
        // A restarting unit gives no answer at all, not an exception.
        QCOMPARE(askUnit(sim, readAlarms).empty(), restarts);
        // Sent while the restart runs, so in the restarting rows it must be lost: the beacon major
        // is still the factory's 100 at the end, where the other rows read 9.
        QCOMPARE(askUnit(sim, encodeRequest(ModbusFunctionCodeEnum::writeMultipleRegisters,
                                            RegisterWrites::writeBeaconMajor(9)))
                     .empty(),
                 restarts); // nor is a write heard
        // Half a second before the restart time is up nothing may have changed; the next half
        // second ends it.
        sim.tick(UnitSimulator::kRestartSeconds - 0.5);
        QCOMPARE(sim.restarting(), restarts);
        sim.tick(0.5);
        QVERIFY(!sim.restarting());
        QVERIFY(!askUnit(sim, readAlarms).empty());
        DeviceState state;
        readState(sim, state);
        // Without a restart the uptime simply runs on: 100 s before the write and 4 s of ticks
        // after it. With one, it starts at 0 when the unit comes up.
        QCOMPARE(state.unit.uptime, qint64(restarts ? 0 : 104));
        // Compares the written registers themselves, so it holds for the rows that write only part
        // of the name as well.
        QCOMPARE(sim.holdingRegisters().read(write.startAddress, quint32(write.values.size())), write.values);
        QCOMPARE(state.network.ble.beacon.major, std::optional<int>(restarts ? 100 : 9));
        QCOMPARE(sim.rebootCount(), 0); // no reboot command was sent
    }

    // The unit takes a VHF TX power only within the bounds it reports (input 154 and 155); a
    // write that carries one outside them is refused as a whole and changes nothing.
    void vhfTxPowerOutsideTheUnitsBoundsIsRefused_data()
    {
        QTest::addColumn<RegisterWriteRequest>("write");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("txPower"); // what the unit holds afterwards
        using W = RegisterWriteRequest;
        // The bounds themselves are allowed, -10.0 and 20.0; the rows after next go one tenth
        // beyond each. A refused row expects 10.0, the power the unit starts with.
        QTest::newRow("the lower bound") << RegisterWrites::writeVhfTxPower(-10.0) << true << -10.0;
        QTest::newRow("the upper bound") << RegisterWrites::writeVhfTxPower(20.0) << true << 20.0;
        QTest::newRow("a tenth above") << RegisterWrites::writeVhfTxPower(20.1) << false << 10.0;
        QTest::newRow("a tenth below") << RegisterWrites::writeVhfTxPower(-10.1) << false << 10.0;
        // 0xFFB8 is -72 as a 16-bit number. The register uses 15 bits, and the unit must also take
        // the value with the top bit set and read -7.2.
        QTest::newRow("-7.2 in 16-bit two's complement") << W{31, {0xFFB8}} << true << -7.2;
        // 0x3FFF is 16383 tenths, and 0x4000 in the next row is -16384 because bit 14 is the sign.
        // Both are far outside, one on each side.
        QTest::newRow("the largest 15-bit value") << W{31, {0x3FFF}} << false << 10.0;
        QTest::newRow("the smallest 15-bit value") << W{31, {0x4000}} << false << 10.0;
        // Registers 30 to 32 in one write. The middle one is the power, 210 tenths or 21.0, one
        // too many; the pilot word behind it must then not be stored either.
        QTest::newRow("the VHF block, power outside") << W{30, {0x1000, 210, 0x8001}} << false << 10.0;
        QTest::newRow("the VHF block, power within") << W{30, {0x1000, 50, 0x8001}} << true << 5.0;
        // Writes register 32 alone, so the check on the power does not come into play and the
        // power stays at 10.0.
        QTest::newRow("the pilot alone") << RegisterWrites::writePilot(true, 1) << true << 10.0;
    }
    void vhfTxPowerOutsideTheUnitsBoundsIsRefused()
    {
        QFETCH(RegisterWriteRequest, write);
        QFETCH(bool, taken);
        QFETCH(double, txPower);
        UnitSimulator sim(UnitFamily::mx2);
        DeviceState before;
        readState(sim, before);
        // The bounds are read from the unit first, so the rows above are known to lie where their
        // names say.
        QCOMPARE(before.network.vhf.txPowerMinimum, std::optional(-10.0));
        QCOMPARE(before.network.vhf.txPowerMaximum, std::optional(20.0));
        const Bytes answer = askUnit(sim, encodeRequest(ModbusFunctionCodeEnum::writeMultipleRegisters, write));
        const Bytes written{0x10, 0, std::uint8_t(write.startAddress), 0, std::uint8_t(write.values.size())};
        // A refusal is the function code with its top bit set, 0x10 to 0x90, and exception 3,
        // illegal data value.
        QCOMPARE(answer, taken ? written : (Bytes{0x90, 3}));
        QCOMPARE(sim.log().count(u"VHF TX power"), taken ? 0 : 1);
        DeviceState after;
        readState(sim, after);
        QCOMPARE(after.network.vhf.txPower, std::optional(txPower));
        // True when the write was taken and reaches register 32, the pilot. Start 30 with three
        // words gives 33 and counts; start 31 with one word gives 32 and does not.
        const bool pilotWritten = taken && write.startAddress + write.values.size() > 32;
        // The rows that write the pilot all set channel 1; otherwise the channel read at the start
        // must still be there.
        QCOMPARE(after.network.vhf.pilotChannel, std::optional(pilotWritten ? 1 : *before.network.vhf.pilotChannel));
        QVERIFY(!sim.restarting());
    }

    // Registers 0 and 1 are commands, not settings. The last row is off by one from the real key
    // 0xDEF0, so a comparison of only part of the word would show.
    void wrongCommandValuesAreRefused_data()
    {
        QTest::addColumn<quint16>("address");
        QTest::addColumn<quint16>("value");
        QTest::newRow("reboot with 2") << quint16(0) << quint16(2);
        QTest::newRow("reload with another key") << quint16(1) << quint16(0x1234);
        QTest::newRow("reload with the key one off") << quint16(1) << quint16(0xDEF1);
    }
    void wrongCommandValuesAreRefused()
    {
        QFETCH(quint16, address);
        QFETCH(quint16, value);
        UnitSimulator sim(UnitFamily::bda);
        sim.tick(50.0);
        const ModbusResponse r = request(sim, ModbusFunctionCodeEnum::writeMultipleRegisters,
                                         RegisterWriteRequest{address, {value}});
        QCOMPARE(r.functionCode, ModbusFunctionCodeEnum::writeMultipleRegistersError);
        QCOMPARE(r.exceptionCode, ModbusErrorExceptionCodeEnum::illegalDataValue);
        // A reboot or reload would have thrown the 50 s away, so an unchanged uptime shows that
        // the refused value had no effect.
        QCOMPARE(sim.uptime(), 50.0);
        // Neither counter can be negative, so a sum of 0 means that both are 0.
        QCOMPARE(sim.rebootCount() + sim.reloadDefaultsCount(), 0);
    }

    void addressesOutsideTheMapRaiseExceptions_data()
    {
        QTest::addColumn<Bytes>("pdu");
        QTest::addColumn<Bytes>("answer");
        // The identity ends at register 43, so 44 is the first address the unit does not have.
        // Exception 2 is an illegal address.
        QTest::newRow("input gap after the identity") << Bytes{0x04, 0, 44, 0, 1} << Bytes{0x84, 2};
        // Registers 40 to 44: four of them exist and the last does not. The unit refuses the whole
        // read and returns no part of it.
        QTest::newRow("input read running into the gap") << Bytes{0x04, 0, 40, 0, 5} << Bytes{0x84, 2};
        QTest::newRow("input 216 between the EoC blocks") << Bytes{0x04, 0, 216, 0, 1} << Bytes{0x84, 2};
        // Registers 200 to 232 in one go, which takes in the missing 216.
        QTest::newRow("input both EoC blocks at once") << Bytes{0x04, 0, 200, 0, 33} << Bytes{0x84, 2};
        // The address is 1 * 256 + 26 = 282.
        QTest::newRow("input past the end") << Bytes{0x04, 1, 26, 0, 1} << Bytes{0x84, 2};
        QTest::newRow("input far away") << Bytes{0x04, 0xFF, 0xFF, 0, 1} << Bytes{0x84, 2};
        QTest::newRow("holding after the name") << Bytes{0x03, 0, 13, 0, 1} << Bytes{0x83, 2};
        QTest::newRow("holding after the thresholds") << Bytes{0x03, 0, 70, 0, 5} << Bytes{0x83, 2};
        QTest::newRow("write outside") << Bytes{0x10, 0, 100, 0, 1, 2, 0, 1} << Bytes{0x90, 2};
        // Eleven words from register 3 end at 13, one past the name. No word of it may be stored,
        // which the check of the name at the end confirms.
        QTest::newRow("name of 11 words")
            << Bytes{0x10, 0, 3, 0, 11, 22, 0x41, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
            << Bytes{0x90, 2};
        // A count of 0 is a bad value, exception 3, although the address itself exists.
        QTest::newRow("read of no register") << Bytes{0x04, 0, 0, 0, 0} << Bytes{0x84, 3};
        // Modbus allows at most 125 registers in one read. The range also runs across the gap at
        // 44, so the answer 3 rather than 2 shows that the count is judged before the addresses.
        QTest::newRow("read of 126 registers") << Bytes{0x04, 0, 0, 0, 126} << Bytes{0x84, 3};
        // Register 61 exists and can be written, but not with this function: exception 1, illegal
        // function.
        QTest::newRow("write single register") << Bytes{0x06, 0, 61, 0, 1} << Bytes{0x86, 1};
        QTest::newRow("unknown function") << Bytes{0x2B, 0, 0, 0, 1} << Bytes{0xAB, 1};
        QTest::newRow("holding between the name and the VHF settings") << Bytes{0x03, 0, 20, 0, 1} << Bytes{0x83, 2};
        QTest::newRow("holding read running past the beacon settings") << Bytes{0x03, 0, 50, 0, 5} << Bytes{0x83, 2};
        QTest::newRow("write running past the name") << Bytes{0x10, 0, 12, 0, 2, 4, 0x41, 0x42, 0, 0} << Bytes{0x90, 2};
        // Register 59 lies in a gap and 60 is the first gain setting. One good address in the
        // range does not save the write.
        QTest::newRow("write into the gap before the gain settings")
            << Bytes{0x10, 0, 59, 0, 2, 4, 0, 0, 0, 100} << Bytes{0x90, 2};
        QTest::newRow("write of no register") << Bytes{0x10, 0, 61, 0, 0, 0} << Bytes{0x90, 3};
        // Start plus count is 65537. Kept in 16 bits, that end would wrap round to 1 and look like
        // a low address.
        QTest::newRow("input 65535 and one more") << Bytes{0x04, 0xFF, 0xFF, 0, 2} << Bytes{0x84, 2};
    }
    void addressesOutsideTheMapRaiseExceptions()
    {
        QFETCH(Bytes, pdu);
        QFETCH(Bytes, answer);
        UnitSimulator sim(UnitFamily::tk2Sv2);
        QCOMPARE(askUnit(sim, pdu), answer);
        // A refusal leaves exactly one log line, whatever its exception code.
        QCOMPARE(sim.log().count(u"modbus: refused"), 1);
        // Nothing outside the name was touched.
        QCOMPARE(Reg::text(readBlock(sim, RegisterBlocks::deviceName)).mid(1), sim.profile().deviceName);
    }

    // These differ from the refused requests in that their length does not add up, so the unit
    // cannot tell what was asked. It sends nothing, not even an exception.
    void malformedRequestsGoUnanswered_data()
    {
        QTest::addColumn<Bytes>("pdu");
        QTest::newRow("read without count") << Bytes{0x04, 0, 50};
        // A read is exactly five bytes; the sixth makes it malformed, although the first five
        // would be a good request.
        QTest::newRow("read with a trailing byte") << Bytes{0x04, 0, 50, 0, 21, 0};
        // One register is two bytes, but the byte count says 4.
        QTest::newRow("write with a wrong byte count") << Bytes{0x10, 0, 61, 0, 1, 4, 0, 1};
        // The byte count of 4 is right for two registers, but only two of the bytes follow.
        QTest::newRow("write cut short") << Bytes{0x10, 0, 61, 0, 2, 4, 0, 1};
        QTest::newRow("function code alone") << Bytes{0x03};
    }
    void malformedRequestsGoUnanswered()
    {
        QFETCH(Bytes, pdu);
        UnitSimulator sim(UnitFamily::bda);
        QVERIFY(askUnit(sim, pdu).empty());
        // The request is still recorded, marked as not well formed, so a test can see that
        // something arrived.
        QCOMPARE(sim.requests().size(), std::size_t(1));
        QVERIFY(!sim.requests()[0].wellFormed);
    }

    void requestsAreCountedAndRecordedInOrder()
    {
        UnitSimulator sim(UnitFamily::bda);
        for (int i = 0; i < 3; ++i)
            readBlock(sim, RegisterBlocks::alarms);
        readBlock(sim, RegisterBlocks::gainSettings);
        writeOk(sim, RegisterWrites::writeGainFloor(12.0));
        // Goes to another channel, so it must add to that channel's message count and leave the
        // five Modbus requests alone.
        sim.handleMessage(Bytes{UnitChannel::authentication, 1, 2});

        // Counts by function and start address; register 50 is where the alarm block begins. The
        // call below leaves the address out and counts the input reads at whatever address.
        QCOMPARE(sim.requestCount(ModbusServerPdu::kReadInput, 50), 3);
        QCOMPARE(sim.requestCount(ModbusServerPdu::kReadInput), 3);
        QCOMPARE(sim.requestCount(ModbusServerPdu::kReadHolding, 60), 1);
        QCOMPARE(sim.requestCount(ModbusServerPdu::kWriteMultiple, 61), 1);
        // Three alarm reads, one read of the gain settings and one write.
        QCOMPARE(sim.messageCount(UnitChannel::modbus), 5);
        QCOMPARE(sim.messageCount(UnitChannel::authentication), 1);

        const auto &log = sim.requests();
        QCOMPARE(log.size(), std::size_t(5));
        QCOMPARE((std::array<int, 3>{log[3].function, log[3].start, log[3].count}), (std::array<int, 3>{3, 60, 4}));
        // The record keeps the register words as sent: 12.0 dB is 120 tenths.
        QCOMPARE(log[4].values, std::vector<quint16>{120});

        // Clears the list of requests and the message counters together.
        sim.clearRecord();
        QVERIFY(sim.requests().empty());
        QCOMPARE(sim.messageCount(UnitChannel::modbus), 0);
    }

    void framingRoundTripOfTheToolsExample()
    {
        UnitSimulator sim(UnitFamily::bda);
        // Between the two END bytes C0: 21 for a data frame, sequence 00, length 00 08, then 02
        // for the Modbus channel, the five bytes of the read, and the CRC 54 6D. The length counts
        // the six payload bytes and the two of the CRC.
        const Bytes example{0xC0, 0x21, 0x00, 0x00, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0x16, 0x54, 0x6D, 0xC0};
        QCOMPARE(lineRequest(kReadIdentityPdu, 0), example);

        // Fed one byte at a time, the answer comes with the last byte.
        Bytes out;
        for (std::uint8_t b : example) {
            // Checked before each byte is fed, so an answer that came before the closing END would
            // fail on the next round.
            QVERIFY(out.empty());
            out = sim.receiveBytes(Bytes{b});
        }
        const LineFrames line = splitLine(out);
        QCOMPARE(line.invalid, 0);
        QCOMPARE(line.frames.size(), std::size_t(1));
        const RupFrame &frame = line.frames[0];
        QCOMPARE(frame.header.type, RupFrameType::data);
        // The unit numbers its own frames, and the first one it sends is 0.
        QCOMPARE(frame.sequence, std::uint8_t(0));
        QCOMPARE(frame.payload.at(0), UnitChannel::modbus);
        const ModbusResponse r = decodeResponse(std::span(frame.payload).subspan(1));
        QCOMPARE(r.values.size(), std::size_t(22));
        QCOMPARE(r.values[2], quint16(1)); // family code of bda

        // Two requests in one chunk: two answers, numbered on.
        Bytes two = lineRequest(kReadIdentityPdu, 1);
        const Bytes second = lineRequest(
            encodeRequest(ModbusFunctionCodeEnum::readInputRegisters, RegisterReadRequest{50, 21}), 2);
        two.insert(two.end(), second.begin(), second.end());
        const LineFrames next = splitLine(sim.receiveBytes(two));
        QCOMPARE(next.frames.size(), std::size_t(2));
        // The answers run on from the 0 of the first part, so the count carries over from one call
        // to the next.
        QCOMPARE(next.frames[0].sequence, std::uint8_t(1));
        QCOMPARE(next.frames[1].sequence, std::uint8_t(2));
        // Channel byte, then function code and byte count, then 21 registers of two bytes each.
        QCOMPARE(next.frames[1].payload.size(), std::size_t(1 + 2 + 42));
    }

    // What arrives on the line is kept: the sequence byte of each data frame, acks left out.
    void receivedSequencesAreRecorded()
    {
        UnitSimulator sim(UnitFamily::bda);
        // Five frames go in as one chunk: data 254, data 0, an ack numbered 5, a damaged data
        // frame numbered 7, and data 9 that carries only its channel byte. The last shows that a
        // frame is recorded even if there is no request in it.
        Bytes line = lineRequest(kReadIdentityPdu, 254);
        for (const Bytes &more : {lineRequest(kReadIdentityPdu, 0), SlipCodec::encode(Bytes{0x00, 0x05, 0x4D, 0xAA}),
                                  SlipCodec::encode(Bytes{0x21, 0x07, 0x00, 0x00}), lineRequest(Bytes{}, 9)})
            line.insert(line.end(), more.begin(), more.end());
        sim.receiveBytes(line);
        // The damaged frame (bad CRC) is not a frame the unit took.
        QCOMPARE(sim.receivedSequences(), (std::vector<std::uint8_t>{254, 0, 9}));
        // The ack is left out of the list but does not count as invalid; only the damaged frame
        // does.
        QCOMPARE(sim.invalidFrameCount(), 1);
        sim.clearRecord();
        QVERIFY(sim.receivedSequences().empty());
    }

    // The 254 frames of the loop take the numbers 0 to 253. The next has to be 254, and the one
    // after it 0, so 255 is not used.
    void transmitSequenceWrapsAfter254()
    {
        UnitSimulator sim(UnitFamily::bda);
        for (int i = 0; i < 254; ++i)
            sim.frameMessage(Bytes{0});
        QCOMPARE(splitLine(sim.frameMessage(Bytes{0})).frames.at(0).sequence, std::uint8_t(254));
        QCOMPARE(splitLine(sim.frameMessage(Bytes{0})).frames.at(0).sequence, std::uint8_t(0));
    }

    void damagedFramesAreCountedAndDropped_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("logged"); // the reason in the unit's log line
        Bytes badCrc = lineRequest(kReadIdentityPdu, 0);
        // The last byte is the END, so size() - 2 is the last CRC byte. The flip turns 6D into 6C,
        // which is no marker byte and needs no escaping, so the frame still arrives in one piece.
        badCrc[badCrc.size() - 2] ^= 0x01;
        QTest::newRow("bad CRC") << badCrc << "bad CRC";
        // The identity read (C0 21 00 00 08 ... 54 6D C0) with its last CRC byte off by one.
        QTest::newRow("bad CRC, written out")
            << Bytes{0xC0, 0x21, 0x00, 0x00, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0x16, 0x54, 0x6C, 0xC0} << "bad CRC";
        // One byte between the markers, less than a header.
        QTest::newRow("too short") << Bytes{0xC0, 0x21, 0xC0} << "too short";
        // The length says 9 where 8 bytes follow. The CRC bytes are still those of the original
        // frame, so the reason logged shows that the length is judged before the CRC.
        QTest::newRow("wrong length") << Bytes{0xC0, 0x21, 0x00, 0x00, 0x09, 0x02, 0x04,
                                               0x00, 0x00, 0x00, 0x16, 0x54, 0x6D, 0xC0}
                                      << "wrong length";
        // 0x61 differs from the usual 0x21 only in the bit 0x40, which belongs to the version.
        QTest::newRow("version 1") << Bytes{0xC0, 0x61, 0x00, 0x00, 0x02, 0x12, 0x34, 0xC0} << "unknown version";
        QTest::newRow("type 2") << Bytes{0xC0, 0x22, 0x00, 0x00, 0x02, 0x7E, 0xA4, 0xC0} << "not a frame type";
        // 0x01 is the data type without the bit 0x20 that a data frame's 0x21 has, the one
        // announcing a length field.
        QTest::newRow("data without a length")
            << Bytes{0xC0, 0x01, 0x05, 0xAA, 0x10, 0xF9, 0xC0} << "data without a length";
    }
    void damagedFramesAreCountedAndDropped()
    {
        QFETCH(Bytes, bytes);
        QFETCH(QString, logged);
        UnitSimulator sim(UnitFamily::bda);
        QVERIFY(sim.receiveBytes(bytes).empty());
        QCOMPARE(sim.invalidFrameCount(), 1);
        QVERIFY(sim.requests().empty());
        // One damaged frame gives one log line: no second message from a later step, and none
        // about the bytes that follow.
        QCOMPARE(sim.log().lines().size(), std::size_t(1));
        QVERIFY2(sim.log().lines().back().endsWith(logged), qPrintable(sim.log().lines().back()));
        // The line still works afterwards.
        QCOMPARE(splitLine(sim.receiveBytes(lineRequest(kReadIdentityPdu, 0))).frames.size(), std::size_t(1));
    }

    // Passes if nothing throws or crashes and the unit still answers at the end. The three loops
    // enter at different levels, because random line bytes rarely get past the CRC to the code
    // behind it.
    void survivesAnyInput()
    {
        UnitSimulator sim(UnitFamily::tk2Sv2);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int chunk = 0; chunk < 2000; ++chunk) {
            Bytes bytes(random.bounded(64));
            for (auto &b : bytes) {
                // Mostly frame markers and request-like bytes, so frames do complete.
                const quint32 pick = random.bounded(8);
                // One byte in eight each is an END (C0), an escape (DB) and the Modbus channel
                // (02); the other five in eight are random.
                b = pick == 0 ? 0xC0 : pick == 1 ? 0xDB : pick == 2 ? 0x02 : std::uint8_t(random.bounded(256));
            }
            sim.receiveBytes(bytes);
        }
        // Modbus PDUs of every shape, straight to the message level.
        for (int i = 0; i < 2000; ++i) {
            Bytes message(random.bounded(12));
            for (auto &b : message)
                b = std::uint8_t(random.bounded(256));
            // The first byte is forced to the Modbus channel, so these messages reach the request
            // parser instead of being spread over the channels.
            if (!message.empty())
                message[0] = UnitChannel::modbus;
            sim.handleMessage(message);
        }
        // And on the other channels, firmware messages led by a start now and then.
        for (int i = 0; i < 4000; ++i) {
            // Up to 89 bytes, which goes past the 81 of the largest firmware data packet, 4 bytes
            // of header and 77 of data.
            Bytes message(random.bounded(90));
            for (auto &b : message)
                b = std::uint8_t(random.bounded(256));
            // Shorter messages stay as they are, since there is no second byte to set; that way
            // empty ones and lone channel bytes are tried too.
            if (message.size() > 1) {
                // Channels 0 to 4 and, below, command bytes 0 to 6: small ranges around the real
                // values, so that known commands turn up often and in a changing order.
                message[0] = std::uint8_t(random.bounded(5));
                message[1] = std::uint8_t(random.bounded(7));
            }
            sim.handleMessage(message);
        }
        // A long run without any END is dropped, not kept for ever.
        sim.receiveBytes(Bytes(10000, 0x41));
        QVERIFY(sim.invalidFrameCount() > 0);
        // Whatever the long run left in the receiver must not swallow this request, nor produce a
        // second answer.
        const LineFrames line = splitLine(sim.receiveBytes(lineRequest(kReadIdentityPdu, 3)));
        QCOMPARE(line.frames.size(), std::size_t(1));
    }

    void silenceAnswersNothing()
    {
        UnitSimulator sim(UnitFamily::bda);
        sim.setSilent(true);
        QVERIFY(sim.receiveBytes(lineRequest(kReadIdentityPdu, 0)).empty());
        QVERIFY(askUnit(sim, kReadIdentityPdu).empty());
        // One request came over the line and one as a bare PDU, and both count.
        QCOMPARE(sim.requestCount(ModbusServerPdu::kReadInput, 0), 2); // still recorded
        sim.setSilent(false);
        QCOMPARE(splitLine(sim.receiveBytes(lineRequest(kReadIdentityPdu, 1))).frames.size(), std::size_t(1));
    }

    void garbageReplacesTheNextAnswer()
    {
        UnitSimulator sim(UnitFamily::bda);
        sim.garbleNextAnswers(1);
        const LineFrames garbled = splitLine(sim.receiveBytes(lineRequest(kReadIdentityPdu, 0)));
        QVERIFY(garbled.frames.empty());
        QCOMPARE(garbled.invalid, 2); // the noise, then the answer with its CRC broken
        // The count goes down with each answer spoilt, so the fault ends by itself and the next
        // answer is an ordinary one.
        QCOMPARE(sim.pendingGarbledAnswers(), 0);
        const LineFrames clean = splitLine(sim.receiveBytes(lineRequest(kReadIdentityPdu, 1)));
        QCOMPARE(clean.frames.size(), std::size_t(1));
        QCOMPARE(clean.invalid, 0);
    }

    // Exception 4 means a failure of the device. The three rows cover the three function codes the
    // unit knows, each answered with its top bit set.
    void exceptionAnswersRefuseEveryRequest_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("answer");
        QTest::newRow("input read") << kReadIdentityPdu << Bytes{0x84, 4};
        QTest::newRow("holding read") << encodeRequest(ModbusFunctionCodeEnum::readHoldingRegisters,
                                                       RegisterReadRequest{60, 4})
                                      << Bytes{0x83, 4};
        QTest::newRow("write") << encodeRequest(ModbusFunctionCodeEnum::writeMultipleRegisters,
                                                RegisterWrites::writeBeaconMinor(3))
                               << Bytes{0x90, 4};
    }
    void exceptionAnswersRefuseEveryRequest()
    {
        QFETCH(Bytes, request);
        QFETCH(Bytes, answer);
        UnitSimulator sim(UnitFamily::mx2);
        sim.setExceptionAnswers(true);
        QCOMPARE(askUnit(sim, request), answer);
        // The tool's decoder must see a regular exception, which sets this fault apart from the
        // undecodable answers.
        QCOMPARE(decodeResponse(answer).kind, ModbusBodyKind::exception);
        sim.setExceptionAnswers(false);
        QVERIFY(isProperResponse(decodeResponse(askUnit(sim, kReadIdentityPdu)),
                                 ModbusFunctionCodeEnum::readInputRegisters));
    }

    void writeRefusedWithAnExceptionChangesNothing()
    {
        UnitSimulator sim(UnitFamily::mx2);
        QCOMPARE(sim.holdingRegisters().word(45), quint16(7)); // the beacon minor the unit leaves the factory with
        sim.setExceptionAnswers(true);
        // The write is refused before it reaches the registers; the next line would find 3 in
        // place of 7 otherwise.
        QVERIFY(!writeOk(sim, RegisterWrites::writeBeaconMinor(3)));
        QCOMPARE(sim.holdingRegisters().word(45), quint16(7));
        sim.setExceptionAnswers(false);
        // The same write goes through once the fault is off, so it was the fault and not the
        // request that stopped it.
        QVERIFY(writeOk(sim, RegisterWrites::writeBeaconMinor(3)));
        QCOMPARE(sim.holdingRegisters().word(45), quint16(3));
    }

    void undecodableAnswersFailTheToolsDecoder_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::newRow("read") << kReadIdentityPdu;
        QTest::newRow("write") << encodeRequest(ModbusFunctionCodeEnum::writeMultipleRegisters,
                                                RegisterWrites::writeBeaconMinor(3));
        // Register 44 does not exist, so this would normally get an exception answer, and that has
        // to be spoilt as well.
        QTest::newRow("refused read") << Bytes{0x04, 0, 44, 0, 1};
    }
    void undecodableAnswersFailTheToolsDecoder()
    {
        QFETCH(Bytes, request);
        UnitSimulator sim(UnitFamily::mx2);
        sim.setUndecodableAnswers(true);
        const Bytes answer = askUnit(sim, request);
        // An empty answer would be silence, which is another fault.
        QVERIFY(!answer.empty());
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeResponse(answer));
        sim.setUndecodableAnswers(false);
        // Passes by not throwing: an exception that escapes here fails the test. In the last row
        // the result is a decodable refusal.
        decodeResponse(askUnit(sim, request));
    }

    void swappedUniqueIdAndPowerSourceShowInTheIdentity()
    {
        UnitSimulator sim(UnitFamily::tk2Sv2);
        DeviceState before;
        // Only the last part of the identity is read, as it holds both the unique ID and the power
        // source.
        decodeIdentity(readBlock(sim, RegisterBlocks::identityTail), IdentityRead::tail, before);

        sim.swapUniqueId();
        sim.setMainPowerSource(UnitPowerSource::usb);
        DeviceState after;
        decodeIdentity(readBlock(sim, RegisterBlocks::identityTail), IdentityRead::tail, after);
        QVERIFY(after.unit.identity.uniqueId != before.unit.identity.uniqueId);
        // The first byte stays the same, so the swap has to be noticed in the bytes after it.
        QCOMPARE(after.unit.identity.uniqueId[0], before.unit.identity.uniqueId[0]);
        QCOMPARE(after.unit.identity.mainPowerSource, TwMainPowerSource::usb);
        sim.tick(1.0); // time passing keeps the fault
        // 2 is the register's code for USB power. The tick before it refreshes the readings and
        // must not put the main source back.
        QCOMPARE(sim.inputRegisters().word(InputAddress::mainPowerSource), quint16(2));

        // A second swap restores the first ID, which the comparison with the state read at the
        // start confirms.
        sim.swapUniqueId();
        sim.setMainPowerSource(UnitPowerSource::main);
        DeviceState back;
        decodeIdentity(readBlock(sim, RegisterBlocks::identityTail), IdentityRead::tail, back);
        QCOMPARE(back.unit.identity.uniqueId, before.unit.identity.uniqueId);
        QCOMPARE(back.unit.identity.mainPowerSource, TwMainPowerSource::main);
    }

    void valuesChangeOverTime()
    {
        UnitSimulator sim(UnitFamily::mx2);
        // Collects the different readings, to show that the gain moves at all.
        std::set<double> gains;
        std::vector<bool> alarmActive;
        // After each tick the uptime equals s, so entry i of alarmActive belongs to uptime i + 1.
        for (int s = 1; s <= 120; ++s) {
            sim.tick(1.0);
            DeviceState state;
            decodeGainStatus(readBlock(sim, RegisterBlocks::gainStatus), state);
            decodeAlarms(readBlock(sim, RegisterBlocks::alarms), state);
            const double gain = *state.amplifier.gainControl.downlink.gain;
            // Close around the unit's usual 18.5 dB, in the register's tenths.
            QVERIFY2(gain >= 18.3 - 1e-9 && gain <= 18.7 + 1e-9, qPrintable(QString::number(gain)));
            gains.insert(gain);
            alarmActive.push_back(*state.unit.alarms.active[0]);
            // The AGC loses its lock while the beacon-weak alarm stands.
            QCOMPARE(state.amplifier.gainControl.agcState == TwGainCtrlAgcStateEnum::beaconRssiTooLow,
                     *state.unit.alarms.active[0]);
        }
        QCOMPARE(sim.uptime(), 120.0);
        QVERIFY(gains.size() >= 3); // it moves within those five tenths
        // Raised 30 s into each minute, cleared 20 s later.
        QCOMPARE(alarmActive[28], false);
        QCOMPARE(alarmActive[29], true); // uptime 30
        QCOMPARE(alarmActive[48], true); // uptime 49
        // Uptime 50: the alarm is already cleared at the end of its 20 seconds.
        QCOMPARE(alarmActive[49], false);
        QCOMPARE(alarmActive[89], true); // and again a minute later
        // Two minutes with 20 s of alarm in each.
        QCOMPARE(std::count(alarmActive.begin(), alarmActive.end(), true), 40);
    }

    void alarmAgeCountsInTensOfSeconds()
    {
        UnitSimulator sim(UnitFamily::bda);
        // Time moves in two steps, so that the alarm comes up at 30 and is then 15 s old, which
        // reads as 10.
        sim.tick(30.0);
        sim.tick(15.0);
        DeviceState state;
        decodeAlarms(readBlock(sim, RegisterBlocks::alarms), state);
        QCOMPARE(*state.unit.alarms.entries[0].age, qint64(10));
        QCOMPARE(*state.unit.alarms.entries[0].ageSaturated, false);
    }

    void downlinkGainStaysAboveTheFloor()
    {
        UnitSimulator sim(UnitFamily::bda);
        // 21.0 dB lies above the unit's usual 18.5, so without the floor the gain would be read
        // more than 2 dB too low.
        QVERIFY(writeOk(sim, RegisterWrites::writeGainFloor(21.0)));
        for (int s = 0; s < 30; ++s) {
            sim.tick(1.0);
            DeviceState state;
            decodeGainStatus(readBlock(sim, RegisterBlocks::gainStatus), state);
            // No margin for rounding here: the register holds whole tenths, and a gain held at the
            // floor reads as 210 of them.
            QVERIFY(*state.amplifier.gainControl.downlink.gain >= 21.0);
        }
    }
};

// Needs no display, as it runs under a QCoreApplication. The moc include below must stay behind
// the class, whose meta-object code it brings in.
QTEST_GUILESS_MAIN(TestUnitSimulator)
#include "test_unitsimulator.moc"
