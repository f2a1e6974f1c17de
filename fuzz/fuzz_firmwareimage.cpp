// The firmware image reader and its application information on any file.

#include "fwupgrade/firmwareimage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const FirmwareImage image = parseFirmwareImage(bytes);
        // A parsed file has exactly one end record, and its records fit inside the file.
        if (image.endRecords.size() != 1)
            std::abort();
        std::size_t recordBytes = 14 + 5 + 6 * image.entryRecords.size();
        for (const auto &record : image.dataRecords) {
            if (record.data.size() != record.length)
                std::abort();
            recordBytes += 12 + record.data.size();
        }
        if (recordBytes > size)
            std::abort();
        firmwareImageInfo(image);
    } catch (const DecodeError &) {
    }
    acceptableImageInfo(bytes);
    return 0;
}
