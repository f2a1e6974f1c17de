#pragma once

// What a part number tells about the product: its type name and its picture.

#include "model/enumerations.h"

#include <QString>
#include <optional>
#include <vector>

// "Coaxer", "Coaxer2", "Coaxer+Ethernet", "Coaxer2+Ethernet", "FourWay2", "Relayer2" or "-".
QString productTypeName(const std::optional<QString> &partNumber);

// The resource path ("assets/renders/..._rendered.png") of the product picture.
QString productRenderAsset(const std::optional<QString> &partNumber, TwProductFamilyEnum family,
                           TwAuxBrdType auxBoardType, const std::vector<TwFittedOptions> &fittedOptions);
