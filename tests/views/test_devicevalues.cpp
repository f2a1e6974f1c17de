// The device record's values, each listed once: the recorder's form and a person's form of
// the same value, and the texts of single readings with the absent text each writer uses.

#include "model/devicestate.h"
#include "views/devicevalues.h"
#include "views/valuetext.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>
#include <functional>
#include <limits>

using Setup = std::function<void(DeviceState &)>;
using OptReal = std::optional<double>;
using OptWhole = std::optional<qint64>;
// These types are stored in data tables. A row must stream exactly the declared type, so values
// are written as OptReal(...) and lambdas are wrapped in Setup(...); a bare double or lambda would
// not match its column.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(OptReal)
Q_DECLARE_METATYPE(OptWhole)

class TestDeviceValues : public QObject
{
    Q_OBJECT
private slots:
    // The absent text is passed in by the caller: screens use "-", the recorder an empty string.
    // The rows pair both with values that can be read and values that cannot.
    void realText_data()
    {
        QTest::addColumn<OptReal>("value");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QString>("text");
        // Two decimals, rounded and not cut off: 48.166 gives 48.17. The next row shows the same
        // below zero, where -2.3456 gives -2.35.
        QTest::newRow("read, screens") << OptReal(48.166) << "-"
                                       << "48.17";
        QTest::newRow("read, recorder") << OptReal(-2.3456) << ""
                                        << "-2.35";
        QTest::newRow("absent, screens") << OptReal() << "-"
                                         << "-";
        QTest::newRow("absent, recorder") << OptReal() << ""
                                          << "";
        // A value that is present but not finite is written like an absent one, so neither "nan"
        // nor "inf" reaches a screen or a recording.
        QTest::newRow("not a number") << OptReal(std::numeric_limits<double>::quiet_NaN()) << "-"
                                      << "-";
        QTest::newRow("infinite, recorder") << OptReal(std::numeric_limits<double>::infinity()) << ""
                                            << "";
    }
    void realText()
    {
        QFETCH(OptReal, value);
        QFETCH(QString, absent);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it. The 2 is the number of decimals.
        QTEST(::realText(value, 2, absent), "text");
    }

    void wholeAndJoinedTexts()
    {
        QCOMPARE(wholeText(OptWhole(-15)), QStringLiteral("-15"));
        // Without a second argument the absent text is "-"; the recorder passes an empty string,
        // as in the line below.
        QCOMPARE(wholeText(OptWhole()), QStringLiteral("-"));
        QCOMPARE(wholeText(OptWhole(), QString()), QString());
        // With the last argument true each part is written as two upper-case hex digits: 0 gives
        // 00, 26 gives 1A and 255 gives FF.
        const std::optional<int> mac[] = {0, 26, 43, 60, 77, 255};
        QCOMPARE(joinedText(mac, QLatin1Char(':'), true), QStringLiteral("00:1A:2B:3C:4D:FF"));
        // One missing part makes the whole text absent. A partly known address must not appear as
        // something like "192.168.-.1".
        const std::optional<int> ip[] = {192, 168, std::nullopt, 1};
        QCOMPARE(joinedText(ip, QLatin1Char('.'), false), QStringLiteral("-"));
        QCOMPARE(joinedText(ip, QLatin1Char('.'), false, QString()), QString());
        QCOMPARE(withUnit(QStringLiteral("12.5"), QStringLiteral("dBm")), QStringLiteral("12.5 dBm"));
        // The unit is left off when the text is the absent mark, so no "- dBm" is shown.
        QCOMPARE(withUnit(QStringLiteral("-"), QStringLiteral("dBm")), QStringLiteral("-"));
    }

    // A value is found by its path, or by its column when the record's JSON does not hold it;
    // no two values share either, and a recorded value names the blocks that fill it.
    void everyValueOnce()
    {
        // Paths and columns are collected separately, since the same name may well serve as both
        // the path and the column of one value.
        QSet<QString> paths;
        QSet<QString> columns;
        for (const DeviceValue &value : deviceValues()) {
            QVERIFY2(!value.label.isEmpty(), qPrintable(value.path));
            if (!value.path.isEmpty()) {
                QVERIFY2(!paths.contains(value.path), qPrintable(value.path));
                paths.insert(value.path);
                // Compares addresses and not contents: the lookup has to return the entry of the
                // table itself. A copy, or another entry found under the same path, would fail
                // here.
                QCOMPARE(&deviceValue(value.path), &value);
            }
            if (!value.column.isEmpty()) {
                QVERIFY2(!columns.contains(value.column), qPrintable(value.column));
                columns.insert(value.column);
                // A value with a column is recorded, and the recorder has to know which blocks
                // supply it. Values without a column are exempt from this check.
                QVERIFY2(!value.blocks.empty(), qPrintable(value.column));
            }
            // A value with neither path nor column could not be looked up at all.
            QVERIFY(!value.path.isEmpty() || !value.column.isEmpty());
        }
        QCOMPARE(deviceValue(QStringLiteral("alarms.activeCount")).column, QStringLiteral("alarms.activeCount"));
    }

    // Each row changes a new DeviceState through its setup and gives both texts for one value. An
    // empty Setup() leaves the state at its defaults, in which most readings are absent.
    void recordedAndShown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent real") << "unit.rails.lineVoltage" << Setup() << ""
                                     << "-";
        // The number of decimals belongs to the value, three here, so 0.6424 is 0.642 in both
        // forms. The unit is added for the screen only.
        QTest::newRow("real with its decimals and unit")
            << "unit.rails.supplyCurrent" << Setup([](DeviceState &s) { s.unit.rails.supplyCurrent = 0.6424; })
            << "0.642"
            << "0.642 A";
        QTest::newRow("not a number is absent")
            << "unit.rails.passCurrent"
            << Setup([](DeviceState &s) { s.unit.rails.passCurrent = std::numeric_limits<double>::quiet_NaN(); }) << ""
            << "-";
        // The record keeps whole hertz while the screen divides by a million: 145162500 Hz is
        // 145.1625 MHz.
        QTest::newRow("frequency in Hz, shown in MHz")
            << "network.vhf.downlinkBaseFrequency"
            << Setup([](DeviceState &s) { s.network.vhf.downlinkBaseFrequency = 145162500; }) << "145162500"
            << "145.1625 MHz";
        // False is a reading and not an absence, so it is recorded as "0" and shown as "No". An
        // unset flag would give the absent texts.
        QTest::newRow("flag as yes or no")
            << "network.vhf.connected" << Setup([](DeviceState &s) { s.network.vhf.connected = false; }) << "0"
            << "No";
        QTest::newRow("flag as on or off")
            << "network.vhf.pilotEnabled" << Setup([](DeviceState &s) { s.network.vhf.pilotEnabled = true; }) << "1"
            << "On";
        // A list of enumerators is recorded by their names with blanks between them, and shown by
        // their texts with commas.
        QTest::newRow("enumeration by name, shown by text")
            << "unit.identity.fittedOptions" << Setup([](DeviceState &s) {
                   s.unit.identity.fittedOptions = {TwFittedOptions::poeCtrl, TwFittedOptions::vhfPass};
               })
            << "poeCtrl vhfPass"
            << "POE controller, VHF diagnostics";
        // "None fitted" is known information and is recorded as such; only the screen shows it
        // with the same dash as an absent value.
        QTest::newRow("no option fitted")
            << "unit.identity.fittedOptions"
            << Setup([](DeviceState &s) { s.unit.identity.fittedOptions = {TwFittedOptions::none}; }) << "none"
            << "-";
        QTest::newRow("unknown enumeration is absent") << "network.vhf.networkState" << Setup() << ""
                                                       << "-";
        QTest::newRow("empty text") << "unit.identity.deviceName"
                                    << Setup([](DeviceState &s) { s.unit.identity.deviceName = QString(); }) << ""
                                    << "-";
        QTest::newRow("whole number with its unit")
            << "network.ble.beacon.advertisingInterval"
            << Setup([](DeviceState &s) { s.network.ble.beacon.advertisingInterval = 1000; }) << "1000"
            << "1000 ms";
        // The bytes are given in decimal, and 94 is 5E. Both forms are the same for an address.
        QTest::newRow("address") << "network.ethernet.eoc1.macAddress" << Setup([](DeviceState &s) {
            s.network.ethernet.eoc1.macAddress = {0, 26, 43, 60, 77, 94};
        }) << "00:1A:2B:3C:4D:5E"
                                 << "00:1A:2B:3C:4D:5E";
        // The third part is missing, so the whole address is absent in both forms.
        QTest::newRow("address with a part absent") << "network.ethernet.eoc2.ipAddress" << Setup([](DeviceState &s) {
            s.network.ethernet.eoc2.ipAddress = {10, 0, std::nullopt, 2};
        }) << ""
                                                    << "-";
        // A count worked out from the alarm list: with no alarm active it is 0, which is a real
        // value even in an untouched state.
        QTest::newRow("active alarms counted") << "alarms.activeCount" << Setup() << "0"
                                               << "0";
        // Unlike the absent readings above, this one is recorded as "-" and not as an empty
        // string.
        QTest::newRow("product type before the part number") << "productType" << Setup() << "-"
                                                             << "-";
        QTest::newRow("product type of a real unit's part number") << "productType" << Setup([](DeviceState &s) {
            // A new state counts as a demo unit, whose type is its model name. The flag has to be
            // cleared before the part number decides.
            s.demo = false;
            s.unit.identity.partNumber = QStringLiteral("MERLO-MX2-V75");
        }) << "Coaxer2"
                                                                   << "Coaxer2";
        // As the screens write them, where the record holds something else.
        QTest::newRow("unique ID as its first five words")
            << "unit.identity.uniqueId"
            << Setup([](DeviceState &s) { s.unit.identity.uniqueId = {0x3C, 0x71, 0xBF, 0x12, 0x4A, 0x01}; })
            << "3C-71-BF-12-4A-01"
            << "3C-71-BF-12-4A";
        // 100000 s less one day of 86400 leaves 13600; less 3 hours of 3600 leaves 2800, which is
        // 46 minutes and 40 seconds.
        QTest::newRow("uptime as a duration")
            << "unit.uptime" << Setup([](DeviceState &s) { s.unit.uptime = 100000; }) << "100000"
            << "1d, 3h 46m 40s";
        // Recorded as sixteen decimal numbers, so F7 becomes 247, and shown as lower-case hex in
        // the usual 8-4-4-4-12 grouping.
        QTest::newRow("beacon UUID in its groups") << "network.ble.beacon.uuid" << Setup([](DeviceState &s) {
            s.network.ble.beacon.uuid = {0xF7, 0x82, 0x6D, 0xA6, 0x4F, 0xA2, 0x4E, 0x98,
                                         0x80, 0x24, 0xBC, 0x5B, 0x71, 0xE0, 0x89, 0x3E};
        }) << "247 130 109 166 79 162 78 152 128 36 188 91 113 224 137 62"
                                                   << "f7826da6-4fa2-4e98-8024-bc5b71e0893e";
        // The revision itself stays unset, so the record is empty. The shown text is derived from
        // the part number and the board revision, which is why the setup fills in both.
        QTest::newRow("product revision not reported, board A to C")
            << "unit.identity.productRevision" << Setup([](DeviceState &s) {
                   s.unit.identity.partNumber = QStringLiteral("MERLO-TK2-POE");
                   s.unit.identity.pcbRevision = TwBrdRev::b;
               })
            << ""
            << "PROTO";
        QTest::newRow("enumeration with its unit")
            << "network.ethernet.eoc1.bandplan"
            << Setup([](DeviceState &s) { s.network.ethernet.eoc1.bandplan = TwEocBandplan::mhz50; }) << "mhz50"
            << "50 MHz";
        // The demo flag keeps its default here, so the product name wins even though a part number
        // is set as well.
        QTest::newRow("product type of a demo unit is its model") << "productType" << Setup([](DeviceState &s) {
            s.productName = QStringLiteral("Coaxer+Ethernet");
            s.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
        }) << "Coaxer+Ethernet"
                                                                  << "Coaxer+Ethernet";
    }
    void aFewValuesAsOneFlatObject()
    {
        DeviceState state;
        state.demo = false;
        state.unit.identity.partNumber = QStringLiteral("MERLO-TK2-POE");
        // Each key is the last part of the path, so values from different depths end up side by
        // side in one object. The serial number is not set and is left out of the result rather
        // than written as null or "-".
        const QJsonObject json = valuesJson(state,
                                            {"unit.identity.partNumber", "productType", "unit.identity.serialNumber"});
        QCOMPARE(json, (QJsonObject{{QStringLiteral("partNumber"), QStringLiteral("MERLO-TK2-POE")},
                                    {QStringLiteral("productType"), QStringLiteral("FourWay2")}}));
        // Worked out from the part number: the record's own JSON does not hold it.
        QVERIFY(!recordJson(state).contains(QStringLiteral("productType")));
    }

    void recordedAndShown()
    {
        QFETCH(QString, path);
        QFETCH(Setup, setup);
        DeviceState state;
        // Rows with Setup() carry an empty function, and calling one throws
        // std::bad_function_call.
        if (setup)
            setup(state);
        const DeviceValue &value = deviceValue(path);
        // Both texts are taken from the same value and the same state, so a row pins down how the
        // two forms differ.
        QTEST(recordedText(value, state), "recorded");
        QTEST(shownText(value, state), "shown");
    }

    // Which values a listing of the unit holds: the parts the unit has, and the rows its screens
    // show of them.
    void listedForTheUnit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("listed");
        // Shared by the rows that need nothing but Ethernet. Without this flag the Ethernet values
        // are not listed, as the first row shows.
        const Setup ethernet = [](DeviceState &s) { s.network.ethernet.ethSwitch.ethernetPresent = true; };
        QTest::newRow("EoC without Ethernet") << "network.ethernet.eoc1.ipAddress" << Setup() << false;
        QTest::newRow("EoC with Ethernet") << "network.ethernet.eoc1.ipAddress" << ethernet << true;
        // Ethernet is present in this row and in the next; they differ in the auxiliary board type
        // alone, so the board type must be what decides about the second EoC.
        QTest::newRow("second EoC on a board with one")
            << "network.ethernet.eoc2.ipAddress" << Setup([](DeviceState &s) {
                   s.network.ethernet.ethSwitch.ethernetPresent = true;
                   s.unit.identity.auxBoardType = TwAuxBrdType::eth1Eoc4Rj45;
               })
            << false;
        QTest::newRow("second EoC on a board with two")
            << "network.ethernet.eoc2.ipAddress" << Setup([](DeviceState &s) {
                   s.network.ethernet.ethSwitch.ethernetPresent = true;
                   s.unit.identity.auxBoardType = TwAuxBrdType::eth2Eoc2Rj45;
               })
            << true;
        QTest::newRow("port that is not there") << "network.ethernet.ethSwitch.ports[3].linkUp" << ethernet << false;
        // The same path as in the row above, with the port marked present. Ethernet alone is not
        // enough to list a port's values.
        QTest::newRow("port that is there")
            << "network.ethernet.ethSwitch.ports[3].linkUp" << Setup([](DeviceState &s) {
                   s.network.ethernet.ethSwitch.ethernetPresent = true;
                   s.network.ethernet.ethSwitch.ports[3].present = true;
               })
            << true;
        // The port exists, but its speed means nothing while the link is down, so this row is held
        // back although the port is there.
        QTest::newRow("speed of a port whose link is down")
            << "network.ethernet.ethSwitch.ports[0].speed" << Setup([](DeviceState &s) {
                   s.network.ethernet.ethSwitch.ethernetPresent = true;
                   s.network.ethernet.ethSwitch.ports[0].present = true;
                   s.network.ethernet.ethSwitch.ports[0].linkUp = false;
               })
            << false;
        QTest::newRow("a flag the screens do not show")
            << "network.ethernet.ethSwitch.ports[0].thirdFlag" << ethernet << false;
        QTest::newRow("beacon without a BLE module") << "network.ble.beacon.major" << Setup() << false;
        QTest::newRow("beacon with one") << "network.ble.beacon.major"
                                         << Setup([](DeviceState &s) { s.network.ble.blePresent = true; }) << true;
        QTest::newRow("VHF without VHF diagnostics") << "network.vhf.txPower" << Setup() << false;
        // Gain depends on the product family and not on a reading: the state holds no gain in this
        // row or in the next, yet the second is listed.
        QTest::newRow("gain on a quad-port unit")
            << "amplifier.gainControl.downlink.gain"
            << Setup([](DeviceState &s) { s.family = TwProductFamilyEnum::tk2Sv2; }) << false;
        QTest::newRow("gain on a line amplifier")
            << "amplifier.gainControl.downlink.gain"
            << Setup([](DeviceState &s) { s.family = TwProductFamilyEnum::bda; }) << true;
        QTest::newRow("an alarm slot's field") << "unit.alarms.entries[0].severity" << Setup() << false;
        QTest::newRow("the demo flag of a real unit")
            << "demo" << Setup([](DeviceState &s) { s.demo = false; }) << false;
        // A new state is a demo unit, so no setup is needed. Cleared, as in the row above, the
        // flag is not listed.
        QTest::newRow("the demo flag of a demo unit") << "demo" << Setup() << true;
        // Listed although the state holds no reading for it: being listed depends on the parts the
        // unit has, not on whether a value has arrived.
        QTest::newRow("line voltage") << "unit.rails.lineVoltage" << Setup() << true;
    }

    void listedForTheUnit()
    {
        QFETCH(QString, path);
        QFETCH(Setup, setup);
        DeviceState state;
        if (setup)
            setup(state);
        QTEST(listedFor(deviceValue(path), state), "listed");
    }

    // The record's JSON leaves out what is absent and an object left empty, but keeps every
    // element of a list of objects.
    void jsonLeavesOutTheAbsent()
    {
        DeviceState state;
        // The one reading set, so the amplifier object must hold this single chain of keys and
        // nothing beside it.
        state.amplifier.gainControl.downlink.gain = 15.3;
        const QJsonObject json = recordJson(state);
        QCOMPARE(
            json.value(QStringLiteral("amplifier")).toObject(),
            (QJsonObject{{QStringLiteral("gainControl"),
                          QJsonObject{{QStringLiteral("downlink"), QJsonObject{{QStringLiteral("gain"), 15.3}}}}}}));
        // A missing key yields an undefined JSON value, whose toObject() is an empty object. A
        // level that was left out therefore shows up below as a wrong size and does not stop the
        // test.
        auto below = [](const QJsonObject &object, const char *key) {
            return object.value(QLatin1String(key)).toObject();
        };
        const QJsonObject ethSwitch = below(below(below(json, "network"), "ethernet"), "ethSwitch");
        QCOMPARE(ethSwitch.value(QStringLiteral("ports")).toArray().size(), 4);
        // No port was filled in, yet each keeps its place as an empty object. Dropping empty ones
        // would shift the positions, and index 3 would no longer mean the fourth port.
        QCOMPARE(ethSwitch.value(QStringLiteral("ports")).toArray().at(3).toObject(), QJsonObject());
        QCOMPARE(below(below(json, "unit"), "alarms").value(QStringLiteral("entries")).toArray().size(), 10);
        QVERIFY(!json.contains(QStringLiteral("productName")));
        // The demo flag has a value from the start, true, so it is written even for a state that
        // is otherwise almost empty.
        QCOMPARE(json.value(QStringLiteral("demo")), QJsonValue(true));
    }
};

// Runs the tests with a QCoreApplication, which is enough because the texts are checked without
// creating any window.
QTEST_GUILESS_MAIN(TestDeviceValues)
#include "test_devicevalues.moc"
