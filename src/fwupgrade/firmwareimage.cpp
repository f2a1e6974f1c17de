/*
 * Turns the bytes of a simple-code file into records and draws the application information out of
 * them. The parser walks the tags from the end of the header, hands each record to its decoder,
 * and verifies the checksum only once an end tag is found. Faults travel as DecodeError up to
 * acceptableImageInfo, which turns them into a log line and an empty result. No state is kept
 * between calls.
 */
#include "firmwareimage.h"

#include "base/debuglog.h"
#include "base/decodeerror.h"

namespace {

const char *const kInvalid = "Invalid Simple Code";

// Does no bounds check: the caller must have made sure that four bytes exist from at on.
quint32 be32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (quint32(bytes[at]) << 24) | (quint32(bytes[at + 1]) << 16) | (quint32(bytes[at + 2]) << 8)
           | quint32(bytes[at + 3]);
}

void requireSize(std::span<const std::uint8_t> bytes, std::size_t size)
{
    if (bytes.size() < size)
        throw DecodeError(kInvalid);
}

} // namespace

// Tag at byte 0, address at 4 to 7, length at 8 to 11, then the data. A length of 16 therefore
// needs 28 bytes in all.
SimpleCodeDataRecord decodeDataRecord(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] != enumCode(TwSimpleCodeTagsEnum::data))
        throw DecodeError("Packet is not a data tag");
    requireSize(bytes, 12);
    SimpleCodeDataRecord record;
    record.address = be32(bytes, 4);
    record.length = be32(bytes, 8);
    // The length comes from the file, so it is checked against the bytes left before the iterators
    // below are formed from it.
    requireSize(bytes.subspan(12), record.length);
    record.data.assign(bytes.begin() + 12, bytes.begin() + 12 + record.length);
    return record;
}

// Nothing of the record is kept but its presence. The six bytes required here must match the step
// parseFirmwareImage takes past it.
SimpleCodeEntryRecord decodeEntryRecord(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] != enumCode(TwSimpleCodeTagsEnum::entry))
        throw DecodeError("Packet is not an entry tag");
    requireSize(bytes, 6);
    return {};
}

SimpleCodeEndRecord decodeEndRecord(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] != enumCode(TwSimpleCodeTagsEnum::end))
        throw DecodeError("Packet is not an end tag");
    requireSize(bytes, 5);
    return {be32(bytes, 1)};
}

FirmwareImage parseFirmwareImage(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || be32(bytes, 0) != kSimpleCodeMagic)
        throw DecodeError("Not a simple code file");
    requireSize(bytes, kSimpleCodeHeaderSize);

    FirmwareImage image;
    std::size_t position = kSimpleCodeHeaderSize;
    // Position always stands on a tag. The decoders have checked that the whole record is there,
    // so a step can reach the end of the bytes but not pass it.
    for (;;) {
        if (position >= bytes.size())
            throw DecodeError(kInvalid); // an image must end with an end record
        const auto tag = decodeEnum<TwSimpleCodeTagsEnum>(bytes[position]);
        if (tag == TwSimpleCodeTagsEnum::end)
            break;
        if (tag == TwSimpleCodeTagsEnum::entry) {
            image.entryRecords.push_back(decodeEntryRecord(bytes.subspan(position)));
            position += 6;
        } else {
            // Every tag other than end and entry lands here, and decodeDataRecord refuses it
            // unless it is a data tag.
            SimpleCodeDataRecord record = decodeDataRecord(bytes.subspan(position));
            position += std::size_t(record.length) + 12;
            image.dataRecords.push_back(std::move(record));
        }
    }

    quint64 sum = 0;
    // The sum runs from the first header byte up to and including the end tag, but not over the
    // checksum that follows it.
    for (std::size_t i = 0; i <= position; ++i)
        sum += bytes[i];
    const SimpleCodeEndRecord end = decodeEndRecord(bytes.subspan(position));
    // Compared in 64 bits, so nothing wraps: a sum of 0x1234 needs the checksum 0xFFFFEDCC.
    if (quint64(end.checksum) + sum != 0x100000000ULL)
        throw DecodeError(kInvalid);
    image.endRecords.push_back(end);
    return image;
}

std::optional<FirmwareImageInfo> firmwareImageInfo(const FirmwareImage &image)
{
    std::optional<FirmwareImageInfo> info;
    // The loop does not stop at a match, so a later record at either address replaces an earlier
    // one.
    for (const SimpleCodeDataRecord &record : image.dataRecords) {
        if (record.address != kAppInfoAddressLow && record.address != kAppInfoAddressHigh)
            continue;
        if (record.data.size() < 3)
            throw DecodeError(kInvalid); // too short for its three codes
        FirmwareImageInfo found;
        found.vendor = decodeEnum<TwFwUpgradeVendorIdEnum>(record.data[0]);
        found.hardwareTarget = decodeEnum<TwFwUpgradeHardwareTargetEnum>(record.data[1]);
        found.runMode = decodeEnum<TwFwUpgradeRunModeEnum>(record.data[2]);
        // Bytes 3 .. N-2; the last byte terminates the text whatever its value.
        for (std::size_t i = 3; i + 1 < record.data.size(); ++i)
            found.version.append(QChar(record.data[i]));
        info = found;
    }
    return info;
}

// Looks at the vendor alone; whether the hardware fits the unit is judged by imageTargetMismatch.
bool isAcceptableImage(const std::optional<FirmwareImageInfo> &info)
{
    return info && info->vendor == TwFwUpgradeVendorIdEnum::orvane;
}

std::optional<FirmwareImageInfo> acceptableImageInfo(std::span<const std::uint8_t> bytes)
{
    try {
        auto info = firmwareImageInfo(parseFirmwareImage(bytes));
        if (isAcceptableImage(info))
            return info;
        debugLog(QStringLiteral("Firmware image not acceptable"));
    } catch (const DecodeError &e) {
        debugLog(e.text());
    }
    return std::nullopt;
}

// None means the family has no known target, which imageTargetMismatch takes as no ground for a
// mismatch.
std::optional<TwFwUpgradeHardwareTargetEnum> hardwareTargetOf(TwProductFamilyEnum family)
{
    switch (family) {
    case TwProductFamilyEnum::bda:
        return TwFwUpgradeHardwareTargetEnum::bdaMx;
    case TwProductFamilyEnum::tk2Sv2:
        return TwFwUpgradeHardwareTargetEnum::tk2Sv2;
    case TwProductFamilyEnum::mx2:
        return TwFwUpgradeHardwareTargetEnum::mx2;
    default:
        return std::nullopt;
    }
}
