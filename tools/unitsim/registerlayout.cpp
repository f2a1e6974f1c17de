/*
 * Lays out the unit's state as 16-bit registers at fixed addresses. The two make functions declare
 * which address blocks exist, and the encoders then fill them through small put helpers that write
 * single words, text or bytes. Input registers are computed from the profile and the current
 * readings, while holding registers start from the profile alone. The gain floor also travels the
 * other way, decoded from its holding register with the same scale it was written with.
 */
#include "registerlayout.h"

#include "wordencoders.h"

#include <algorithm>
#include <cmath>

using WordEncode::field;
using WordEncode::flag;
using WordEncode::kNotAvailable;
using WordEncode::s15;
using WordEncode::s9;
using WordEncode::u32High;
using WordEncode::u32Low;

// Each pair is a first address and a length: {50, 21} covers 50 to 70, which is the alarm summary
// and two words for each of ten alarms. Addresses between blocks, such as 216 and 233, belong to
// none, so a new register there needs its block extended first.
RegisterSpace makeInputSpace()
{
    return RegisterSpace({
        {0, 44},   // identity, environment, uptime, task memory
        {50, 21},  // alarms
        {100, 22}, // rails
        {130, 4},  // VHF frequencies
        {150, 6},  // VHF status
        {160, 2},  // BLE module
        {200, 16}, // first EoC interface
        {217, 16}, // second EoC interface
        {234, 7},  // switch and PoE
        {250, 5},  // gain status
        {270, 12}, // RF power
    });
}

// The lengths must match what the default encoder writes: the beacon block's 14 words are six
// settings at 40 to 45 and eight UUID words at 46 to 53.
RegisterSpace makeHoldingSpace()
{
    return RegisterSpace({
        {0, 13},  // commands, service port mode, device name
        {30, 3},  // VHF settings
        {40, 14}, // beacon settings
        {60, 4},  // gain settings
        {70, 4},  // RF-power thresholds
    });
}

namespace {

// Takes the int that OR-ing fields gives; every field is already cut to its width.
void put(RegisterSpace &space, quint32 address, int value)
{
    space.setWord(address, quint16(value & 0xFFFF));
}

void putText(RegisterSpace &space, quint32 start, int words, const QString &text)
{
    // The words start at zero and the full width is written each time, so a shorter text leaves
    // nothing of a longer one behind. Characters outside Latin-1 do not survive the conversion.
    std::vector<quint16> w(std::size_t(words), 0);
    WordEncode::text(text.toLatin1(), w);
    space.write(start, w);
}

void putBytes(RegisterSpace &space, quint32 start, int words, std::span<const int> values)
{
    std::vector<quint16> w(std::size_t(words), 0);
    WordEncode::bytes(values, w);
    space.write(start, w);
}

// A reading that may be missing: the not-available word then.
quint16 reading(const std::optional<double> &value, double divisor)
{
    return value ? s15(*value, divisor) : kNotAvailable;
}

void encodeIdentity(const UnitProfile &p, const UnitReadings &r, RegisterSpace &in)
{
    put(in, 0, 0);
    put(in, 1, 0);
    put(in, 2, quint16(unitFamilyCode(p.family)));
    putText(in, 3, 10, p.partNumber);
    putText(in, 13, 5, p.serialNumber);
    putBytes(in, InputAddress::uniqueId, 3, r.uniqueIdSwapped ? p.swappedUniqueId : p.uniqueId);
    // Three values share the word, at bits 8 to 12, 3 to 7 and 0 to 2. Revisions 2 and 1 with mask
    // 5 give 512 + 8 + 5, or 0x20D.
    put(in, 21, field(p.pcbRevision, 8, 5) | field(p.productRevision, 3, 5) | field(p.fittedOptionsMask, 0, 3));
    putText(in, 22, 5, p.firmwareVersion);
    put(in, 27, field(p.auxBoardRevision, 8, 5) | field(p.auxBoardType, 0, 5));
    put(in, InputAddress::mainPowerSource, quint16(r.mainPowerSource));
    put(in, 29, 0);
    put(in, 30, quint16(r.taskMemory[0]));
    put(in, 31, s15(r.temperature, 10));
    put(in, 32, reading(r.humidity, 10));
    // Whole seconds, never negative, split over two words with the high one first: 70000 becomes 1
    // and 4464.
    const auto uptime = quint32(std::max(0.0, std::floor(r.uptime)));
    put(in, InputAddress::uptimeHigh, u32High(uptime));
    put(in, InputAddress::uptimeHigh + 1, u32Low(uptime));
    // Entry 0 of the task memory went to address 30 above; the other eight follow here at 35 to
    // 42.
    for (int i = 1; i < 9; ++i)
        put(in, quint32(34 + i), quint16(r.taskMemory[std::size_t(i)]));
    put(in, 43, 0);
}

void encodeAlarms(const UnitReadings &r, RegisterSpace &in)
{
    bool severityPresent[4] = {};
    quint16 summary = 0;
    for (int i = 0; i < 10; ++i) {
        const SimAlarm &a = r.alarms[std::size_t(i)];
        quint16 entry = 0;
        quint16 age = 0;
        if (a.active) {
            summary |= flag(true, i);
            // The clamp keeps an odd severity code inside the array. Severity 0 is recorded too
            // but has no summary bit of its own, so it shows only through the alarm's bit.
            severityPresent[std::clamp(a.severityCode, 0, 3)] = true;
            // Severity 2, type 5 and diagnostic 7 pack into 0x8507.
            entry = quint16(field(a.severityCode, 14, 2) | field(a.typeCode, 8, 6) | field(a.diagnosticCode, 0, 8));
            // The unit counts the age in tens of seconds; 0xFFFF means "at least that old".
            const double tens = std::floor(std::max(0.0, r.uptime - a.raisedAt) / 10.0);
            // A counted age stops at 65534, which keeps 0xFFFF for the saturated case. An alarm
            // raised 125 seconds ago reads 12.
            age = a.ageSaturated ? 0xFFFF : quint16(std::min(tens, 65534.0));
        }
        // Written for inactive alarms as well, as zeros, so a cleared alarm does not leave its old
        // entry and age in the registers.
        put(in, quint32(51 + 2 * i), entry);
        put(in, quint32(52 + 2 * i), age);
    }
    // Bits 0 to 9 say which alarms are active, and bits 15, 14 and 13 say whether one of severity
    // 3, 2 or 1 is among them.
    put(in, 50, summary | flag(severityPresent[3], 15) | flag(severityPresent[2], 14) | flag(severityPresent[1], 13));
}

void encodeRails(const UnitReadings &r, RegisterSpace &in)
{
    // Clears the whole block first, so the addresses without a reading below, such as 109 to 112,
    // hold 0. Voltages and powers are then stored in hundredths and currents in thousandths, so 48
    // V reads 4800.
    for (quint32 a = 100; a < 122; ++a)
        put(in, a, 0);
    put(in, 100, s15(r.lineVoltage, 100));
    put(in, 101, s15(r.radioVoltage, 100));
    put(in, 102, s15(r.mcuVoltage, 100));
    put(in, 103, s15(r.downlinkLnaVoltage, 100));
    put(in, 104, s15(r.downlinkPaVoltage, 100));
    put(in, 105, s15(r.uplinkLnaVoltage, 100));
    put(in, 106, s15(r.uplinkPaVoltage, 100));
    put(in, 107, s15(r.minorSmpsVoltage, 100));
    put(in, 108, s15(r.majorSmpsVoltage, 100));
    put(in, 113, s15(r.supplyCurrent, 1000));
    put(in, 115, s15(r.downlinkCurrent, 1000));
    put(in, 116, s15(r.uplinkCurrent, 1000));
    put(in, 117, s15(r.passCurrent, 1000));
    put(in, 120, s15(r.downlinkPower, 100));
    put(in, 121, s15(r.uplinkPower, 100));
}

void encodeVhf(const UnitProfile &p, const UnitReadings &r, RegisterSpace &in)
{
    put(in, 130, quint16(p.downlinkBaseSteps));
    put(in, 131, quint16(p.uplinkBaseSteps));
    put(in, 132, quint16(p.downlinkChannel));
    put(in, 133, quint16(p.uplinkChannel));
    put(in, 150, flag(r.vhfConnected, 15) | field(r.networkStateCode, 0, 4));
    put(in, 151, reading(r.beaconInputLevel, 10));
    put(in, 152, 0);
    put(in, 153, 0);
    put(in, 154, s15(p.txPowerMinimum, 10));
    put(in, 155, s15(p.txPowerMaximum, 10));
    // Without the module the revision is forced to 0 too, so the whole word reads 0.
    put(in, 160, flag(p.blePresent, 15) | field(p.blePresent ? p.bleBoardRevision : 0, 0, 4));
    put(in, 161, 0);
}

// Fills 16 consecutive words from start, the length of each interface's block. Both interfaces use
// the same offsets, so a change here moves the fields of both.
void encodeEoc(const EocProfile &e, quint32 start, RegisterSpace &in)
{
    putBytes(in, start, 3, e.mac);
    putText(in, start + 3, 5, e.firmwareVersion);
    putBytes(in, start + 8, 2, e.ip);
    put(in, start + 10, quint16(e.prefixLength));
    putBytes(in, start + 11, 2, e.gateway);
    put(in, start + 13, flag(e.enabled, 15) | field(e.bandplanCode, 12, 3));
    put(in, start + 14, quint16(e.rxMbps));
    put(in, start + 15, quint16(e.txMbps));
}

// Packs two ports into one word, the first in the high byte and the second in the low byte with
// the same layout. A present port with its link up and speed code 3 gives 0xC3 in its byte, if the
// third flag is off.
int portPair(const SwitchPortProfile &high, const SwitchPortProfile &low)
{
    return flag(high.present, 15) | flag(high.linkUp, 14) | flag(high.thirdFlag, 13) | field(high.speedCode, 8, 3)
           | flag(low.present, 7) | flag(low.linkUp, 6) | flag(low.thirdFlag, 5) | field(low.speedCode, 0, 3);
}

void encodeSwitch(const UnitProfile &p, const UnitReadings &r, RegisterSpace &in)
{
    put(in, 234, flag(p.ethernetPresent, 15) | flag(p.passThroughEnabled, 14) | flag(p.vlansEnabled, 13));
    put(in, 235, portPair(p.ports[0], p.ports[1]));
    put(in, 236, portPair(p.ports[2], p.ports[3]));
    for (std::size_t k = 0; k < 4; ++k) {
        const PoeProfile &poe = p.poe[k];
        // Limited to the 11 bits the field has, so 15.4 W is stored as 1540 and anything above
        // 20.47 W stays at 2047 instead of wrapping to a small number.
        const int centiwatts = std::clamp(int(std::lround(r.poeWatts[k] * 100)), 0, 0x7FF);
        put(in, quint32(237 + k), flag(poe.enabled, 15) | field(poe.detectionCode, 11, 4) | field(centiwatts, 0, 11));
    }
}

void encodeGain(const UnitReadings &r, RegisterSpace &in)
{
    put(in, 250, field(r.switchPositionCode, 12, 4) | field(r.algorithmCode, 8, 4) | field(r.agcStateCode, 0, 8));
    // The gain takes nine bits, in tenths of a dB, which leaves bit 15 free to mark it invalid.
    put(in, 251, flag(r.downlinkGainInvalid, 15) | s9(r.downlinkGain, 10));
    put(in, 252, flag(r.uplinkGainInvalid, 15) | s9(r.uplinkGain, 10));
    put(in, 253, s15(r.rfPowerTarget, 10));
    put(in, 254, s15(r.beaconTarget, 10));
    // Only every third word of this block gets a value below; the others stay 0.
    for (quint32 a = 270; a < 282; ++a)
        put(in, a, 0);
    put(in, 270, quint16(r.inputSampleStateCode));
    put(in, 273, s15(r.inputPower, 10));
    put(in, 276, quint16(r.outputSampleStateCode));
    put(in, 279, s15(r.outputPower, 10));
}

} // namespace

void encodeInputRegisters(const UnitProfile &profile, const UnitReadings &readings, RegisterSpace &input)
{
    encodeIdentity(profile, readings, input);
    encodeAlarms(readings, input);
    encodeRails(readings, input);
    encodeVhf(profile, readings, input);
    encodeEoc(profile.eoc1, 200, input);
    encodeEoc(profile.eoc2, 217, input);
    encodeSwitch(profile, readings, input);
    encodeGain(readings, input);
}

// Writes the profile's settings over whatever the registers hold, so calling it again discards
// values written since.
void encodeDefaultHoldingRegisters(const UnitProfile &p, RegisterSpace &h)
{
    put(h, HoldingAddress::reboot, 0);
    put(h, HoldingAddress::reloadDefaults, 0);
    put(h, 2, quint16(p.svcPortUartMode));
    putText(h, HoldingAddress::deviceName, HoldingAddress::deviceNameWords, p.deviceName);

    put(h, 30, field(p.scanListSize, 12, 4));
    put(h, HoldingAddress::vhfTxPower, s15(p.vhfTxPower, 10));
    put(h, 32, flag(p.pilotEnabled, 15) | field(p.pilotChannel, 0, 12));

    put(h, 40, 0);
    // Passed without the factor of 10 that the other levels here are stored with.
    put(h, 41, s15(p.beaconTxPower));
    put(h, 42, field(p.tagReadingMode, 14, 2));
    put(h, 43, flag(p.advertisingEnabled, 15) | field(p.advertisingIntervalMs, 0, 13));
    put(h, 44, quint16(p.beaconMajor));
    put(h, 45, quint16(p.beaconMinor));
    putBytes(h, 46, 8, p.beaconUuid);

    put(h, 60, 0);
    put(h, HoldingAddress::gainFloor, s15(p.gainFloor, 10));
    put(h, 62, 0);
    put(h, 63, 0);
    for (std::size_t i = 0; i < 4; ++i)
        put(h, quint32(70 + i), s15(p.rfThresholds[i], 10));
}

// Bit 14 is the sign, worth -16384, and bit 15 is ignored. So 0x0064 gives 100, and 0x7FFF gives
// 16383 - 16384 = -1.
int signed15(quint16 word)
{
    return (word & 0x3FFF) - (word & 0x4000);
}

// Undoes the tenths used when the floor was stored: 0x7FF6 decodes to -10 and returns -1.0 dB.
double gainFloorFromHolding(const RegisterSpace &holding)
{
    return signed15(holding.word(HoldingAddress::gainFloor)) / 10.0;
}
