#pragma once

// The firmware fault commands of the simulated unit's standard input:
//   fw-drop <n>               the nth firmware answer from now is not sent
//   fw-error <n> <code>       the nth firmware answer from now carries result <code>
//   fw-reject-hardware on|off refuse every image at apply ("hardware mismatch")
//   fw-bad-checksum on|off    find every transferred image's checksum wrong
//   fw-delay <ms>             hold every answer back this long (0: off)

#include "simcommands.h"

#include <QStringList>

SimCommandResult runFirmwareCommand(const QStringList &words, UnitSimulator &sim);
// "fw-start=.. fw-packets=.. ... fw-line-in=.. fw-line-out=..": for the status line; the last two
// are the firmware channel's framed bytes each way.
QString firmwareStatus(const UnitSimulator &sim);
