#pragma once

// Whether an image is meant for the connected unit, checked before any of it is sent: the unit
// itself only refuses a foreign image after the whole transfer.

#include "model/devicestate.h"
#include "model/enumerations.h"
#include "model/firmwaretypes.h"

#include <QString>
#include <optional>

struct ImageTargetMismatch
{
    TwFwUpgradeHardwareTargetEnum imageTarget = TwFwUpgradeHardwareTargetEnum::unknown;
    TwFwUpgradeHardwareTargetEnum unitTarget = TwFwUpgradeHardwareTargetEnum::unknown;
    // The unit as its identity names it ("-" when its part number is unknown).
    QString unitProductType;
};

// A mismatch only when both sides say what they are: an image with an unknown hardware target,
// or a unit whose family is unknown, is left to the unit to judge.
std::optional<ImageTargetMismatch> imageTargetMismatch(TwProductFamilyEnum family,
                                                       const std::optional<FirmwareImageInfo> &image);
// The selected image against the connected unit.
std::optional<ImageTargetMismatch> imageTargetMismatch(const DeviceState &state);

// One sentence for the technician, the same in the window and on the command line.
QString imageTargetMismatchText(const ImageTargetMismatch &mismatch);
