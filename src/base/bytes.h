#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A list of byte values as it travels on the wire.
using Bytes = std::vector<std::uint8_t>;

// "[192, 33, 0]": the form in which byte lists are written to the debug log.
QString byteListText(const Bytes &bytes);
