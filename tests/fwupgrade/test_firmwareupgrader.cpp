/*
 * Runs a FirmwareUpgrader against a simulated unit on a virtual clock, so that whole transfers,
 * resends and time-outs pass without real waiting. A message the upgrader sends goes through Rig's
 * onSend, which records it with its time and hands it to the UnitFirmware; the answer, changed or
 * dropped by a test's tamper function, comes back through onMessage 5 ms later. A test selects an
 * image, starts the transfer, advances the clock and then compares the record in DeviceState, the
 * sent messages and the unit's scratch. The apply tests first bring the transfer to
 * uploadComplete, because applyUpgrade is refused while a transfer still runs.
 */
#include "fwupgrade/firmwareupgrader.h"
#include "fwupgrade/fwupgrademessages.h"
#include "imagewriter.h"
#include "model/devicestate.h"
#include "support/virtualscheduler.h"
#include "unitfirmware.h"

#include <QTest>

namespace {

using State = TwFwUpgradeStateEnum;
using Opcode = TwFwUpgradeOpcodeEnum;

// Equal arguments give equal bytes. The tests rely on this when they compare the unit's scratch
// with a second call of image() rather than with a kept copy.
Bytes image(std::size_t size, TwFwUpgradeHardwareTargetEnum target = TwFwUpgradeHardwareTargetEnum::bdaMx)
{
    ImageRecipe recipe;
    recipe.hardwareTarget = target;
    recipe.version = QStringLiteral("2.5.0");
    recipe.size = size;
    return *writeFirmwareImage(recipe);
}

// The upgrader talking to the unit's side of the channel; answers take 5 ms.
struct Rig
{
    static constexpr int kAnswerMs = 5;
    VirtualScheduler clock;
    DeviceState state;
    UnitFirmware unit{UnitFirmware::HardwareTarget::bdaMx};
    std::vector<std::pair<qint64, Bytes>> sent; // (ms since start, message)
    // Lets a test replace an answer (or swallow it with an empty message).
    std::function<void(Bytes &)> tamper;
    // Counts the calls of the callback given to startTransfer. The tests expect one for a
    // transfer, whether it completes or is stopped by hand.
    int transferEnds = 0;
    // Must stay the last member: members are built in the order of declaration and destroyed in
    // reverse, and the upgrader is given state and clock while its callback uses sent, unit and
    // tamper.
    FirmwareUpgrader upgrader{state, clock, [this](const Bytes &m) { onSend(m); }};

    void onSend(const Bytes &message)
    {
        sent.emplace_back(clock.elapsedMs(), message);
        // The unit handles the message before its answer can be tampered with. A test that drops
        // answers therefore loses the answer and not the message: the unit's packet and message
        // counts still rise with each resend.
        auto answer = unit.handle(message);
        if (!answer)
            return;
        if (tamper)
            tamper(*answer);
        // An emptied answer is never delivered, so the upgrader hears nothing and has to act on
        // its own timer.
        if (answer->empty())
            return;
        // The answer is moved on the clock with a copy in the lambda, as the local one is gone by
        // the time it fires. The delay also keeps onMessage from being entered while the upgrader
        // is still inside its own send.
        clock.arm(kAnswerMs, [this, a = *answer] { upgrader.onMessage(a); });
    }

    // When QCOMPARE fails it returns from this helper only; the calling test is marked as failed
    // but runs on.
    void select(std::size_t size) { QCOMPARE(upgrader.selectImage(image(size)), TwFwUpgradeError::noError); }
    TwFwUpgradeError start()
    {
        return upgrader.startTransfer([this] { ++transferEnds; });
    }

    // Picks messages by their first byte, in the order of sending. A resend is a message of its
    // own here, so the size of the result counts attempts and not distinct packets.
    std::vector<Bytes> sentWith(Opcode opcode) const
    {
        std::vector<Bytes> out;
        for (const auto &[at, m] : sent)
            if (!m.empty() && m[0] == enumCode(opcode))
                out.push_back(m);
        return out;
    }
    // Compares whole messages, so for a packet it gives the first sending and the resends of that
    // packet alone.
    std::vector<qint64> timesOf(const Bytes &message) const
    {
        std::vector<qint64> out;
        for (const auto &[at, m] : sent)
            if (m == message)
                out.push_back(at);
        return out;
    }
    // Runs the transfer to the partition answer.
    void complete() { clock.advance(60'000); }
};

} // namespace

class TestFirmwareUpgrader : public QObject
{
    Q_OBJECT
private slots:
    void a78ByteImageGoesAs77Plus1()
    {
        Rig rig;
        rig.select(78);
        QCOMPARE(rig.start(), TwFwUpgradeError::noError);
        QCOMPARE(rig.state.firmware.state, State::fileTransfer);
        rig.complete();
        // One more byte than a packet holds is the smallest image that needs two: 78 = 77 + 1.
        // Each packet has three bytes before its data: the opcode, then the packet number with its
        // high byte first.
        const auto packets = rig.sentWith(Opcode::continueFileTransfer);
        QCOMPARE(packets.size(), std::size_t(2));
        QCOMPARE(packets[0].size(), std::size_t(3 + 77));
        QCOMPARE(packets[1].size(), std::size_t(3 + 1));
        QCOMPARE((Bytes{packets[1][0], packets[1][1], packets[1][2]}), (Bytes{2, 0, 1}));
        QCOMPARE(rig.unit.scratch(), image(78));
        QCOMPARE(rig.sentWith(Opcode::endFileTransfer).size(), std::size_t(1));
        QCOMPARE(rig.sentWith(Opcode::partitionStatusRequest).size(), std::size_t(1));
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
        QCOMPARE(rig.state.firmware.bytesSent, std::optional<qint64>(78));
        QCOMPARE(rig.state.firmware.progress(), std::optional<double>(1.0));
        const auto &partition = rig.state.firmware.partitionStatus;
        QVERIFY(partition);
        QCOMPARE(partition->partitionStatus, TwFwUpgradePartitionStatusEnum::simpleCodeVerified);
        QCOMPARE(partition->version, std::optional<QString>(QStringLiteral("2.5.0")));
        QCOMPARE(partition->hardwareTarget, TwFwUpgradeHardwareTargetEnum::bdaMx);
        // The callback has to come once for the whole transfer, not once for the end answer and
        // again for the partition answer.
        QCOMPARE(rig.transferEnds, 1);
    }

    // 300 packets: from packet 256 on the number's high byte is 1. The unit's scratch holds the
    // image only when every packet went under its own number.
    void moreThan256PacketsCarryBothBytesOfTheirNumber()
    {
        Rig rig;
        // 299 * 77 + 40 = 23063 bytes, which makes 299 full packets and a last one of 40 bytes,
        // numbered 0 to 299.
        const std::size_t size = 299 * 77 + 40;
        rig.select(size);
        rig.start();
        // Advances in small steps and stops as soon as the state changes. With 5 ms for an answer,
        // the start and 300 packets take about 1.5 s of virtual time; the limit of 600 steps gives
        // 60 s, so a hanging transfer ends the loop and fails the comparison below.
        for (int i = 0; i < 600 && rig.state.firmware.state == State::fileTransfer; ++i)
            rig.clock.advance(100);
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
        const auto packets = rig.sentWith(Opcode::continueFileTransfer);
        QCOMPARE(packets.size(), std::size_t(300));
        const auto head = [&](std::size_t i) { return Bytes(packets[i].begin(), packets[i].begin() + 3); };
        QCOMPARE(head(0), (Bytes{2, 0x00, 0x00}));
        QCOMPARE(head(255), (Bytes{2, 0x00, 0xFF}));
        QCOMPARE(head(256), (Bytes{2, 0x01, 0x00}));
        QCOMPARE(head(257), (Bytes{2, 0x01, 0x01}));
        // 299 is 0x012B, thus high byte 1 and low byte 0x2B.
        QCOMPARE(head(299), (Bytes{2, 0x01, 0x2B}));
        for (std::size_t i = 0; i < packets.size(); ++i) {
            QCOMPARE(int(packets[i][1]) * 256 + packets[i][2], int(i));
            QCOMPARE(packets[i].size(), std::size_t(i < 299 ? 3 + 77 : 3 + 40));
        }
        // The count is kept by packet number: had the high byte been lost, packet 256 would have
        // arrived as a second packet 0.
        QCOMPARE(rig.unit.packetCount(256), 1);
        QCOMPARE(rig.unit.scratch(), image(size));
        QCOMPARE(rig.state.firmware.bytesSent, std::optional<qint64>(qint64(size)));
    }

    void multipleOf77EndsWithAFullPacket()
    {
        Rig rig;
        rig.select(154);
        rig.start();
        rig.complete();
        const auto packets = rig.sentWith(Opcode::continueFileTransfer);
        QCOMPARE(packets.size(), std::size_t(2));
        // 154 = 2 * 77, so the second packet is full (3 + 77 = 80 bytes) and is also the last: no
        // empty third packet may follow to mark the end.
        QCOMPARE(packets[1].size(), std::size_t(80));
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
    }

    void stopThenStartAgainCompletes()
    {
        // The stop's own end answer must not swallow the next transfer's end answer.
        Rig rig;
        // 1000 bytes make 13 packets (12 * 77 = 924, and 76 left), so the stop after 16 ms falls
        // early in the transfer with most packets still unsent.
        rig.select(1000);
        rig.start();
        rig.clock.advance(3 * Rig::kAnswerMs + 1); // start ack, packets 0 and 1 acknowledged
        QCOMPARE(rig.upgrader.stopTransfer(), TwFwUpgradeError::noError);
        QCOMPARE(rig.state.firmware.state, State::fileSelected);
        QCOMPARE(rig.transferEnds, 1);
        rig.clock.advance(100); // the stop's end answer arrives in fileSelected
        // Forgets the first transfer's messages, so that packets[0] below is the first packet of
        // the second one.
        rig.sent.clear();
        QCOMPARE(rig.start(), TwFwUpgradeError::noError);
        rig.complete();
        const auto packets = rig.sentWith(Opcode::continueFileTransfer);
        QVERIFY(!packets.empty());
        QCOMPARE((Bytes{packets[0][1], packets[0][2]}), (Bytes{0, 0})); // numbering restarts at 0
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
        QCOMPARE(rig.unit.scratch(), image(1000));
    }

    void lostPacketSentSixTimesThenTimeout()
    {
        Rig rig;
        rig.select(500);
        rig.tamper = [&](Bytes &answer) {
            if (answer[1] == enumCode(TwFwUpgradeCommandResponseEnum::continueFileTransfer))
                answer.clear(); // every packet answer is lost
        };
        rig.start();
        // The start answer arrives at 5 ms and releases packet 0 at once, which makes this moment
        // the origin of the resend times.
        rig.clock.advance(Rig::kAnswerMs);
        const qint64 first = rig.clock.elapsedMs();
        rig.clock.advance(2999);
        QCOMPARE(rig.state.firmware.state, State::fileTransfer);
        rig.clock.advance(1);
        const Bytes packet0 = rig.sentWith(Opcode::continueFileTransfer).front();
        // Packet 0 goes out at 5 ms and again every 500 ms up to 2505 ms. The sixth sending gets
        // its full 500 ms as well, so the transfer gives up at 3005 ms: it still runs after the
        // advance of 2999 and has ended after one more.
        const std::vector<qint64> expected{first, first + 500, first + 1000, first + 1500, first + 2000, first + 2500};
        QCOMPARE(rig.timesOf(packet0), expected);
        QCOMPARE(rig.state.firmware.state, State::fileSelected);
        QCOMPARE(rig.state.firmware.error, std::optional(TwFwUpgradeErrorEnum::timeout));
        QCOMPARE(rig.sentWith(Opcode::endFileTransfer).size(), std::size_t(1)); // the stop's end message
        QCOMPARE(rig.upgrader.resendCount(), 5);
    }

    void errorAnswerStopsTheTransfer()
    {
        Rig rig;
        rig.select(1000);
        // The third answer is the one to packet 1, so two packets are out when the error comes,
        // and the transfer must then send its end message instead of packet 2.
        rig.unit.answerError(3, enumCode(TwFwUpgradeErrorEnum::writeFailed)); // start, packet 0, packet 1
        rig.start();
        rig.complete();
        QCOMPARE(rig.state.firmware.state, State::fileSelected);
        QCOMPARE(rig.state.firmware.error, std::optional(TwFwUpgradeErrorEnum::writeFailed));
        QCOMPARE(rig.sentWith(Opcode::continueFileTransfer).size(), std::size_t(2));
        QCOMPARE(rig.sentWith(Opcode::endFileTransfer).size(), std::size_t(1));
        QVERIFY(rig.state.firmware.image); // still selected: the user can start again
        rig.sent.clear();
        rig.start();
        // Starting again has to clear the old error at once, before any answer of the new transfer
        // arrives.
        QCOMPARE(rig.state.firmware.error, std::nullopt);
        rig.complete();
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
    }

    void undecodableAnswerIsResent_data()
    {
        // A good answer here is 5, the command it answers, and a result. Each row spoils one part
        // of that: the opcode, the length, the command or the result.
        QTest::addColumn<Bytes>("garbled");
        QTest::newRow("unknown opcode") << Bytes{9, 2, 0};
        QTest::newRow("short response") << Bytes{5, 2};
        QTest::newRow("unknown command") << Bytes{5, 7, 0};
        QTest::newRow("unknown result") << Bytes{5, 2, 4};
    }
    void undecodableAnswerIsResent()
    {
        // The acknowledgement timer resends instead of the transfer hanging until a stop.
        QFETCH(Bytes, garbled);
        Rig rig;
        rig.select(300);
        bool once = true;
        rig.tamper = [&](Bytes &answer) {
            // Spoils the answer to packet 0 alone; the answer to its resend passes untouched and
            // the transfer can go on.
            if (once && answer[1] == enumCode(TwFwUpgradeCommandResponseEnum::continueFileTransfer)) {
                once = false;
                answer = garbled;
            }
        };
        rig.start();
        rig.complete();
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
        // The unit had already taken packet 0 when its answer was spoilt, so it sees that packet
        // twice. The scratch must still equal the image, which shows that a repeat does no harm.
        QCOMPARE(rig.unit.packetCount(0), 2);
        QCOMPARE(rig.unit.scratch(), image(300));
    }

    void messagesOutsideATransferAreIgnored()
    {
        Rig rig;
        rig.select(300);
        // The same bytes do set upgradeApplied once an upload is complete, as
        // applyAnswerAfterTheApplyEnded shows; before that the state decides, not the message.
        rig.upgrader.onMessage(Bytes{5, 4, 0}); // an apply answer in fileSelected
        QVERIFY(!rig.state.upgradeApplied);
        QCOMPARE(rig.state.firmware.state, State::fileSelected);
    }

    // Walks one upgrader through its states in order, so each line depends on those above it:
    // idle, fileSelected, fileTransfer and back to idle through reset.
    void wrongStateResults()
    {
        Rig rig;
        QCOMPARE(rig.start(), TwFwUpgradeError::upgradeFileNotSet);
        QCOMPARE(rig.upgrader.selectImage(Bytes{1, 2, 3}), TwFwUpgradeError::invalidUpgradeFile);
        QCOMPARE(rig.state.firmware.state, State::idle);
        rig.select(300);
        // A selected image already counts as an upgrade in progress: it cannot be replaced by
        // selecting another one.
        QCOMPARE(rig.upgrader.selectImage(image(300)), TwFwUpgradeError::fwUpgradeAlreadyInProgress);
        rig.start();
        QCOMPARE(rig.start(), TwFwUpgradeError::fwUpgradeAlreadyInProgress);
        std::optional<TwFwUpgradeError> applied;
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { applied = e; });
        // The clock has not moved since the call, so a refused apply must report through its
        // callback at once.
        QCOMPARE(applied, std::optional(TwFwUpgradeError::fwUploadNotCompleted));
        QCOMPARE(rig.upgrader.reset(), TwFwUpgradeError::noError);
        QCOMPARE(rig.state.firmware.state, State::idle);
        QVERIFY(!rig.state.firmware.image);
    }

    void applyResults_data()
    {
        QTest::addColumn<int>("answer"); // the unit's result code; -1: no answer at all
        QTest::addColumn<TwFwUpgradeError>("result");
        QTest::addColumn<bool>("applied");
        QTest::newRow("accepted") << 0 << TwFwUpgradeError::noError << true;
        QTest::newRow("hardware mismatch") << 9 << TwFwUpgradeError::invalidUpgradeFile << false;
        QTest::newRow("write failed") << 7 << TwFwUpgradeError::fwUploadNotCompleted << false;
        QTest::newRow("busy") << 1 << TwFwUpgradeError::fwUploadNotCompleted << false;
        QTest::newRow("not found") << 8 << TwFwUpgradeError::invalidUpgradeFile << false;
        QTest::newRow("user cancel") << 98 << TwFwUpgradeError::invalidUpgradeFile << false;
        QTest::newRow("silent") << -1 << TwFwUpgradeError::timeout << false;
    }
    void applyResults()
    {
        QFETCH(int, answer);
        QFETCH(TwFwUpgradeError, result);
        QFETCH(bool, applied);
        Rig rig;
        rig.select(300);
        rig.start();
        rig.complete();
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
        // Set only after the transfer is complete, so that it touches the apply's answer and none
        // of the transfer's.
        rig.tamper = [&](Bytes &a) {
            if (answer < 0)
                a.clear();
            else
                a[2] = std::uint8_t(answer);
        };
        std::optional<TwFwUpgradeError> got;
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { got = e; });
        rig.clock.advance(2999);
        // An answered apply is settled after 5 ms. A silent one still waits at 2999 ms and ends at
        // 3000: six sendings, each followed by 500 ms.
        QCOMPARE(got.has_value(), answer >= 0);
        rig.clock.advance(1);
        QCOMPARE(got, std::optional(result));
        QCOMPARE(rig.state.upgradeApplied, applied);
        QCOMPARE(rig.unit.messageCount(UnitFirmware::Opcode::applyUpgrade), answer >= 0 ? 1 : 6);
    }

    void secondApplyWhileOneIsOutstanding()
    {
        // Each caller hears once: the first is told an upgrade is in progress, the second gets the answer.
        Rig rig;
        rig.select(300);
        rig.start();
        rig.complete();
        // Lists instead of single values, so that a callback called twice would show.
        std::vector<TwFwUpgradeError> first, second;
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { first.push_back(e); });
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { second.push_back(e); });
        // Well beyond the 3 s in which an unanswered apply gives up, so a time-out left running
        // from either call would have fired by then.
        rig.clock.advance(10'000);
        QCOMPARE(first, std::vector{TwFwUpgradeError::fwUpgradeAlreadyInProgress});
        QCOMPARE(second, std::vector{TwFwUpgradeError::noError});
    }

    void applyAnswerDuringTransferCompletesIt()
    {
        Rig rig;
        rig.select(300);
        // Puts an apply acceptance in the place of the partition answer, the last one a transfer
        // waits for. The transfer must still end in uploadComplete and not wait for ever.
        rig.tamper = [&](Bytes &a) {
            if (a[1] == enumCode(TwFwUpgradeCommandResponseEnum::partitionStatusRequest))
                a = {5, 4, 0};
        };
        rig.start();
        rig.complete();
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
    }

    // Whatever else arrives while an apply waits, only the apply's own answer ends it: with the
    // unit answering, the apply succeeds once; with the unit silent, it times out after its
    // resends. Late answers of the transfer, error answers to other commands and messages that
    // do not decode are all of that kind.
    void strayAnswerWhileAnApplyWaits_data()
    {
        QTest::addColumn<Bytes>("stray");
        QTest::addColumn<bool>("unitAnswers");
        const std::vector<std::pair<const char *, Bytes>> strays{
            {"late start answer", {5, 1, 0}},
            {"late packet answer", {5, 2, 0}},
            {"late end answer", {5, 3, 0}},
            {"late partition answer", {5, 0, 0, 2, 1, 1, 1, 0, 0, 0, 0, 0x32}},
            {"packet error answer", {5, 2, 7}},
            {"partition error answer", {5, 0, 1}},
            {"a request, not an answer", {0}},
            {"unknown opcode", {9, 4, 0}},
            {"answer cut short", {5, 4}},
            {"unknown command", {5, 7, 0}},
            {"apply answer with an unknown result", {5, 4, 4}},
        };
        for (const auto &[name, bytes] : strays) {
            QTest::newRow(qPrintable(QStringLiteral("%1, unit answers").arg(QLatin1String(name)))) << bytes << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, unit silent").arg(QLatin1String(name)))) << bytes << false;
        }
    }
    void strayAnswerWhileAnApplyWaits()
    {
        QFETCH(Bytes, stray);
        QFETCH(bool, unitAnswers);
        Rig rig;
        rig.select(300);
        rig.start();
        rig.complete();
        QCOMPARE(rig.state.firmware.state, State::uploadComplete);
        // The upload ran with answers; from here on the unit takes messages but is not heard.
        if (!unitAnswers)
            rig.tamper = [](Bytes &a) { a.clear(); };
        std::vector<TwFwUpgradeError> results;
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { results.push_back(e); });
        rig.clock.advance(1);
        rig.upgrader.onMessage(stray); // before the unit's answer (5 ms)
        rig.clock.advance(10'000);
        if (unitAnswers) {
            QCOMPARE(results, std::vector{TwFwUpgradeError::noError});
            QVERIFY(rig.state.upgradeApplied);
            QCOMPARE(rig.unit.messageCount(UnitFirmware::Opcode::applyUpgrade), 1);
        } else {
            QCOMPARE(results, std::vector{TwFwUpgradeError::timeout});
            QVERIFY(!rig.state.upgradeApplied);
            // The first sending and five resends, the same number as without the stray message: it
            // may neither stop the resends nor start them afresh.
            QCOMPARE(rig.unit.messageCount(UnitFirmware::Opcode::applyUpgrade), 6);
        }
    }

    // The apply's answer that comes again, or after the apply gave up.
    void applyAnswerAfterTheApplyEnded()
    {
        Rig rig;
        rig.select(300);
        rig.start();
        rig.complete();
        std::vector<TwFwUpgradeError> results;
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { results.push_back(e); });
        rig.clock.advance(100);
        rig.upgrader.onMessage(Bytes{5, 4, 0}); // a duplicate of the answer
        rig.clock.advance(10'000);
        QCOMPARE(results, std::vector{TwFwUpgradeError::noError});
        // The duplicate must not make the upgrader send the apply again.
        QCOMPARE(rig.unit.messageCount(UnitFirmware::Opcode::applyUpgrade), 1);

        // Timed out first, then the unit's acceptance arrives after all: the unit restarts
        // into the new image, so the record says so; the caller has already been told.
        Rig late;
        late.select(300);
        late.start();
        late.complete();
        late.tamper = [](Bytes &a) { a.clear(); };
        results.clear();
        late.upgrader.applyUpgrade([&](TwFwUpgradeError e) { results.push_back(e); });
        late.clock.advance(10'000);
        QCOMPARE(results, std::vector{TwFwUpgradeError::timeout});
        late.upgrader.onMessage(Bytes{5, 4, 0});
        late.clock.advance(10'000);
        QCOMPARE(results, std::vector{TwFwUpgradeError::timeout});
        QVERIFY(late.state.upgradeApplied);
        QCOMPARE(late.unit.messageCount(UnitFirmware::Opcode::applyUpgrade), 6);
    }

    void staleAnswerDuringApplyKeepsWaiting()
    {
        // An answer to something else must not leave the apply without its time-out.
        Rig rig;
        rig.select(300);
        rig.start();
        rig.complete();
        rig.tamper = [&](Bytes &a) { a.clear(); };
        std::optional<TwFwUpgradeError> got;
        rig.upgrader.applyUpgrade([&](TwFwUpgradeError e) { got = e; });
        // Arrives in the same millisecond as the apply's sending, with nothing else to come. If
        // this message ended the wait or stopped its timer, the callback would never be called and
        // got would stay empty.
        rig.upgrader.onMessage(Bytes{5, 0, 0, 1});
        rig.clock.advance(10'000);
        QCOMPARE(got, std::optional(TwFwUpgradeError::timeout));
    }
};

QTEST_GUILESS_MAIN(TestFirmwareUpgrader)
#include "test_firmwareupgrader.moc"
