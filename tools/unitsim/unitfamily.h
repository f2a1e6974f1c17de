#pragma once

#include "firmwarewire.h"

#include <QString>
#include <QStringView>
#include <optional>

// The product families the simulated unit can play.
enum class UnitFamily { bda, tk2Sv2, mx2 };

// The family code the unit reports in input register 2.
int unitFamilyCode(UnitFamily family);
// "bda", "tk2Sv2", "mx2": the names used on the command line and in the port description.
QString unitFamilyName(UnitFamily family);
std::optional<UnitFamily> parseUnitFamily(QStringView name);
// The hardware target in the family's firmware images.
FirmwareWire::HardwareTarget unitHardwareTarget(UnitFamily family);
