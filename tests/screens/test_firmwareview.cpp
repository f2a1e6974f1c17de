/*
 * Checks how a device record turns into the texts, rows and button states of the firmware screen,
 * from the offer of an image through the transfer and the confirm box to applying it. A test fills
 * a new DeviceState with setUnit, changes the fields its case is about and compares what
 * firmwareView returns. setUnit overwrites the identity and the image, so such changes have to
 * come after it. The upgrade state picks the stage: fileSelected gives the offer, fileTransfer the
 * progress and uploadComplete the confirm box, whose rows come from the reply built by partition.
 */
#include "screens/firmwareview.h"
#include "support/unitwords.h"

#include <QTest>

namespace {

using State = TwFwUpgradeStateEnum;

// A BDA unit with version `installed`, offered an image of version `image` for `target`.
void setUnit(DeviceState &s, const QString &installed, const QString &image, State state = State::fileSelected,
             TwFwUpgradeHardwareTargetEnum target = TwFwUpgradeHardwareTargetEnum::bdaMx,
             TwProductFamilyEnum family = TwProductFamilyEnum::bda)
{
    s.demo = false;
    s.family = family;
    s.unit.identity.partNumber = QStringLiteral("KV480-TK2-DC");
    s.unit.identity.serialNumber = QStringLiteral("SN1234");
    s.unit.identity.firmwareVersion = installed;
    FirmwareImageInfo info;
    info.vendor = TwFwUpgradeVendorIdEnum::orvane;
    info.hardwareTarget = target;
    // User mode here, but engineering mode in the reply built by partition: "Run mode=Engineering"
    // in the confirm box thus proves that the row comes from the unit's reply and not from the
    // chosen file.
    info.runMode = TwFwUpgradeRunModeEnum::user;
    info.version = image;
    s.firmware.imageInfo = info;
    // 1000 bytes make the percentages easy to follow: 425 sent is 42.5%.
    s.firmware.image = Bytes(1000, 0);
    s.firmware.bytesSent = 0;
    s.firmware.state = state;
}

// Only a verified partition gets vendor, target, run mode and version. For any other status they
// stay absent, and the confirm box is then expected to show the status row alone.
FwCommandResponse partition(TwFwUpgradePartitionStatusEnum status)
{
    FwCommandResponse r;
    r.partitionStatus = status;
    if (status == TwFwUpgradePartitionStatusEnum::simpleCodeVerified) {
        r.vendor = TwFwUpgradeVendorIdEnum::orvane;
        r.hardwareTarget = TwFwUpgradeHardwareTargetEnum::bdaMx;
        r.runMode = TwFwUpgradeRunModeEnum::eng;
        r.version = QStringLiteral("2.5.0");
    }
    return r;
}

// Joins label and value, so that one list comparison covers wording, values, order and number of
// rows.
QStringList texts(const std::vector<InfoRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.label + QLatin1Char('=') + r.value;
    return out;
}

} // namespace

class TestFirmwareView : public QObject
{
    Q_OBJECT
private slots:
    void notReadyUntilImageAndVersion()
    {
        DeviceState s;
        // The image details are filled in even in the idle state, so it is the state, not the
        // missing details, that keeps the view from being ready.
        setUnit(s, QStringLiteral("2.4.1"), QStringLiteral("2.5.0"), State::idle);
        QVERIFY(!firmwareView(s, {}).ready);
        s.firmware.state = State::fileSelected;
        // A selected image is not enough either: without the installed version there is nothing to
        // compare it with.
        s.unit.identity.firmwareVersion.reset();
        QVERIFY(!firmwareView(s, {}).ready);
        s.unit.identity.firmwareVersion = QStringLiteral("2.4.1");
        QVERIFY(firmwareView(s, {}).ready);
    }

    void latestOrOffer_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("latest");
        QTest::newRow("same") << "2.3.4"
                              << "2.3.4" << true;
        // The parts are compared as numbers: 10 is more than 3, although as text "10" sorts before
        // "3".
        QTest::newRow("minor 10 beats 3") << "2.3.4"
                                          << "2.10.0" << false;
        // An image older than the installed firmware is not offered; the unit counts as up to
        // date.
        QTest::newRow("installed newer") << "3.0.0"
                                         << "2.10.0" << true;
        // A version that can't be read, installed or in the image, never leads to "latest": the
        // upgrade is offered, and the text shows both versions as they stand.
        QTest::newRow("no digits installed") << "abc"
                                             << "2.5.0" << false;
        QTest::newRow("unreadable image") << "2.5.0"
                                          << "x" << false;
    }
    void latestOrOffer()
    {
        QFETCH(QString, installed);
        QFETCH(QString, image);
        QFETCH(bool, latest);
        DeviceState s;
        setUnit(s, installed, image);
        const FirmwareView v = firmwareView(s, {});
        QCOMPARE(v.latestText, latest ? QStringLiteral("You have the latest firmware.") : QString());
        // The message and the button exclude each other: with the latest firmware there is no
        // label, so nothing to start.
        QCOMPARE(v.startStopLabel.isEmpty(), latest);
        if (!latest) {
            QCOMPARE(v.offerText, QStringLiteral("New firmware available: %1 \u2192 %2").arg(installed, image));
            QCOMPARE(v.startStopLabel, QStringLiteral("Start upgrade"));
        }
    }

    void installedRowsAndRequiredBox()
    {
        DeviceState s;
        setUnit(s, QStringLiteral("2.3.3"), QStringLiteral("2.5.0"));
        s.unit.identity.serialNumber.reset();
        s.firmwareUpdateRequired = true;
        const FirmwareView v = firmwareView(s, {});
        QCOMPARE(v.updateRequiredText, QStringLiteral("The firmware must be upgraded to work with this app."));
        // mid(1) leaves out the product type, whose value is checked for each family in
        // installedRowsFromTheUnitsWords. The serial number reset above shows as "-" and keeps its
        // row.
        QCOMPARE(texts(v.installedRows).mid(1),
                 (QStringList{"Part number=KV480-TK2-DC", "Serial number=-", "FW version=2.3.3"}));
        QCOMPARE(v.installedRows[0].label, QStringLiteral("Product type"));
    }

    // The identity block of unitwords.h for each family, offered its 2.5.0 image.
    void installedRowsFromTheUnitsWords_data()
    {
        QTest::addColumn<TwProductFamilyEnum>("family");
        QTest::addColumn<TwFwUpgradeHardwareTargetEnum>("target");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("bda") << TwProductFamilyEnum::bda << TwFwUpgradeHardwareTargetEnum::bdaMx
                             << QStringList{"Product type=Coaxer", "Part number=MERLO-MX-V75", "Serial number=BD0042",
                                            "FW version=2.4.1"};
        QTest::newRow("tk2Sv2") << TwProductFamilyEnum::tk2Sv2 << TwFwUpgradeHardwareTargetEnum::tk2Sv2
                                << QStringList{"Product type=FourWay2", "Part number=MERLO-TK2-POE",
                                               "Serial number=TK0007", "FW version=2.4.1"};
        QTest::newRow("mx2") << TwProductFamilyEnum::mx2 << TwFwUpgradeHardwareTargetEnum::mx2
                             << QStringList{"Product type=Coaxer2", "Part number=MERLO-MX2-V75",
                                            "Serial number=MX2-0815", "FW version=2.4.1"};
    }
    void installedRowsFromTheUnitsWords()
    {
        QFETCH(TwProductFamilyEnum, family);
        QFETCH(TwFwUpgradeHardwareTargetEnum, target);
        DeviceState s;
        setUnit(s, QString(), QStringLiteral("2.5.0"), State::fileSelected, target, family);
        // Must follow setUnit, which stores an empty installed version and a fixed part and serial
        // number; the decoded words replace them. In the other order the rows would show setUnit's
        // values.
        unitwords::decodeAll(family, s);
        const FirmwareView v = firmwareView(s, {});
        // QTEST compares directly with the "rows" column of the current table row, so that column
        // needs no QFETCH.
        QTEST(texts(v.installedRows), "rows");
        QCOMPARE(v.offerText, QStringLiteral("New firmware available: 2.4.1 \u2192 2.5.0"));
    }

    void transferShowsStopProgressAndFigures()
    {
        DeviceState s;
        setUnit(s, QStringLiteral("2.4.1"), QStringLiteral("2.5.0"), State::fileTransfer);
        // 425 of 1000 bytes leaves 575 to send, and the figures below all follow from these two
        // numbers and the elapsed time.
        s.firmware.bytesSent = 425;
        s.firmware.resends = 3;
        s.firmware.error = TwFwUpgradeErrorEnum::timeout; // of an earlier try: cleared on start in practice
        // The clock is in milliseconds, so this is 50 s: 425 bytes / 50 s = 8.5 B/s, and 575 / 8.5
        // = 67.6 s, shown as 1:08.
        const FirmwareView v = firmwareView(s, TransferClock{50'000});
        QCOMPARE(v.startStopLabel, QStringLiteral("Stop upgrade"));
        QVERIFY(v.stopAction);
        QVERIFY(v.showProgress);
        QCOMPARE(v.progressText, QStringLiteral("42.5%"));
        QCOMPARE(v.sentText, QStringLiteral("0.4 of 1.0 KB"));
        QCOMPARE(v.rateText, QStringLiteral("0.01 KB/s"));     // 425 bytes in 50 s
        QCOMPARE(v.timeLeftText, QStringLiteral("1:08 left")); // 575 bytes at 8.5 B/s
        QCOMPARE(v.resendsText, QStringLiteral("Resends: 3"));
        QCOMPARE(v.errorText, QStringLiteral("Error: Timeout"));
        QVERIFY(!v.showConfirm);
    }

    void errorAfterAFailedTransfer()
    {
        DeviceState s;
        setUnit(s, QStringLiteral("2.4.1"), QStringLiteral("2.5.0"));
        // Back in fileSelected the button offers a new start and the progress is gone, but the
        // error stays visible to say why the last try ended.
        s.firmware.error = TwFwUpgradeErrorEnum::writeFailed;
        const FirmwareView v = firmwareView(s, {});
        QCOMPARE(v.startStopLabel, QStringLiteral("Start upgrade"));
        QCOMPARE(v.errorText, QStringLiteral("Error: Write failed"));
        QVERIFY(!v.showProgress);
        QVERIFY(v.sentText.isEmpty());
    }

    void confirm_data()
    {
        // The number is an index into enumValues, turned into the family in confirm: 1 is the
        // family the bdaMx image fits, the others must be refused.
        QTest::addColumn<int>("family"); // TwProductFamilyEnum position
        QTest::addColumn<TwFwUpgradePartitionStatusEnum>("status");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QString>("nextStep"); // empty: none shown
        using P = TwFwUpgradePartitionStatusEnum;
        // Shared by the cases where the right image is in hand but did not end up verified in the
        // unit; sending it again can help there.
        const QString sendAgain = QStringLiteral("press Cancel, then Start upgrade to send it again.");
        // Used where the image itself is intact but does not fit the unit, so sending it again
        // would change nothing.
        const QString otherHardware = QStringLiteral("This image is made for other hardware: press Cancel and "
                                                     "upgrade with the image for this unit.");
        QTest::newRow("verified") << 1 << P::simpleCodeVerified
                                  << QStringList{"Status=Partition Code Verified", "Run mode=Engineering",
                                                 "Product type=BDA/Coaxer", "FW version=2.5.0"}
                                  << true << "";
        QTest::newRow("checksum failed") << 1 << P::simpleCodeChecksumError
                                         << QStringList{"Status=Partition Code Checksum Failed"} << false
                                         << "The image did not arrive intact: " + sendAgain;
        QTest::newRow("erased") << 1 << P::erased << QStringList{"Status=Partition Erased"} << false
                                << "The unit holds no verified image: " + sendAgain;
        QTest::newRow("other data") << 1 << P::progOther << QStringList{"Status=Partition Programmed with Other Data"}
                                    << false << "The unit holds no verified image: " + sendAgain;
        // The partition is verified, yet the status row reads "Hardware mismatch": the check
        // against the unit's family outranks the unit's own status. The other rows remain and show
        // what the image is made for.
        QTest::newRow("tk2 unit, bda image") << 2 << P::simpleCodeVerified
                                             << QStringList{"Status=Hardware mismatch", "Run mode=Engineering",
                                                            "Product type=BDA/Coaxer", "FW version=2.5.0"}
                                             << false << otherHardware;
        // An unknown family matches no image, so applying is refused rather than allowed on a
        // guess.
        QTest::newRow("unknown family") << 0 << P::simpleCodeVerified
                                        << QStringList{"Status=Hardware mismatch", "Run mode=Engineering",
                                                       "Product type=BDA/Coaxer", "FW version=2.5.0"}
                                        << false << otherHardware;
    }
    void confirm()
    {
        QFETCH(int, family);
        QFETCH(TwFwUpgradePartitionStatusEnum, status);
        QFETCH(QStringList, rows);
        QFETCH(bool, apply);
        QFETCH(QString, nextStep);
        DeviceState s;
        setUnit(s, QStringLiteral("2.4.1"), QStringLiteral("2.5.0"), State::uploadComplete,
                TwFwUpgradeHardwareTargetEnum::bdaMx, enumValues<TwProductFamilyEnum>()[std::size_t(family)]);
        s.firmware.bytesSent = 1000;
        s.firmware.partitionStatus = partition(status);
        const FirmwareView v = firmwareView(s, {});
        QVERIFY(v.showConfirm);
        QCOMPARE(v.confirmTitle, QStringLiteral("CONFIRM UPGRADE"));
        // Once the image is sent there is nothing to start or stop; the choice is between applying
        // and cancelling.
        QVERIFY(v.startStopLabel.isEmpty());
        QCOMPARE(v.progressText, QStringLiteral("100.0%"));
        QCOMPARE(texts(v.partitionRows), rows);
        QCOMPARE(v.applyEnabled, apply);
        // Holds for every row of the table: a partition that can't be applied must still leave a
        // way out, and the next steps tell the user to press Cancel.
        QVERIFY(v.cancelEnabled);
        QVERIFY(v.failedApplyText.isEmpty());
        // A partition that may not be applied is named, in the status row's own words.
        QCOMPARE(v.partitionProblemText, apply ? QString() : rows.front().section(QLatin1Char('='), 1));
        // Empty exactly when applying is allowed, so each refusal comes with its reason and with
        // what to do about it.
        QCOMPARE(v.partitionNextStepText, nextStep);
    }

    void applyingAppliedAndFailed()
    {
        DeviceState s;
        setUnit(s, QStringLiteral("2.4.1"), QStringLiteral("2.5.0"), State::uploadComplete);
        s.firmware.partitionStatus = partition(TwFwUpgradePartitionStatusEnum::simpleCodeVerified);
        s.firmware.applying = true;
        // The error is set while the apply is still running, to show that it is held back until
        // the apply has ended.
        s.firmware.error = TwFwUpgradeErrorEnum::hardwareMismatch;
        FirmwareView v = firmwareView(s, {});
        QVERIFY(v.applying && !v.applyEnabled && !v.cancelEnabled);
        QVERIFY(v.failedApplyText.isEmpty());
        s.firmware.applying = false;
        // The view is a value worked out at the time of the call, so it has to be fetched again
        // after each change to the record.
        v = firmwareView(s, {});
        QCOMPARE(v.failedApplyText, QStringLiteral("FAILED TO APPLY [ Hardware mismatch ]"));
        // A failed apply gives both buttons back, so the user can try again or cancel.
        QVERIFY(v.applyEnabled && v.cancelEnabled);
        s.firmware.error.reset();
        // The state is still uploadComplete with a verified partition, which alone would enable
        // both buttons; the applied flag overrides that, so the same image can't be applied twice.
        s.upgradeApplied = true;
        v = firmwareView(s, {});
        QVERIFY(!v.applyEnabled && !v.cancelEnabled);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareView)
#include "test_firmwareview.moc"
