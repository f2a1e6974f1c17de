// The theme's text colours against the backgrounds they are drawn on: every pair whose colours
// are ours to choose must reach 4.5:1 (3:1 for large bold text). Pairs whose colours are given
// by the product's definition are listed apart: they are checked to be those colours, and their
// contrast is not judged.

#include "screens/firmwareview.h"
#include "screens/screencolours.h"
#include "screens/trafficcolours.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// A colour with alpha drawn over an opaque one.
QColor over(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &text, const QColor &background)
{
    const QColor shown = over(text, background);
    const double a = luminance(shown);
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_holder;
    QObject *m_theme = nullptr;

    QColor theme(const char *name)
    {
        const QVariant value = m_theme->property(name);
        if (!value.isValid())
            qFatal("the theme has no colour %s", name);
        return value.value<QColor>();
    }
    // The colour a chart draws a series of the given colour in.
    QColor seriesColour(const QColor &colour, bool dark)
    {
        QVariant shown;
        if (!QMetaObject::invokeMethod(m_theme, "seriesColour", Q_RETURN_ARG(QVariant, shown),
                                       Q_ARG(QVariant, QVariant::fromValue(colour)), Q_ARG(QVariant, dark)))
            qFatal("the theme has no series colour");
        return shown.value<QColor>();
    }
    // A colour given as "theme:name", or any colour name QColor reads.
    QColor colour(const QString &spec)
    {
        return spec.startsWith(QLatin1String("theme:")) ? theme(qPrintable(spec.mid(6))) : QColor(spec);
    }

private slots:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        // Placed beside the theme in the program's module, so the singleton is found as the
        // pages find it.
        component.setData("import QtQml\nQtObject { readonly property QtObject theme: Theme }",
                          QUrl(QStringLiteral("qrc:/TarnwellConnect/ThemeContrastTest.qml")));
        m_holder.reset(component.create());
        QVERIFY2(m_holder, qPrintable(component.errorString()));
        m_theme = m_holder->property("theme").value<QObject *>();
        QVERIFY(m_theme);
    }

    void textIsReadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("largeBold");
        const QColor page = theme("page");
        const QColor pageDark = theme("pageDark");
        auto row = [](const char *name, const QString &text, const QColor &background, bool large = false) {
            QTest::newRow(name) << text << background << large;
        };
        row("page text", "theme:pageText", page);
        row("page text, dark", "theme:pageTextDark", pageDark);
        row("quiet text", "theme:quietText", page);
        row("quiet text, dark", "theme:quietTextDark", pageDark);
        row("section header", "theme:sectionHeader", page);
        row("section header, dark", "theme:sectionHeaderDark", pageDark);
        row("red text", "theme:alarmText", page);
        row("red text, dark", "theme:alarmTextDark", pageDark);
        row("striped row", "theme:pageText", over(theme("stripe"), page));
        row("striped row, dark", "theme:pageTextDark", over(theme("stripeDark"), pageDark));
        row("card", "theme:pageText", theme("card"));
        row("card, dark", "theme:pageTextDark", theme("cardDark"));
        row("card title", "theme:pageText", theme("cardHeader"));
        row("card title, dark", "theme:pageTextDark", theme("cardHeaderDark"));
        row("app bar title", "theme:brandText", theme("brand"));
        row("raised button, dark", "theme:brand", theme("brandText"));
        row("transient message", "theme:brandText", theme("snackbar"));
        row("transient message, dark", "theme:tipText", theme("snackbarDark"));
        row("secondary button", "theme:pageText", theme("secondaryButton"));
        row("chart tip", "theme:tipText", theme("tip"));
        // Chart lines are not text: like large text they need 3:1 against the card they are on.
        const QColor brandLineDark = seriesColour(theme("brand"), true);
        row("brand-blue chart line, dark", brandLineDark.name(), theme("cardDark"), true);
        row("brand-blue chart line, dark page", brandLineDark.name(), pageDark, true);
        // Chips and banners: the fill is a state colour, the text is ours.
        const std::pair<const char *, QColor> fills[] = {{"on red", ScreenColour::red},
                                                         {"on orange", ScreenColour::orange},
                                                         {"on amber", ScreenColour::amber},
                                                         {"on green", ScreenColour::green},
                                                         {"on grey", ScreenColour::grey},
                                                         {"on blue", ScreenColour::blue},
                                                         {"on the firmware offer", FirmwareColour::offerBox}};
        for (const auto &[name, fill] : fills)
            row(name, "theme:onStateColour", fill);
        // A marked traffic row: a light tint of the mark under the theme's text.
        for (TrafficMark mark :
             {TrafficMark::badFrame, TrafficMark::exception, TrafficMark::resend, TrafficMark::timeout}) {
            QColor tint(trafficMarkColour(mark));
            tint.setAlphaF(0.14f);
            const QString name = QStringLiteral("traffic mark %1").arg(int(mark));
            row(qPrintable(name), "theme:pageText", over(tint, page));
            row(qPrintable(name + QStringLiteral(", dark")), "theme:pageTextDark", over(tint, pageDark));
        }
    }
    void textIsReadable()
    {
        QFETCH(QString, text);
        QFETCH(QColor, background);
        QFETCH(bool, largeBold);
        const double ratio = contrast(colour(text), background);
        const double needed = largeBold ? 3.0 : 4.5;
        QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1 on %2: %3:1, needs %4:1")
                                                 .arg(text, background.name())
                                                 .arg(ratio, 0, 'f', 2)
                                                 .arg(needed)));
    }

    // Pairs whose colours are prescribed: kept exactly, whatever their contrast.
    void prescribedColoursAreKept_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("drawer header behind white text (light theme)")
            << "theme:drawerHeader" << QColor(0x66, 0x81, 0xAA);
        QTest::newRow("app bar and selected drawer entry") << "theme:brand" << QColor(0x00, 0x2D, 0x72);
        QTest::newRow("white on the app bar and drawer") << "theme:brandText" << QColor(Qt::white);
        QTest::newRow("red: Disconnect text on the app bar, critical banner")
            << "theme:alarm" << QColor(0xF4, 0x43, 0x36);
        QTest::newRow("orange") << "theme:warning" << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("green") << "theme:confirm" << QColor(0x4C, 0xAF, 0x50);
        QTest::newRow("grey") << "theme:neutral" << QColor(0x9E, 0x9E, 0x9E);
        QTest::newRow("teal") << "theme:busy" << QColor(0x00, 0x96, 0x88);
    }
    void prescribedColoursAreKept()
    {
        QFETCH(QString, use);
        QFETCH(QColor, expected);
        QCOMPARE(colour(use), expected);
    }

    // The series colours are prescribed for the light theme; the dark theme draws only the
    // brand's dark blue lighter.
    void seriesColours_data()
    {
        QTest::addColumn<QColor>("series");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("drawn");
        const QColor brand(0x00, 0x2D, 0x72);
        const QColor red(0xF4, 0x43, 0x36);
        const QColor cyan(0x00, 0xBC, 0xD4);
        QTest::newRow("brand blue, light") << brand << false << brand;
        QTest::newRow("brand blue, dark") << brand << true << theme("brandOnDark");
        QTest::newRow("red, light") << red << false << red;
        QTest::newRow("red, dark") << red << true << red;
        QTest::newRow("cyan, dark") << cyan << true << cyan;
    }
    void seriesColours()
    {
        QFETCH(QColor, series);
        QFETCH(bool, dark);
        QFETCH(QColor, drawn);
        QCOMPARE(seriesColour(series, dark), drawn);
    }

    // The veil behind a modal dialog or the open drawer pushes the page back in both themes:
    // the page seen through it is darker than the page.
    void modalVeilDarkens_data()
    {
        QTest::addColumn<QString>("veil");
        QTest::addColumn<QString>("page");
        QTest::newRow("light") << "theme:dim"
                               << "theme:page";
        QTest::newRow("dark") << "theme:dimDark"
                              << "theme:pageDark";
    }
    void modalVeilDarkens()
    {
        QFETCH(QString, veil);
        QFETCH(QString, page);
        const double through = luminance(over(colour(veil), colour(page)));
        QVERIFY2(through < luminance(colour(page)) / 2,
                 qPrintable(QStringLiteral("%1 over %2: %3 of the page's luminance")
                                .arg(veil, page)
                                .arg(through / luminance(colour(page)), 0, 'f', 2)));
    }

    // The measure itself, on pairs whose ratios are known.
    void contrastIsMeasured_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0;
        QTest::newRow("white on orange") << QColor(Qt::white) << QColor(0xFF, 0x98, 0x00) << 2.16;
        QTest::newRow("half black on white") << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.0;
    }
    void contrastIsMeasured()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(contrast(text, background) - ratio) < 0.02,
                 qPrintable(QString::number(contrast(text, background))));
    }
};

QTEST_MAIN(TestThemeContrast)
#include "test_themecontrast.moc"
