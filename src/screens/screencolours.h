#pragma once

// The colours the screens use for states, chips, zones and charts.

#include "model/historyrecord.h"

#include <QColor>

namespace ScreenColour {
inline const QColor red = QColor::fromRgba(0xFFF44336);
inline const QColor orange = QColor::fromRgba(0xFFFF9800);
inline const QColor amber = QColor::fromRgba(0xFFFFC107);
inline const QColor green = QColor::fromRgba(0xFF4CAF50);
inline const QColor grey = QColor::fromRgba(0xFF9E9E9E);
inline const QColor teal = QColor::fromRgba(0xFF009688);
inline const QColor blue = QColor::fromRgba(0xFF2196F3);
inline const QColor cyan = QColor::fromRgba(0xFF00BCD4);
inline const QColor lightYellow = QColor::fromRgba(0xFFFFF59D);
inline const QColor blueAccent = QColor::fromRgba(0xFF448AFF);
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);
inline const QColor black = QColor::fromRgba(0xFF000000);
} // namespace ScreenColour

// A colour at the 30 % opacity of the charts' range bands.
inline QColor translucent(QColor colour)
{
    colour.setAlphaF(0.3f);
    return colour;
}

// The history record keeps its colours as plain numbers.
inline HistoryRecord::Argb argb(const QColor &colour)
{
    return {colour.rgba()};
}
inline QColor fromArgb(HistoryRecord::Argb colour)
{
    return QColor::fromRgba(colour.value);
}
