#pragma once

// What the workspace decides from the device record, as pure functions.

#include "model/enumerations.h"
#include "model/visiblescreens.h"

#include <QString>
#include <vector>

class DeviceState;

enum class AlarmIndicator { none, minor, major, critical };

// The tab a fresh workspace opens on.
NetappScreenId initialScreen(const DeviceState &state);
AlarmIndicator alarmIndicator(const DeviceState &state);
QString workspaceTitle(const DeviceState &state, int selectedIndex);
// Drawer header: the device name, or the product name when the device name is empty.
QString drawerHeaderName(const DeviceState &state);
QString productRenderPath(const DeviceState &state);

// The two consistency checks of a running connection.
bool uniqueIdChanged(const DeviceState &state);
bool powerSourceChanged(TwMainPowerSource saved, TwMainPowerSource current);
