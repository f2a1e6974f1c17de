#pragma once

// How the window's writes ended, as the logbook keeps them (an apply's entries: logbook/appliedwrites.h).

#include "logbook/logbookentries.h"
#include "session/modelcontrollererror.h"

#include <QString>

class DeviceState;

// How a screen's write ended, as the logbook keeps it, once the session is done with it (for a
// setting, after its block was read back): a restarting unit, a setting the unit holds, or not.
QString screenWriteOutcome(TwModelControllerError error, const QString &key, const QString &newValue,
                           const DeviceState &state);
// The outcome of Reboot and Reload defaults: taken (the unit restarts), refused, no answer.
QString operationOutcome(TwModelControllerError error, const QString &operation);
