/*
 * Gives a DeviceState as JSON, either the whole record or only the values picked by the identity's
 * six keys.
 */
#include "statejson.h"

#include "views/devicevalues.h"

QJsonObject stateJson(const DeviceState &state)
{
    return recordJson(state);
}

QJsonObject identityJson(const DeviceState &state)
{
    return valuesJson(state, {"family", "unit.identity.partNumber", "productType", "unit.identity.serialNumber",
                              "unit.identity.firmwareVersion", "firmwareUpdateRequired"});
}
