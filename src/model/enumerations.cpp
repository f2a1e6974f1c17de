/*
 * Turns raw integers into model enums: family code 2 is caught before the table lookup, and a mask
 * becomes a possibly empty list.
 */
#include "enumerations.h"

TwProductFamilyEnum decodeProductFamily(int code)
{
    if (code == 2)
        return TwProductFamilyEnum::tk2Sv2;
    return decodeEnum<TwProductFamilyEnum>(code);
}

std::vector<TwFittedOptions> fittedOptionsFromMask(int mask)
{
    std::vector<TwFittedOptions> options;
    for (const auto &e : EnumTable<TwFittedOptions>::entries) {
        if ((e.code & mask & 0x7) != 0)
            options.push_back(e.value);
    }
    return options;
}
