/*
 * Judges from the visible screens alone whether settings can be saved or applied: a visible
 * Overview means they can. Otherwise it builds one clause from the cause and the titles of the
 * screens still offered.
 */
#include "settingsavailability.h"

#include "model/devicestate.h"
#include "model/screenindex.h"
#include "model/visiblescreens.h"
#include "views/workspacetabs.h"

#include <QStringList>
#include <algorithm>

namespace {

// "Firmware", "Alarms, Maintenance and Firmware".
QString screenTitles(const std::vector<int> &tabs)
{
    QStringList titles;
    for (int tab : tabs)
        titles << QString::fromUtf8(kWorkspaceTabs.at(std::size_t(tab)).title);
    // No title gives an empty text and one title stands alone; takeLast below needs a list that is
    // not empty.
    if (titles.size() < 2)
        return titles.join(QString());
    const QString last = titles.takeLast();
    return titles.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

std::optional<QString> settingsUnavailableReason(const DeviceState &state)
{
    const std::vector<int> tabs = visibleTabs(state);
    // Every unit offers its Overview, except while only the screens that stay safe are offered.
    if (std::find(tabs.begin(), tabs.end(), TabIndex::overview) != tabs.end())
        return std::nullopt;
    const QString offered = tabs.size() == 1 ? QStringLiteral("only its %1 screen is offered")
                                             : QStringLiteral("only its %1 screens are offered");
    // Old firmware is named first, even if the power source is wrong too; whenever it is not the
    // cause, the power source is reported.
    if (state.firmwareUpdateRequired)
        return QStringLiteral("the unit's firmware is too old for this tool; %1 until it is upgraded")
            .arg(offered.arg(screenTitles(tabs)));
    return QStringLiteral("the unit is not on line power (power source: %1); %2 until it is")
        .arg(enumText(state.unit.identity.mainPowerSource), offered.arg(screenTitles(tabs)));
}
