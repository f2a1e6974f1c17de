#pragma once

// Firmware images written out byte by byte from the file format, for the unit's image check:
// the header (magic 7F 49 41 52 and ten bytes), records, and the end record whose checksum
// brings the byte sum up to the end tag to 2^32 (each comment gives that sum).

#include "unitbytes.h"

namespace HandImages {

// No record at all: sum 0x15E.
inline const Bytes kEmpty{0x7F, 0x49, 0x41, 0x52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xFF, 0xFF, 0xFE, 0xA2};

// One data record at 0x5C00: vendor 4F, hardware target 1 (bdaMx), run mode 1 (user), "2.5.0"
// and its terminator: sum 0x308.
inline const Bytes kBdaImage{0x7F, 0x49, 0x41, 0x52, 0,    0,    0,    0,    0,    0,    0,    0,    0, 0, //
                             0x01, 0,    0,    0,    0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x09,       //
                             0x4F, 0x01, 0x01, 0x32, 0x2E, 0x35, 0x2E, 0x30, 0x00,                         //
                             0x03, 0xFF, 0xFF, 0xFC, 0xF8};

// An entry record, a data record at 0 whose data are end tags, an information record at 0x5C00
// (bdaMx, "1.0.0") and a later one at 0x8000 (target 4 mx2, run mode 2 eng, "2.6.1", whose
// last byte is a space): the later one counts. Sum 0x505.
inline const Bytes kTwoInfoRecords{0x7F, 0x49, 0x41, 0x52, 0,    0,    0,    0,    0,    0,    0,    0,    0, 0, //
                                   0x02, 0,    0,    0,    0,    0,                                              //
                                   0x01, 0,    0,    0,    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,       //
                                   0x03, 0x03, 0x03,                                                             //
                                   0x01, 0,    0,    0,    0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x09,       //
                                   0x4F, 0x01, 0x01, 0x31, 0x2E, 0x30, 0x2E, 0x30, 0x00,                         //
                                   0x01, 0,    0,    0,    0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x09,       //
                                   0x4F, 0x04, 0x02, 0x32, 0x2E, 0x36, 0x2E, 0x31, 0x20,                         //
                                   0x03, 0xFF, 0xFF, 0xFA, 0xFB};

// The information record at 0x8000 names hardware target 7, which no unit has: sum 0x332.
inline const Bytes kUnknownTarget{0x7F, 0x49, 0x41, 0x52, 0,    0,    0,    0,    0,    0,    0,    0,    0, 0, //
                                  0x01, 0,    0,    0,    0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x09,       //
                                  0x4F, 0x07, 0x01, 0x32, 0x2E, 0x35, 0x2E, 0x30, 0x00,                         //
                                  0x03, 0xFF, 0xFF, 0xFC, 0xCE};

// Run mode 4, which does not exist: sum 0x30B.
inline const Bytes kUnknownRunMode{0x7F, 0x49, 0x41, 0x52, 0,    0,    0,    0,    0,    0,    0,    0,    0, 0, //
                                   0x01, 0,    0,    0,    0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x09,       //
                                   0x4F, 0x01, 0x04, 0x32, 0x2E, 0x35, 0x2E, 0x30, 0x00,                         //
                                   0x03, 0xFF, 0xFF, 0xFC, 0xF5};

// Another maker's image for target 3 (tk2Sv2), vendor 11, "3.0": sum 0x268.
inline const Bytes kOtherVendor{0x7F, 0x49, 0x41, 0x52, 0,    0,    0,    0,    0,    0,    0,    0,    0, 0, //
                                0x01, 0,    0,    0,    0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x07,       //
                                0x11, 0x03, 0x01, 0x33, 0x2E, 0x30, 0x00,                                     //
                                0x03, 0xFF, 0xFF, 0xFD, 0x98};

// A copy of image with the byte at index replaced, the image cut to size, or bytes appended.
inline Bytes withByte(Bytes image, std::size_t index, std::uint8_t value)
{
    image.at(index) = value;
    return image;
}
inline Bytes cutTo(const Bytes &image, std::size_t size)
{
    return Bytes(image.begin(), image.begin() + std::ptrdiff_t(size));
}

} // namespace HandImages
