#include "workspacedecisions.h"

#include "model/devicestate.h"
#include "model/productinfo.h"
#include "model/workspacetabs.h"

#include <algorithm>

namespace {

bool restrictedMode(const DeviceState &state)
{
    return state.firmwareUpdateRequired
           || (state.family == TwProductFamilyEnum::mx2
               && state.unit.identity.mainPowerSource != TwMainPowerSource::main);
}

bool tabVisible(const DeviceState &state, int index)
{
    if (restrictedMode(state)) {
        if (index == TabIndex::firmware)
            return true;
        if (index == TabIndex::maintenance || index == TabIndex::alarms)
            return !state.firmwareUpdateRequired;
        return false;
    }
    switch (index) {
    case TabIndex::network:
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
    for (const auto &tab : kWorkspaceTabs) {
        if (tabVisible(state, tab.index))
            tabs.push_back(tab.index);
    }
    return tabs;
}

NetappScreenId initialScreen(const DeviceState &state)
{
    if (state.firmwareUpdateRequired)
        return NetappScreenId::firmware;
    if (state.family == TwProductFamilyEnum::mx2
        && state.unit.identity.mainPowerSource == TwMainPowerSource::usb)
        return NetappScreenId::maintenance;
    return NetappScreenId::overview;
}

AlarmIndicator alarmIndicator(const DeviceState &state)
{
    const AlarmSummary &alarms = state.unit.alarms;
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
    if (anyAbsent(current) || anyAbsent(saved))
        return false;
    return !(current.size() == saved.size() && std::equal(current.begin(), current.end(), saved.begin()));
}

bool powerSourceChanged(TwMainPowerSource saved, TwMainPowerSource current)
{
    return (saved == TwMainPowerSource::main && current == TwMainPowerSource::usb)
           || (saved == TwMainPowerSource::usb && current == TwMainPowerSource::main);
}
