/*
 * Condenses the gain control's state into one text and colour. The algorithm decides first: only
 * the automatic and pilot modes look at the AGC state, whose colour comes from a severity table,
 * while the others get a fixed grey chip.
 */
#include "statuschip.h"

#include "screens/screencolours.h"

namespace {

QColor agcStateColour(TwGainCtrlAgcStateEnum state)
{
    using S = TwGainCtrlAgcStateEnum;
    switch (state) {
    case S::signalMissing:
    case S::upperGainLimitReached:
    case S::lowerGainLimitReached:
    case S::beaconRssiTooLow:
    case S::beaconRssiUnknown:
        return ScreenColour::red;
    case S::scanForBeacon:
    case S::filterNotReady:
        return ScreenColour::orange;
    case S::upstreamTopologyChange:
    case S::tuning:
    case S::locked:
    case S::lockedAndSaved:
        return ScreenColour::green;
    case S::unknown:
        break;
    }
    // Reached by unknown and by a value outside the enumeration, which a code read from a unit
    // could hold.
    return ScreenColour::grey;
}

} // namespace

StatusChip gainControlChip(TwGainCtrlAgcStateEnum state, TwGainCtrlAlgorithmEnum algorithm,
                           TwGainCtrlSwPosEnum switchPosition)
{
    using A = TwGainCtrlAlgorithmEnum;
    const bool missing = state == TwGainCtrlAgcStateEnum::signalMissing;
    switch (algorithm) {
    case A::auto_:
        if (missing)
            return {QStringLiteral("PXC NOT FOUND"), ScreenColour::red};
        return {enumText(state).toUpper(), agcStateColour(state)};
    case A::pilot:
        // In pilot mode the switch position picks the wording: auto_ names both PXC and pilot as
        // missing, any other position just the pilot.
        if (missing) {
            return {switchPosition == TwGainCtrlSwPosEnum::auto_ ? QStringLiteral("PXC & PILOT NOT FOUND")
                                                                 : QStringLiteral("PILOT NOT FOUND"),
                    ScreenColour::red};
        }
        return {enumText(state).toUpper(), agcStateColour(state)};
    case A::manual:
        return {QStringLiteral("MANUAL"), ScreenColour::grey};
    case A::unknown:
    case A::shutdown:
        break;
    }
    return {QStringLiteral("-"), ScreenColour::grey};
}
