/*
 * Adds in hertz, then scales: base 150000000 with channel 2 gives 150.025.
 */
#include "vhfchannel.h"

std::optional<double> channelFrequencyMhz(std::optional<double> baseHz, std::optional<int> channel)
{
    if (!baseHz || !channel)
        return std::nullopt;
    return (*baseHz + *channel * 12500.0) / 1000000.0;
}
