/*
 * Pins how integer codes, enum values and display texts map onto each other. A code with no value
 * of its own either falls back to "unknown" or, for the two enums in decodeErrors, throws a
 * DecodeError. Several mappings are irregular on purpose of these checks: two codes share one
 * family, two board revisions share one code, and some texts differ only by a space.
 */
#include "model/enumerations.h"

#include <QTest>

class TestEnumerations : public QObject
{
    Q_OBJECT
private slots:
    void productFamily_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<TwProductFamilyEnum>("family");
        QTest::newRow("0 unknown") << 0 << TwProductFamilyEnum::unknown;
        QTest::newRow("1 bda") << 1 << TwProductFamilyEnum::bda;
        // Codes 2 and 3 give the same family, so the original code cannot be recovered from the
        // decoded value.
        QTest::newRow("2 also tk2Sv2") << 2 << TwProductFamilyEnum::tk2Sv2;
        QTest::newRow("3 tk2Sv2") << 3 << TwProductFamilyEnum::tk2Sv2;
        QTest::newRow("4 mx2") << 4 << TwProductFamilyEnum::mx2;
        QTest::newRow("5 falls back") << 5 << TwProductFamilyEnum::unknown;
        QTest::newRow("negative falls back") << -1 << TwProductFamilyEnum::unknown;
    }
    void productFamily()
    {
        QFETCH(int, code);
        QFETCH(TwProductFamilyEnum, family);
        QCOMPARE(decodeProductFamily(code), family);
    }

    // Codes 1 to 26 stand for the letters A to Z, which makes 24 the letter X. proto has the same
    // code but remains a separate value with its own text, so encoding proto and decoding the
    // result gives x.
    void boardRevisionCode24IsXNeverProto()
    {
        QCOMPARE(decodeEnum<TwBrdRev>(24), TwBrdRev::x);
        QCOMPARE(enumText(decodeEnum<TwBrdRev>(24)), QStringLiteral("X"));
        QCOMPARE(enumCode(TwBrdRev::proto), 24);
        QCOMPARE(enumText(TwBrdRev::proto), QStringLiteral("PROTO"));
        QCOMPARE(enumText(decodeEnum<TwBrdRev>(1)), QStringLiteral("A"));
        QCOMPARE(enumText(decodeEnum<TwBrdRev>(26)), QStringLiteral("Z"));
        QCOMPARE(decodeEnum<TwBrdRev>(27), TwBrdRev::unknown);
    }

    // Bit 0 is poeCtrl, bit 1 vhfPass and bit 2 eocRepeat, listed from the lowest bit up. Mask 6
    // is 2 + 4 and gives vhfPass, then eocRepeat.
    void fittedOptionsFromMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<std::vector<TwFittedOptions>>("options");
        QTest::newRow("0 empty") << 0 << std::vector<TwFittedOptions>{};
        QTest::newRow("1") << 1 << std::vector<TwFittedOptions>{TwFittedOptions::poeCtrl};
        QTest::newRow("6") << 6 << std::vector<TwFittedOptions>{TwFittedOptions::vhfPass, TwFittedOptions::eocRepeat};
        QTest::newRow("7 all in order") << 7
                                        << std::vector<TwFittedOptions>{TwFittedOptions::poeCtrl,
                                                                        TwFittedOptions::vhfPass,
                                                                        TwFittedOptions::eocRepeat};
        // 0xF8 sets bits 3 to 7 and leaves the low three clear, so higher bits must add nothing.
        QTest::newRow("only low three bits") << 0xF8 << std::vector<TwFittedOptions>{};
    }
    void fittedOptionsFromMask()
    {
        QFETCH(int, mask);
        QFETCH(std::vector<TwFittedOptions>, options);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::fittedOptionsFromMask(mask), options);
    }

    void fallbacks()
    {
        QCOMPARE(decodeEnum<TwAlarmDiagnostic>(28), TwAlarmDiagnostic::unknown);
        QCOMPARE(decodeEnum<TwAlarmDiagnostic>(65), TwAlarmDiagnostic::unknown);
        QCOMPARE(decodeEnum<TwAlarmDiagnostic>(998), TwAlarmDiagnostic::unknown);
        QCOMPARE(enumText(decodeEnum<TwAlarmDiagnostic>(998)), QStringLiteral("Unknown"));
        QCOMPARE(decodeEnum<TwAlarmDiagnostic>(80), TwAlarmDiagnostic::mainPowerSourceNotPresent);
        // Code 2 is unknown although the higher code 15 is valid. The codes have gaps, so a check
        // against the largest one would not be enough.
        QCOMPARE(decodeEnum<TwPoeDetection>(2), TwPoeDetection::unknown);
        QCOMPARE(decodeEnum<TwPoeDetection>(15), TwPoeDetection::referToChannel);
        // Adding or removing a diagnostic changes this count and has to be reflected here.
        QCOMPARE(enumValues<TwAlarmDiagnostic>().size(), std::size_t(69));
    }

    // A type cannot be a column value, so "which" selects the enum: 0 for TwScanChannelList, 1 for
    // TwBleTagReadingMode.
    void decodeErrors_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("scan list 3") << 0 << 3 << "Invalid channel list size";
        QTest::newRow("tag mode 4") << 1 << 4 << "Invalid tag reading mode";
        QTest::newRow("tag mode -1") << 1 << -1 << "Invalid tag reading mode";
    }
    void decodeErrors()
    {
        QFETCH(int, which);
        QFETCH(int, code);
        QFETCH(QString, text);
        try {
            if (which == 0)
                decodeEnum<TwScanChannelList>(code);
            else
                decodeEnum<TwBleTagReadingMode>(code);
            QFAIL("no DecodeError");
        } catch (const DecodeError &e) {
            QCOMPARE(e.text(), text);
        }
    }

    // The unit's own texts, trailing space and odd capitals included.
    void exactTexts()
    {
        // The trailing space is the only difference between the texts of locked and
        // lockedAndSaved, so trimming would make them the same.
        QCOMPARE(enumText(TwGainCtrlAgcStateEnum::locked), QStringLiteral("Locked "));
        QCOMPARE(enumText(TwGainCtrlAgcStateEnum::lockedAndSaved), QStringLiteral("Locked"));
        QCOMPARE(enumText(TwGainCtrlAgcStateEnum::signalMissing), QStringLiteral("not found"));
        QCOMPARE(enumText(TwGainCtrlAgcStateEnum::unknown), QStringLiteral("-"));
        QCOMPARE(enumText(TwRfPowerLastSampleStateEnum::outOfRangeHigh), QStringLiteral("Out of Range (high)"));
        QCOMPARE(enumText(TwPoeDetection::openCircuit), QStringLiteral("-"));
        QCOMPARE(enumText(TwBleTagTxPower::txPwrNeg25Dbm), QStringLiteral("-25 dBm"));
        // Here the code is the signed dBm figure itself, so negative codes are valid, unlike for
        // the product family.
        QCOMPARE(decodeEnum<TwBleTagTxPower>(-10), TwBleTagTxPower::txPwrNeg10Dbm);
        // "short" is a C++ keyword, so the enumerator carries an underscore, which enumName must
        // leave out.
        QCOMPARE(enumName(TwScanChannelList::short_), QStringLiteral("short"));
    }
};

QTEST_APPLESS_MAIN(TestEnumerations)
#include "test_enumerations.moc"
