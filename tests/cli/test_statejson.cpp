// The record as status --json writes it, for a unit of each family whose registers hold the
// words of unitwords.h: every leaf of the object, written from what the words mean.

#include "cli/statejson.h"
#include "support/unitwords.h"

#include <QJsonArray>
#include <QTest>

namespace {

// "path=value" per leaf: numbers as the shortest decimal, texts bare, null as "null".
void flatten(const QJsonValue &value, const QString &path, QStringList &out)
{
    // Only scalars write a line; objects and arrays add a path segment and recurse.
    // {"a":{"b":[7,8]}} gives "a.b.0=7" and "a.b.1=8". An empty object or array writes nothing, so
    // whether it is there does not show in the leaves.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            flatten(it.value(), path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key(), out);
    } else if (value.isArray()) {
        // The index becomes an ordinary segment, so an array and an object keyed "0", "1" and so
        // on flatten alike: the comparison does not tell which of the two the record uses.
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            flatten(array.at(i), path + QLatin1Char('.') + QString::number(i), out);
    } else if (value.isDouble()) {
        // Twelve significant digits keep a nine-digit frequency such as 145162500 out of exponent
        // form and drop the rounding noise of a binary fraction, so 48.17 comes out as "48.17". A
        // whole number has no decimals: 6.0 gives "6".
        out << path + QLatin1Char('=') + QString::number(value.toDouble(), 'g', 12);
    } else if (value.isBool()) {
        out << path + (value.toBool() ? QStringLiteral("=true") : QStringLiteral("=false"));
    } else if (value.isNull()) {
        out << path + QStringLiteral("=null");
    } else {
        // Texts go in without quotes, so the string "5" and the number 5 make the same leaf: an
        // expected line fixes the value, not its JSON type.
        out << path + QLatin1Char('=') + value.toString();
    }
}

// Writes the same lines as flatten() does for an array of these values, so the expected side can
// give an address as one list: "ipAddress" with {"10", "0"} becomes "ipAddress.0=10" and
// "ipAddress.1=0".
QStringList numbered(const QString &path, const QStringList &values)
{
    QStringList out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out << path + QLatin1Char('.') + QString::number(i) + QLatin1Char('=') + values[i];
    return out;
}

} // namespace

// Both tests decode a family's words into a fresh DeviceState and compare what the JSON writers
// make of it: the full record as sorted leaves, the identity as a whole object. Either way an
// extra key with a value fails a row just as a missing one does.
class TestStateJson : public QObject
{
    Q_OBJECT
private slots:
    void everyLeafFromTheUnitsWords_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("leaves");
        // The rows follow familyNames(), so a family added there gets a row by itself. Being
        // neither tk2Sv2 nor mx2, it would be held to the last value of each choice below until it
        // has one of its own.
        for (const QString &family : unitwords::familyNames()) {
            const bool tk2 = family == QLatin1String("tk2Sv2");
            const bool mx2 = family == QLatin1String("mx2");
            QStringList l{"demo=false", "family=" + family, "firmwareUpdateRequired=false"};
            const QString id = QStringLiteral("unit.identity.");
            // The choices stand in parentheses because + binds tighter than ?: and would otherwise
            // join the prefix to the condition.
            l << id
                     + (tk2   ? "partNumber=MERLO-TK2-POE"
                        : mx2 ? "partNumber=MERLO-MX2-V75"
                              : "partNumber=MERLO-MX-V75")
              << id
                     + (tk2   ? "serialNumber=TK0007"
                        : mx2 ? "serialNumber=MX2-0815"
                              : "serialNumber=BD0042")
              << numbered(id + "uniqueId", tk2 ? QStringList{"1", "2", "3", "4", "5", "255"}
                                               : QStringList{"60", "113", "191", "18", "74", "1"})
              << id + (tk2 ? "pcbRevision=b" : "pcbRevision=c")
              << numbered(id + "fittedOptions", tk2 ? QStringList{"poeCtrl", "vhfPass"} : QStringList{"vhfPass"})
              << id + "firmwareVersion=2.4.1" << id + (tk2 ? "auxBoardRevision=a" : "auxBoardRevision=b")
              << id + (tk2 ? "auxBoardType=eth1Eoc4Rj45" : "auxBoardType=led") << id + "mainPowerSource=main"
              << id
                     + (tk2   ? "deviceName=Platform_2_north"
                        : mx2 ? "deviceName=Shaft_4_level_2"
                              : "deviceName=Tunnel_A_bay_3");
            // Left out means no key at all: a key holding null would flatten to
            // "productRevision=null" and fail the tk2Sv2 row as an extra leaf.
            if (!tk2)
                l << id + "productRevision=b"; // tk2Sv2: not reported, left out
            l << "unit.uptime=100000"
              << "unit.environment.temperature=-12.5"
              << "unit.environment.humidity=45.7"
              << "unit.taskMemory.HEAP=23456"
              << "unit.taskMemory.APP=1200"
              << "unit.taskMemory.SVC_PORT=912"
              << "unit.taskMemory.BLE=3408"
              << "unit.taskMemory.COMMS_DL=2100"
              << "unit.taskMemory.COMMS_UL=2200"
              << "unit.taskMemory.LMAC=1500"
              << "unit.taskMemory.UMAC=1600"
              << "unit.taskMemory.POE=800";
            // The active flags and the entries are independent. Slots 0 and 3 are active; slot 4
            // is not, and majorPresent is false, yet its major line fault is still expected in
            // full.
            l << "unit.alarms.criticalPresent=true"
              << "unit.alarms.majorPresent=false"
              << "unit.alarms.minorPresent=true"
              << numbered("unit.alarms.active",
                          {"true", "false", "false", "true", "false", "false", "false", "false", "false", "false"})
              << "unit.alarms.entries.0.severity=critical"
              << "unit.alarms.entries.0.type=lineFault"
              << "unit.alarms.entries.0.diagnosticCode=27"
              << "unit.alarms.entries.0.age=36000"
              << "unit.alarms.entries.0.ageSaturated=false"
              << "unit.alarms.entries.3.severity=minor"
              << "unit.alarms.entries.3.type=poeFault"
              << "unit.alarms.entries.3.diagnosticCode=60"
              << "unit.alarms.entries.3.age=655350"
              << "unit.alarms.entries.3.ageSaturated=true"
              << "unit.alarms.entries.4.severity=major"
              << "unit.alarms.entries.4.type=lineFault"
              << "unit.alarms.entries.4.diagnosticCode=5"
              << "unit.alarms.entries.4.age=10"
              << "unit.alarms.entries.4.ageSaturated=false";
            // The slots without an alarm keep their entry with zeros but have no severity or type
            // key. With 0, 3 and 4 above they make up the ten slots that the active flags cover.
            for (const char *slot : {"1", "2", "5", "6", "7", "8", "9"}) {
                const QString e = QStringLiteral("unit.alarms.entries.") + QLatin1String(slot);
                l << e + ".diagnosticCode=0" << e + ".age=0" << e + ".ageSaturated=false";
            }
            const QString r = QStringLiteral("unit.rails.");
            l << r + "lineVoltage=48.17" << r + "radioVoltage=5.12" << r + "mcuVoltage=3.31"
              << r + "downlinkLnaVoltage=4.98" << r + "downlinkPaVoltage=5.03" << r + "uplinkLnaVoltage=4.87"
              << r + "uplinkPaVoltage=4.94" << r + "minorSmpsVoltage=3.62" << r + "majorSmpsVoltage=5.88"
              << r + "supplyCurrent=0.642" << r + "downlinkSubsystemCurrent=0.187" << r + "uplinkSubsystemCurrent=0.153"
              << r + "passCurrent=-2.345" << r + "downlinkPower=0.94" << r + "uplinkPower=0.76";
            const QString v = QStringLiteral("network.vhf.");
            l << v + "downlinkBaseFrequency=145162500" << v + "uplinkBaseFrequency=155275000"
              << v + "downlinkChannel=37" << v + "uplinkChannel=205" << v + "connected=true"
              << v + "networkState=tracking" << v + "beaconInputLevel=-47.3" << v + "txPowerMinimum=-10"
              << v + "txPowerMaximum=27" << v + "txPower=12.5" << v + "pilotEnabled=true" << v + "pilotChannel=1234";
            // Bytes are written as decimal numbers, one leaf per element: a MAC byte of hex 1A is
            // expected as 26.
            const QString e1 = QStringLiteral("network.ethernet.eoc1.");
            l << numbered(e1 + "macAddress", {"0", "26", "43", "60", "77", "94"}) << e1 + "firmwareVersion=1.8.2"
              << numbered(e1 + "ipAddress", {"192", "168", "10", "21"}) << e1 + "prefixLength=24"
              << numbered(e1 + "gateway", {"192", "168", "10", "1"}) << e1 + "enabled=true" << e1 + "bandplan=mhz100"
              << e1 + "rxSpeed=180" << e1 + "txSpeed=165";
            // Differs from eoc1 in at least one leaf of every field, so a record that mixed up the
            // two would fail. It is disabled, and its address, bandplan and zero speeds are
            // expected all the same.
            const QString e2 = QStringLiteral("network.ethernet.eoc2.");
            l << numbered(e2 + "macAddress", {"0", "26", "43", "60", "77", "95"}) << e2 + "firmwareVersion=1.8.3"
              << numbered(e2 + "ipAddress", {"10", "0", "4", "2"}) << e2 + "prefixLength=16"
              << numbered(e2 + "gateway", {"10", "0", "0", "1"}) << e2 + "enabled=false" << e2 + "bandplan=mhz50"
              << e2 + "rxSpeed=0" << e2 + "txSpeed=0";
            // A port has a speed key only while its link is up: ports 0 and 2 have one, port 1
            // (present, link down) and port 3 (not present) have none. The PoE entries keep their
            // powerOut at 0 when nothing is delivered.
            const QString sw = QStringLiteral("network.ethernet.ethSwitch.");
            l << sw + (tk2 ? "ethernetPresent=true" : "ethernetPresent=false") << sw + "passThroughEnabled=true"
              << sw + (tk2 ? "vlansEnabled=false" : "vlansEnabled=true") << sw + "ports.0.present=true"
              << sw + "ports.0.linkUp=true" << sw + "ports.0.thirdFlag=true" << sw + "ports.0.speed=mbps1000"
              << sw + "ports.1.present=true" << sw + "ports.1.linkUp=false" << sw + "ports.1.thirdFlag=true"
              << sw + "ports.2.present=true" << sw + "ports.2.linkUp=true" << sw + "ports.2.thirdFlag=false"
              << sw + "ports.2.speed=mbps100" << sw + "ports.3.present=false" << sw + "ports.3.linkUp=false"
              << sw + "ports.3.thirdFlag=false" << sw + "poe.0.poeEnabled=true" << sw + "poe.0.detection=good"
              << sw + "poe.0.powerOut=6.42" << sw + "poe.1.poeEnabled=true" << sw + "poe.1.detection=shortCircuit"
              << sw + "poe.1.powerOut=0" << sw + "poe.2.poeEnabled=true" << sw + "poe.2.detection=rsigTooHigh"
              << sw + "poe.2.powerOut=0" << sw + "poe.3.poeEnabled=false" << sw + "poe.3.detection=openCircuit"
              << sw + "poe.3.powerOut=0";
            // The beacon's leaves do not depend on blePresent: a family with false here is still
            // expected to carry the whole beacon.
            const QString b = QStringLiteral("network.ble.");
            l << b + (tk2 || mx2 ? "blePresent=true" : "blePresent=false") << b + "beaconTxPower=-15"
              << b + "beacon.advertisingEnabled=true" << b + "beacon.advertisingInterval=1000"
              << b + "beacon.major=4660" << b + "beacon.minor=43981"
              << numbered(b + "beacon.uuid", {"247", "130", "109", "166", "79", "162", "78", "152", "128", "36", "188",
                                              "91", "113", "224", "137", "62"});
            // Only the downlink has a gainFloor. The invalid flag does not suppress the reading
            // beside it, so the uplink is invalid and still shows its gain of -2.4.
            const QString g = QStringLiteral("amplifier.gainControl.");
            l << g + "switchPosition=auto" << g + "algorithm=auto" << g + "agcState=locked" << g + "beaconTarget=-62"
              << g + "rfPowerTarget=7.5" << g + "downlink.invalid=false" << g + "downlink.gain=15.3"
              << g + "downlink.gainFloor=-8.5" << g + "uplink.invalid=true" << g + "uplink.gain=-2.4";
            // Likewise the output sample is out of range and its power is still written.
            l << "amplifier.rfPower.input.lastSampleState=inRange"
              << "amplifier.rfPower.input.power=-31.7"
              << "amplifier.rfPower.output.lastSampleState=outOfRangeHigh"
              << "amplifier.rfPower.output.power=14.2"
              << "amplifier.thresholds.t1=-8"
              << "amplifier.thresholds.t2=-4"
              << "amplifier.thresholds.t3=6"
              << "amplifier.thresholds.t4=9.5";
            // Both sides are sorted as plain text, so the order of the lines above is free. Text
            // order puts "uuid.10" before "uuid.2", which does no harm because the test sorts its
            // leaves in the same way.
            l.sort();
            QTest::newRow(qPrintable(family)) << family << l;
        }
    }
    void everyLeafFromTheUnitsWords()
    {
        QFETCH(QString, family);
        DeviceState state;
        unitwords::decodeAll(unitwords::familyNamed(family), state);
        QStringList leaves;
        // The empty starting path keeps a leading dot off the top-level keys, so "demo" gives
        // "demo=false".
        flatten(stateJson(state), QString(), leaves);
        leaves.sort();
        QTEST(leaves, "leaves");
    }

    // Holds productType, which is no leaf of the full record above. The order in which the keys
    // are written here does not matter to the comparison.
    void identityFromTheUnitsWords_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QJsonObject>("identity");
        QTest::newRow("bda") << "bda" << QJsonObject{{"family", "bda"},
                                                     {"partNumber", "MERLO-MX-V75"},
                                                     {"productType", "Coaxer"},
                                                     {"serialNumber", "BD0042"},
                                                     {"firmwareVersion", "2.4.1"},
                                                     {"firmwareUpdateRequired", false}};
        QTest::newRow("tk2Sv2") << "tk2Sv2"
                                << QJsonObject{{"family", "tk2Sv2"},         {"partNumber", "MERLO-TK2-POE"},
                                               {"productType", "FourWay2"},  {"serialNumber", "TK0007"},
                                               {"firmwareVersion", "2.4.1"}, {"firmwareUpdateRequired", false}};
        QTest::newRow("mx2") << "mx2"
                             << QJsonObject{{"family", "mx2"},
                                            {"partNumber", "MERLO-MX2-V75"},
                                            {"productType", "Coaxer2"},
                                            {"serialNumber", "MX2-0815"},
                                            {"firmwareVersion", "2.4.1"},
                                            {"firmwareUpdateRequired", false}};
    }
    void identityFromTheUnitsWords()
    {
        QFETCH(QString, family);
        DeviceState state;
        unitwords::decodeAll(unitwords::familyNamed(family), state);
        // Compares whole JSON objects, so unlike the leaves above this also tells the boolean
        // false from the text "false".
        QTEST(identityJson(state), "identity");
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestStateJson)
#include "test_statejson.moc"
