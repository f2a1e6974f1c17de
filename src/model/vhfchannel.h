#pragma once

#include <optional>

// A VHF channel's frequency in MHz: the base (Hz) plus the channel's 12.5 kHz steps; absent
// while the base or the channel is.
std::optional<double> channelFrequencyMhz(std::optional<double> baseHz, std::optional<int> channel);
