/*
 * Tests each screen index against the unit's state and collects those that pass, in ascending
 * order. Restricted mode is decided first and overrides the tests for fitted features.
 */
#include "visiblescreens.h"

#include "model/devicestate.h"
#include "model/screenindex.h"

namespace {

bool restrictedMode(const DeviceState &state)
{
    // Any power source other than main restricts an mx2.
    return state.firmwareUpdateRequired
           || (state.family == TwProductFamilyEnum::mx2
               && state.unit.identity.mainPowerSource != TwMainPowerSource::main);
}

bool tabVisible(const DeviceState &state, int index)
{
    if (restrictedMode(state)) {
        if (index == TabIndex::firmware)
            return true;
        // These two stay for an mx2 off main power; a required upgrade leaves the firmware screen
        // alone.
        if (index == TabIndex::maintenance || index == TabIndex::alarms)
            return !state.firmwareUpdateRequired;
        return false;
    }
    switch (index) {
    case TabIndex::network:
        // Presence that has not been read counts as absent, so the screen stays hidden until then.
        return state.network.ethernet.ethSwitch.ethernetPresent.value_or(false);
    case TabIndex::amplifier:
        return state.family != TwProductFamilyEnum::tk2Sv2;
    case TabIndex::bluetooth:
    case TabIndex::bleTags:
        return state.network.ble.blePresent.value_or(false);
    case TabIndex::vhfDiagnostics:
        return state.unit.identity.hasOption(TwFittedOptions::vhfPass);
    default:
        return true;
    }
}

} // namespace

std::vector<int> visibleTabs(const DeviceState &state)
{
    std::vector<int> tabs;
    for (int index = 0; index < TabIndex::count; ++index) {
        if (tabVisible(state, index))
            tabs.push_back(index);
    }
    return tabs;
}
