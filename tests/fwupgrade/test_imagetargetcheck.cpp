/*
 * Checks when a firmware image is reported as made for other hardware than the connected unit's,
 * and how that is worded. mismatch runs a table of unit families and image targets through the
 * overload of imageTargetMismatch that takes both directly. text fills a DeviceState instead, goes
 * through the overload that reads the family and the image from it, and passes the result to
 * imageTargetMismatchText.
 */
#include "fwupgrade/imagetargetcheck.h"

#include <QTest>

namespace {

using Target = TwFwUpgradeHardwareTargetEnum;
using Family = TwProductFamilyEnum;

// Only the target varies between the rows; vendor, run mode and version stay fixed so that they
// cannot cause a difference.
FirmwareImageInfo imageFor(Target target)
{
    return FirmwareImageInfo{TwFwUpgradeVendorIdEnum::orvane, target, TwFwUpgradeRunModeEnum::user,
                             QStringLiteral("2.5.0")};
}

} // namespace

class TestImageTargetCheck : public QObject
{
    Q_OBJECT

private slots:
    // Every family against every target an image can state: only a stated, different target
    // is a mismatch; where either side says nothing the unit decides.
    void mismatch_data()
    {
        QTest::addColumn<Family>("family");
        QTest::addColumn<std::optional<Target>>("image");
        QTest::addColumn<std::optional<Target>>("unitTarget"); // none: no mismatch

        // Stands for two things: in the image column no image is selected, in the unitTarget
        // column no mismatch is expected. An image that states no target is a different case and
        // has Target::unknown.
        const std::optional<Target> none;
        QTest::newRow("bda, BDA image") << Family::bda << std::optional(Target::bdaMx) << none;
        QTest::newRow("tk2Sv2, FourWay2 image") << Family::tk2Sv2 << std::optional(Target::tk2Sv2) << none;
        QTest::newRow("mx2, Coaxer2 image") << Family::mx2 << std::optional(Target::mx2) << none;
        QTest::newRow("bda, Coaxer2 image")
            << Family::bda << std::optional(Target::mx2) << std::optional(Target::bdaMx);
        QTest::newRow("tk2Sv2, Coaxer2 image")
            << Family::tk2Sv2 << std::optional(Target::mx2) << std::optional(Target::tk2Sv2);
        QTest::newRow("mx2, BDA image") << Family::mx2 << std::optional(Target::bdaMx) << std::optional(Target::mx2);
        QTest::newRow("mx2, FourWay2 image")
            << Family::mx2 << std::optional(Target::tk2Sv2) << std::optional(Target::mx2);
        // No family in this table has pxc as its own target, yet an image for it still counts as a
        // mismatch, since it states a target that is not the unit's.
        QTest::newRow("bda, PXC image") << Family::bda << std::optional(Target::pxc) << std::optional(Target::bdaMx);
        QTest::newRow("image states no target") << Family::bda << std::optional(Target::unknown) << none;
        QTest::newRow("unit of unknown family") << Family::unknown << std::optional(Target::mx2) << none;
        QTest::newRow("no image selected") << Family::tk2Sv2 << none << none;
    }
    void mismatch()
    {
        QFETCH(Family, family);
        QFETCH(std::optional<Target>, image);
        QFETCH(std::optional<Target>, unitTarget);
        const std::optional<FirmwareImageInfo> info = image ? std::optional(imageFor(*image)) : std::nullopt;
        const auto found = imageTargetMismatch(family, info);
        // Compared first because a failure returns here: past this line a found mismatch means
        // that the row gives a unitTarget, and such rows also give an image, so both can be
        // dereferenced.
        QCOMPARE(found.has_value(), unitTarget.has_value());
        if (found) {
            QCOMPARE(found->imageTarget, *image);
            QCOMPARE(found->unitTarget, *unitTarget);
        }
    }

    // The sentence names both sides, with the unit's product type when its part number says it.
    void text_data()
    {
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("text");
        // The two rows differ only in the part number. The first one adds the product in brackets
        // after "the connected unit"; the second leaves the brackets out altogether.
        QTest::newRow("known part number")
            << "TK2-8800"
            << "This image is made for Coaxer2 hardware, but the connected unit (FourWay2) is FourWay2/Relayer2 "
               "hardware; the unit is likely to refuse it after the transfer.";
        QTest::newRow("part number of no known product")
            << "ZZ-1"
            << "This image is made for Coaxer2 hardware, but the connected unit is FourWay2/Relayer2 "
               "hardware; the unit is likely to refuse it after the transfer.";
    }
    void text()
    {
        QFETCH(QString, partNumber);
        QFETCH(QString, text);
        DeviceState state;
        state.family = Family::tk2Sv2;
        state.unit.identity.partNumber = partNumber;
        state.firmware.imageInfo = imageFor(Target::mx2);
        const auto found = imageTargetMismatch(state);
        QVERIFY(found);
        QCOMPARE(imageTargetMismatchText(*found), text);

        // Only the image changes in the same state, and the mismatch must go: the result follows
        // the current record.
        state.firmware.imageInfo = imageFor(Target::tk2Sv2);
        QVERIFY(!imageTargetMismatch(state));
    }
};

QTEST_GUILESS_MAIN(TestImageTargetCheck)
#include "test_imagetargetcheck.moc"
