#pragma once

#include "model/enumerations.h"

#include <QColor>
#include <QString>

// A coloured box with a bold text.
struct StatusChip
{
    QString text;
    QColor colour;
    bool operator==(const StatusChip &) const = default;
};

// The chip that sums up the gain control: chosen by algorithm, AGC state and switch position.
StatusChip gainControlChip(TwGainCtrlAgcStateEnum state, TwGainCtrlAlgorithmEnum algorithm,
                           TwGainCtrlSwPosEnum switchPosition);
