/*
 * Gives the blocks to poll for a screen index from a fixed table. The table is static, so the
 * returned span stays valid after the call.
 */
#include "screenpolls.h"

#include <vector>

std::span<const PolledBlock> screenPolls(int index)
{
    using P = PolledBlock;
    static const std::vector<PolledBlock> kPolls[10] = {
        {P::alarms, P::gainStatus, P::rfPower, P::vhfStatus, P::switchPorts, P::eocInterface1, P::eocInterface2,
         P::rails, P::identity, P::vhfFrequencies, P::deviceName, P::rfThresholds},
        {P::identityTail, P::alarms, P::gainStatus, P::rfPower, P::gainSettings, P::rfThresholds, P::vhfFrequencies,
         P::vhfStatus, P::vhfSettings},
        {P::identityTail, P::alarms, P::switchPorts, P::eocInterface1, P::eocInterface2},
        {P::identityTail, P::alarms},
        {P::identityTail, P::alarms},
        {P::identityTail, P::alarms, P::vhfFrequencies, P::vhfStatus, P::vhfSettings},
        {P::alarms, P::rails, P::identity},
        {P::identityTail, P::alarms, P::beaconSettings},
        {P::alarms, P::deviceName, P::identity},
        {},
    };
    // Indexes outside 0 to 9 give an empty span, the same answer as index 9, whose list is empty,
    // so callers need no separate check.
    if (index < 0 || index > 9)
        return {};
    return kPolls[index];
}
