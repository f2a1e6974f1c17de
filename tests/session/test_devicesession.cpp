/*
 * Runs a device session against a simulated unit and checks the requests it sends, the device
 * record it fills and the moment at which each happens. Line joins the two: what the session puts
 * on the link reaches the unit at once, while the answers wait on the virtual clock that the
 * session uses too, so they arrive when a test calls advance. A typical test lets identification
 * finish, opens a screen or starts a write, moves the clock, then compares the unit's request list
 * or the record. The unit's own time is separate and moves by tick, which matters for restarts and
 * tag reports.
 */
#include "ble/bletagclient.h"
#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"
#include "support/virtualscheduler.h"
#include "unitsimulator.h"

#include <QTest>

namespace {

// Modbus function codes: 4 reads input registers, 3 reads holding registers, 16 writes several
// holding registers. Input and holding registers are numbered separately, so a read of 0 with code
// 4 and one with code 3 ask for different data.
constexpr quint8 kReadInput = 4;
constexpr quint8 kReadHolding = 3;
constexpr quint8 kWrite = 16;

// A serial unit on the other end of a link: what the session sends reaches the simulated unit,
// its answers come back after a short line delay, all in virtual time.
struct Line
{
    // Members are destroyed in reverse order, so the session goes first and the clock, link and
    // state it was built from outlive it. It is held by pointer so that it can start last and a
    // test can drop it early.
    VirtualScheduler clock;
    UnitSimulator unit;
    std::shared_ptr<DeviceLink> link;
    DeviceState state;
    std::unique_ptr<DeviceSession> session;
    int lineDelayMs = 20;
    std::size_t messagesSent = 0; // every message the session put on the link
    // Lets a test alter an answer before it arrives.
    std::function<void(Bytes &)> tamper;

    // before: sets up the unit or the line before the session starts talking.
    explicit Line(UnitFamily family = UnitFamily::bda, UnitOptions options = {},
                  const std::function<void(Line &)> &before = {})
        : unit(family, options),
          link(std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM7"), [] { return false; }))
    {
        link->setConnected(true);
        // The callbacks keep the address of this Line, so it must stay where it was built.
        link->setOutgoingListener([this](const Bytes &message) {
            // Counted before the unit sees the message, so this covers all channels and also
            // messages that get no answer.
            ++messagesSent;
            // Each reply is a copy, so tamper changes what arrives and not what the unit holds.
            for (Bytes reply : unit.handleMessage(message)) {
                if (tamper)
                    tamper(reply);
                // The reply is copied into the timer because the loop variable is gone by the time
                // it fires.
                clock.arm(lineDelayMs, [this, reply] { link->pushIncoming(reply); });
            }
        });
        if (before)
            before(*this);
        // This comes last because the session sends its first read while it is being built. The
        // connection, the listener and whatever before sets up must be in place by then.
        session = std::make_unique<DeviceSession>(link, state, clock);
    }

    // Identification: compact read, full identity (two halves), switch and PoE, BLE module.
    void identify() { clock.advance(2000); }

    // Requests as (function, start, count), in the order in which the unit got them. Tests note
    // the size of the unit's list first and pass it here to leave out earlier traffic.
    std::vector<std::tuple<int, int, int>> requestsSince(std::size_t first) const
    {
        std::vector<std::tuple<int, int, int>> list;
        const auto &all = unit.requests();
        for (std::size_t i = first; i < all.size(); ++i)
            list.emplace_back(all[i].function, all[i].start, all[i].count);
        return list;
    }
    // Counts by function and start register and ignores the length, so reads of different sizes
    // from the same start are counted together.
    int reads(quint8 function, int start) const { return unit.requestCount(function, quint16(start)); }
    // Needs at least one request on record.
    const UnitSimulator::Request &lastRequest() const { return unit.requests().back(); }
};

using RequestList = std::vector<std::tuple<int, int, int>>;

} // namespace

class TestDeviceSession : public QObject
{
    Q_OBJECT
private slots:
    void identificationSequence()
    {
        Line line;
        // With 20 ms per answer the second identity half is answered at 560 ms. Two short reads
        // are left then, so 2000 ms is ample.
        line.identify();
        // The two halves join without a gap: 22 registers from 0 and 22 from 22 cover 0 to 43. The
        // order is compared as well as the content.
        const RequestList expected{
            {kReadInput, 0, 29}, {kReadInput, 0, 22}, {kReadInput, 22, 22}, {kReadInput, 234, 7}, {kReadInput, 160, 2}};
        QCOMPARE(line.requestsSince(0), expected);
        // The second half waits 500 ms after the first answer.
        QVERIFY(!line.session->controller()->identifying());
        QCOMPARE(line.state.family, TwProductFamilyEnum::bda);
        QVERIFY(line.state.unit.identity.partNumber.has_value());
        QVERIFY(!line.state.demo);
        QVERIFY(line.state.gainSettingsWritable && line.state.vhfSettingsWritable);
        QVERIFY(line.state.maintenanceOperationsAllowed);
        // The product name stays unset here, so the name on display has to be worked out from
        // something else in the record.
        QVERIFY(!line.state.productName);
        QCOMPARE(line.state.displayProductName(), std::optional<QString>(QStringLiteral("Coaxer"))); // MERLO-MX-V75
        // The unique ID is saved for the workspace's check.
        for (std::size_t i = 0; i < 6; ++i)
            QCOMPARE(line.state.savedUniqueId[i], line.state.unit.identity.uniqueId.at(i));
        // Two empty values compare equal, so the loop above would also pass if no ID had been
        // read. This check rules that out.
        QVERIFY(line.state.savedUniqueId[0].has_value());
        QVERIFY(!line.state.firmwareUpdateRequired);
    }

    void secondHalfAfter500ms()
    {
        Line line; // answers take 20 ms
        line.clock.advance(20);
        QCOMPARE(line.unit.requests().size(), std::size_t(2)); // compact, first half
        // The compact read goes out at 0 ms and is answered at 20, which sends the first half.
        // That is answered at 40, and the 500 ms pause runs from there: at 539 ms there are still
        // two requests, at 540 the third appears.
        line.clock.advance(20 + 499);
        QCOMPARE(line.unit.requests().size(), std::size_t(2));
        line.clock.advance(1);
        QCOMPARE(line.unit.requests().size(), std::size_t(3));
    }

    void firmwareRule_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("required");
        // The rows circle the limit 2.3.4. The parts have to be compared as numbers from the left:
        // compared as text, 10.0.0 and 2.10.0 would both sort below 2.3.4 and ask for an upgrade
        // that is not needed.
        QTest::newRow("one patch below") << "2.3.3" << true;
        QTest::newRow("the limit") << "2.3.4" << false;
        QTest::newRow("major 10") << "10.0.0" << false;
        QTest::newRow("minor 10 beats 3") << "2.10.0" << false;
        QTest::newRow("no digits") << "abcde" << true;
    }
    void firmwareRule()
    {
        QFETCH(QString, version);
        QFETCH(bool, required);
        UnitOptions options;
        options.firmwareVersion = version;
        Line line(UnitFamily::mx2, options);
        line.identify();
        // Shows that the version really came through the identity reads, so the flag below was
        // decided on this text.
        QCOMPARE(line.state.unit.identity.firmwareVersion, std::optional<QString>(version));
        QCOMPARE(line.state.firmwareUpdateRequired, required);
    }

    // A version that was not read is no ground for demanding an upgrade, while a version text
    // without any number in it is.
    void absentVersionLeavesTheFlagClear()
    {
        QVERIFY(!firmwareUpdateRequired(std::nullopt));
        QVERIFY(firmwareUpdateRequired(QString()));
    }

    void unknownFamilyStopsIdentification()
    {
        // Input register 2 (the family) reads 7 in every answer that covers it.
        Line line(UnitFamily::bda, {}, [](Line &l) {
            l.tamper = [](Bytes &reply) {
                // The answer starts with channel 2, function 4 and a byte count, and registers
                // follow from index 3 at two bytes each. Register 2 is therefore at indexes 7 and
                // 8, high byte first, and a byte count of 6 is the least that includes it. The
                // answer carries no start address, so the test fits reads that start at register
                // 0, such as the compact read.
                if (reply.size() > 8 && reply[0] == 2 && reply[1] == kReadInput && reply[2] >= 6) {
                    reply[7] = 0;
                    reply[8] = 7;
                }
            };
        });
        // Long enough for the 500 ms pause and all later identity reads, had the session gone on.
        // The one answer came at 20 ms, so the silence limit falls at 10020 ms, between this check
        // and the one at 11000 ms.
        line.clock.advance(5000);
        QCOMPARE(line.requestsSince(0), (RequestList{{kReadInput, 0, 29}}));
        QVERIFY(!line.state.unit.identity.partNumber);
        // Nothing more is read; the silence timer ends the connection 10 s after the last answer.
        line.clock.advance(6000);
        QVERIFY(!line.link->isConnected());
    }

    void failedCompactReadStopsAndSilenceEnds()
    {
        Line line(UnitFamily::bda, {}, [](Line &l) { l.unit.setSilent(true); });
        line.clock.advance(9999);
        QVERIFY(line.link->isConnected());
        line.clock.advance(1);
        // No answer in 10 s: the silence timer ends the connection. Only the compact read was sent.
        QVERIFY(!line.link->isConnected());
        // Repeats of the compact read are accepted here; any step beyond it fails the test.
        for (const auto &[function, start, count] : line.requestsSince(0))
            QVERIFY(function == kReadInput && start == 0 && count == 29);
        const auto sent = line.unit.requests().size();
        // Once the connection has ended, no resend or later identification step may follow.
        line.clock.advance(60'000);
        QCOMPARE(line.unit.requests().size(), sent);
    }

    void pollsOfEachScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<RequestList>("polled");
        using R = RequestList;
        // Each entry is function, start register and register count. The alarms block is in every
        // row. The tail, registers 18 to 28, is missing exactly where both identity halves are
        // polled, since those already cover registers 0 to 43.
        const std::tuple<int, int, int> alarms{kReadInput, 50, 21}, tail{kReadInput, 18, 11},
            rails{kReadInput, 100, 22}, vhfFreq{kReadInput, 130, 4}, vhfStatus{kReadInput, 150, 6},
            eoc1{kReadInput, 200, 16}, eoc2{kReadInput, 217, 16}, sw{kReadInput, 234, 7}, gain{kReadInput, 250, 5},
            rf{kReadInput, 270, 12}, name{kReadHolding, 0, 13}, vhfSet{kReadHolding, 30, 3},
            beacon{kReadHolding, 40, 14}, gainSet{kReadHolding, 60, 4}, thresholds{kReadHolding, 70, 4},
            idA{kReadInput, 0, 22}, idB{kReadInput, 22, 22};
        QTest::newRow("Overview") << 0 << R{alarms, gain, rf,  vhfStatus, sw,   eoc1,      eoc2,
                                            rails,  idA,  idB, vhfFreq,   name, thresholds};
        QTest::newRow("Amplifier") << 1 << R{tail, alarms, gain, rf, gainSet, thresholds, vhfFreq, vhfStatus, vhfSet};
        QTest::newRow("Network") << 2 << R{tail, alarms, sw, eoc1, eoc2};
        QTest::newRow("BLE tags") << 3 << R{tail, alarms};
        QTest::newRow("Alarms") << 4 << R{tail, alarms};
        QTest::newRow("VHF diagnostics") << 5 << R{tail, alarms, vhfFreq, vhfStatus, vhfSet};
        QTest::newRow("HW diagnostics") << 6 << R{alarms, rails, idA, idB};
        QTest::newRow("Bluetooth") << 7 << R{tail, alarms, beacon};
        QTest::newRow("Maintenance") << 8 << R{alarms, name, idA, idB};
    }
    void pollsOfEachScreen()
    {
        QFETCH(int, screen);
        QFETCH(RequestList, polled);
        Line line;
        line.identify();
        line.session->showScreen(screen);
        line.clock.advance(1500); // the one-off reads and the first round of polls
        // Counting starts after the opening reads, so what is collected from here on is what the
        // screen keeps polling.
        const std::size_t from = line.unit.requests().size();
        line.clock.advance(3000);
        RequestList seen = line.requestsSince(from);
        // Sorting and removing repeats leaves the set of blocks, because the number of rounds and
        // their order are not the point here. The expected list is sorted but keeps its repeats,
        // so a row must not name a block twice.
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        std::sort(polled.begin(), polled.end());
        QCOMPARE(seen, polled);
    }

    void pollRunsOncePerSecondPlusItsRead()
    {
        Line line;
        line.identify();
        line.lineDelayMs = 100;
        line.session->showScreen(4);
        // The first read comes after the wait, so the count is taken after opening the screen and
        // before the clock moves.
        const int before = line.reads(kReadInput, 50);
        line.clock.advance(11'000);
        // Each round: 1 s wait, then the read (two polls share the line, so up to 0.2 s).
        const int rounds = line.reads(kReadInput, 50) - before;
        // With 100 ms per answer a round takes 1.1 to 1.2 s. In 11 s that makes 10 rounds at best
        // and 9 at worst.
        QVERIFY2(rounds >= 9 && rounds <= 10, qPrintable(QString::number(rounds)));
    }

    void alarmsThenOverview()
    {
        Line line;
        line.identify();
        line.session->showScreen(4);
        line.clock.advance(3000);
        line.session->showScreen(0);
        // The overview polls whole identity halves in place of the tail, so the tail poll has to
        // stop when the screen changes. The alarm poll is needed by both screens and must run on
        // through the change.
        const int tailBefore = line.reads(kReadInput, 18);
        const int alarmsBefore = line.reads(kReadInput, 50);
        line.clock.advance(5000);
        QCOMPARE(line.reads(kReadInput, 18), tailBefore);
        // Register 22 is where the second identity half starts. Three reads in 5 s show a running
        // poll and not a single read on opening.
        QVERIFY(line.reads(kReadInput, 22) >= 3);
        QVERIFY(line.reads(kReadInput, 50) >= alarmsBefore + 3);
        QVERIFY(line.session->controller()->isPolling(PolledBlock::alarms));
    }

    void firmwareScreen_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<RequestList>("oneOff");
        QTest::addColumn<bool>("alarmPollAfter");
        // A unit that needs an upgrade gets both halves read twice and an alarm poll. One that is
        // up to date gets the compact read and both halves once, and no alarm poll is started for
        // it.
        QTest::newRow("upgrade required")
            << "2.0.0"
            << RequestList{{kReadInput, 0, 22}, {kReadInput, 22, 22}, {kReadInput, 0, 22}, {kReadInput, 22, 22}}
            << true;
        QTest::newRow("up to date") << "2.4.1"
                                    << RequestList{{kReadInput, 0, 29}, {kReadInput, 0, 22}, {kReadInput, 22, 22}}
                                    << false;
    }
    void firmwareScreen()
    {
        QFETCH(QString, version);
        QFETCH(RequestList, oneOff);
        QFETCH(bool, alarmPollAfter);
        UnitOptions options;
        options.firmwareVersion = version;
        Line line(UnitFamily::bda, options);
        line.identify();
        const std::size_t from = line.unit.requests().size();
        line.session->showScreen(9);
        line.clock.advance(3000);
        RequestList seen = line.requestsSince(from);
        // The alarm poll, where it runs, mixes its reads in at times that are of no interest here.
        // What is left keeps its order and its repeats, since the first row expects the same pair
        // twice.
        seen.erase(std::remove(seen.begin(), seen.end(), std::tuple<int, int, int>{kReadInput, 50, 21}), seen.end());
        QCOMPARE(seen, oneOff);
        QCOMPARE(line.session->controller()->isPolling(PolledBlock::alarms), alarmPollAfter);
    }

    void firmwareScreenLeavesARunningAlarmPoll()
    {
        // The default unit needs no upgrade, so this screen would not start an alarm poll by
        // itself. One that is already running stays, while the tail poll of the previous screen
        // ends.
        Line line;
        line.identify();
        line.session->showScreen(4);
        line.session->showScreen(9);
        QVERIFY(line.session->controller()->isPolling(PolledBlock::alarms));
        QVERIFY(!line.session->controller()->isPolling(PolledBlock::identityTail));
    }

    void gainFloorWriteThenReRead()
    {
        Line line;
        line.identify();
        line.session->showScreen(1);
        // The current gain floor has to be known before the write, which otherwise ends with a
        // value error and sends nothing.
        line.clock.advance(2000); // the gain settings are read
        QVERIFY(line.state.amplifier.gainControl.downlink.gainFloor);
        line.state.amplifier.gainControl.downlink.pendingGainFloor = -2.55;
        std::optional<TwModelControllerError> result;
        line.session->write(&ModelController::writeGainFloor, [&](TwModelControllerError r) { result = r; });
        line.clock.advance(200);
        // At 200 ms the write has been answered and the pause before the re-read is still running,
        // so exactly one write is on record.
        const auto writes = std::count_if(line.unit.requests().begin(), line.unit.requests().end(),
                                          [](const auto &r) { return r.function == kWrite; });
        QCOMPARE(writes, 1);
        QVERIFY(!result); // waits 1 s, then re-reads the gain settings
        line.clock.advance(1500);
        QCOMPARE(result, std::optional(TwModelControllerError::noError));
        QCOMPARE(line.state.amplifier.gainControl.downlink.gainFloor, std::optional<double>(-2.5));
        // The record keeps two values apart: the re-read brings what the unit now reports, -2.5,
        // while the requested -2.55 stays as it was entered.
        QCOMPARE(line.state.amplifier.gainControl.downlink.pendingGainFloor, std::optional<double>(-2.55));
    }

    // A settings write re-reads its block one second after the unit answered it, and yields
    // that read's result. No screen is shown, so no poll reads the block in between.
    void settingWriteReReadsItsBlockASecondLater_data()
    {
        QTest::addColumn<int>("operation"); // 0 gain floor, 1 pilot, 2 VHF TX power
        QTest::addColumn<int>("block");     // holding register the re-read starts at
        QTest::newRow("gain floor") << 0 << 60;
        QTest::newRow("pilot") << 1 << 30;
        QTest::newRow("VHF TX power") << 2 << 30;
    }
    void settingWriteReReadsItsBlockASecondLater()
    {
        QFETCH(int, operation);
        QFETCH(int, block);
        Line line; // answers take 20 ms
        line.identify();
        // Set directly in the record because no screen has read these values. Without them the
        // gain floor and pilot writes would be turned down as unread and no request would go out.
        line.state.amplifier.gainControl.downlink.gainFloor = 5.0;
        line.state.network.vhf.pilotEnabled = true;
        line.state.network.vhf.pilotChannel = 200;
        line.state.network.vhf.txPower = 10.0;
        const int readsBefore = line.reads(kReadHolding, block);
        std::optional<TwModelControllerError> result;
        const auto done = [&](TwModelControllerError r) { result = r; };
        switch (operation) {
        case 0:
            line.session->write(&ModelController::writeGainFloor, done);
            break;
        case 1:
            line.session->write(&ModelController::writePilot, done);
            break;
        default:
            line.session->write(&ModelController::writeVhfTxPower, done);
            break;
        }
        // With identification over and no polls running the line is free, so the write leaves
        // inside the call, before the clock moves.
        QCOMPARE(int(line.lastRequest().function), int(kWrite));
        // The pause counts from the answer at 20 ms, so the re-read is due at 1020 ms. At 1019 ms
        // neither the read nor the result may be there.
        line.clock.advance(20 + 999);
        QCOMPARE(line.reads(kReadHolding, block), readsBefore);
        QVERIFY(!result);
        line.clock.advance(1);
        QCOMPARE(line.reads(kReadHolding, block), readsBefore + 1);
        // The result waits for the answer to the re-read, 20 ms later, and is not given when that
        // read is sent.
        line.clock.advance(20);
        QCOMPARE(result, std::optional(TwModelControllerError::noError));
    }

    void writeResults_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<UnitFamily>("family");
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<TwModelControllerError>("result");
        QTest::addColumn<bool>("sent");
        // Rows that send nothing still have to report a result. A missing pending name counts as
        // nothing to do and gives noError, whereas a setting that was not read gives a value
        // error.
        QTest::newRow("gain floor on tk2Sv2")
            << 0 << UnitFamily::tk2Sv2 << true << TwModelControllerError::featureNotSupported << false;
        QTest::newRow("gain floor before it was read")
            << 0 << UnitFamily::bda << false << TwModelControllerError::valueError << false;
        QTest::newRow("name without a pending name")
            << 1 << UnitFamily::bda << false << TwModelControllerError::noError << false;
        QTest::newRow("pilot before it was read")
            << 2 << UnitFamily::bda << false << TwModelControllerError::valueError << false;
        QTest::newRow("beacon minor before it was read")
            << 3 << UnitFamily::bda << false << TwModelControllerError::valueError << false;
        QTest::newRow("reboot") << 4 << UnitFamily::mx2 << false << TwModelControllerError::noError << true;
    }
    void writeResults()
    {
        QFETCH(int, operation);
        QFETCH(UnitFamily, family);
        QFETCH(bool, readFirst);
        QFETCH(TwModelControllerError, result);
        QFETCH(bool, sent);
        Line line(family);
        line.identify();
        // Opening the amplifier screen leaves time for its reads, so the refusal on tk2Sv2 is not
        // put down to a read that was skipped.
        if (readFirst) {
            line.session->showScreen(1);
            line.clock.advance(2000);
        }
        const auto countWrites = [&] {
            return std::count_if(line.unit.requests().begin(), line.unit.requests().end(),
                                 [](const auto &r) { return r.function == kWrite; });
        };
        std::optional<TwModelControllerError> got;
        auto done = [&](TwModelControllerError r) { got = r; };
        switch (operation) {
        case 0:
            line.session->write(&ModelController::writeGainFloor, done);
            break;
        case 1:
            line.session->write(&ModelController::writeDeviceName, done);
            break;
        case 2:
            line.session->write(&ModelController::writePilot, done);
            break;
        case 3:
            line.session->write(&ModelController::writeBeaconMinor, done);
            break;
        case 4:
            line.session->write(&ModelController::rebootUnit, done);
            break;
        }
        line.clock.advance(3000);
        // An empty result would mean that the callback did not run, so this also proves that
        // refused writes are reported.
        QCOMPARE(got, std::optional(result));
        QCOMPARE(countWrites() > 0, sent);
    }

    void reloadDefaultsKeyComesFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("key");
        // A setting is used if it is a number, decimal or with 0x, that fits in 16 bits: 4660 is
        // the same key as 0x1234. 0x12345 is 74565, above 65535, and is dropped in favour of the
        // default instead of being cut down to 16 bits.
        QTest::newRow("unset: the units' key") << QByteArray() << 0xDEF0;
        QTest::newRow("hexadecimal") << QByteArray("0x1234") << 0x1234;
        QTest::newRow("decimal") << QByteArray("4660") << 0x1234;
        QTest::newRow("not a 16-bit value") << QByteArray("0x12345") << 0xDEF0;
        QTest::newRow("not a number") << QByteArray("key") << 0xDEF0;
    }
    void reloadDefaultsKeyComesFromTheSettings()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, key);
        if (setting.isEmpty())
            qunsetenv("TW_RELOAD_DEFAULTS_KEY");
        else
            qputenv("TW_RELOAD_DEFAULTS_KEY", setting);
        // The variable is set before the session exists and stays until the write is done, so the
        // test does not depend on when it is read.
        Line line;
        line.identify();
        line.session->write(&ModelController::reloadDefaults, [](TwModelControllerError) {});
        line.clock.advance(500);
        // The environment belongs to the whole process, so the variable is cleared before the
        // checks; a failing check returns early and would leave it set for later tests.
        qunsetenv("TW_RELOAD_DEFAULTS_KEY");
        const UnitSimulator::Request &write = line.lastRequest();
        QCOMPARE(int(write.function), int(kWrite));
        QCOMPARE(int(write.start), 1);
        QCOMPARE(write.values, std::vector<quint16>{quint16(key)});
        // The simulated unit knows only its own key.
        QCOMPARE(line.unit.reloadDefaultsCount(), key == 0xDEF0 ? 1 : 0);
    }

    void writesAreKeptByTheUnit()
    {
        Line line;
        line.identify();
        line.session->showScreen(8);
        line.clock.advance(2000);
        line.state.unit.identity.pendingDeviceName = QStringLiteral("Shaft-B_07");
        std::optional<TwModelControllerError> got;
        line.session->write(&ModelController::writeDeviceName, [&](TwModelControllerError r) { got = r; });
        line.clock.advance(2500);
        QCOMPARE(got, std::optional(TwModelControllerError::noError));
        // The unit restarts to take the new name; the name poll reads it once the unit is up.
        QVERIFY(line.unit.restarting());
        // Moves the unit's own time, which the virtual clock does not touch. Without this step the
        // unit would still be restarting when the name poll comes round.
        line.unit.tick(UnitSimulator::kRestartSeconds);
        line.clock.advance(2500);
        QCOMPARE(line.state.unit.identity.deviceName, std::optional<QString>(QStringLiteral("Shaft-B_07")));

        // The VHF screen reads the pilot settings first, as the write needs them to be known.
        line.session->showScreen(5);
        line.clock.advance(2000);
        line.state.network.vhf.pendingPilotEnabled = true;
        line.state.network.vhf.pendingPilotChannel = 200;
        // Clears the result of the name write, which would otherwise pass for the result of the
        // pilot write.
        got.reset();
        line.session->write(&ModelController::writePilot, [&](TwModelControllerError r) { got = r; });
        line.clock.advance(2000);
        QCOMPARE(got, std::optional(TwModelControllerError::noError));
        QCOMPARE(line.state.network.vhf.pilotEnabled, std::optional(true));
        QCOMPARE(line.state.network.vhf.pilotChannel, std::optional(200));
    }

    void exceptionAnswersFailButPollsGoOn()
    {
        Line line;
        line.identify();
        line.session->showScreen(4);
        line.clock.advance(2000);
        // Answers still come, but each refuses its request. A refused poll must wait for its next
        // round like any other, hence at least three more reads in 5 s.
        line.unit.setExceptionAnswers(true);
        const int before = line.reads(kReadInput, 50);
        line.clock.advance(5000);
        QVERIFY(line.reads(kReadInput, 50) >= before + 3);
        std::optional<TwModelControllerError> got;
        // Shows that a refusal reaches the caller of a write as a failed transaction instead of
        // being swallowed.
        line.session->write(&ModelController::rebootUnit, [&](TwModelControllerError r) { got = r; });
        line.clock.advance(1000);
        QCOMPARE(got, std::optional(TwModelControllerError::mbTxnFail));
    }

    // The reads a report or a command-line read runs: each block once, all queued at once, and
    // one outcome when the last answer is in.
    void readBlocksEndsOnceWithItsOutcome_data()
    {
        QTest::addColumn<bool>("exceptions");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<bool>("failed");
        QTest::newRow("answered") << false << 3 << false;
        QTest::newRow("refused") << true << 3 << true;
        QTest::newRow("nothing to read") << false << 0 << false;
    }
    void readBlocksEndsOnceWithItsOutcome()
    {
        QFETCH(bool, exceptions);
        QFETCH(int, blockCount);
        QFETCH(bool, failed);
        Line line;
        line.identify();
        line.unit.setExceptionAnswers(exceptions);
        const PolledBlock all[] = {PolledBlock::rails, PolledBlock::gainStatus, PolledBlock::rfPower};
        const std::size_t first = line.unit.requests().size();
        std::vector<DeviceSession::ReadsOutcome> outcomes;
        // The blocks are passed as a view on the first blockCount entries. True means that an
        // outcome will follow, and this holds for an empty list too.
        QVERIFY(line.session->readBlocks(std::span(all, std::size_t(blockCount)),
                                         [&](DeviceSession::ReadsOutcome outcome) { outcomes.push_back(outcome); }));
        line.clock.advance(5000);
        // One outcome for the whole batch, even if all three reads were refused or there was
        // nothing to read. Callers can treat it as the end of the job.
        QCOMPARE(outcomes.size(), std::size_t(1));
        QCOMPARE(outcomes[0].failed, failed);
        // A refusal counts as failed and not as undecodable; the two flags are kept apart.
        QCOMPARE(outcomes[0].undecodable, false);
        // A lower bound, so extra requests are allowed while a missing block is not.
        QVERIFY(line.requestsSince(first).size() >= std::size_t(blockCount));
    }

    void demoUnitHasNothingToRead()
    {
        VirtualScheduler clock;
        DeviceState state;
        DeviceSession session(
            std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, QStringLiteral("MX-V75"), [] { return false; }),
            state, clock);
        bool called = false;
        const PolledBlock rails[] = {PolledBlock::rails};
        // False tells the caller that no outcome will come, so code that waits for one must check
        // this result. The clock then runs on to catch a late callback.
        QVERIFY(!session.readBlocks(rails, [&](DeviceSession::ReadsOutcome) { called = true; }));
        clock.advance(1000);
        QVERIFY(!called);
    }

    void silentUnitEndsTheConnection()
    {
        Line line;
        line.identify();
        line.session->showScreen(0);
        line.clock.advance(3000);
        line.unit.setSilent(true);
        // The last answer came no later than 20 ms after the unit fell silent and, with polls
        // about every second, not long before. After 8 s the limit is therefore not reached, and
        // after 11 s it is surely past.
        line.clock.advance(8000);
        QVERIFY(line.link->isConnected());
        line.clock.advance(3000);
        QVERIFY(!line.link->isConnected());
    }

    void nothingAfterDisconnect()
    {
        Line line;
        line.identify();
        line.session->showScreen(0);
        line.clock.advance(1500);
        line.session->disconnect();
        QVERIFY(!line.link->isConnected());
        const auto sent = line.unit.requests().size();
        line.clock.advance(60'000);
        QCOMPARE(line.unit.requests().size(), sent);
        // No timer may be left, neither for polls and resends nor for the silence watch.
        QCOMPARE(line.clock.armedCount(), std::size_t(0));
        std::optional<TwModelControllerError> got;
        // A write on an ended session must not reach the unit, not even later, hence the long wait
        // that follows.
        line.session->write(&ModelController::rebootUnit, [&](TwModelControllerError r) { got = r; });
        line.clock.advance(20'000);
        QCOMPARE(line.unit.requests().size(), sent);
    }

    // The route may be dropped at any moment; nothing may run afterwards.
    void discardMidRequest_data()
    {
        QTest::addColumn<int>("atMs");
        // The compact read is on its way from 0 to 20 ms, so 5 ms falls inside it. The identity
        // pause runs from 40 to 540 ms, so 300 falls inside that. The value -1 selects the branch
        // that starts a write.
        QTest::newRow("request on the wire") << 5;
        QTest::newRow("in the 500 ms identity pause") << 300;
        QTest::newRow("during a write's 1 s wait") << -1;
    }
    void discardMidRequest()
    {
        QFETCH(int, atMs);
        Line line;
        if (atMs >= 0) {
            line.clock.advance(atMs);
        } else {
            line.identify();
            line.session->showScreen(5);
            line.clock.advance(2000);
            // The callback belongs to a request that will not finish. It must be dropped with the
            // session and not be called with an error.
            line.session->write(&ModelController::writeVhfTxPower,
                                [](TwModelControllerError) { QFAIL("ran after the session was gone"); });
            // The write needs 20 ms for its answer and then waits 1 s, so after 300 ms its re-read
            // is still to come.
            line.clock.advance(300);
        }
        // Uses the count of all messages and not the unit's request list, so traffic on other
        // channels would show up as well.
        const std::size_t sentBefore = line.messagesSent;
        QVERIFY(sentBefore > 0);
        // Answers already on the line are still delivered to the link after this, so the link must
        // cope with a session that is gone.
        line.session.reset();
        // A live session would have sent again within this time (resend, second identity
        // half, re-read after the write, polls); a discarded one sends nothing.
        line.clock.advance(60'000);
        QCOMPARE(line.messagesSent, sentBefore);
        QCOMPARE(line.clock.armedCount(), std::size_t(0));
    }

    // The bleTag requests as the unit receives them while the technician moves between tabs.
    void tagSubscriptionFollowsTheTabs_data()
    {
        QTest::addColumn<QList<int>>("tabs");
        QTest::addColumn<std::vector<int>>("opcodes"); // 1 subscribe, 0 unsubscribe
        // Each tab change sends one request, whatever the state before: leaving sends an
        // unsubscribe even if nothing was subscribed, and opening the tag tab again subscribes
        // again.
        QTest::newRow("overview") << QList<int>{0} << std::vector<int>{0};
        QTest::newRow("BLE tags, then alarms") << QList<int>{0, 3, 4} << std::vector<int>{0, 1, 0};
        QTest::newRow("every other tab ends it")
            << QList<int>{1, 2, 4, 5, 6, 7, 8, 9} << std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("BLE tags twice") << QList<int>{3, 3} << std::vector<int>{1, 1};
    }
    void tagSubscriptionFollowsTheTabs()
    {
        QFETCH(QList<int>, tabs);
        QFETCH(std::vector<int>, opcodes);
        Line line;
        line.identify();
        // Identification by itself must not touch the tag channel, so the opcodes below come from
        // the tab changes alone.
        QCOMPARE(line.unit.messageCount(UnitChannel::bleTag), 0);
        for (int tab : tabs) {
            line.session->showScreen(tab);
            line.clock.advance(100);
        }
        QCOMPARE(line.unit.tags().subscriptionOpcodes(), opcodes);
        QCOMPARE(line.unit.tags().subscribed(), tabs.back() == 3);
    }

    void tagsReachTheRecordWhileTheTabIsOpen()
    {
        Line line;
        line.identify();
        // Moves the unit and the session together, one second at a time. Tag reports are not
        // answers to requests, so they come out of tick and are put on the link directly, without
        // the line delay.
        auto tickUnit = [&line](int seconds) {
            for (int i = 0; i < seconds; ++i) {
                for (const Bytes &m : line.unit.tick(1.0))
                    line.link->pushIncoming(m);
                line.clock.advance(1000);
            }
        };
        line.session->showScreen(3);
        tickUnit(8);
        // A reference to the list in the record, so the later checks see each change to it.
        const auto &tags = line.state.network.ble.tags;
        QCOMPARE(tags.size(), std::size_t(6));
        QCOMPARE(tags[0].tagType, TwBleTagTypeEnum::ibeacon);

        // Leaving the tab stops the reports and keeps the last list.
        line.session->showScreen(4);
        tickUnit(10);
        QCOMPARE(tags.size(), std::size_t(6));
        // The total since the start of the test: reports sent during the ten seconds after leaving
        // the tab would raise it.
        QCOMPARE(line.unit.tags().reportsSent(), 32);

        // Coming back clears it at once, before any report, and tells the screens.
        int notified = 0;
        QObject::connect(&line.state, &Notifier::changed, [&] { ++notified; });
        line.session->showScreen(3);
        // Checked before the clock moves, so the clearing cannot wait for an answer from the unit.
        QVERIFY(tags.empty());
        QVERIFY(notified >= 1);
        tickUnit(1);
        // One tag after one second shows that the list is being built up anew and the six old
        // entries did not come back.
        QCOMPARE(tags.size(), std::size_t(1));
    }

    // The subscription can also be ended while the tag tab stays open; the unit gets the same
    // unsubscribe as on a change of tab.
    void endTagSubscriptionUnsubscribes()
    {
        Line line;
        line.identify();
        line.session->showScreen(3);
        line.clock.advance(100);
        line.session->endTagSubscription();
        line.clock.advance(100);
        QCOMPARE(line.unit.tags().subscriptionOpcodes(), (std::vector<int>{1, 0}));
        QVERIFY(!line.unit.tags().subscribed());
    }

    void demoTagListIsClearedWhenTheTabOpens()
    {
        VirtualScheduler clock;
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, QStringLiteral("Coaxer"),
                                                 [] { return true; });
        link->setConnected(true);
        DeviceState state;
        DeviceSession session(link, state, clock);
        // A demo session has no tag client, so clearing the list must not depend on one.
        QVERIFY(!session.bleTags());
        clock.advance(16'000); // the demo cycle holds its iBeacon
        QVERIFY(!state.network.ble.tags.empty());
        int notified = 0;
        QObject::connect(&state, &Notifier::changed, [&] { ++notified; });
        session.showScreen(3);
        QVERIFY(state.network.ble.tags.empty());
        // The clock stands still between connecting the counter and this check, so the demo cycle
        // cannot add a change. The one notification comes from opening the tab.
        QCOMPARE(notified, 1);
    }
};

// Starts the tests with a core application and no window system, so they also run on a machine
// without a display.
QTEST_GUILESS_MAIN(TestDeviceSession)
#include "test_devicesession.moc"
