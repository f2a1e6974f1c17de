#pragma once

// The unit's measurements and status, which change as time passes.

#include "unitprofile.h"

#include <QRandomGenerator>
#include <array>
#include <optional>

struct SimAlarm
{
    bool active = false;
    int severityCode = 0; // TwAlarmSeverity
    int typeCode = 0;     // TwAlarmType
    int diagnosticCode = 0;
    double raisedAt = 0.0;     // uptime seconds
    bool ageSaturated = false; // raised so long ago that the unit's age counter has topped out
};

// Which alarms the unit raises: its usual ones (a major alarm that comes and goes, and on PoE
// units a minor one that stands), none at all, or its usual minor one with a standing critical
// alarm (an RF overdrive) in place of the coming-and-going one.
enum class AlarmScene { usual, none, critical };

// The main power source the unit reports (input register 28).
enum class UnitPowerSource { main = 1, usb = 2 };

struct UnitReadings
{
    double uptime = 0.0;     // seconds since the (simulated) start
    int mainPowerSource = 1; // UnitPowerSource: 1 main, 2 USB
    bool uniqueIdSwapped = false;

    double temperature = 0.0;        // °C
    std::optional<double> humidity;  // %, absent without a sensor
    std::array<int, 9> taskMemory{}; // HEAP, APP, SVC_PORT, BLE, COMMS_DL, COMMS_UL, LMAC, UMAC, POE

    std::array<SimAlarm, 10> alarms{};
    AlarmScene alarmScene = AlarmScene::usual;

    // The levels this unit holds where it stands on the line: the DC line voltage that reaches
    // it (falling with the distance from the power inserter) and its downlink RF output. Its
    // readings wander close around them.
    double lineVoltageLevel = 54.20;
    double outputPowerLevel = 2.8;
    // The gains it holds, each way (dB); the downlink's never below the gain floor.
    double downlinkGainLevel = 18.5;
    double uplinkGainLevel = 12.0;

    // Rails: volts, amps, watts.
    double lineVoltage = 0, radioVoltage = 0, mcuVoltage = 0;
    double downlinkLnaVoltage = 0, downlinkPaVoltage = 0, uplinkLnaVoltage = 0, uplinkPaVoltage = 0;
    double minorSmpsVoltage = 0, majorSmpsVoltage = 0;
    double supplyCurrent = 0, downlinkCurrent = 0, uplinkCurrent = 0, passCurrent = 0;
    double downlinkPower = 0, uplinkPower = 0;

    // VHF network.
    bool vhfConnected = false;
    int networkStateCode = 0;               // TwNbNetworkState
    std::optional<double> beaconInputLevel; // dBm

    // Gain control.
    int switchPositionCode = 0; // TwGainCtrlSwPosEnum
    int algorithmCode = 0;      // TwGainCtrlAlgorithmEnum
    int agcStateCode = 0;       // TwGainCtrlAgcStateEnum
    bool downlinkGainInvalid = false;
    double downlinkGain = 0; // dB
    bool uplinkGainInvalid = false;
    double uplinkGain = 0;
    double rfPowerTarget = 0; // dBm
    double beaconTarget = 0;

    // RF power detectors.
    int inputSampleStateCode = 0; // TwRfPowerLastSampleStateEnum
    double inputPower = 0;        // dBm
    int outputSampleStateCode = 0;
    double outputPower = 0;

    std::array<double, 4> poeWatts{};
};

UnitReadings initialReadings(const UnitProfile &profile);

// The slots of the standing PoE alarm and of the critical scene's alarm.
inline constexpr int kStandingAlarmSlot = 1;
inline constexpr int kCriticalAlarmSlot = 2;

// The alarm that comes and goes: raised for 20 s of every minute of uptime.
inline constexpr int kCyclingAlarmSlot = 0;
inline constexpr double kAlarmCycleSeconds = 60.0;
inline constexpr double kAlarmActiveFrom = 30.0; // seconds into each cycle
inline constexpr double kAlarmActiveUntil = 50.0;

// Moves the readings on by seconds: the uptime counts, gains and powers wander within their
// plausible ranges (each gain within kGainWander of its level, the downlink gain never below the
// gain floor), and the cycling alarm is raised and cleared.
void advanceReadings(UnitReadings &readings, const UnitProfile &profile, double seconds, double gainFloor,
                     QRandomGenerator &random);

// The line voltage (V) and the downlink RF output (dBm) the unit holds from now on; the readings
// move to them at once. What the registers cannot carry is refused (false): a line voltage
// outside 0 to 150 V, an output outside -60 to 40 dBm.
bool setLineVoltageLevel(UnitReadings &readings, double volts);
bool setOutputPowerLevel(UnitReadings &readings, double dBm);

// How far a gain reading wanders from its level either way (dB): two readings of a gain left
// alone differ by less than a line's usual gain tolerance (0.5 dB).
inline constexpr double kGainWander = 0.2;

// The downlink or uplink gain (dB) the unit holds from now on; the reading moves to it at once.
// Refused (false) outside what the gain registers carry: -25.6 to 25.5 dB.
enum class GainDirection { downlink, uplink };
bool setGainLevel(UnitReadings &readings, GainDirection direction, double dB);

// Raises the alarms of a scene from now on.
void setAlarmScene(UnitReadings &r, AlarmScene scene);

// Restarts the uptime (reboot, reload defaults): alarms raised since are forgotten.
void restartReadings(UnitReadings &readings);
