#pragma once

#include "base/bytes.h"
#include "model/enumerations.h"

#include <QString>
#include <optional>

// The asset path of the image shipped for a product family ("assets/binaries/BDA-latest.bin"),
// or the empty text for a family without one.
QString shippedImagePath(TwProductFamilyEnum family);

// The shipped image's bytes, read whole. A folder named by TW_FIRMWARE_DIR that holds a file of
// the same name (BDA-latest.bin, ...) takes precedence over the image built into the program,
// so a site can ship a release without a rebuild. None when the family has no image or the
// file cannot be read.
std::optional<Bytes> loadShippedImage(TwProductFamilyEnum family);
