#pragma once

// The unit's register map: which blocks the controller reads, how their words decode into the
// DeviceState, and how settings are encoded for writing. Pure functions over register words.

#include "model/devicestate.h"
#include "modbus/modbuspdu.h"

#include <QString>
#include <span>
#include <vector>

using RegisterWords = std::span<const quint16>;

// One block read: function, zero-based start address and register count.
struct RegisterBlock
{
    ModbusFunctionCodeEnum function;
    quint16 start;
    quint16 count;
};

namespace RegisterBlocks {
constexpr auto kInput = ModbusFunctionCodeEnum::readInputRegisters;
constexpr auto kHolding = ModbusFunctionCodeEnum::readHoldingRegisters;

// The full identity (registers 0-43) is read in two halves; their words are joined.
inline constexpr RegisterBlock identityFirstHalf{kInput, 0, 22};
inline constexpr RegisterBlock identitySecondHalf{kInput, 22, 22};
inline constexpr RegisterBlock identityCompact{kInput, 0, 29};
inline constexpr RegisterBlock identityTail{kInput, 18, 11};
inline constexpr RegisterBlock alarms{kInput, 50, 21};
inline constexpr RegisterBlock rails{kInput, 100, 22};
inline constexpr RegisterBlock vhfFrequencies{kInput, 130, 4};
inline constexpr RegisterBlock vhfStatus{kInput, 150, 6};
inline constexpr RegisterBlock bleModule{kInput, 160, 2};
inline constexpr RegisterBlock eocInterface1{kInput, 200, 16};
inline constexpr RegisterBlock eocInterface2{kInput, 217, 16};
inline constexpr RegisterBlock switchPorts{kInput, 234, 7};
inline constexpr RegisterBlock gainStatus{kInput, 250, 5};
inline constexpr RegisterBlock rfPower{kInput, 270, 12};

inline constexpr RegisterBlock deviceName{kHolding, 0, 13};
inline constexpr RegisterBlock vhfSettings{kHolding, 30, 3};
inline constexpr RegisterBlock beaconSettings{kHolding, 40, 14};
inline constexpr RegisterBlock gainSettings{kHolding, 60, 4};
inline constexpr RegisterBlock rfThresholds{kHolding, 70, 4};
} // namespace RegisterBlocks

// Decoders of single words and word runs.
namespace Reg {
// The word the unit sends for a reading that is not available.
inline constexpr quint16 kNotAvailable = 0x7FFF;

inline int u16(quint16 word)
{
    return word;
}
// Bit 15 is the most significant.
inline bool bit(quint16 word, int n)
{
    return (word >> n) & 1;
}
// The unsigned field from bit a (lowest) up to bit b.
inline int bits(quint16 word, int a, int b)
{
    return (word >> a) & ((1 << (b - a + 1)) - 1);
}
// 15-bit two's complement in bits 0-14; bit 15 is ignored.
inline int s15(quint16 word)
{
    return (word & 0x3FFF) - (word & 0x4000);
}
inline double s15(quint16 word, double divisor)
{
    return s15(word) / divisor;
}
// As s15, absent on the not-available word.
inline Opt<double> s15OrNa(quint16 word, double divisor)
{
    if (word == kNotAvailable)
        return std::nullopt;
    return s15(word, divisor);
}
// 9-bit two's complement in bits 0-8.
inline double s9(quint16 word, double divisor)
{
    return ((word & 0x00FF) - (word & 0x0100)) / divisor;
}
inline qint64 u32(quint16 high, quint16 low)
{
    return qint64(high) * 65536 + low;
}

// The bytes of the words, high byte of each first; every zero byte dropped wherever it
// stands, each other byte one character of that code.
QString text(RegisterWords words);
// The bytes of the words, high byte of each first.
std::vector<int> bytes(RegisterWords words);
} // namespace Reg

// Every block decoder checks that it got exactly the block's count of words and throws
// DecodeError otherwise. A decoder that throws leaves the record unchanged.

enum class IdentityRead {
    full,    // registers 0-43: both halves joined
    compact, // registers 0-28
    tail,    // registers 18-28
};
inline constexpr int kIdentityFullCount = RegisterBlocks::identityFirstHalf.count
                                          + RegisterBlocks::identitySecondHalf.count;
int identityWordCount(IdentityRead read);

// The full and compact reads throw DecodeError with an empty text when the family decodes as
// unknown. Only the full read carries the product revision and the environment, uptime and
// task memory registers.
void decodeIdentity(RegisterWords words, IdentityRead read, DeviceState &state);
void decodeAlarms(RegisterWords words, DeviceState &state);
void decodeRails(RegisterWords words, DeviceState &state);
void decodeVhfFrequencies(RegisterWords words, DeviceState &state);
void decodeVhfStatus(RegisterWords words, DeviceState &state);
// Throws DecodeError "Invalid channel list size" on a bad scan list size (holding 30, bits 12-15).
void decodeVhfSettings(RegisterWords words, DeviceState &state);
void decodeBleModule(RegisterWords words, DeviceState &state);
// Either EoC interface: offsets are relative to the block's start.
void decodeEocInterface(RegisterWords words, EocInterface &eoc);
void decodeEocInterface1(RegisterWords words, DeviceState &state);
void decodeEocInterface2(RegisterWords words, DeviceState &state);
void decodeSwitchPorts(RegisterWords words, DeviceState &state);
void decodeGainStatus(RegisterWords words, DeviceState &state);
void decodeRfPower(RegisterWords words, DeviceState &state);
void decodeDeviceName(RegisterWords words, DeviceState &state);
// Checks the tag reading mode (holding 42, bits 14-15), which is not kept.
void decodeBeaconSettings(RegisterWords words, DeviceState &state);
void decodeGainSettings(RegisterWords words, DeviceState &state);
void decodeRfThresholds(RegisterWords words, DeviceState &state);

// The value a gain reading adds to the gain history: absent (a gap) when the unit marks the
// gain invalid.
Opt<double> gainHistoryValue(const GainPath &path);

// Writes: each is one writeMultipleRegisters request (start address and words).

namespace RegisterWrites {
// Holding register 1 restores the factory settings only when written with this key. The
// unit's firmware defines it; the program takes it from its settings (this is the default).
inline constexpr quint16 kReloadDefaultsKey = 0xDEF0;

RegisterWriteRequest rebootUnit();
RegisterWriteRequest reloadDefaults(quint16 key = kReloadDefaultsKey);
// UTF-8, two bytes per word, first byte high; an odd last byte high with a zero low half;
// zero words up to at least 10 words.
RegisterWriteRequest writeDeviceName(const QString &name);
// Settings in tenths (dBm, dB) are truncated toward zero and sent as 16-bit two's complement.
RegisterWriteRequest writeVhfTxPower(double dBm);
RegisterWriteRequest writePilot(bool enabled, int channel);
// Whole dBm, 16-bit two's complement.
RegisterWriteRequest writeBeaconTxPower(int dBm);
RegisterWriteRequest writeBeaconAdvertising(bool enabled, int intervalMs);
RegisterWriteRequest writeBeaconMajor(int major);
RegisterWriteRequest writeBeaconMinor(int minor);
RegisterWriteRequest writeGainFloor(double dB);
} // namespace RegisterWrites
