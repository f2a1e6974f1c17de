#pragma once

// The check the unit runs over its scratch partition when a transfer ends. An image is a
// simple-code file: the magic 7F 49 41 52 and 10 more header bytes, then records, each led by
// its tag:
//
//   data  (1): 3 bytes, load address (4), length N (4), N bytes      12 + N bytes
//   entry (2): 5 bytes                                                6 bytes
//   end   (3): checksum (4)                                           5 bytes, the last record
//
// Numbers go most significant byte first. The checksum makes the sum of every byte up to and
// including the end tag reach exactly 2^32. The data record loaded at 0x5C00 or 0x8000 holds the
// application information: vendor, hardware target, run mode, then the version text and one
// terminating byte (a later such record counts over an earlier one).

#include "firmwarewire.h"

#include <optional>
#include <span>

struct ImageCheck
{
    // verified: it holds together and says what it is; checksum error: it does not hold
    // together; other data: it holds together but carries no application information the
    // unit can read.
    FirmwareWire::Partition status = FirmwareWire::Partition::erased;
    std::optional<FirmwareWire::ImageInfo> info; // of a verified image
};

ImageCheck checkImage(std::span<const std::uint8_t> image);
