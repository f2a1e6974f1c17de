/*
 * Compares the hardware target in an image with the one the unit's family implies, and words the
 * warning. The overload taking the device state adds the product name to the plain comparison.
 */
#include "imagetargetcheck.h"

#include "fwupgrade/firmwareimage.h"
#include "model/productinfo.h"

// An mx2 image against a bda unit gives mx2 and bdaMx. The product type stays empty here.
std::optional<ImageTargetMismatch> imageTargetMismatch(TwProductFamilyEnum family,
                                                       const std::optional<FirmwareImageInfo> &image)
{
    const auto unitTarget = hardwareTargetOf(family);
    if (!image || !unitTarget || image->hardwareTarget == TwFwUpgradeHardwareTargetEnum::unknown
        || image->hardwareTarget == *unitTarget)
        return std::nullopt;
    return ImageTargetMismatch{image->hardwareTarget, *unitTarget, QString()};
}

std::optional<ImageTargetMismatch> imageTargetMismatch(const DeviceState &state)
{
    auto mismatch = imageTargetMismatch(state.family, state.firmware.imageInfo);
    if (mismatch)
        mismatch->unitProductType = productTypeName(state.unit.identity.partNumber);
    return mismatch;
}

QString imageTargetMismatchText(const ImageTargetMismatch &mismatch)
{
    // The leading space belongs to the insert, so leaving it out does not leave a double space.
    const QString unit = mismatch.unitProductType.isEmpty() || mismatch.unitProductType == QLatin1String("-")
                             ? QString()
                             : QStringLiteral(" (%1)").arg(mismatch.unitProductType);
    // One arg call fills all three places in a single pass, so a percent sign in a product name is
    // not taken for a place marker.
    return QStringLiteral("This image is made for %1 hardware, but the connected unit%2 is %3 hardware; "
                          "the unit is likely to refuse it after the transfer.")
        .arg(enumText(mismatch.imageTarget), unit, enumText(mismatch.unitTarget));
}
