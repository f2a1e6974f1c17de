#pragma once

// Where the unit keeps each value in its registers and how it is packed.

#include "registerspace.h"
#include "unitprofile.h"
#include "unitreadings.h"

// The address ranges that exist.
RegisterSpace makeInputSpace();
RegisterSpace makeHoldingSpace();

// Holding register numbers that the simulator acts on.
namespace HoldingAddress {
inline constexpr quint16 reboot = 0;
inline constexpr quint16 reloadDefaults = 1;
inline constexpr quint16 deviceName = 3; // 3-12
inline constexpr quint16 deviceNameWords = 10;
inline constexpr quint16 vhfTxPower = 31;
inline constexpr quint16 gainFloor = 61;
} // namespace HoldingAddress

// Input register numbers the faults change.
namespace InputAddress {
inline constexpr quint16 uniqueId = 18; // 18-20
inline constexpr quint16 mainPowerSource = 28;
inline constexpr quint16 uptimeHigh = 33;
} // namespace InputAddress

// Rewrites every input register from the profile and the readings.
void encodeInputRegisters(const UnitProfile &profile, const UnitReadings &readings, RegisterSpace &input);

// Writes the profile's default settings into the holding registers (device name, VHF, beacon,
// gain floor, thresholds); the command registers read 0.
void encodeDefaultHoldingRegisters(const UnitProfile &profile, RegisterSpace &holding);

// A setting word as the unit reads it: a 15-bit two's-complement number in bits 0-14, bit 15
// ignored (so a writer's 16-bit two's complement reads the same).
int signed15(quint16 word);

// The gain floor (dB) held in holding register 61, as the unit reads it back.
double gainFloorFromHolding(const RegisterSpace &holding);
