#pragma once

#include "screens/screencolours.h"
#include "traffic/trafficentry.h"

#include <QString>

// The colour that makes a row of the traffic view stand out; "" for an ordinary row. Each
// reads on the light and the dark theme.
inline QString trafficMarkColour(TrafficMark mark)
{
    switch (mark) {
    case TrafficMark::normal:
        return {};
    case TrafficMark::badFrame:
        return ScreenColour::red.name();
    case TrafficMark::exception:
        return QStringLiteral("#ab47bc");
    case TrafficMark::resend:
        return ScreenColour::orange.name();
    case TrafficMark::timeout:
        return QStringLiteral("#ff5722");
    }
    return {};
}
