/*
 * Lists the workspace screens with their titles and icons, and names the same numbers for use in
 * code. Each entry's index equals its position in the array, so a new or moved screen must be
 * changed in both the table and the constants.
 */
#pragma once

#include "model/enumerations.h"

#include <array>

// The fixed list of workspace screens, in tab order.
struct WorkspaceTab
{
    int index;
    const char *title;
    const char *icon; // file name under assets/icons/
};

// The size is fixed at 10; fewer entries would leave empty ones with null titles.
inline constexpr std::array<WorkspaceTab, 10> kWorkspaceTabs{{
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

namespace TabIndex {
inline constexpr int overview = 0;
inline constexpr int amplifier = 1;
inline constexpr int network = 2;
inline constexpr int bleTags = 3;
inline constexpr int alarms = 4;
inline constexpr int vhfDiagnostics = 5;
inline constexpr int hwDiagnostics = 6;
inline constexpr int bluetooth = 7;
inline constexpr int maintenance = 8;
inline constexpr int firmware = 9;
} // namespace TabIndex
