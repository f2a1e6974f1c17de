/*
 * Answers the workspace's questions about a device record without changing it: where to open, what
 * to show in the title, drawer and alarm mark, and whether the unit or its power source is no
 * longer the same.
 */
#include "workspacedecisions.h"

#include "model/devicestate.h"
#include "model/productinfo.h"
#include "views/workspacetabs.h"

#include <algorithm>

NetappScreenId initialScreen(const DeviceState &state)
{
    // A required firmware update wins, even for an mx2 powered over USB.
    if (state.firmwareUpdateRequired)
        return NetappScreenId::firmware;
    if (state.family == TwProductFamilyEnum::mx2 && state.unit.identity.mainPowerSource == TwMainPowerSource::usb)
        return NetappScreenId::maintenance;
    return NetappScreenId::overview;
}

AlarmIndicator alarmIndicator(const DeviceState &state)
{
    const AlarmSummary &alarms = state.unit.alarms;
    // The most severe alarm is tested first, and a flag that has no value counts as no alarm.
    if (alarms.criticalPresent.value_or(false))
        return AlarmIndicator::critical;
    if (alarms.majorPresent.value_or(false))
        return AlarmIndicator::major;
    if (alarms.minorPresent.value_or(false))
        return AlarmIndicator::minor;
    return AlarmIndicator::none;
}

QString workspaceTitle(const DeviceState &state, int selectedIndex)
{
    // at() throws for an index outside the table, so callers must pass a valid tab.
    const QString title = QString::fromUtf8(kWorkspaceTabs.at(static_cast<size_t>(selectedIndex)).title);
    return state.demo ? QStringLiteral("DEMO - ") + title : title;
}

QString drawerHeaderName(const DeviceState &state)
{
    const auto &name = state.unit.identity.deviceName;
    if (name && !name->isEmpty())
        return *name;
    return state.displayProductName().value_or(QString());
}

QString productRenderPath(const DeviceState &state)
{
    const DeviceIdentity &id = state.unit.identity;
    return productRenderAsset(id.partNumber, state.family, id.auxBoardType, id.fittedOptions);
}

bool uniqueIdChanged(const DeviceState &state)
{
    const auto &current = state.unit.identity.uniqueId;
    const auto &saved = state.savedUniqueId;
    auto anyAbsent = [](const auto &list) {
        return std::any_of(list.begin(), list.end(), [](const Opt<int> &v) { return !v.has_value(); });
    };
    // An id with an unread part, on either side, cannot be compared and counts as unchanged.
    if (anyAbsent(current) || anyAbsent(saved))
        return false;
    // The sizes are compared first because std::equal reads as many saved elements as there are
    // current ones.
    return !(current.size() == saved.size() && std::equal(current.begin(), current.end(), saved.begin()));
}

// Only a switch between main and usb counts; with any other value on either side the answer is
// false.
bool powerSourceChanged(TwMainPowerSource saved, TwMainPowerSource current)
{
    return (saved == TwMainPowerSource::main && current == TwMainPowerSource::usb)
           || (saved == TwMainPowerSource::usb && current == TwMainPowerSource::main);
}
