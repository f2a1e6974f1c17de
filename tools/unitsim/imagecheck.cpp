/*
 * Decides whether a received image is whole and what it says about itself. It walks the records
 * from the header to the end tag, remembering the data of the latest application information
 * record, and then checks the sum. Information is interpreted only after both checks pass, so a
 * damaged image reports a checksum error whatever it contains.
 */
#include "imagecheck.h"

namespace {

using FirmwareWire::HardwareTarget;
using FirmwareWire::ImageInfo;
using FirmwareWire::Partition;
using FirmwareWire::RunMode;

constexpr std::uint8_t kMagic[] = {0x7F, 0x49, 0x41, 0x52};
constexpr std::size_t kHeaderSize = 14;
constexpr std::uint8_t kDataTag = 1;
constexpr std::uint8_t kEntryTag = 2;
constexpr std::uint8_t kEndTag = 3;
constexpr std::size_t kDataHeaderSize = 12;
constexpr std::size_t kEntrySize = 6;
constexpr std::size_t kEndSize = 5;
constexpr std::uint32_t kInfoAddresses[] = {0x5C00, 0x8000};

// The caller makes sure that four bytes exist from this offset on.
std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8
           | std::uint32_t(bytes[at + 3]);
}

// The application information from one record's data; none when the record cannot hold it.
std::optional<ImageInfo> readInfo(std::span<const std::uint8_t> data)
{
    // The range checks come before the casts, so no value outside the two enums gets into an
    // ImageInfo.
    if (data.size() < 3 || data[1] > std::uint8_t(HardwareTarget::mx2) || data[2] > std::uint8_t(RunMode::userEng))
        return std::nullopt;
    ImageInfo info;
    info.vendor = data[0];
    info.hardwareTarget = HardwareTarget(data[1]);
    info.runMode = RunMode(data[2]);
    // Three or four bytes leave the version empty, as a fourth would be just the terminator; eight
    // bytes give four characters.
    if (data.size() > 4)
        info.version.assign(data.begin() + 3, data.end() - 1); // the last byte ends the text
    return info;
}

} // namespace

ImageCheck checkImage(std::span<const std::uint8_t> image)
{
    ImageCheck broken{Partition::simpleCodeChecksumError, std::nullopt};
    if (image.size() < kHeaderSize || !std::equal(std::begin(kMagic), std::end(kMagic), image.begin()))
        return broken;

    // Records are stepped over by their lengths, so a 3 inside data is never an end tag.
    std::optional<std::span<const std::uint8_t>> infoData;
    std::size_t at = kHeaderSize;
    for (;;) {
        // Also catches an entry record cut short, since stepping over it lands past the end.
        if (at >= image.size())
            return broken; // no end record
        const std::uint8_t tag = image[at];
        if (tag == kEndTag)
            break;
        if (tag == kEntryTag) {
            at += kEntrySize;
        } else if (tag == kDataTag) {
            if (image.size() - at < kDataHeaderSize)
                return broken;
            const std::uint32_t address = be32(image, at + 4);
            const std::uint64_t length = be32(image, at + 8);
            // Comparing with what is left avoids adding an unchecked length to the offset. The
            // header check above keeps the subtraction from going below zero.
            if (image.size() - at - kDataHeaderSize < length)
                return broken;
            if (address == kInfoAddresses[0] || address == kInfoAddresses[1])
                infoData = image.subspan(at + kDataHeaderSize, std::size_t(length));
            at += kDataHeaderSize + std::size_t(length);
        } else {
            return broken;
        }
    }
    if (image.size() - at < kEndSize)
        return broken;
    // The sum is 64 bits wide so that it can be compared with 2^32 itself and not modulo it. Bytes
    // adding up to 0x1234 need the checksum 0xFFFFEDCC. The checksum enters as one number, and
    // bytes after it are not looked at.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i <= at; ++i)
        sum += image[i];
    if (sum + be32(image, at + 1) != (std::uint64_t(1) << 32))
        return broken;

    const std::optional<ImageInfo> info = infoData ? readInfo(*infoData) : std::nullopt;
    if (!info)
        return {Partition::progOther, std::nullopt};
    return {Partition::simpleCodeVerified, info};
}
