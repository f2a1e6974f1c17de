/*
 * Runs DemoDevice against a DeviceState and a VirtualScheduler, and reads the results out of the
 * state. Nothing happens until clock.advance() is called, so each test decides exactly how many
 * ticks have passed. The clock and the state are declared before the device, so the device is
 * destroyed first while both still exist. Tests that check single ticks first advance 500 ms to
 * the first fill, after which every 2000 ms step lands on exactly one tick.
 */
#include "session/demodevice.h"
#include "model/devicestate.h"
#include "model/productinfo.h"
#include "support/virtualscheduler.h"

#include <QSignalSpy>
#include <QTest>

// The demo unit runs in virtual time: 500 ms to the first identity, then 2 s ticks.
class TestDemoDevice : public QObject
{
    Q_OBJECT
private slots:
    // The option lists are compared element by element, so their order and a trailing "none" are
    // part of the expectation.
    void identityPerModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<TwProductFamilyEnum>("family");
        QTest::addColumn<TwAuxBrdType>("aux");
        QTest::addColumn<std::vector<TwFittedOptions>>("options");
        QTest::addColumn<QString>("render");
        using O = TwFittedOptions;
        QTest::newRow("Coaxer") << "Coaxer"
                                << "MERLO-MX-V75" << TwProductFamilyEnum::bda << TwAuxBrdType::led
                                << std::vector<O>{O::vhfPass} << "assets/renders/MERLO-MX-V75_rendered.png";
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet"
                                         << "MERLO-MXN-V75" << TwProductFamilyEnum::bda << TwAuxBrdType::eth2Eoc2Rj45
                                         << std::vector<O>{O::eocRepeat, O::vhfPass}
                                         << "assets/renders/MERLO-MXN-V75_rendered.png";
        QTest::newRow("Fourway 2") << "Fourway 2"
                                   << "MERLO-TK2-POE" << TwProductFamilyEnum::tk2Sv2 << TwAuxBrdType::eth1Eoc4Rj45
                                   << std::vector<O>{O::poeCtrl, O::vhfPass, O::none}
                                   << "assets/renders/MERLO-TK2-POE_rendered.png";
        // A model name without its own profile gives the bare prefix "MERLO-", an unknown family
        // and the UNKNOWN picture.
        QTest::newRow("other") << "Other"
                               << "MERLO-" << TwProductFamilyEnum::unknown << TwAuxBrdType::led
                               << std::vector<O>{O::none} << "assets/renders/UNKNOWN_rendered.png";
    }
    void identityPerModel()
    {
        QFETCH(QString, model);
        QFETCH(QString, partNumber);
        QFETCH(TwProductFamilyEnum, family);
        QFETCH(TwAuxBrdType, aux);
        QFETCH(std::vector<TwFittedOptions>, options);
        QFETCH(QString, render);

        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, model, clock, 1);
        // The demo flag must be set by the constructor, before any virtual time has passed.
        QVERIFY(state.demo);
        // Stopping at 499 ms and then adding 1 ms pins the first fill to exactly 500 ms.
        clock.advance(499);
        QVERIFY(!state.unit.identity.partNumber);
        clock.advance(1);
        const DeviceIdentity &id = state.unit.identity;
        QCOMPARE(id.partNumber, std::optional<QString>(partNumber));
        QCOMPARE(state.family, family);
        QCOMPARE(id.auxBoardType, aux);
        QCOMPARE(id.fittedOptions, options);
        QCOMPARE(id.serialNumber, std::optional<QString>(QStringLiteral("DEMO1")));
        QCOMPARE(id.mainPowerSource, TwMainPowerSource::main);
        QCOMPARE(id.firmwareVersion, std::optional<QString>(QStringLiteral("1.0.0")));
        QCOMPARE(state.firmware.state, TwFwUpgradeStateEnum::fileSelected);
        QCOMPARE(state.firmware.imageInfo->version, QStringLiteral("1.0.0"));
        QCOMPARE(state.network.vhf.networkState, TwNbNetworkState::tracking);
        // Feeds the demo's own identity into the picture lookup, so a part number, family or
        // option list that no longer fits together fails here.
        QCOMPARE(productRenderAsset(id.partNumber, state.family, id.auxBoardType, id.fittedOptions), render);
    }

    // Which parts of the state get filled depends on the model. An optional that stays empty shows
    // that the part is not simulated.
    void simulatorsPerModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("gain");
        QTest::addColumn<bool>("ethernet");
        QTest::addColumn<bool>("poe");
        QTest::newRow("Coaxer") << "Coaxer" << true << false << false;
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet" << true << true << false;
        QTest::newRow("Fourway 2") << "Fourway 2" << false << true << true;
    }
    void simulatorsPerModel()
    {
        QFETCH(QString, model);
        QFETCH(bool, gain);
        QFETCH(bool, ethernet);
        QFETCH(bool, poe);
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, model, clock, 7);
        // Ten seconds cover the first fill and the ticks at 2.5, 4.5, 6.5 and 8.5 s.
        clock.advance(10'000);
        QCOMPARE(state.amplifier.gainControl.downlink.gain.has_value(), gain);
        QCOMPARE(state.amplifier.thresholds.allPresent(), gain);
        QCOMPARE(state.network.ethernet.eoc1.rxSpeed.has_value(), ethernet);
        QCOMPARE(state.network.ethernet.ethSwitch.poe[1].powerOut.has_value(), poe);
        // The second EOC link and the fourth switch port each belong to a single model, so they
        // are checked against the model name; the ethernet column is true for both.
        QCOMPARE(state.network.ethernet.eoc2.rxSpeed.has_value(), model == QLatin1String("Coaxer+Ethernet"));
        QCOMPARE(state.network.ethernet.ethSwitch.ports[3].present.has_value(), model == QLatin1String("Fourway 2"));
        // For "Coaxer" rxSpeed is empty, so it must not be dereferenced there.
        if (ethernet) {
            const int rx = *state.network.ethernet.eoc1.rxSpeed;
            QVERIFY(rx >= 300 && rx <= 999);
        }
    }

    // Readings vary from tick to tick, so 50 ticks are sampled. Real-valued readings have an
    // exclusive upper bound, whereas the integer task counts include 199.
    void readingsStayInTheirRanges()
    {
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Coaxer"), clock, 3);
        clock.advance(500);
        for (int tick = 0; tick < 50; ++tick) {
            clock.advance(2000);
            const SupplyRails &r = state.unit.rails;
            QVERIFY(*r.lineVoltage >= 40 && *r.lineVoltage < 50);
            QVERIFY(*r.majorSmpsVoltage >= 5.6 && *r.majorSmpsVoltage < 6);
            // Power is derived from the voltage and current of the same tick. Updating one of them
            // after the product was taken would break this.
            QCOMPARE(*r.downlinkPower, *r.downlinkPaVoltage * *r.downlinkSubsystemCurrent);
            for (const auto &count : state.unit.taskMemory.counts)
                QVERIFY(*count >= 100 && *count <= 199);
            const double gainDb = *state.amplifier.gainControl.downlink.gain;
            QVERIFY(gainDb >= 10 && gainDb < 17);
            const double level = *state.network.vhf.beaconInputLevel;
            QVERIFY(level >= -30 && level < 0);
        }
    }

    // Ticks at 0.5 s + 2 s * n; the alarm counter reaches 6..9 on ticks 6..9 and clears at 10.
    void alarmCycle()
    {
        // One cycle is ten ticks, and 20 ticks cover two of them, which proves that the counter
        // starts over.
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Coaxer"), clock, 5);
        clock.advance(500);
        QList<bool> minorPerTick;
        for (int tick = 1; tick <= 20; ++tick) {
            clock.advance(2000);
            const AlarmSummary &alarms = state.unit.alarms;
            // Before the alarm has been reported the optional may be empty, and that counts as no
            // alarm.
            const bool minor = alarms.minorPresent.value_or(false);
            minorPerTick << minor;
            if (minor) {
                // Turns the tick into the position within its cycle, 1 to 10. Tick 16 gives 15 %
                // 10 + 1 = 6, so the expected age is 12, the same as at tick 6.
                const int count = (tick - 1) % 10 + 1;
                QCOMPARE(alarms.active[0], std::optional<bool>(true));
                QCOMPARE(alarms.entries[0].severity, TwAlarmSeverity::minor);
                QCOMPARE(alarms.entries[0].type, TwAlarmType::lineFault);
                QCOMPARE(alarms.entries[0].diagnosticCode, std::optional<int>(27));
                QCOMPARE(alarms.entries[0].age, std::optional<qint64>(2 * count));
                QCOMPARE(alarms.entries[0].ageSaturated, std::optional<bool>(false));
            }
        }
        // The base tick counts from 1: ticks 6..9 and 16..19 carry the alarm.
        const QList<bool> expected{false, false, false, false, false, true, true, true, true, false,
                                   false, false, false, false, false, true, true, true, true, false};
        QCOMPARE(minorPerTick, expected);
        // Tick 20 is position 10, where the alarm is already cleared. The entry stays in its slot
        // but is reset: severity unknown, code 0 and no age, rather than an age of 0.
        const AlarmEntry &cleared = state.unit.alarms.entries[0];
        QCOMPARE(cleared.severity, TwAlarmSeverity::unknown);
        QCOMPARE(cleared.diagnosticCode, std::optional<int>(0));
        QVERIFY(!cleared.age && !cleared.ageSaturated);
    }

    // The first tag appears at tick 5, the second at tick 10, and both are gone at tick 15. The
    // first tag is reported as an arrival while it is alone and as dwelling once the second has
    // joined.
    void tagCycle()
    {
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Fourway 2"), clock, 9);
        clock.advance(500);
        QList<int> tagsPerTick;
        for (int tick = 1; tick <= 16; ++tick) {
            clock.advance(2000);
            const auto &tags = state.network.ble.tags;
            tagsPerTick << int(tags.size());
            if (tick >= 10 && tick <= 14) {
                QCOMPARE(tags[0].eventType, std::optional<TwBleTagEventTypeEnum>(TwBleTagEventTypeEnum::dwell));
                QCOMPARE(tags[1].tagType, std::optional<TwBleTagTypeEnum>(TwBleTagTypeEnum::eddystoneUid));
                QCOMPARE(tags[1].macAddress, (Bytes{1, 2, 3, 4, 5, 2}));
                // The average must be one of the ten integers from -60 to -51, both ends included.
                QVERIFY(*tags[1].averageRssi >= -60 && *tags[1].averageRssi <= -51);
            }
            if (tick >= 5 && tick <= 9) {
                QCOMPARE(tags[0].tagType, std::optional<TwBleTagTypeEnum>(TwBleTagTypeEnum::ibeacon));
                QCOMPARE(tags[0].eventType, std::optional<TwBleTagEventTypeEnum>(TwBleTagEventTypeEnum::arrival));
                QCOMPARE(tags[0].factoryRssi1m, std::optional<int>(-50));
            }
        }
        // Four ticks without tags, five with one, five with two, then none again at ticks 15 and
        // 16.
        QCOMPARE(tagsPerTick, (QList<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0}));
        // Clearing the tags must not clear the presence of the BLE part itself.
        QCOMPARE(state.network.ble.blePresent, std::optional<bool>(true));
    }

    void uptimeCountsFromZero()
    {
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Coaxer"), clock, 2);
        // 2.5 s is the first tick after the fill, and uptime is 0 there. The next 4 s bring two
        // ticks of 2 s each, hence 4.
        clock.advance(2500);
        QCOMPARE(state.unit.uptime, std::optional<qint64>(0));
        clock.advance(4000);
        QCOMPARE(state.unit.uptime, std::optional<qint64>(4));
    }

    void gainHistoryIsTrimmedTo130Seconds()
    {
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Coaxer+Ethernet"), clock, 4);
        // 300 s is far beyond the 130 s window, so old points must have been dropped by now.
        clock.advance(300'000);
        for (const QString &name : {kDownlinkSeries, kUplinkSeries}) {
            const auto points = state.gainHistory.points(name);
            // At one point per 2 s tick a 130 s window holds at most 130 / 2 + 1 = 66 points. More
            // than 60 shows that trimming does not remove too much.
            QVERIFY(points.size() > 60);
            QVERIFY(points.back().time - points.front().time <= 130.0);
        }
        QVERIFY(!state.rfPowerHistory.points(kOutputDownlinkSeries).empty());
    }

    void nothingAfterStop()
    {
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Coaxer+Ethernet"), clock, 6);
        // Stops just after the tick at 4.5 s, when the device is running and the next tick would
        // be pending.
        clock.advance(4500);
        demo.stop();
        // stop() must cancel its timers, not merely ignore them when they fire.
        QCOMPARE(clock.armedCount(), std::size_t(0));
        // Connected only after stop(), so the notifications of the earlier ticks are not counted.
        QSignalSpy notified(&state, &Notifier::changed);
        clock.advance(60'000);
        QCOMPARE(notified.count(), 0);
    }

    // Stopping within the first 500 ms must also cancel the pending first fill, so the identity
    // stays empty.
    void stopBeforeFirstFill()
    {
        VirtualScheduler clock;
        DeviceState state;
        DemoDevice demo(state, QStringLiteral("Coaxer"), clock, 8);
        demo.stop();
        clock.advance(10'000);
        QVERIFY(!state.unit.identity.partNumber);
    }

    void seedsDifferUnlessGiven()
    {
        VirtualScheduler clockA, clockB;
        DeviceState a, b;
        // The seed argument is left out here, so each device has to pick its own.
        DemoDevice demoA(a, QStringLiteral("Coaxer"), clockA);
        DemoDevice demoB(b, QStringLiteral("Coaxer"), clockB);
        clockA.advance(2500);
        clockB.advance(2500);
        // Compares optionals: if neither device had produced a reading, both would be empty and
        // equal, and the check would fail.
        QVERIFY(a.unit.rails.lineVoltage != b.unit.rails.lineVoltage);
    }
};

// No application object is created; the ticks come from VirtualScheduler and need no event loop.
QTEST_APPLESS_MAIN(TestDemoDevice)
#include "test_demodevice.moc"
