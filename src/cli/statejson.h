#pragma once

#include <QJsonObject>

class DeviceState;

// The record as one JSON object under the DeviceState's own field names. A reading that is
// absent (its block not read yet) is left out; an enumeration is its name.
QJsonObject stateJson(const DeviceState &state);

// The identity part only: family, part number, product type, serial number, firmware,
// update required.
QJsonObject identityJson(const DeviceState &state);
