#include "statejson.h"

#include "model/devicestate.h"
#include "model/productinfo.h"
#include "views/devicevalues.h"

QJsonObject stateJson(const DeviceState &state)
{
    return recordJson(state);
}

QJsonObject identityJson(const DeviceState &state)
{
    QJsonObject out;
    for (const char *path : {"family", "unit.identity.partNumber", "unit.identity.serialNumber",
                             "unit.identity.firmwareVersion", "firmwareUpdateRequired"}) {
        const DeviceValue &value = deviceValue(QString::fromUtf8(path));
        if (const std::optional<QJsonValue> json = jsonValue(value.get(state)))
            out.insert(value.path.section(QLatin1Char('.'), -1), *json);
    }
    const DeviceIdentity &id = state.unit.identity;
    out.insert(QStringLiteral("productType"), state.displayProductName().value_or(productTypeName(id.partNumber)));
    return out;
}
