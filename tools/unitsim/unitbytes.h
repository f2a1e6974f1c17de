#pragma once

#include <cstdint>
#include <vector>

// A run of bytes as the unit sends or receives it on its service port.
using Bytes = std::vector<std::uint8_t>;
