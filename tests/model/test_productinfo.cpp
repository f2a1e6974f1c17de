/*
 * Checks the two lookups that start from a part number: the product's type name and the path of
 * its picture. The name depends on the part number alone. The picture also takes family, auxiliary
 * board and fitted options into account, and these can overrule what the part number says. Input
 * that matches nothing gives "-" for the name and the UNKNOWN picture for the asset, not an error.
 */
#include "model/productinfo.h"

#include <QTest>

using Options = std::vector<TwFittedOptions>;
// Lets std::optional<QString> be used as a test data column, so that rows can tell an absent part
// number from an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestProductInfo : public QObject
{
    Q_OBJECT
private slots:
    void typeName_data()
    {
        QTest::addColumn<std::optional<QString>>("partNumber");
        QTest::addColumn<QString>("name");
        auto row = [](const char *tag, std::optional<QString> pn, const char *name) {
            QTest::newRow(tag) << pn << QString::fromUtf8(name);
        };
        row("absent", std::nullopt, "-");
        row("MERLO MX", QStringLiteral("MERLO-MX-V75"), "Coaxer");
        row("MERLO MXN", QStringLiteral("MERLO-MXN-V75"), "Coaxer+Ethernet");
        row("KV480 MX2", QStringLiteral("KV480-MX2-V75"), "Coaxer2");
        row("NORVIK MXN2", QStringLiteral("NORVIK-MXN2-DC"), "Coaxer2+Ethernet");
        row("MERLO TK2", QStringLiteral("MERLO-TK2-POE"), "FourWay2");
        row("HX SV2", QStringLiteral("HX-SV2-DC"), "Relayer2");
        row("unknown model", QStringLiteral("MERLO-ZZ9-DC"), "-");
        // The model is recognised even without a series in front of it, so it cannot be taken from
        // a fixed position in the text.
        row("no series", QStringLiteral("MX-V75"), "Coaxer");
        // A part number that is present but empty gives the same result as an absent one.
        row("empty", QString(), "-");
    }
    void typeName()
    {
        QFETCH(std::optional<QString>, partNumber);
        QFETCH(QString, name);
        QCOMPARE(productTypeName(partNumber), name);
    }

    void renderAsset_data()
    {
        QTest::addColumn<std::optional<QString>>("partNumber");
        QTest::addColumn<TwProductFamilyEnum>("family");
        QTest::addColumn<TwAuxBrdType>("aux");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("asset");
        using F = TwProductFamilyEnum;
        using A = TwAuxBrdType;
        using O = TwFittedOptions;
        // Rows give only the middle of the file name; the folder and the "_rendered.png" ending
        // are added here for all of them.
        auto row = [](const char *tag, std::optional<QString> pn, F f, A a, Options o, const char *name) {
            QTest::newRow(tag) << pn << f << a << o
                               << QStringLiteral("assets/renders/%1_rendered.png").arg(QLatin1String(name));
        };
        row("tk2 poe+vhf", QStringLiteral("MERLO-TK2-POE"), F::tk2Sv2, A::unknown, {O::poeCtrl, O::vhfPass},
            "MERLO-TK2-POE");
        // For this family the options outrank the part number: eocRepeat turns a TK2 part number
        // into the SV2 picture.
        row("tk2 poe+vhf+eoc", QStringLiteral("MERLO-TK2-POE"), F::tk2Sv2, A::unknown,
            {O::poeCtrl, O::vhfPass, O::eocRepeat}, "MERLO-SV2-POE");
        row("tk2 norvik poe", QStringLiteral("NORVIK-TK2-POE"), F::tk2Sv2, A::unknown, {O::poeCtrl, O::vhfPass},
            "NORVIK-TK2-POE");
        // Without poeCtrl the picture is the DC variant, here and in the next row.
        row("tk2 HX eoc no poe", QStringLiteral("HX-SV2-DC"), F::tk2Sv2, A::unknown, {O::eocRepeat}, "HX-SV2-DC");
        row("tk2 no vhf", QStringLiteral("KV480-TK2-DC"), F::tk2Sv2, A::unknown, {}, "KV480-TK2-DC");
        // The option list the demo unit reports. Its trailing "none" must not change the choice.
        row("tk2 demo fourway", QStringLiteral("MERLO-TK2-POE"), F::tk2Sv2, A::eth1Eoc4Rj45,
            {O::poeCtrl, O::vhfPass, O::none}, "MERLO-TK2-POE");
        // The picture's series need not be that of the part number: with a led board HX is shown
        // as NORVIK here, and KV480 as MERLO in the mx2 row below.
        row("bda led HX", QStringLiteral("HX-MX-V75"), F::bda, A::led, {}, "NORVIK-MX-V75");
        row("bda eth", QStringLiteral("MERLO-MXN-V75"), F::bda, A::eth2Eoc2Rj45, {}, "MERLO-MXN-V75");
        row("mx2 led", QStringLiteral("KV480-MX2-V75"), F::mx2, A::led, {}, "MERLO-MX2-V75");
        row("mx2 eth norvik", QStringLiteral("NORVIK-MXN2-V75"), F::mx2, A::eth1Eoc2Rj45, {}, "NORVIK-MXN2-V75");
        // When the board type is unknown, the MXN2 in the part number decides instead.
        row("mx2 aux unknown: by part number", QStringLiteral("MERLO-MXN2-V75"), F::mx2, A::unknown, {},
            "MERLO-MXN2-V75");
        row("unknown family KV480 SV2 POE", QStringLiteral("KV480-SV2-POE"), F::unknown, A::unknown, {},
            "KV480-SV2-POE");
        row("unknown family HX SV2 POE", QStringLiteral("HX-SV2-POE"), F::unknown, A::unknown, {}, "HX-SV2-POE");
        row("unknown family MERLO SV2 DC", QStringLiteral("MERLO-SV2-DC"), F::unknown, A::unknown, {}, "MERLO-SV2-DC");
        // With an unknown family only the part number is left. SV2 has pictures for POE and DC, so
        // V75 ends at UNKNOWN.
        row("unknown family SV2 other variant", QStringLiteral("MERLO-SV2-V75"), F::unknown, A::unknown, {}, "UNKNOWN");
        // NORVIK with TK2 and DC borrows the HX picture, whereas the POE row below keeps its own
        // series.
        row("unknown family TK2 DC", QStringLiteral("NORVIK-TK2-DC"), F::unknown, A::unknown, {}, "HX-TK2-DC");
        row("unknown family TK2 POE", QStringLiteral("KV480-TK2-POE"), F::unknown, A::unknown, {}, "KV480-TK2-POE");
        row("unknown family MX", QStringLiteral("NORVIK-MX-V75"), F::unknown, A::unknown, {}, "NORVIK-MX-V75");
        // The model letters with nothing after the dash are too little to choose a picture.
        row("three characters", QStringLiteral("MX-"), F::unknown, A::unknown, {}, "UNKNOWN");
        row("absent", std::nullopt, F::unknown, A::unknown, {}, "UNKNOWN");
        // Matches what DemoDevice reports for a model it does not know; a known led board is not
        // enough to find a picture.
        row("demo other", QStringLiteral("MERLO-"), F::unknown, A::led, {O::none}, "UNKNOWN");
    }
    void renderAsset()
    {
        QFETCH(std::optional<QString>, partNumber);
        QFETCH(TwProductFamilyEnum, family);
        QFETCH(TwAuxBrdType, aux);
        QFETCH(Options, options);
        QFETCH(QString, asset);
        QCOMPARE(productRenderAsset(partNumber, family, aux, options), asset);
    }
};

QTEST_APPLESS_MAIN(TestProductInfo)
#include "test_productinfo.moc"
