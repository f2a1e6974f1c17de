/*
 * Drives a firmware upgrade through DeviceSession, and in some tests FirmwarePresenter, against a
 * simulated unit, from the offer of an image to the reboot. The tests share a small harness that
 * carries the session's messages to the unit and queues its replies on a virtual clock, so replies
 * and timeouts happen only as a test advances that clock. Progress is read from the DeviceState
 * the session fills in, and from counters the simulated unit keeps. The usual order is image
 * folder, harness, screen shown, transfer started, clock advanced, then apply; a start before an
 * image has been offered is refused.
 */
#include "link/devicelink.h"
#include "fwupgrade/firmwareupgrader.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"
#include "screens/firmwarepresenter.h"
#include "screens/overviewpresenter.h"
#include "support/imagefolder.h"
#include "support/virtualscheduler.h"
#include "unitsimulator.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using State = TwFwUpgradeStateEnum;
// Screen number passed to showScreen; the overview tests pass 0 instead.
constexpr int kFirmwareTab = 9;
// Must equal the size of the image ImageFolder supplies, because a finished transfer is checked
// against it byte for byte in length.
constexpr int kImageSize = 2000;

// A session and a simulated unit joined by a link, answers 20 ms later, in virtual time.
struct Line
{
    // Member order matters: members are destroyed in reverse, so the session goes first, while the
    // state and clock handed to it still exist.
    VirtualScheduler clock;
    UnitSimulator unit;
    std::shared_ptr<DeviceLink> link;
    DeviceState state;
    std::unique_ptr<DeviceSession> session;

    explicit Line(UnitFamily family = UnitFamily::bda, UnitOptions options = {})
        : unit(family, options),
          link(std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM7"), [] { return false; }))
    {
        link->setConnected(true);
        // Installed before the session is created, so that its very first identification request
        // already reaches the unit. The lambdas capture this, so a Line must stay where it was
        // built.
        link->setOutgoingListener([this](const Bytes &message) {
            // The unit handles a message at once and only its replies wait. The delay is looked up
            // again for each reply, so a test can change it midway and affect just the replies not
            // yet queued. The reply is captured by value because the loop variable is gone when
            // the timer fires.
            for (Bytes reply : unit.handleMessage(message))
                clock.arm(20 + unit.firmware().answerDelayMs(), [this, reply] { link->pushIncoming(reply); });
        });
        session = std::make_unique<DeviceSession>(link, state, clock);
        clock.advance(2000); // identified
    }

    // Leaves the firmware state at fileSelected when the folder holds an image for the unit, which
    // is what starting a transfer needs; without one it stays idle.
    void showFirmware()
    {
        session->showScreen(kFirmwareTab);
        clock.advance(1000);
    }
    // A running total that includes the identification done in the constructor, so callers
    // subtract an earlier reading. Requests count even when the unit is silent and gives no
    // answer.
    int modbusRequests() const { return int(unit.requests().size()); }
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Each test builds its own session and unit, so no upgrade state passes from
// one to the next.
class TestFirmwareSession : public QObject
{
    Q_OBJECT
private slots:
    void firmwareTabOffersTheShippedImage_data()
    {
        QTest::addColumn<UnitFamily>("family");
        QTest::newRow("bda") << UnitFamily::bda;
        QTest::newRow("tk2Sv2") << UnitFamily::tk2Sv2;
        QTest::newRow("mx2") << UnitFamily::mx2;
    }
    void firmwareTabOffersTheShippedImage()
    {
        QFETCH(UnitFamily, family);
        ImageFolder images;
        Line line(family);
        QCOMPARE(line.state.firmware.state, State::idle); // nothing offered before a screen asks
        line.showFirmware();
        QCOMPARE(line.state.firmware.state, State::fileSelected);
        QCOMPARE(line.state.firmware.imageInfo->version, QStringLiteral("2.5.0"));
        // The expected target is derived from the family under test, so an image meant for another
        // family fails here even if its version is right.
        QCOMPARE(enumCode(line.state.firmware.imageInfo->hardwareTarget), int(unitHardwareTarget(family)));
    }

    void overviewOffersOnceTheIdentityIsRead()
    {
        ImageFolder images;
        Line line;
        line.session->showScreen(0);
        // showScreen returns before anything is offered; the offer arrives only as the clock runs.
        QCOMPARE(line.state.firmware.state, State::idle);
        line.clock.advance(1000);
        QCOMPARE(line.state.firmware.state, State::fileSelected);
    }

    void overviewBannerFollowsTheShippedImage_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("banner");
        QTest::newRow("older than the shipped image") << "2.4.1" << true;
        QTest::newRow("the shipped version") << "2.5.0" << false;
        QTest::newRow("newer") << "3.0.0" << false;
    }
    void overviewBannerFollowsTheShippedImage()
    {
        QFETCH(QString, installed);
        QFETCH(bool, banner);
        ImageFolder images;
        UnitOptions options;
        options.firmwareVersion = installed;
        Line line(UnitFamily::tk2Sv2, options);
        line.session->showScreen(0);
        line.clock.advance(1500);
        // Checked first because a missing image would also give no banner, and the two rows that
        // expect none would then pass for the wrong reason.
        QVERIFY(line.state.firmware.imageInfo);
        QCOMPARE(overviewView(line.state).firmwareBanner.has_value(), banner);
    }

    void screenRedrawsAtMostFourTimesASecondDuringTheTransfer()
    {
        ImageFolder images;
        Line line;
        FirmwarePresenter screen(*line.session, line.state, line.clock, [](const QString &, int) {});
        line.showFirmware();
        int notifications = 0;
        int redraws = 0;
        // Both counters are connected after the image has been offered, so they count the transfer
        // alone. The state may notify for every packet; the presenter has to thin that out.
        QObject::connect(&line.state, &Notifier::changed, [&] { ++notifications; });
        QObject::connect(&screen, &FirmwarePresenter::changed, [&] { ++redraws; });
        screen.startOrStop();
        QCOMPARE(screen.startStopLabel(), QStringLiteral("Stop upgrade"));
        const qint64 start = line.clock.elapsedMs();
        // 2000 bytes go in well under a minute of virtual time; a transfer that hangs fails here.
        for (int step = 0; step < 6000 && line.state.firmware.state == TwFwUpgradeStateEnum::fileTransfer; ++step)
            line.clock.advance(10);
        QCOMPARE(line.state.firmware.state, TwFwUpgradeStateEnum::uploadComplete);
        const qint64 transferMs = line.clock.elapsedMs() - start;
        QVERIFY(notifications > 26); // one a packet at least: 2000 bytes are 26 packets
        // One redraw a 250 ms while the image goes over, plus one for each change of state.
        QVERIFY2(redraws <= int(transferMs / 250) + 3, qPrintable(QString::number(redraws)));
        QVERIFY(screen.showConfirm());
        QCOMPARE(screen.progressText(), QStringLiteral("100.0%"));
    }

    // An image that says it is for other hardware: nothing goes to the unit until the
    // technician answers the screen's question with "send anyway".
    void screenAsksBeforeSendingAnImageForOtherHardware()
    {
        ImageFolder images;
        Line line;
        FirmwarePresenter screen(*line.session, line.state, line.clock, [](const QString &, int) {});
        line.showFirmware();
        // Only the session's record of the image is altered: the unit is a bda and the image now
        // claims mx2, which is enough to raise the question without a second image file.
        line.state.firmware.imageInfo->hardwareTarget = TwFwUpgradeHardwareTargetEnum::mx2;
        QSignalSpy asked(&screen, &FirmwarePresenter::sendQuestionChanged);
        // Counts on the unit's side, so it proves what was really sent and not merely what the
        // session's state says.
        auto starts = [&line] { return line.unit.firmware().messageCount(FirmwareWire::Opcode::startFileTransfer); };

        screen.startOrStop();
        line.clock.advance(1000);
        QVERIFY2(screen.sendQuestionText().startsWith(QLatin1String("This image is made for Coaxer2 hardware")),
                 qPrintable(screen.sendQuestionText()));
        QVERIFY(screen.sendQuestionText().endsWith(QLatin1String(" Send it anyway?")));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(line.state.firmware.state, State::fileSelected);
        QCOMPARE(starts(), 0);

        // Declining closes the question and keeps the image selected, so the next startOrStop can
        // ask again.
        screen.keepUnsent();
        line.clock.advance(1000);
        QCOMPARE(screen.sendQuestionText(), QString());
        QCOMPARE(line.state.firmware.state, State::fileSelected);
        QCOMPARE(starts(), 0);
        screen.sendAnyway(); // no question open: nothing to answer
        line.clock.advance(1000);
        QCOMPARE(starts(), 0);

        screen.startOrStop();
        screen.sendAnyway();
        QCOMPARE(screen.sendQuestionText(), QString());
        // The state changes within the call, while the unit's count of start messages is read only
        // after some virtual time has passed.
        QCOMPARE(line.state.firmware.state, State::fileTransfer);
        line.clock.advance(100);
        QCOMPARE(starts(), 1);
    }

    void applyShowsTheMessageAndDisconnectsThreeSecondsLater()
    {
        ImageFolder images;
        Line line;
        QStringList messages;
        // Records the text and the display time together, so one comparison covers both: the 4000
        // expected below is the ms argument, not part of the message.
        FirmwarePresenter screen(*line.session, line.state, line.clock, [&](const QString &text, int ms) {
            messages << QStringLiteral("%1 %2").arg(text).arg(ms);
        });
        line.showFirmware();
        screen.startOrStop();
        line.clock.advance(10'000);
        QVERIFY(screen.applyEnabled());
        screen.apply();
        // The busy state begins inside apply(), before any answer, and blocks both a second apply
        // and a cancel.
        QVERIFY(screen.applying());
        QVERIFY(!screen.applyEnabled() && !screen.cancelEnabled());
        line.clock.advance(20); // the unit's answer
        QCOMPARE(messages, QStringList{"Upgrade applied, device rebooting... 4000"});
        QVERIFY(line.state.upgradeApplied);
        QVERIFY(!screen.applyEnabled() && !screen.cancelEnabled());
        // The three seconds run from the unit's answer, not from the click: the answer comes at 20
        // ms, the link is still up at 3019 ms and is down at 3020 ms after apply().
        line.clock.advance(2999);
        QVERIFY(line.link->isConnected());
        line.clock.advance(1);
        QVERIFY(!line.link->isConnected());
    }

    void failedApplyClearsTheBusyIndicator_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("clearedAfterMs");
        QTest::newRow("refused") << false << 20; // the answer's line delay
        // With no answer the indicator must last the sum, 13 000 ms, and clear on exactly that
        // millisecond.
        QTest::newRow("no answer") << true << 3000 + 10'000;
    }
    void failedApplyClearsTheBusyIndicator()
    {
        QFETCH(bool, silent);
        QFETCH(int, clearedAfterMs);
        ImageFolder images;
        Line line;
        FirmwarePresenter screen(*line.session, line.state, line.clock, [](const QString &, int) {});
        line.showFirmware();
        screen.startOrStop();
        line.clock.advance(10'000);
        // Both faults are set after the upload has finished, so only the apply can fail. In the
        // silent row the refusal never gets back, and the failure is reported as a timeout.
        line.unit.firmware().setRejectHardware(true);
        line.unit.setSilent(silent);
        screen.apply();
        // Stopping one millisecond short and then advancing by one pins the exact moment; a plain
        // wait would also accept an indicator that clears too early.
        line.clock.advance(clearedAfterMs - 1);
        QVERIFY(screen.applying());
        line.clock.advance(1);
        QVERIFY(!screen.applying());
        QCOMPARE(screen.failedApplyText(), silent ? QStringLiteral("FAILED TO APPLY [ Timeout ]")
                                                  : QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"));
        QVERIFY(screen.cancelEnabled());
    }

    void noImageWhenTheFolderHasNone()
    {
        QTemporaryDir empty;
        // Set before the Line is built, so the session sees the empty folder from its start. The
        // variable belongs to the whole process.
        qputenv("TW_FIRMWARE_DIR", empty.path().toLocal8Bit());
        Line line; // the test program has no built-in images either
        line.showFirmware();
        // Cleared before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the variable set for the tests that follow.
        qunsetenv("TW_FIRMWARE_DIR");
        QCOMPARE(line.state.firmware.state, State::idle);
        QCOMPARE(line.session->startFirmwareUpgrade(), TwModelControllerError::fwUpgradeError);
    }

    void wholeUpgradeAndTheUnitComesBackWithTheNewVersion()
    {
        ImageFolder images;
        Line line;
        line.session->showScreen(0);
        line.clock.advance(1500);
        // Establishes that the alarm poll was running, without which the later check that it has
        // stopped would prove nothing.
        QVERIFY(line.session->controller()->isPolling(PolledBlock::alarms));
        QCOMPARE(line.session->startFirmwareUpgrade(), TwModelControllerError::noError);
        QCOMPARE(line.state.firmware.state, State::fileTransfer);
        // No polls while the image goes over.
        QVERIFY(!line.session->controller()->isPolling(PolledBlock::alarms));
        QVERIFY(!line.session->controller()->isPolling(PolledBlock::rails));
        const int before = line.modbusRequests();
        line.clock.advance(20);
        QCOMPARE(line.state.firmware.state, State::fileTransfer);
        // Stays at -1 if the loop never takes a sample, which the range check after it then
        // catches.
        int transferRequests = -1;
        while (line.state.firmware.state == State::fileTransfer && line.clock.elapsedMs() < 60'000) {
            line.clock.advance(20);
            // The count is frozen once the unit has received the end message, so the identity read
            // that follows the transfer is not taken for traffic during it.
            if (line.unit.firmware().messageCount(UnitFirmware::Opcode::endFileTransfer) == 0)
                transferRequests = line.modbusRequests() - before;
        }
        // A one-shot read already under way may finish; no poll runs.
        QVERIFY(transferRequests >= 0 && transferRequests <= 1);
        // Runs once or not at all, given the limit above.
        for (int i = before; i < before + transferRequests; ++i)
            QCOMPARE(line.unit.requests()[std::size_t(i)].start, quint16(22)); // the identity's second half
        QCOMPARE(line.state.firmware.state, State::uploadComplete);
        QCOMPARE(line.unit.firmware().partitionStatus(), UnitFirmware::Partition::simpleCodeVerified);
        // After the transfer: the compact identity read again and the alarm poll back.
        const auto &reRead = line.unit.requests()[std::size_t(before + transferRequests)];
        // The first request after the transfer sits at index before + transferRequests: with 40
        // requests before and 1 during, request 40 is the leftover read and request 41 is this
        // one.
        QCOMPARE(reRead.start, quint16(0));
        QCOMPARE(reRead.count, quint16(29));
        QVERIFY(line.session->controller()->isPolling(PolledBlock::alarms));

        // Empty until the callback runs, so a callback that is never called is told apart from one
        // that reports an error.
        std::optional<TwModelControllerError> applied;
        line.session->applyFirmwareUpgrade([&](TwModelControllerError e) { applied = e; });
        line.clock.advance(100);
        QCOMPARE(applied, std::optional(TwModelControllerError::noError));
        QVERIFY(line.state.upgradeApplied);
        QVERIFY(line.unit.restarting());

        // The unit is silent while it reboots, then runs the new version.
        const int silentFrom = line.modbusRequests();
        line.clock.advance(1500);
        QVERIFY(line.modbusRequests() > silentFrom); // asked, not answered
        // The unit's reboot is counted in its own ticks, which the Line's clock does not drive;
        // advancing the clock alone would leave it restarting.
        line.unit.tick(UnitSimulator::kApplyRebootSeconds);
        QVERIFY(!line.unit.restarting());
        QCOMPARE(line.unit.profile().firmwareVersion, QStringLiteral("2.5.0"));
    }

    void rebootedUnitReportsTheNewVersion()
    {
        ImageFolder images;
        Line line;
        line.showFirmware();
        line.session->startFirmwareUpgrade();
        line.clock.advance(10'000);
        line.session->applyFirmwareUpgrade([](TwModelControllerError) {});
        line.clock.advance(100);
        line.unit.tick(UnitSimulator::kApplyRebootSeconds);
        // The same unit, read afresh through the session that survived: the new version shows.
        line.session->showScreen(kFirmwareTab);
        line.clock.advance(3000);
        // Reads the session's record and not the simulator's profile, so the new version must have
        // travelled over the link to get here.
        QCOMPARE(line.state.unit.identity.firmwareVersion, std::optional<QString>(QStringLiteral("2.5.0")));
    }

    // The faults differ in where they show: a bad checksum already appears in the partition status
    // after the upload, while the other two leave the code verified and appear only when it is
    // applied.
    void applyFaults_data()
    {
        QTest::addColumn<int>("fault"); // 0 reject hardware, 1 bad checksum, 2 image for other hardware
        QTest::addColumn<TwFwUpgradePartitionStatusEnum>("partition");
        QTest::addColumn<TwModelControllerError>("result");
        QTest::newRow("unit rejects the hardware")
            << 0 << TwFwUpgradePartitionStatusEnum::simpleCodeVerified << TwModelControllerError::fwUpgradeError;
        QTest::newRow("checksum fails") << 1 << TwFwUpgradePartitionStatusEnum::simpleCodeChecksumError
                                        << TwModelControllerError::fwUpgradeError;
        QTest::newRow("image for other hardware")
            << 2 << TwFwUpgradePartitionStatusEnum::simpleCodeVerified << TwModelControllerError::fwUpgradeError;
    }
    void applyFaults()
    {
        QFETCH(int, fault);
        QFETCH(TwFwUpgradePartitionStatusEnum, partition);
        QFETCH(TwModelControllerError, result);
        // The unit is a bda, so fault 2 makes a real mismatch. The session sends such an image
        // without asking; the question is put by FirmwarePresenter, which this test leaves out.
        ImageFolder images(QStringLiteral("2.5.0"),
                           fault == 2 ? TwFwUpgradeHardwareTargetEnum::mx2 : TwFwUpgradeHardwareTargetEnum::bdaMx);
        Line line;
        line.unit.firmware().setRejectHardware(fault == 0);
        line.unit.firmware().setFailChecksum(fault == 1);
        line.showFirmware();
        line.session->startFirmwareUpgrade();
        line.clock.advance(10'000);
        // The upload completes in all three rows, so reaching uploadComplete does not promise that
        // the image can be applied.
        QCOMPARE(line.state.firmware.state, State::uploadComplete);
        QCOMPARE(line.state.firmware.partitionStatus->partitionStatus, std::optional(partition));
        std::optional<TwModelControllerError> applied;
        line.session->applyFirmwareUpgrade([&](TwModelControllerError e) { applied = e; });
        line.clock.advance(100);
        QCOMPARE(applied, std::optional(result));
        QVERIFY(!line.state.upgradeApplied);
        // A failed apply must leave the unit running, with no reboot begun.
        QVERIFY(!line.unit.restarting());
    }

    void droppedAnswerIsResentAndTheTransferCompletes()
    {
        ImageFolder images;
        Line line;
        line.unit.firmware().dropAnswer(5);
        line.showFirmware();
        line.session->startFirmwareUpgrade();
        line.clock.advance(10'000);
        QCOMPARE(line.state.firmware.state, State::uploadComplete);
        QCOMPARE(line.session->upgrader()->resendCount(), 1);
        // The unit received packet 3 twice: it had taken the packet, and only the answer was lost.
        // Together with a resend count of 1, this shows that nothing else was repeated.
        QCOMPARE(line.unit.firmware().packetCount(3), 2);
    }

    void delayedAnswersBeyondTheTimeoutStillComplete()
    {
        // Answers 600 ms late: every message is resent once; the duplicates are re-acknowledged.
        ImageFolder images;
        Line line;
        line.showFirmware();
        // Set after the image has been offered, so identification and the offer run at normal
        // speed and only the upgrade is slowed.
        line.unit.firmware().setAnswerDelayMs(300);
        line.session->startFirmwareUpgrade();
        line.clock.advance(60'000);
        QCOMPARE(line.state.firmware.state, State::uploadComplete);
        // An exact size shows that the repeated packets were not appended a second time.
        QCOMPARE(line.unit.firmware().scratch().size(), std::size_t(kImageSize));
    }

    void stopThenReloadThenStartAgain()
    {
        ImageFolder images;
        Line line;
        line.showFirmware();
        line.session->startFirmwareUpgrade();
        line.clock.advance(200);
        QCOMPARE(line.session->stopFirmwareUpgrade(), TwModelControllerError::noError);
        // Stopping keeps the image selected, which is why the second start below works without
        // another offer.
        QCOMPARE(line.state.firmware.state, State::fileSelected);
        QVERIFY(line.session->controller()->isPolling(PolledBlock::alarms)); // restarted by the stop
        // Gives replies still queued from the stopped transfer time to arrive before the new one
        // starts, so that they cannot mix with its answers.
        line.clock.advance(1000);
        QCOMPARE(line.session->startFirmwareUpgrade(), TwModelControllerError::noError);
        line.clock.advance(10'000);
        QCOMPARE(line.state.firmware.state, State::uploadComplete);
        QCOMPARE(line.session->reloadFirmwareImage(), TwModelControllerError::noError);
        // Reloading drops the image at once; the offer then returns as the clock runs, without the
        // screen being shown again.
        QCOMPARE(line.state.firmware.state, State::idle);
        line.clock.advance(1500);
        QCOMPARE(line.state.firmware.state, State::fileSelected);
    }

    void disconnectMidTransferSendsNothingMore()
    {
        ImageFolder images;
        Line line;
        line.showFirmware();
        line.session->startFirmwareUpgrade();
        line.clock.advance(100);
        line.session->disconnect();
        // Counted after the disconnect, so packets sent earlier do not matter; the ten seconds
        // that follow would reveal any resend or timeout still sending.
        const int packets = line.unit.firmware().messageCount(UnitFirmware::Opcode::continueFileTransfer);
        line.clock.advance(10'000);
        QCOMPARE(line.unit.firmware().messageCount(UnitFirmware::Opcode::continueFileTransfer), packets);
        line.session.reset(); // discarded mid-transfer with nothing armed that touches it
        // Runs whatever is still queued on the clock now that the session is gone; a leftover
        // callback into it would be reached here.
        line.clock.advance(10'000);
    }

    void demoSessionHasNoUpgrader()
    {
        // Built by hand because Line opens a uart link. No listener is attached, so nothing could
        // answer a message.
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, QStringLiteral("Demo"),
                                                 [] { return false; });
        VirtualScheduler clock;
        DeviceState state;
        DeviceSession session(link, state, clock);
        QCOMPARE(session.startFirmwareUpgrade(), TwModelControllerError::featureNotSupported);
        QCOMPARE(session.stopFirmwareUpgrade(), TwModelControllerError::featureNotSupported);
        QCOMPARE(session.reloadFirmwareImage(), TwModelControllerError::featureNotSupported);
        std::optional<TwModelControllerError> applied;
        session.applyFirmwareUpgrade([&](TwModelControllerError e) { applied = e; });
        // The clock is never advanced, so the refusal must reach the callback inside the call
        // itself.
        QCOMPARE(applied, std::optional(TwModelControllerError::featureNotSupported));
    }
};

// Supplies a main() with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFirmwareSession)
#include "test_firmwaresession.moc"
