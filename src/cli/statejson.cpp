#include "statejson.h"

#include "model/devicestate.h"
#include "model/productinfo.h"

#include <QJsonArray>
#include <cmath>

namespace {

// One object under construction; absent values are not put.
class Obj
{
public:
    template <typename T>
    Obj &put(const char *key, const std::optional<T> &value)
    {
        if (value)
            put(key, *value);
        return *this;
    }
    Obj &put(const char *key, const QString &value) { return set(key, value); }
    Obj &put(const char *key, bool value) { return set(key, value); }
    Obj &put(const char *key, int value) { return set(key, value); }
    Obj &put(const char *key, qint64 value) { return set(key, value); }
    Obj &put(const char *key, double value) { return std::isfinite(value) ? set(key, value) : *this; }
    template <typename E>
        requires std::is_enum_v<E>
    Obj &put(const char *key, E value)
    {
        const QString name = enumName(value);
        return name == QLatin1String("unknown") ? *this : set(key, name); // unknown: not read
    }
    Obj &put(const char *key, const QJsonObject &value) { return value.isEmpty() ? *this : set(key, value); }
    Obj &put(const char *key, const QJsonArray &value) { return value.isEmpty() ? *this : set(key, value); }
    QJsonObject json() const { return m_json; }

private:
    Obj &set(const char *key, const QJsonValue &value)
    {
        m_json.insert(QLatin1String(key), value);
        return *this;
    }
    QJsonObject m_json;
};

// Fixed-size lists keep their length, with null for an absent element; a list with no
// element present is left out.
template <typename Range>
QJsonArray list(const Range &values)
{
    QJsonArray out;
    bool anyPresent = false;
    for (const auto &value : values) {
        anyPresent = anyPresent || value.has_value();
        out.append(value ? QJsonValue(*value) : QJsonValue());
    }
    return anyPresent ? out : QJsonArray();
}

template <typename Range>
QJsonArray enumList(const Range &values)
{
    QJsonArray out;
    for (const auto &value : values)
        out.append(enumName(value));
    return out;
}

QJsonObject identity(const DeviceIdentity &id)
{
    return Obj()
        .put("partNumber", id.partNumber)
        .put("serialNumber", id.serialNumber)
        .put("uniqueId", list(id.uniqueId))
        .put("pcbRevision", id.pcbRevision)
        .put("productRevision", id.productRevision)
        .put("fittedOptions", enumList(id.fittedOptions))
        .put("firmwareVersion", id.firmwareVersion)
        .put("auxBoardRevision", id.auxBoardRevision)
        .put("auxBoardType", id.auxBoardType)
        .put("mainPowerSource", id.mainPowerSource)
        .put("deviceName", id.deviceName)
        .json();
}

QJsonObject alarms(const AlarmSummary &a)
{
    QJsonArray entries;
    for (const AlarmEntry &e : a.entries) {
        entries.append(Obj()
                           .put("severity", e.severity)
                           .put("type", e.type)
                           .put("diagnosticCode", e.diagnosticCode)
                           .put("age", e.age)
                           .put("ageSaturated", e.ageSaturated)
                           .json());
    }
    return Obj()
        .put("criticalPresent", a.criticalPresent)
        .put("majorPresent", a.majorPresent)
        .put("minorPresent", a.minorPresent)
        .put("active", list(a.active))
        .put("entries", entries)
        .json();
}

QJsonObject rails(const SupplyRails &r)
{
    return Obj()
        .put("lineVoltage", r.lineVoltage)
        .put("radioVoltage", r.radioVoltage)
        .put("mcuVoltage", r.mcuVoltage)
        .put("downlinkLnaVoltage", r.downlinkLnaVoltage)
        .put("downlinkPaVoltage", r.downlinkPaVoltage)
        .put("uplinkLnaVoltage", r.uplinkLnaVoltage)
        .put("uplinkPaVoltage", r.uplinkPaVoltage)
        .put("minorSmpsVoltage", r.minorSmpsVoltage)
        .put("majorSmpsVoltage", r.majorSmpsVoltage)
        .put("supplyCurrent", r.supplyCurrent)
        .put("downlinkSubsystemCurrent", r.downlinkSubsystemCurrent)
        .put("uplinkSubsystemCurrent", r.uplinkSubsystemCurrent)
        .put("passCurrent", r.passCurrent)
        .put("downlinkPower", r.downlinkPower)
        .put("uplinkPower", r.uplinkPower)
        .json();
}

QJsonObject unit(const UnitStatus &u)
{
    Obj memory;
    for (std::size_t i = 0; i < u.taskMemory.counts.size(); ++i)
        memory.put(TaskMemory::kLabels[i], u.taskMemory.counts[i]);
    return Obj()
        .put("uptime", u.uptime)
        .put("identity", identity(u.identity))
        .put("environment", Obj().put("temperature", u.environment.temperature).put("humidity", u.environment.humidity).json())
        .put("taskMemory", memory.json())
        .put("alarms", alarms(u.alarms))
        .put("rails", rails(u.rails))
        .json();
}

QJsonObject vhf(const VhfNetwork &v)
{
    return Obj()
        .put("downlinkBaseFrequency", v.downlinkBaseFrequency)
        .put("uplinkBaseFrequency", v.uplinkBaseFrequency)
        .put("downlinkChannel", v.downlinkChannel)
        .put("uplinkChannel", v.uplinkChannel)
        .put("connected", v.connected)
        .put("networkState", v.networkState)
        .put("beaconInputLevel", v.beaconInputLevel)
        .put("txPowerMinimum", v.txPowerMinimum)
        .put("txPowerMaximum", v.txPowerMaximum)
        .put("txPower", v.txPower)
        .put("pilotEnabled", v.pilotEnabled)
        .put("pilotChannel", v.pilotChannel)
        .json();
}

QJsonObject eoc(const EocInterface &e)
{
    return Obj()
        .put("macAddress", list(e.macAddress))
        .put("firmwareVersion", e.firmwareVersion)
        .put("ipAddress", list(e.ipAddress))
        .put("prefixLength", e.prefixLength)
        .put("gateway", list(e.gateway))
        .put("enabled", e.enabled)
        .put("bandplan", e.bandplan)
        .put("rxSpeed", e.rxSpeed)
        .put("txSpeed", e.txSpeed)
        .json();
}

QJsonObject ethSwitch(const EthernetSwitch &s)
{
    QJsonArray ports;
    for (const SwitchPort &p : s.ports)
        ports.append(Obj().put("present", p.present).put("linkUp", p.linkUp).put("thirdFlag", p.thirdFlag).put("speed", p.speed).json());
    QJsonArray poe;
    for (const PoeChannel &c : s.poe)
        poe.append(Obj().put("poeEnabled", c.poeEnabled).put("detection", c.detection).put("powerOut", c.powerOut).json());
    return Obj()
        .put("ethernetPresent", s.ethernetPresent)
        .put("passThroughEnabled", s.passThroughEnabled)
        .put("vlansEnabled", s.vlansEnabled)
        .put("ports", ports)
        .put("poe", poe)
        .json();
}

QJsonObject ble(const BleModule &b)
{
    const BeaconSettings &s = b.beacon;
    return Obj()
        .put("blePresent", b.blePresent)
        .put("beaconTxPower", b.beaconTxPower)
        .put("beacon", Obj()
                           .put("advertisingEnabled", s.advertisingEnabled)
                           .put("advertisingInterval", s.advertisingInterval)
                           .put("major", s.major)
                           .put("minor", s.minor)
                           .put("uuid", list(s.uuid))
                           .json())
        .json();
}

QJsonObject gainPath(const GainPath &p)
{
    return Obj().put("invalid", p.invalid).put("gain", p.gain).put("gainFloor", p.gainFloor).json();
}

QJsonObject rfReading(const RfPowerReading &r)
{
    return Obj().put("lastSampleState", r.lastSampleState).put("power", r.power).json();
}

QJsonObject amplifier(const AmplifierStatus &a)
{
    const GainControl &g = a.gainControl;
    const RfPowerThresholds &t = a.thresholds;
    return Obj()
        .put("gainControl", Obj()
                                .put("switchPosition", g.switchPosition)
                                .put("algorithm", g.algorithm)
                                .put("agcState", g.agcState)
                                .put("beaconTarget", g.beaconTarget)
                                .put("rfPowerTarget", g.rfPowerTarget)
                                .put("downlink", gainPath(g.downlink))
                                .put("uplink", gainPath(g.uplink))
                                .json())
        .put("rfPower", Obj().put("input", rfReading(a.rfPower.input)).put("output", rfReading(a.rfPower.output)).json())
        .put("thresholds", Obj().put("t1", t.t1).put("t2", t.t2).put("t3", t.t3).put("t4", t.t4).json())
        .json();
}

} // namespace

QJsonObject stateJson(const DeviceState &state)
{
    return Obj()
        .put("demo", state.demo)
        .put("productName", state.productName)
        .put("family", state.family)
        .put("firmwareUpdateRequired", state.firmwareUpdateRequired)
        .put("unit", unit(state.unit))
        .put("network", Obj()
                            .put("vhf", vhf(state.network.vhf))
                            .put("ethernet", Obj()
                                                 .put("eoc1", eoc(state.network.ethernet.eoc1))
                                                 .put("eoc2", eoc(state.network.ethernet.eoc2))
                                                 .put("ethSwitch", ethSwitch(state.network.ethernet.ethSwitch))
                                                 .json())
                            .put("ble", ble(state.network.ble))
                            .json())
        .put("amplifier", amplifier(state.amplifier))
        .json();
}

QJsonObject identityJson(const DeviceState &state)
{
    const DeviceIdentity &id = state.unit.identity;
    return Obj()
        .put("family", state.family)
        .put("partNumber", id.partNumber)
        .put("productType", state.displayProductName().value_or(productTypeName(id.partNumber)))
        .put("serialNumber", id.serialNumber)
        .put("firmwareVersion", id.firmwareVersion)
        .put("firmwareUpdateRequired", state.firmwareUpdateRequired)
        .json();
}
