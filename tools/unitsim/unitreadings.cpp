/*
 * Creates, advances and overrides the measured state of a simulated unit. Several readings wander
 * in random steps around levels held in the same struct, and the level setters move level and
 * reading together. The cycling alarm is worked out afresh from the uptime whenever the uptime or
 * the scene changes. Input power is derived as output power minus downlink gain, so code that
 * changes either of them has to compute it again.
 */
#include "unitreadings.h"

#include <algorithm>
#include <cmath>

namespace {

// A bounded random walk: a step of at most step either way, kept within [low, high].
double wander(double value, double step, double low, double high, QRandomGenerator &random)
{
    // generateDouble lies in [0, 1), so the factor runs from -1 up to, but not including, 1. The
    // clamp needs low <= high.
    const double delta = (random.generateDouble() * 2.0 - 1.0) * step;
    return std::clamp(value + delta, low, high);
}

bool cyclingAlarmActive(double uptime)
{
    // At uptime 95 s the cycle is 35 s in, so the alarm is active; at 110 s it is 50 s in and
    // over, as the upper bound is exclusive.
    const double inCycle = std::fmod(uptime, kAlarmCycleSeconds);
    return inCycle >= kAlarmActiveFrom && inCycle < kAlarmActiveUntil;
}

void updateCyclingAlarm(UnitReadings &r)
{
    SimAlarm &a = r.alarms[kCyclingAlarmSlot];
    const bool active = r.alarmScene == AlarmScene::usual && cyclingAlarmActive(r.uptime);
    // Just the change to active sets the time, so it stays fixed while the alarm stands. It is
    // traced back to the start of the window, however late the call comes: at uptime 95 it becomes
    // 95 - (35 - 30) = 90.
    if (active && !a.active) {
        const double inCycle = std::fmod(r.uptime, kAlarmCycleSeconds);
        a.raisedAt = r.uptime - (inCycle - kAlarmActiveFrom);
    }
    a.active = active;
    // A weak beacon: the AGC loses its lock while the alarm stands.
    r.agcStateCode = active ? 3 : 9; // beaconRssiTooLow : lockedAndSaved
}

} // namespace

UnitReadings initialReadings(const UnitProfile &profile)
{
    UnitReadings r;
    r.temperature = 34.5;
    if (profile.hasHumiditySensor)
        r.humidity = 41.2;
    r.taskMemory = {23456, 1840, 912,  profile.blePresent ? 1320 : 0,          760,
                    744,   1504, 1288, profile.fittedOptionsMask & 1 ? 640 : 0};

    // The codes are filled in while the alarm is inactive; updateCyclingAlarm later changes the
    // active flag and the raise time alone.
    r.alarms[kCyclingAlarmSlot] = SimAlarm{false, 2, 22, 3, 0.0, false}; // major, AGC level fault, beacon weak
    if (profile.fittedOptionsMask & 1) {
        // A PoE output that has long been short of voltage: age counter at its maximum.
        r.alarms[kStandingAlarmSlot] = SimAlarm{true, 1, 30, 60, 0.0, true};
    }

    r.lineVoltage = r.lineVoltageLevel;
    r.radioVoltage = 3.30;
    r.mcuVoltage = 3.31;
    r.downlinkLnaVoltage = 5.02;
    r.downlinkPaVoltage = 8.05;
    r.uplinkLnaVoltage = 4.98;
    r.uplinkPaVoltage = 7.96;
    r.minorSmpsVoltage = 6.01;
    r.majorSmpsVoltage = 12.04;
    r.supplyCurrent = profile.ethernetPresent ? 0.862 : 0.412;
    r.downlinkCurrent = 0.185;
    r.uplinkCurrent = 0.120;
    r.passCurrent = -1.250;
    r.downlinkPower = 2.45;
    r.uplinkPower = 1.10;

    r.vhfConnected = true;
    r.networkStateCode = 4; // tracking: PXC found
    r.beaconInputLevel = -62.5;

    r.switchPositionCode = 3; // auto
    r.algorithmCode = 3;      // auto
    r.agcStateCode = 9;       // locked and saved
    r.downlinkGain = r.downlinkGainLevel;
    r.uplinkGain = r.uplinkGainLevel;
    r.rfPowerTarget = 3.0;
    r.beaconTarget = -60.0;

    r.inputSampleStateCode = 1; // in range
    r.outputSampleStateCode = 1;
    r.outputPower = r.outputPowerLevel;
    // With the default levels this is 2.8 - 18.5 = -15.7 dBm.
    r.inputPower = r.outputPower - r.downlinkGain;

    for (std::size_t k = 0; k < r.poeWatts.size(); ++k)
        r.poeWatts[k] = profile.poe[k].watts;
    return r;
}

void advanceReadings(UnitReadings &r, const UnitProfile &profile, double seconds, double gainFloor,
                     QRandomGenerator &random)
{
    if (seconds <= 0.0)
        return;
    r.uptime += seconds;
    updateCyclingAlarm(r);

    r.temperature = wander(r.temperature, 0.1, 30.0, 40.0, random);
    if (r.humidity)
        r.humidity = wander(*r.humidity, 0.2, 35.0, 50.0, random);
    r.taskMemory[0] = int(wander(r.taskMemory[0], 64, 22000, 24000, random));

    r.lineVoltage = wander(r.lineVoltage, 0.05, r.lineVoltageLevel - 0.4, r.lineVoltageLevel + 0.4, random);
    r.supplyCurrent = wander(r.supplyCurrent, 0.004, r.supplyCurrent - 0.02, r.supplyCurrent + 0.02, random);
    r.passCurrent = wander(r.passCurrent, 0.01, -1.30, -1.20, random);

    // The downlink gain never goes below the floor the user set.
    const double floor = std::clamp(gainFloor, -25.6, 25.5);
    // Both bounds are lifted to the floor, which keeps low <= high. With level 18.5 a floor of 10
    // gives 18.3 to 18.7, while a floor of 20 pins the gain at 20.
    r.downlinkGain = wander(std::max(r.downlinkGain, floor), 0.1, std::max(r.downlinkGainLevel - kGainWander, floor),
                            std::max(r.downlinkGainLevel + kGainWander, floor), random);
    r.uplinkGain = wander(r.uplinkGain, 0.1, r.uplinkGainLevel - kGainWander, r.uplinkGainLevel + kGainWander, random);
    r.outputPower = wander(r.outputPower, 0.1, r.outputPowerLevel - 0.8, r.outputPowerLevel + 1.2, random);
    // Has to follow the new gain and the new output power, or the three would disagree.
    r.inputPower = r.outputPower - r.downlinkGain;
    if (r.beaconInputLevel)
        r.beaconInputLevel = wander(*r.beaconInputLevel, 0.3, -66.0, -58.0, random);

    for (std::size_t k = 0; k < r.poeWatts.size(); ++k) {
        // An output of 0 W is left out, since its range would otherwise start at -0.3 W.
        if (profile.poe[k].enabled && profile.poe[k].watts > 0)
            r.poeWatts[k] = wander(r.poeWatts[k], 0.05, profile.poe[k].watts - 0.3, profile.poe[k].watts + 0.3, random);
    }
}

bool setLineVoltageLevel(UnitReadings &r, double volts)
{
    // NaN compares false with both bounds and would slip through without the isfinite test. A
    // refusal comes before anything is stored.
    if (!std::isfinite(volts) || volts < 0.0 || volts > 150.0)
        return false;
    r.lineVoltageLevel = volts;
    r.lineVoltage = volts;
    return true;
}

bool setOutputPowerLevel(UnitReadings &r, double dBm)
{
    if (!std::isfinite(dBm) || dBm < -60.0 || dBm > 40.0)
        return false;
    r.outputPowerLevel = dBm;
    r.outputPower = dBm;
    r.inputPower = r.outputPower - r.downlinkGain;
    return true;
}

bool setGainLevel(UnitReadings &r, GainDirection direction, double dB)
{
    // Nine bits, signed, in tenths of a dB.
    if (!std::isfinite(dB) || dB < -25.6 || dB > 25.5)
        return false;
    if (direction == GainDirection::downlink) {
        r.downlinkGainLevel = dB;
        // The gain floor is not known here; UnitSimulator::setGain lifts the reading to it
        // afterwards.
        r.downlinkGain = dB;
        r.inputPower = r.outputPower - r.downlinkGain;
    } else {
        r.uplinkGainLevel = dB;
        r.uplinkGain = dB;
    }
    return true;
}

void setAlarmScene(UnitReadings &r, AlarmScene scene)
{
    r.alarmScene = scene;
    // The slot is rewritten on every call, so choosing the critical scene again dates its alarm
    // from the present uptime.
    r.alarms[kCriticalAlarmSlot] = SimAlarm{scene == AlarmScene::critical, 3, 20, 7, r.uptime, false};
    // Severity 0 marks a slot that was not filled in, as on units without PoE; activating it would
    // raise an alarm without codes.
    if (r.alarms[kStandingAlarmSlot].severityCode != 0)
        r.alarms[kStandingAlarmSlot].active = scene != AlarmScene::none;
    updateCyclingAlarm(r);
}

void restartReadings(UnitReadings &r)
{
    r.uptime = 0.0;
    // Uptime 0 lies outside the active window, so this clears the cycling alarm and puts the AGC
    // state back to 9.
    updateCyclingAlarm(r);
}
