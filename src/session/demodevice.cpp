/*
 * Simulates a unit by writing made-up readings straight into the shared device state. The
 * constructor sets up a base simulator and, depending on the product name, gain, Ethernet and PoE
 * simulators; each tick changes its part of the record and then notifies. Identity, firmware and
 * VHF data are filled by a one-shot timer, which then starts the base simulator, while the other
 * simulators start as soon as their init function has run. Once stopped, a tick returns without
 * touching the record.
 */
#include "demodevice.h"

#include "model/devicestate.h"

namespace {

const QString kCoaxer = QStringLiteral("Coaxer");
const QString kCoaxerEthernet = QStringLiteral("Coaxer+Ethernet");
const QString kFourway = QStringLiteral("Fourway 2");

// The address and UUID are the same on every call, so repeated reports describe one tag; the last
// address byte sets it apart from the Eddystone tag.
BleTagReport demoIbeacon(int rssi)
{
    BleTagReport tag;
    tag.macAddress = {1, 2, 3, 4, 5, 1};
    tag.tagType = TwBleTagTypeEnum::ibeacon;
    tag.eventType = TwBleTagEventTypeEnum::arrival;
    tag.proximityUuid = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    tag.averageRssi = rssi;
    tag.factoryRssi1m = -50;
    return tag;
}

BleTagReport demoEddystone(int rssi)
{
    BleTagReport tag;
    tag.macAddress = {1, 2, 3, 4, 5, 2};
    tag.tagType = TwBleTagTypeEnum::eddystoneUid;
    tag.eventType = TwBleTagEventTypeEnum::arrival;
    tag.instanceUuid = {1, 1, 3, 1, 1, 2};
    tag.namespaceUuid = {1, 1, 3, 1, 1, 2, 3, 1, 1, 2};
    tag.averageRssi = rssi;
    tag.factoryRssi0m = -40;
    return tag;
}

} // namespace

// All simulators draw from the one generator, so a fixed seed repeats a run only if the ticks also
// come in the same order.
DemoDevice::DemoDevice(DeviceState &state, QString productName, Scheduler &scheduler, quint32 seed)
    : m_state(state), m_productName(std::move(productName)), m_scheduler(scheduler),
      m_random(seed != 0 ? seed : QRandomGenerator::global()->generate()), m_firstFill(scheduler)
{
    m_state.demo = true;

    // Creates a simulator without starting it. The tick does its work synchronously, so done is
    // called as soon as it returns. The raw pointer handed back stays valid when the vector grows,
    // because only the unique_ptr moves, not the timer it owns.
    auto addSimulator = [this](std::function<void()> tick) {
        auto timer = std::make_unique<PollTimer>(m_scheduler, kTickMs,
                                                 [tick = std::move(tick)](std::function<void()> done) {
                                                     tick();
                                                     done();
                                                 });
        m_simulators.push_back(std::move(timer));
        return m_simulators.back().get();
    };

    PollTimer *base = addSimulator([this] { baseTick(); });
    // The base simulator starts only after the identity is in the record, so its readings never
    // appear for a unit that has no identity yet.
    m_firstFill.start(kFirstFillMs, [this, base] {
        fillIdentity();
        m_state.notify();
        base->start();
    });

    // "Coaxer" gets gain only, "Coaxer+Ethernet" gain and Ethernet, "Fourway 2" Ethernet and PoE.
    // Any other name is left with the base simulator alone.
    const bool gain = m_productName == kCoaxer || m_productName == kCoaxerEthernet;
    const bool ethernet = m_productName == kCoaxerEthernet || m_productName == kFourway;
    const bool poe = m_productName == kFourway;
    if (gain) {
        // The init functions fill the starting values but do not notify; listeners hear of them
        // with the next tick or the first fill.
        initGain();
        addSimulator([this] { gainTick(); })->start();
    }
    if (ethernet) {
        initEthernet();
        addSimulator([this] { ethernetTick(); })->start();
    }
    if (poe) {
        initPoe();
        addSimulator([this] { poeTick(); })->start();
    }
}

DemoDevice::~DemoDevice() = default;

void DemoDevice::stop()
{
    // Backs up the cancelled timers: a tick that still runs finds the flag set and leaves the
    // record alone.
    m_stopped = true;
    m_firstFill.cancel();
    for (auto &simulator : m_simulators)
        simulator->cancel();
}

double DemoDevice::uniform(double a, double b)
{
    // generateDouble returns a value in [0, 1), so uniform(40, 50) with a draw of 0.25 gives 42.5.
    return a + m_random.generateDouble() * (b - a);
}

int DemoDevice::whole(int a, int b)
{
    // bounded excludes its upper limit, so a must be below b; whole(-60, -50) gives -60 to -51.
    return m_random.bounded(a, b);
}

void DemoDevice::fillIdentity()
{
    DeviceIdentity &id = m_state.unit.identity;
    id.serialNumber = QStringLiteral("DEMO1");
    id.uniqueId = std::vector<Opt<int>>(5, 255);
    id.pcbRevision = TwBrdRev::a;
    id.auxBoardRevision = TwBrdRev::a;
    id.mainPowerSource = TwMainPowerSource::main;
    id.deviceName = QString();
    id.firmwareVersion = QStringLiteral("1.0.0");

    // The product name chooses the part number, options, auxiliary board and family. An unknown
    // name gets a generic identity and leaves the family as it was.
    if (m_productName == kCoaxer) {
        id.partNumber = QStringLiteral("MERLO-MX-V75");
        id.fittedOptions = {TwFittedOptions::vhfPass};
        id.auxBoardType = TwAuxBrdType::led;
        m_state.family = TwProductFamilyEnum::bda;
    } else if (m_productName == kCoaxerEthernet) {
        id.partNumber = QStringLiteral("MERLO-MXN-V75");
        id.fittedOptions = {TwFittedOptions::eocRepeat, TwFittedOptions::vhfPass};
        id.auxBoardType = TwAuxBrdType::eth2Eoc2Rj45;
        m_state.family = TwProductFamilyEnum::bda;
    } else if (m_productName == kFourway) {
        id.partNumber = QStringLiteral("MERLO-TK2-POE");
        id.fittedOptions = {TwFittedOptions::poeCtrl, TwFittedOptions::vhfPass, TwFittedOptions::none};
        id.auxBoardType = TwAuxBrdType::eth1Eoc4Rj45;
        m_state.family = TwProductFamilyEnum::tk2Sv2;
    } else {
        id.partNumber = QStringLiteral("MERLO-");
        id.fittedOptions = {TwFittedOptions::none};
        id.auxBoardType = TwAuxBrdType::led;
    }

    // The image counts as selected from the start and carries the same version as the unit, 1.0.0.
    FirmwareUpgradeStatus &fw = m_state.firmware;
    fw.state = TwFwUpgradeStateEnum::fileSelected;
    FirmwareImageInfo info;
    info.version = QStringLiteral("1.0.0");
    fw.imageInfo = info;

    // Of these values only the beacon input level changes later, in baseTick.
    VhfNetwork &vhf = m_state.network.vhf;
    vhf.downlinkBaseFrequency = 145000000.0;
    vhf.uplinkBaseFrequency = 175000000.0;
    vhf.downlinkChannel = 0;
    vhf.uplinkChannel = 200;
    vhf.connected = true;
    vhf.networkState = TwNbNetworkState::tracking;
    vhf.beaconInputLevel = uniform(-30, 0);
    vhf.txPower = 0.0;
    vhf.pilotEnabled = false;
    vhf.pilotChannel = 200;
}

void DemoDevice::baseTick()
{
    if (m_stopped)
        return;
    // The counter begins at -2, so the first tick reports 0 and the following ones 2, 4, 6: the
    // tick period in seconds.
    m_uptime += 2;
    m_state.unit.uptime = m_uptime;

    m_state.unit.environment.humidity = uniform(0, 1);
    m_state.unit.environment.temperature = uniform(0, 40);

    SupplyRails &r = m_state.unit.rails;
    r.lineVoltage = uniform(40, 50);
    r.radioVoltage = uniform(4.5, 5.1);
    r.mcuVoltage = uniform(3.2, 3.4);
    r.downlinkLnaVoltage = uniform(4.5, 5.1);
    r.downlinkPaVoltage = uniform(4.5, 5.1);
    r.uplinkLnaVoltage = uniform(4.5, 5.1);
    r.uplinkPaVoltage = uniform(4.5, 5.1);
    r.minorSmpsVoltage = uniform(3.4, 3.8);
    r.majorSmpsVoltage = uniform(5.6, 6);
    r.supplyCurrent = uniform(0.15, 1);
    r.downlinkSubsystemCurrent = uniform(0.1, 0.3);
    r.uplinkSubsystemCurrent = uniform(0.1, 0.3);
    r.passCurrent = uniform(0, 10);
    // Calculated from the voltage and current drawn above, so the three readings agree: 5.0 * 0.2
    // gives 1.0. The dereferences rely on both having been assigned first.
    r.downlinkPower = *r.downlinkPaVoltage * *r.downlinkSubsystemCurrent;
    r.uplinkPower = r.downlinkPower;

    for (auto &count : m_state.unit.taskMemory.counts)
        count = whole(100, 200);

    alarmCycle();

    BleModule &ble = m_state.network.ble;
    ble.blePresent = true;
    ble.beaconTxPower = 0;
    tagCycle();

    // These settings are written again on every tick, so a change made to them elsewhere lasts
    // only until the next one.
    BeaconSettings &beacon = ble.beacon;
    beacon.advertisingEnabled = true;
    beacon.advertisingInterval = 500;
    beacon.major = 10;
    beacon.minor = 20;
    const int uuid[16] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    for (int i = 0; i < 16; ++i)
        beacon.uuid[static_cast<size_t>(i)] = uuid[i];

    m_state.network.vhf.beaconInputLevel = uniform(-30, 0);
    // One notification covers the whole tick, including the changes of alarmCycle and tagCycle,
    // which do not notify themselves.
    m_state.notify();
}

// Repeats every ten base ticks: calls 1 to 5 change nothing, 6 to 9 show a minor line fault in
// slot 0, and 10 clears it and restarts the count. At 2 s per tick the alarm is present for about
// 8 s in every 20 s.
void DemoDevice::alarmCycle()
{
    AlarmSummary &alarms = m_state.unit.alarms;
    ++m_alarmCount;
    if (m_alarmCount >= 6 && m_alarmCount <= 9) {
        alarms.minorPresent = true;
        alarms.active[0] = true;
        AlarmEntry &entry = alarms.entries[0];
        entry.severity = TwAlarmSeverity::minor;
        entry.type = TwAlarmType::lineFault;
        entry.diagnosticCode = 27;
        // Gives 12, 14, 16 and 18 over the four ticks of the alarm, so the age grows in step with
        // the tick period.
        entry.age = 2 * m_alarmCount;
        entry.ageSaturated = false;
    } else if (m_alarmCount >= 10) {
        alarms.minorPresent = false;
        alarms.active[0] = false;
        alarms.entries[0] = AlarmEntry{};
        alarms.entries[0].diagnosticCode = 0;
        m_alarmCount = 0;
    }
}

// Repeats every 15 base ticks: calls 1 to 4 change nothing, 5 to 9 report the iBeacon alone, 10 to
// 14 both tags, and 15 empties the list and restarts the count. The list is replaced whole each
// time, which gives every report a fresh signal strength.
void DemoDevice::tagCycle()
{
    auto &tags = m_state.network.ble.tags;
    ++m_tagCount;
    if (m_tagCount >= 5 && m_tagCount <= 9) {
        tags = {demoIbeacon(whole(-60, -50))};
    } else if (m_tagCount >= 10 && m_tagCount <= 14) {
        BleTagReport ibeacon = demoIbeacon(whole(-60, -50));
        // The iBeacon was already reported in the phase before, so it now dwells, while the
        // Eddystone tag is the one that arrives.
        ibeacon.eventType = TwBleTagEventTypeEnum::dwell;
        tags = {ibeacon, demoEddystone(whole(-60, -50))};
    } else if (m_tagCount >= 15) {
        tags.clear();
        m_tagCount = 0;
    }
}

void DemoDevice::initGain()
{
    GainControl &gc = m_state.amplifier.gainControl;
    gc.switchPosition = TwGainCtrlSwPosEnum::auto_;
    gc.algorithm = TwGainCtrlAlgorithmEnum::auto_;
    gc.agcState = TwGainCtrlAgcStateEnum::lockedAndSaved;
    gc.rfPowerTarget = 5.0;
    gc.beaconTarget = 5.0;
    gc.downlink.gainFloor = -30.0;
    gc.downlink.invalid = false;
    gc.uplink.invalid = false;
    gc.downlink.gain = uniform(10, 17);
    gc.uplink.gain = uniform(10, 17);
    // The histories take their time in seconds: a clock of 2500 ms gives 2.5. Both gain series get
    // a first point here, before any tick.
    const double now = static_cast<double>(m_scheduler.nowMs()) / 1000.0;
    m_state.gainHistory.append(kDownlinkSeries, gc.downlink.gain, now);
    m_state.gainHistory.append(kUplinkSeries, gc.uplink.gain, now);

    RfPower &rf = m_state.amplifier.rfPower;
    // gainTick later replaces only the power, so the inRange state set here stays.
    rf.input = {TwRfPowerLastSampleStateEnum::inRange, uniform(-50, 17)};
    rf.output = {TwRfPowerLastSampleStateEnum::inRange, uniform(-50, 17)};

    RfPowerThresholds &t = m_state.amplifier.thresholds;
    t.t1 = -1.5;
    t.t2 = 2.5;
    t.t3 = 5.5;
    t.t4 = 9.0;
}

void DemoDevice::gainTick()
{
    if (m_stopped)
        return;
    GainControl &gc = m_state.amplifier.gainControl;
    gc.downlink.gain = uniform(10, 17);
    gc.uplink.gain = uniform(10, 17);

    const double now = static_cast<double>(m_scheduler.nowMs()) / 1000.0;
    HistoryRecord &gains = m_state.gainHistory;
    // An invalid gain is recorded as an empty value with the same time stamp instead of being left
    // out. An unknown invalid flag counts as valid.
    gains.append(kDownlinkSeries, gc.downlink.invalid.value_or(false) ? Opt<double>() : gc.downlink.gain, now);
    gains.append(kUplinkSeries, gc.uplink.invalid.value_or(false) ? Opt<double>() : gc.uplink.gain, now);
    gains.trim(kDownlinkSeries);
    gains.trim(kUplinkSeries);

    RfPower &rf = m_state.amplifier.rfPower;
    rf.input.power = uniform(-10, 10);
    rf.output.power = uniform(-10, 10);
    // Only the output power is kept as a history; the input power just overwrites its previous
    // value.
    m_state.rfPowerHistory.append(kOutputDownlinkSeries, rf.output.power, now);
    m_state.rfPowerHistory.trim(kOutputDownlinkSeries);
    m_state.notify();
}

void DemoDevice::initEthernet()
{
    EthernetSwitch &sw = m_state.network.ethernet.ethSwitch;
    // Both Ethernet variants fill every Ethernet value, so they report Ethernet present and
    // the Network tab that shows those values can be opened.
    sw.ethernetPresent = true;
    sw.passThroughEnabled = true;
    sw.vlansEnabled = false;
    sw.ports[0] = {true, false, false, TwEthSpeed::unknown};
    sw.ports[1] = {true, true, true, TwEthSpeed::mbps1000};

    EocInterface &eoc = m_state.network.ethernet.eoc1;
    eoc.macAddress.fill(255);
    eoc.firmwareVersion = QStringLiteral("1.0.0-DEMOFW");
    eoc.ipAddress = {192, 168, 10, 1};
    eoc.prefixLength = 24;
    eoc.gateway = {192, 168, 10, 1};
    eoc.enabled = true;
    eoc.bandplan = TwEocBandplan::mhz100;
    eoc.rxSpeed = 300;
    eoc.txSpeed = 300;

    // The Fourway 2 has four switch ports and one EoC interface. The other model has two ports and
    // a second EoC interface that starts as a copy of the first, addresses included, so this must
    // follow the filling of eoc1.
    if (m_productName == kFourway) {
        sw.ports[2] = {true, true, true, TwEthSpeed::mbps100};
        sw.ports[3] = {true, true, false, TwEthSpeed::mbps10};
    } else {
        m_state.network.ethernet.eoc2 = eoc;
    }
}

void DemoDevice::ethernetTick()
{
    if (m_stopped)
        return;
    EthernetStatus &eth = m_state.network.ethernet;
    eth.eoc1.rxSpeed = whole(300, 1000);
    eth.eoc1.txSpeed = whole(300, 1000);
    // The Fourway 2 has no second EoC interface, so its eoc2 stays unfilled, as in initEthernet.
    if (m_productName != kFourway) {
        eth.eoc2.rxSpeed = whole(300, 1000);
        eth.eoc2.txSpeed = whole(300, 1000);
    }
    m_state.notify();
}

// Only the port with a good detection result has a power figure; the others hold none rather than
// zero.
void DemoDevice::initPoe()
{
    auto &poe = m_state.network.ethernet.ethSwitch.poe;
    poe[0] = {true, TwPoeDetection::openCircuit, std::nullopt};
    poe[1] = {true, TwPoeDetection::good, 10.0};
    poe[2] = {true, TwPoeDetection::shortCircuit, std::nullopt};
    poe[3] = {true, TwPoeDetection::rsigTooHigh, std::nullopt};
}

void DemoDevice::poeTick()
{
    if (m_stopped)
        return;
    // Index 1 is the port initPoe marks as good, so the ports without a powered device keep their
    // empty figure.
    m_state.network.ethernet.ethSwitch.poe[1].powerOut = uniform(2, 10);
    m_state.notify();
}
