#pragma once

// Writes simple-code firmware images: the sample images the program ships, and the images
// the tests and the simulated unit use.

#include "base/bytes.h"
#include "model/firmwaretypes.h"

#include <QString>
#include <optional>

struct ImageRecipe
{
    int vendorCode = kOrvaneVendorCode;
    TwFwUpgradeHardwareTargetEnum hardwareTarget = TwFwUpgradeHardwareTargetEnum::bdaMx;
    TwFwUpgradeRunModeEnum runMode = TwFwUpgradeRunModeEnum::user;
    QString version = QStringLiteral("2.4.0");
    // Total file size; 0 is the smallest image that holds the application information.
    std::size_t size = 0;
};

// The smallest file size for a recipe's version text; sizes from there on are possible,
// except the 1 to 11 bytes above it (a filler record needs 12 bytes).
std::size_t minimumImageSize(const ImageRecipe &recipe);

// A valid image of exactly recipe.size bytes (or the minimum), or none when the size cannot
// be met. The code bytes are a fixed pattern that includes the line's framing bytes.
std::optional<Bytes> writeFirmwareImage(const ImageRecipe &recipe);

// The end record's checksum for a file that ends with the end tag at its last byte.
quint32 simpleCodeChecksum(const Bytes &upToEndTag);

// Readable summary of an image for the dump command: records, info, verdict.
QString describeFirmwareImage(const Bytes &bytes);
