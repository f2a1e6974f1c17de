#pragma once

// A snapshot's values as the logbook stores them: every value of the table of values
// (views/devicevalues.h) under its path, as recorded and as shown, or null when not read yet.

#include "logbook/logbookentries.h"

#include <QByteArray>
#include <vector>

class DeviceState;

// The record's values now, as one compact JSON object.
QByteArray snapshotValuesText(const DeviceState &state);
// The settings the record holds, as a settings file writes them; empty when it holds none.
QByteArray snapshotSettingsText(const DeviceState &state);
// The stored text read back, in the table's order (values the table no longer has come last,
// under their paths).
std::vector<SnapshotValue> snapshotValues(const QByteArray &text);
