/*
 * Groups the readings of one unit into nested plain structs, with DeviceState at the root: unit
 * holds identity, alarms and supplies, network holds VHF, Ethernet and BLE, and amplifier holds
 * gain and RF power. Absence is shown in two ways, as an empty Opt for numbers, texts and flags
 * and as an unknown enumerator for the enum fields. DeviceSession sets the mode and permission
 * flags at the root when a connection starts and clears the histories on a screen change.
 */
#pragma once

// The in-memory picture of the one connected unit. Every reading starts absent and stays
// absent until its block has been read; settable fields keep a current and a pending value.

#include "base/notifier.h"
#include "model/bletagreport.h"
#include "model/firmwaretypes.h"
#include "model/enumerations.h"
#include "model/historyrecord.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// For an Opt<bool>, a bare if tests presence and not the value: a flag that was read as false
// still passes. Compare with true, or use value_or, to get at the flag itself.
template <typename T>
using Opt = std::optional<T>;

struct DeviceIdentity
{
    Opt<QString> partNumber;
    Opt<QString> serialNumber;
    // The length is not fixed by the type and starts at five absent entries, so loops should go by
    // size().
    std::vector<Opt<int>> uniqueId = std::vector<Opt<int>>(5); // six bytes once read
    TwBrdRev pcbRevision = TwBrdRev::unknown;
    TwBrdRev productRevision = TwBrdRev::unknown;
    std::vector<TwFittedOptions> fittedOptions;
    Opt<QString> firmwareVersion;
    TwBrdRev auxBoardRevision = TwBrdRev::unknown;
    TwAuxBrdType auxBoardType = TwAuxBrdType::unknown;
    TwMainPowerSource mainPowerSource = TwMainPowerSource::unknown;
    Opt<QString> deviceName;
    // Kept apart from deviceName so that an edit does not overwrite the value the unit reported.
    // The other pending fields in these structs pair up with their current fields in the same way.
    Opt<QString> pendingDeviceName;

    bool hasOption(TwFittedOptions option) const;
};

struct EnvironmentReadings
{
    Opt<double> temperature; // °C
    Opt<double> humidity;    // %
};

// Free memory per firmware task, in the order of kTaskMemoryLabels.
struct TaskMemory
{
    // The position in this list is the index into counts: counts[3] belongs to "BLE". Reordering
    // one without the other would put numbers under the wrong task.
    static constexpr const char *kLabels[9] = {"HEAP",     "APP",  "SVC_PORT", "BLE", "COMMS_DL",
                                               "COMMS_UL", "LMAC", "UMAC",     "POE"};
    std::array<Opt<qint64>, 9> counts{};
};

struct AlarmEntry
{
    TwAlarmSeverity severity = TwAlarmSeverity::unknown;
    TwAlarmType type = TwAlarmType::unknown;
    Opt<int> diagnosticCode;
    Opt<qint64> age; // seconds
    Opt<bool> ageSaturated;
};

struct AlarmSummary
{
    Opt<bool> criticalPresent;
    Opt<bool> majorPresent;
    Opt<bool> minorPresent;
    // Each slot is an Opt<bool>, so an alarm can be active, inactive or not yet read.
    std::array<Opt<bool>, 10> active{};
    std::array<AlarmEntry, 10> entries{};
};

struct SupplyRails
{
    Opt<double> lineVoltage;
    Opt<double> radioVoltage;
    Opt<double> mcuVoltage;
    Opt<double> downlinkLnaVoltage;
    Opt<double> downlinkPaVoltage;
    Opt<double> uplinkLnaVoltage;
    Opt<double> uplinkPaVoltage;
    Opt<double> minorSmpsVoltage;
    Opt<double> majorSmpsVoltage;
    Opt<double> supplyCurrent;
    Opt<double> downlinkSubsystemCurrent;
    Opt<double> uplinkSubsystemCurrent;
    Opt<double> passCurrent; // signed: the sign gives the direction
    Opt<double> downlinkPower;
    Opt<double> uplinkPower;
};

struct UnitStatus
{
    Opt<qint64> uptime; // seconds
    DeviceIdentity identity;
    EnvironmentReadings environment;
    TaskMemory taskMemory;
    AlarmSummary alarms;
    SupplyRails rails;
};

struct VhfNetwork
{
    Opt<double> downlinkBaseFrequency; // Hz
    Opt<double> uplinkBaseFrequency;   // Hz
    Opt<int> downlinkChannel;
    Opt<int> uplinkChannel;
    Opt<bool> connected;
    TwNbNetworkState networkState = TwNbNetworkState::unknown;
    Opt<double> beaconInputLevel; // dBm
    Opt<double> txPowerMinimum;
    Opt<double> txPowerMaximum;
    Opt<double> txPower;
    Opt<double> pendingTxPower;
    Opt<bool> pilotEnabled;
    Opt<bool> pendingPilotEnabled;
    Opt<int> pilotChannel;
    Opt<int> pendingPilotChannel;
};

struct EocInterface
{
    // Each byte is optional on its own, so an address is complete only when all six are present.
    // The same goes for the four parts of ipAddress and gateway.
    std::array<Opt<int>, 6> macAddress{};
    Opt<QString> firmwareVersion;
    std::array<Opt<int>, 4> ipAddress{};
    Opt<int> prefixLength;
    std::array<Opt<int>, 4> gateway{};
    Opt<bool> enabled;
    TwEocBandplan bandplan = TwEocBandplan::unknown;
    Opt<int> rxSpeed; // Mbps
    Opt<int> txSpeed; // Mbps
};

struct SwitchPort
{
    Opt<bool> present;
    Opt<bool> linkUp;
    Opt<bool> thirdFlag;
    TwEthSpeed speed = TwEthSpeed::unknown;
};

struct PoeChannel
{
    Opt<bool> poeEnabled;
    TwPoeDetection detection = TwPoeDetection::unknown;
    Opt<double> powerOut; // W
};

// Link state and PoE state are separate arrays of four, so a port's data is spread over ports and
// poe.
struct EthernetSwitch
{
    Opt<bool> ethernetPresent;
    Opt<bool> passThroughEnabled;
    Opt<bool> vlansEnabled;
    std::array<SwitchPort, 4> ports{};
    std::array<PoeChannel, 4> poe{};
};

struct EthernetStatus
{
    EocInterface eoc1;
    EocInterface eoc2;
    EthernetSwitch ethSwitch;
};

struct BeaconSettings
{
    Opt<bool> advertisingEnabled;
    Opt<bool> pendingAdvertisingEnabled;
    Opt<int> advertisingInterval; // ms
    Opt<int> pendingAdvertisingInterval;
    Opt<int> major;
    Opt<int> pendingMajor;
    Opt<int> minor;
    Opt<int> pendingMinor;
    std::array<Opt<int>, 16> uuid{};
};

struct BleModule
{
    Opt<bool> blePresent;
    Opt<int> beaconTxPower; // dBm
    Opt<int> pendingBeaconTxPower;
    BeaconSettings beacon;
    // An empty list does not tell "no tags seen" from "nothing read yet". BleTagReport::sameTagAs
    // can find the entry that a new report belongs to.
    std::vector<BleTagReport> tags;
};

struct NetworkStatus
{
    VhfNetwork vhf;
    EthernetStatus ethernet;
    BleModule ble;
};

// Serves both directions of GainControl, so the uplink copy has the two floor fields as well.
struct GainPath
{
    Opt<bool> invalid;
    Opt<double> gain;      // dB
    Opt<double> gainFloor; // dB, downlink only
    Opt<double> pendingGainFloor;
};

struct GainControl
{
    TwGainCtrlSwPosEnum switchPosition = TwGainCtrlSwPosEnum::unknown;
    TwGainCtrlAlgorithmEnum algorithm = TwGainCtrlAlgorithmEnum::unknown;
    TwGainCtrlAgcStateEnum agcState = TwGainCtrlAgcStateEnum::unknown;
    Opt<double> beaconTarget;  // dBm
    Opt<double> rfPowerTarget; // dBm
    GainPath downlink;
    GainPath uplink;
};

struct RfPowerReading
{
    TwRfPowerLastSampleStateEnum lastSampleState = TwRfPowerLastSampleStateEnum::unknown;
    Opt<double> power; // dBm
};

struct RfPower
{
    RfPowerReading input;
    RfPowerReading output;
};

struct RfPowerThresholds
{
    Opt<double> t1, t2, t3, t4;
    // Tests presence only: a threshold of 0.0 dBm counts as present. Check this before
    // dereferencing any of the four.
    bool allPresent() const { return t1 && t2 && t3 && t4; }
};

struct AmplifierStatus
{
    GainControl gainControl;
    RfPower rfPower;
    RfPowerThresholds thresholds;
};

// Series names of the two histories.
inline const QString kDownlinkSeries = QStringLiteral("Downlink");
// An inline variable is one object for the whole program, even though many sources may include
// this header.
inline const QString kUplinkSeries = QStringLiteral("Uplink");
inline const QString kOutputDownlinkSeries = QStringLiteral("Output (downlink)");

// The members are public and written directly; assigning to one of the plain fields notifies
// nobody by itself.
class DeviceState : public Notifier
{
    Q_OBJECT
public:
    using Notifier::Notifier;

    // Starts as true; DeviceSession sets it to false for any link that is not a demo link.
    bool demo = true;
    Opt<QString> productName; // the demo model name; absent for real units
    bool upgradeApplied = false;
    bool firmwareUpdateRequired = false;
    std::array<Opt<int>, 6> savedUniqueId{};
    TwMainPowerSource savedPowerSource = TwMainPowerSource::unknown;
    // These three permissions start closed, and the DeviceSession constructor opens them together
    // for a uart link.
    bool gainSettingsWritable = false;
    bool vhfSettingsWritable = false;
    bool maintenanceOperationsAllowed = false;
    // DeviceSession::showScreen clears both histories whenever screen 0 or 1 is shown, so their
    // contents do not last for the whole connection.
    HistoryRecord gainHistory;
    HistoryRecord rfPowerHistory;
    TwProductFamilyEnum family = TwProductFamilyEnum::unknown;
    UnitStatus unit;
    NetworkStatus network;
    AmplifierStatus amplifier;
    FirmwareUpgradeStatus firmware;

    // The name the shell shows for the unit: the demo model name, or for a real unit the
    // product type name of its part number. Absent until the part number has been read,
    // which is what ends the workspace's loading page.
    Opt<QString> displayProductName() const;
};
