/*
 * Looks up fitted options and picks the display name.
 */
#include "devicestate.h"

#include "model/productinfo.h"

#include <algorithm>

bool DeviceIdentity::hasOption(TwFittedOptions option) const
{
    return std::find(fittedOptions.begin(), fittedOptions.end(), option) != fittedOptions.end();
}

Opt<QString> DeviceState::displayProductName() const
{
    // The part number is needed even when productName is already set.
    if (!unit.identity.partNumber)
        return std::nullopt;
    if (productName)
        return productName;
    return productTypeName(unit.identity.partNumber);
}
