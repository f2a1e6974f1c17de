#pragma once

#include <vector>

class DeviceState;

// Tab indices of the screens the unit offers, in tab order: what the drawer lists and what a
// report covers. A unit that needs a firmware upgrade, or an mx2 not on main power, offers
// only the screens that remain safe to use.
std::vector<int> visibleTabs(const DeviceState &state);
