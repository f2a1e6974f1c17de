#pragma once

// The simple-code image file: a 14-byte header, then tagged records (data, entry, end); the
// end record carries the 32-bit two's complement of the byte sum before it.

#include "base/bytes.h"
#include "model/firmwaretypes.h"
#include "model/enumerations.h"

#include <optional>
#include <span>
#include <vector>

inline constexpr quint32 kSimpleCodeMagic = 0x7F494152;
inline constexpr std::size_t kSimpleCodeHeaderSize = 14;
inline constexpr quint32 kAppInfoAddressLow = 0x5C00;
inline constexpr quint32 kAppInfoAddressHigh = 0x8000;

struct SimpleCodeDataRecord
{
    quint32 address = 0;
    quint32 length = 0;
    Bytes data;
};
struct SimpleCodeEntryRecord
{
};
struct SimpleCodeEndRecord
{
    quint32 checksum = 0;
};

struct FirmwareImage
{
    std::vector<SimpleCodeDataRecord> dataRecords;
    std::vector<SimpleCodeEntryRecord> entryRecords;
    std::vector<SimpleCodeEndRecord> endRecords;
};

// Checks a whole file and splits it into records; a DecodeError carries the fault's text.
FirmwareImage parseFirmwareImage(std::span<const std::uint8_t> bytes);

// Record decoders, each handed the bytes from the record's tag on.
SimpleCodeDataRecord decodeDataRecord(std::span<const std::uint8_t> bytes);
SimpleCodeEntryRecord decodeEntryRecord(std::span<const std::uint8_t> bytes);
SimpleCodeEndRecord decodeEndRecord(std::span<const std::uint8_t> bytes);

// What the image's last application-information record says, or none without one. A
// hardware target or run mode outside its table is a DecodeError.
std::optional<FirmwareImageInfo> firmwareImageInfo(const FirmwareImage &image);
// Only an image from the maker, with its application information, is ever offered.
bool isAcceptableImage(const std::optional<FirmwareImageInfo> &info);

// Parse plus info: the info of an acceptable image, or none (the reason goes to the debug log).
std::optional<FirmwareImageInfo> acceptableImageInfo(std::span<const std::uint8_t> bytes);

// The hardware target that units of a product family report and accept.
std::optional<TwFwUpgradeHardwareTargetEnum> hardwareTargetOf(TwProductFamilyEnum family);
