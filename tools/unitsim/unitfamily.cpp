/*
 * Translates a unit family into its register code, its name and its firmware target, and a name
 * back into the family. The switches have no default, so a compiler can warn when a new family
 * lacks a case.
 */
#include "unitfamily.h"

int unitFamilyCode(UnitFamily family)
{
    switch (family) {
    case UnitFamily::bda:
        return 1;
    case UnitFamily::tk2Sv2:
        return 3;
    case UnitFamily::mx2:
        return 4;
    }
    return 0;
}

QString unitFamilyName(UnitFamily family)
{
    switch (family) {
    case UnitFamily::bda:
        return QStringLiteral("bda");
    case UnitFamily::tk2Sv2:
        return QStringLiteral("tk2Sv2");
    case UnitFamily::mx2:
        return QStringLiteral("mx2");
    }
    return {};
}

std::optional<UnitFamily> parseUnitFamily(QStringView name)
{
    // Compares against unitFamilyName, so "MX2" finds mx2. A new family must be added to this list
    // by hand, or its name will not parse.
    for (UnitFamily f : {UnitFamily::bda, UnitFamily::tk2Sv2, UnitFamily::mx2}) {
        if (name.compare(unitFamilyName(f), Qt::CaseInsensitive) == 0)
            return f;
    }
    return std::nullopt;
}

FirmwareWire::HardwareTarget unitHardwareTarget(UnitFamily family)
{
    switch (family) {
    case UnitFamily::bda:
        return FirmwareWire::HardwareTarget::bdaMx;
    case UnitFamily::tk2Sv2:
        return FirmwareWire::HardwareTarget::tk2Sv2;
    case UnitFamily::mx2:
        return FirmwareWire::HardwareTarget::mx2;
    }
    return FirmwareWire::HardwareTarget::unknown;
}
