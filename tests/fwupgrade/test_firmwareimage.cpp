/*
 * Checks the reading, judging and writing of firmware images against byte sequences built in
 * memory. Small builders make a header, data records and app info, and file() joins them and
 * closes the image with a matching checksum, so a row that damages one thing normally fails for
 * that thing alone. The bytes go through parseFirmwareImage, then firmwareImageInfo picks out the
 * app info and isAcceptableImage judges it; acceptableImageInfo covers that path in one call. The
 * writer's output is fed back to the same reader, which ties the two to one format.
 */
#include "fwupgrade/firmwareimage.h"
#include "imagewriter.h"
#include "support/decodefailure.h"

#include <QTest>

namespace {

// The failure texts expected in the tests below all come from this list, which goes to
// checkDecodeFailure next to the one text expected.
const QStringList kFixedTexts{"Not a simple code file", "Invalid Tag ID", "Invalid Simple Code",
                              "Invalid Hardware Target", "Invalid Run Mode"};

// 14 bytes: a four-byte magic and ten zeros. Tests rely on both facts, changing byte 3 to spoil
// the magic and dropping the last byte to get a header that is too short.
Bytes header()
{
    return {0x7F, 0x49, 0x41, 0x52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Lays out tag 1, three zero bytes, the address and the data length, both four bytes with the
// highest first, then the data. The data therefore starts at offset 12, and offset 11 is the low
// byte of the length.
Bytes dataRecord(quint32 address, const Bytes &data)
{
    Bytes r{1, 0, 0, 0};
    for (quint32 v : {address, quint32(data.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            r.push_back(std::uint8_t(v >> shift));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Vendor, target and run mode take one byte each, then come the version text and one closing byte.
// "2.3.4" gives 3 + 5 + 1 = 9 bytes.
Bytes appInfo(int vendor, int target, int runMode, const char *version, std::uint8_t terminator = 0)
{
    Bytes d{std::uint8_t(vendor), std::uint8_t(target), std::uint8_t(runMode)};
    for (const char *c = version; *c; ++c)
        d.push_back(std::uint8_t(*c));
    d.push_back(terminator);
    return d;
}

// Header, the records, and an end record with the right checksum (plus `tail` after it).
Bytes file(const std::vector<Bytes> &records, const Bytes &tail = {})
{
    Bytes f = header();
    for (const Bytes &r : records)
        f.insert(f.end(), r.begin(), r.end());
    f.push_back(3);
    // Must come after the end tag is added and before the checksum bytes are: the sum includes the
    // tag but not the checksum itself.
    const quint32 checksum = simpleCodeChecksum(f);
    for (int shift = 24; shift >= 0; shift -= 8)
        f.push_back(std::uint8_t(checksum >> shift));
    // Added last, so the tail is not part of the checksum.
    f.insert(f.end(), tail.begin(), tail.end());
    return f;
}

// A whole entry record is six bytes, tag 2 first.
const Bytes kEntry{2, 0, 0, 0, 0, 0};

} // namespace

// Qt Test runs a slot ending in _data first and then its partner once per row. QFETCH finds a
// column by its name, so the variable names must match those given to addColumn.
class TestFirmwareImage : public QObject
{
    Q_OBJECT
private slots:
    void headerAndEndOnly()
    {
        // 7F+49+41+52 = 347, ten zero bytes, end tag 3: the sum is 350.
        Bytes f = header();
        // 350 is 0x15E, and its two's complement is 0xFFFFFEA2. The bytes are written out here
        // instead of using file(), so the expected value does not depend on simpleCodeChecksum.
        f.insert(f.end(), {3, 0xFF, 0xFF, 0xFE, 0xA2});
        const FirmwareImage image = parseFirmwareImage(f);
        QVERIFY(image.dataRecords.empty());
        QVERIFY(image.entryRecords.empty());
        QCOMPARE(image.endRecords.size(), std::size_t(1));
        QCOMPARE(image.endRecords[0].checksum, quint32(0xFFFFFEA2));
        QVERIFY(!firmwareImageInfo(image));
        QVERIFY(!isAcceptableImage(firmwareImageInfo(image)));
    }

    // The expected texts also fix the order of the checks: empty input and a wrong magic give one
    // text, while a right magic with too few header bytes gives another.
    void faults_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("text");
        const Bytes good = file({dataRecord(0x8000, appInfo(kOrvaneVendorCode, 1, 1, "2.5.0")), kEntry});
        Bytes badMagic = good;
        badMagic[3] = 0x53;
        Bytes offByOne = good;
        // The cast lets 0xFF wrap to 0, so the byte differs from the right one whatever it was.
        offByOne.back() = std::uint8_t(offByOne.back() + 1);
        Bytes pastEnd = header();
        const Bytes longRecord = dataRecord(0x100, {1, 2, 3});
        // The length field still says 3, but only two data bytes follow.
        pastEnd.insert(pastEnd.end(), longRecord.begin(), longRecord.end() - 1);
        Bytes noEnd = header();
        noEnd.insert(noEnd.end(), longRecord.begin(), longRecord.end());
        Bytes shortEnd = file({});
        // Leaves the end tag with three of its four checksum bytes.
        shortEnd.pop_back();
        Bytes badTag = header();
        badTag.insert(badTag.end(), {7, 0, 0, 0, 0, 0});
        Bytes shortEntry = header();
        shortEntry.insert(shortEntry.end(), {2, 0, 0});

        // A data length one short of its data: the last data byte is read as the next tag.
        Bytes shortRecord = dataRecord(0x100, {1, 2, 3, 0x55});
        // Lowers the length from 4 to 3, which leaves 0x55 where the next tag is expected. file()
        // sums the changed bytes, so the checksum still matches and cannot be the cause of the
        // failure.
        shortRecord[11] = 3;
        QTest::newRow("data length one short") << file({shortRecord}) << "Invalid Tag ID";
        Bytes header13 = header();
        header13.pop_back();
        QTest::newRow("header one byte short") << header13 << "Invalid Simple Code";
        QTest::newRow("empty") << Bytes{} << "Not a simple code file";
        QTest::newRow("wrong magic") << badMagic << "Not a simple code file";
        QTest::newRow("header cut short") << Bytes{0x7F, 0x49, 0x41, 0x52, 0, 0} << "Invalid Simple Code";
        QTest::newRow("header only") << header() << "Invalid Simple Code";
        QTest::newRow("unknown tag") << badTag << "Invalid Tag ID";
        QTest::newRow("data length past the end") << pastEnd << "Invalid Simple Code";
        QTest::newRow("no end record") << noEnd << "Invalid Simple Code";
        QTest::newRow("entry cut short") << shortEntry << "Invalid Simple Code";
        QTest::newRow("end record cut short") << shortEnd << "Invalid Simple Code";
        QTest::newRow("checksum off by one") << offByOne << "Invalid Simple Code";
    }
    void faults()
    {
        QFETCH(Bytes, bytes);
        QFETCH(QString, text);
        checkDecodeFailure([&] { parseFirmwareImage(bytes); }, text, kFixedTexts);
    }

    // A reader that searched for tag 3 would stop inside the first record; finding both data
    // records shows that it steps over data by the length field. The second one has length 0 and
    // follows the entry record.
    void recordsAreSkippedByLength()
    {
        // An end tag byte inside the data, and bytes after the end record, change nothing.
        const Bytes f = file({dataRecord(0x100, {3, 3, 0, 0, 0, 0}), kEntry, dataRecord(0x200, {})}, {9, 9, 9});
        const FirmwareImage image = parseFirmwareImage(f);
        QCOMPARE(image.dataRecords.size(), std::size_t(2));
        QCOMPARE(image.dataRecords[0].address, quint32(0x100));
        QCOMPARE(image.dataRecords[0].data, (Bytes{3, 3, 0, 0, 0, 0}));
        QCOMPARE(image.dataRecords[1].length, quint32(0));
        QCOMPARE(image.entryRecords.size(), std::size_t(1));
    }

    void checksumCoversTheEndTagOnly()
    {
        // Changing a checksum byte breaks the file; the checksum bytes are not in the sum.
        Bytes f = file({kEntry});
        QVERIFY(acceptableImageInfo(f) == std::nullopt); // valid, but without app info
        // Parsing the untouched file first shows that the later failure comes from the flipped bit
        // alone.
        parseFirmwareImage(f);
        // The fourth byte from the end is the highest checksum byte, as nothing follows the
        // checksum here.
        f[f.size() - 4] ^= 0x01;
        checkDecodeFailure([&] { parseFirmwareImage(f); }, "Invalid Simple Code", kFixedTexts);
    }

    // A target of -1 marks a row where no info is found at all. The two vendor rows differ from
    // that: their info is read in full, yet the image is not acceptable.
    void imageInfo_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("target");
        QTest::newRow("plain") << file({dataRecord(0x8000, appInfo(kOrvaneVendorCode, 3, 1, "2.3.4"))}) << true
                               << "2.3.4" << 3;
        QTest::newRow("at 0x5C00") << file({dataRecord(0x5C00, appInfo(kOrvaneVendorCode, 4, 2, "1.0.0"))}) << true
                                   << "1.0.0" << 4;
        // The version is what lies between the first three bytes and the last one, so 'X' must not
        // show up in it.
        QTest::newRow("last byte dropped whatever it is")
            << file({dataRecord(0x8000, appInfo(kOrvaneVendorCode, 1, 1, "2.3.4", 'X'))}) << true << "2.3.4" << 1;
        QTest::newRow("the later record counts")
            << file({dataRecord(0x5C00, appInfo(kOrvaneVendorCode, 1, 1, "1.1.1")),
                     dataRecord(0x8000, appInfo(kOrvaneVendorCode, 4, 3, "9.9.9"))})
            << true << "9.9.9" << 4;
        QTest::newRow("other address ignored")
            << file({dataRecord(0x8001, appInfo(kOrvaneVendorCode, 1, 1, "2.0.0"))}) << false << "" << -1;
        QTest::newRow("vendor 255") << file({dataRecord(0x8000, appInfo(255, 1, 1, "2.0.0"))}) << false << "2.0.0" << 1;
        QTest::newRow("another vendor") << file({dataRecord(0x8000, appInfo(0x10, 1, 1, "2.0.0"))}) << false << "2.0.0"
                                        << 1;
    }
    void imageInfo()
    {
        QFETCH(Bytes, bytes);
        QFETCH(bool, acceptable);
        QFETCH(QString, version);
        QFETCH(int, target);
        const auto info = firmwareImageInfo(parseFirmwareImage(bytes));
        QCOMPARE(isAcceptableImage(info), acceptable);
        QCOMPARE(acceptableImageInfo(bytes).has_value(), acceptable);
        QCOMPARE(info.has_value(), target >= 0);
        if (info) {
            QCOMPARE(info->version, version);
            QCOMPARE(enumCode(info->hardwareTarget), target);
        }
    }

    void infoCodesOutsideTheirTables_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("target 5") << file({dataRecord(0x8000, appInfo(kOrvaneVendorCode, 5, 1, "2"))})
                                  << "Invalid Hardware Target";
        QTest::newRow("run mode 4") << file({dataRecord(0x8000, appInfo(kOrvaneVendorCode, 1, 4, "2"))})
                                    << "Invalid Run Mode";
    }
    // Parsing succeeds, since it does not look into the app info; the codes fail only when the
    // info is decoded. acceptableImageInfo reports the same image as having no acceptable info.
    void infoCodesOutsideTheirTables()
    {
        QFETCH(Bytes, bytes);
        QFETCH(QString, text);
        const FirmwareImage image = parseFirmwareImage(bytes);
        checkDecodeFailure([&] { firmwareImageInfo(image); }, text, kFixedTexts);
        QVERIFY(!acceptableImageInfo(bytes));
    }

    void writerMakesWhatTheReaderAccepts_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("smallest") << 0;
        QTest::newRow("78 bytes") << 78;
        QTest::newRow("16 KiB") << 16384;
    }
    void writerMakesWhatTheReaderAccepts()
    {
        QFETCH(int, size);
        ImageRecipe recipe;
        recipe.hardwareTarget = TwFwUpgradeHardwareTargetEnum::mx2;
        recipe.runMode = TwFwUpgradeRunModeEnum::userEng;
        recipe.version = QStringLiteral("2.5.0");
        recipe.size = std::size_t(size);
        const auto bytes = writeFirmwareImage(recipe);
        QVERIFY(bytes);
        // Size 0 leaves the length to the writer, so there is nothing to compare; other sizes must
        // be met to the byte.
        if (size > 0)
            QCOMPARE(bytes->size(), std::size_t(size));
        const auto info = acceptableImageInfo(*bytes);
        QVERIFY(info);
        QCOMPARE(info->version, QStringLiteral("2.5.0"));
        QCOMPARE(info->hardwareTarget, TwFwUpgradeHardwareTargetEnum::mx2);
        QCOMPARE(info->runMode, TwFwUpgradeRunModeEnum::userEng);
    }

    // 46 is the sum of header 14, app info record 12 + 9, entry record 6 and end record 5. Another
    // data record needs 12 bytes before any data, hence 58, and a size between the two, such as
    // 50, cannot be reached.
    void writerRefusesSizesItCannotMeet()
    {
        ImageRecipe recipe; // "2.4.0": 46 bytes at the least, then 58 and up
        recipe.size = 45;
        QVERIFY(!writeFirmwareImage(recipe));
        recipe.size = 50;
        QVERIFY(!writeFirmwareImage(recipe));
        recipe.size = 58;
        QVERIFY(writeFirmwareImage(recipe));
    }

    // Checks how product families map to hardware targets: the unknown family has none, so callers
    // must handle an empty result.
    void shippedImagePaths()
    {
        QCOMPARE(hardwareTargetOf(TwProductFamilyEnum::unknown), std::nullopt);
        QCOMPARE(hardwareTargetOf(TwProductFamilyEnum::bda), TwFwUpgradeHardwareTargetEnum::bdaMx);
    }
};

// Runs the tests without a GUI application. The .moc include below is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "test_firmwareimage.moc"
