#pragma once

#include "model/screenindex.h"

#include <array>

// The workspace's tabs as the drawer shows them: title and icon of each screen, in tab order.
struct WorkspaceTab
{
    int index;
    const char *title;
    const char *icon; // file name under assets/icons/
};

inline constexpr std::array<WorkspaceTab, TabIndex::count> kWorkspaceTabs{{
    {0, "Overview", "overview"},
    {1, "Amplifier", "amplifier"},
    {2, "Network", "network"},
    {3, "BLE tags", "tags"},
    {4, "Alarms", "alarms"},
    {5, "VHF diagnostics", "vhf"},
    {6, "HW diagnostics", "hardware"},
    {7, "Bluetooth", "bluetooth"},
    {8, "Maintenance", "maintenance"},
    {9, "Firmware", "firmware"},
}};
