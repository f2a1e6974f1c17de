#pragma once

#include <QString>

// What a per-unit file name is filled with: `--pdf 'report-{serial}.pdf'`.
struct UnitNames
{
    QString port;
    QString serial;
    QString name;
};

// The pattern names a value of the unit, so that several units write several files.
bool namesAUnitValue(const QString &pattern);
// The pattern with {serial}, {port} and {name} filled in. A value can only be part of one file
// name: separators and anything else a file name cannot hold become '_', and it never starts
// with a dot, so a serial number or a device name cannot lead the file out of the pattern's
// folder. {port} is the port's last name ("ttyUSB0" of "/dev/ttyUSB0").
QString fillFilePattern(const QString &pattern, const UnitNames &names);
