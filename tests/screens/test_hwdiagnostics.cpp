// The rows of the hardware diagnostics screen: which sections and rows a unit gets, the
// pass-current arrow, the power usage and the decimals of every reading.

#include "screens/hwdiagnosticspresenter.h"
#include "support/unitwords.h"

#include <QTest>

using OptReal = std::optional<double>;
// A test table stores its columns by metatype, so the optional is declared here to serve as a
// column type; an empty optional then stands for a reading that is absent, which is something else
// than 0.0.
Q_DECLARE_METATYPE(OptReal)
Q_DECLARE_METATYPE(TwProductFamilyEnum)

namespace {

// "Title: label|label|..." per section.
QStringList layoutOf(const std::vector<InfoSectionView> &sections)
{
    // Flattens the sections into one string per section, in screen order, so a single QCOMPARE
    // checks titles, labels and the order of both, and a failure prints readable text.
    QStringList out;
    for (const auto &s : sections) {
        QStringList labels;
        for (const auto &r : s.rows)
            labels.append(r.label);
        // A row with an empty label leaves nothing between two bars: the labels "Uplink
        // subsystem", "" and "Downlink LNA" join to "Uplink subsystem||Downlink LNA". Rows without
        // a label are therefore checked too.
        out.append(s.title + QStringLiteral(": ") + labels.join(QLatin1Char('|')));
    }
    return out;
}

// Returns the first row with this label, searching the sections in order. The pointer points into
// the caller's vector, so the vector has to be kept in a local variable for as long as the row is
// used.
const InfoRow *findRow(const std::vector<InfoSectionView> &sections, const QString &label)
{
    for (const auto &s : sections)
        for (const auto &r : s.rows)
            if (r.label == label)
                return &r;
    // No such row in the layout. The callers check the pointer with QVERIFY before they read
    // through it.
    return nullptr;
}

} // namespace

// Each test slot with a table is run once per row of the _data slot of the same name. The tests
// share no fixture: each one builds its own DeviceState, sets the fields it needs and looks at
// what hwDiagnosticsSections() or the presenter makes of them, so they can run in any order.
class TestHwDiagnostics : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void passCurrent_data();
    void passCurrent();
    void powerUsage_data();
    void powerUsage();
    void readingsAndUnits();
    void everyRowFromTheUnitsWords_data();
    void everyRowFromTheUnitsWords();
    void presenterRebuilds();
};

// The expected layouts are put together from shared strings, so a changed label is changed in one
// place for the families that have it.
void TestHwDiagnostics::layout_data()
{
    QTest::addColumn<TwProductFamilyEnum>("family");
    QTest::addColumn<bool>("vhfPass");
    QTest::addColumn<QStringList>("layout");
    const QString line = QStringLiteral("Line: Line voltage|Power usage|Pass current");
    // The "||" after each subsystem label is the unlabelled row that holds the power of that
    // direction; readingsAndUnits() shows its value in W.
    const QString rfFull = QStringLiteral("RF Rails: Uplink LNA|Uplink PA|Uplink subsystem||"
                                          "Downlink LNA|Downlink PA|Downlink subsystem||Radio");
    const QString device = QStringLiteral("Device Rails: Supply current|MCU|Minor SMPS");
    const QString env = QStringLiteral("Environment: Board temperature|Board humidity");

    QTest::newRow("bda with VHF") << TwProductFamilyEnum::bda << true << QStringList{line, rfFull, device, env};
    QTest::newRow("mx2 with VHF") << TwProductFamilyEnum::mx2 << true << QStringList{line, rfFull, device, env};
    // Without the vhfPass option the whole RF Rails section is left out; it does not stay behind
    // as a title without rows.
    QTest::newRow("bda without VHF: no RF Rails")
        << TwProductFamilyEnum::bda << false << QStringList{line, device, env};
    // This family differs in three places: no Pass current row, a single RF row, and Major SMPS
    // added at the end of Device Rails.
    QTest::newRow("tk2Sv2 with VHF") << TwProductFamilyEnum::tk2Sv2 << true
                                     << QStringList{QStringLiteral("Line: Line voltage|Power usage"),
                                                    QStringLiteral("RF Rails: Radio"),
                                                    device + QStringLiteral("|Major SMPS"), env};
    QTest::newRow("tk2Sv2 without VHF") << TwProductFamilyEnum::tk2Sv2 << false
                                        << QStringList{QStringLiteral("Line: Line voltage|Power usage"),
                                                       device + QStringLiteral("|Major SMPS"), env};
}

// No reading is set here, so the layout has to follow from the family and the fitted options
// alone.
void TestHwDiagnostics::layout()
{
    QFETCH(TwProductFamilyEnum, family);
    QFETCH(bool, vhfPass);
    QFETCH(QStringList, layout);
    DeviceState s;
    s.family = family;
    // vhfPass is deliberately not the first entry: the option has to be found anywhere in the
    // list. In the other case the list keeps its default.
    if (vhfPass)
        s.unit.identity.fittedOptions = {TwFittedOptions::poeCtrl, TwFittedOptions::vhfPass};
    QCOMPARE(layoutOf(hwDiagnosticsSections(s)), layout);
}

// The sign of the current goes into the arrow and its size into the value, so the value column
// holds no minus sign.
void TestHwDiagnostics::passCurrent_data()
{
    QTest::addColumn<OptReal>("current");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    // -0.1234 loses its sign and is rounded to three decimals, giving 0.123; the arrow to the
    // right tells that it was negative.
    QTest::newRow("negative") << OptReal(-0.1234) << "0.123" << QStringLiteral("A\u2192");
    QTest::newRow("positive") << OptReal(0.1234) << "0.123" << QStringLiteral("A\u2190");
    // Zero goes with the positive side: the arrow turns only for values below zero.
    QTest::newRow("zero") << OptReal(0.0) << "0.000" << QStringLiteral("A\u2190");
    // An absent reading becomes "-", but the row keeps its unit and the arrow of the positive
    // side.
    QTest::newRow("absent") << OptReal() << "-" << QStringLiteral("A\u2190");
}

void TestHwDiagnostics::passCurrent()
{
    QFETCH(OptReal, current);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    DeviceState s;
    // The family matters: the tk2Sv2 layout has no Pass current row, and findRow() would return
    // null for it.
    s.family = TwProductFamilyEnum::bda;
    s.unit.rails.passCurrent = current;
    const auto sections = hwDiagnosticsSections(s);
    const InfoRow *row = findRow(sections, QStringLiteral("Pass current"));
    QVERIFY(row);
    QCOMPARE(row->value, value);
    // The row's unit is optional, and QCOMPARE wants the same type on both sides, hence the
    // wrapped expectation.
    QCOMPARE(row->unit, std::optional<QString>(unit));
}

// Power usage is line voltage times supply current, with two decimals: 48.0 V × 0.25 A = 12.00 W.
// When either factor is absent the result is "-", not 0.00, so a missing reading can't pass for a
// unit that draws nothing.
void TestHwDiagnostics::powerUsage_data()
{
    QTest::addColumn<OptReal>("voltage");
    QTest::addColumn<OptReal>("supplyCurrent");
    QTest::addColumn<QString>("value");
    QTest::newRow("both") << OptReal(48.0) << OptReal(0.25) << "12.00";
    QTest::newRow("no supply current") << OptReal(48.0) << OptReal() << "-";
    QTest::newRow("no voltage") << OptReal() << OptReal(0.25) << "-";
}

void TestHwDiagnostics::powerUsage()
{
    QFETCH(OptReal, voltage);
    QFETCH(OptReal, supplyCurrent);
    QFETCH(QString, value);
    DeviceState s;
    s.family = TwProductFamilyEnum::bda;
    s.unit.rails.lineVoltage = voltage;
    s.unit.rails.supplyCurrent = supplyCurrent;
    s.unit.rails.passCurrent = 1.0; // present, and no part of the power usage
    const auto sections = hwDiagnosticsSections(s);
    const InfoRow *row = findRow(sections, QStringLiteral("Power usage"));
    QVERIFY(row);
    QCOMPARE(row->value, value);
    // The unit is expected in the rows without a value as well: W stays beside the "-".
    QCOMPARE(row->unit, std::optional<QString>(QStringLiteral("W")));
}

// Gives nearly every reading a value of its own and compares the complete list of cells in screen
// order, so two rows that swapped their sources would show up.
void TestHwDiagnostics::readingsAndUnits()
{
    DeviceState s;
    s.family = TwProductFamilyEnum::bda;
    s.unit.identity.fittedOptions = {TwFittedOptions::vhfPass};
    // A reference, not a copy: the assignments below have to land in the state that is passed on.
    SupplyRails &r = s.unit.rails;
    r.lineVoltage = 24.0;
    r.uplinkLnaVoltage = 5.0;
    r.uplinkPaVoltage = 5.1;
    r.uplinkSubsystemCurrent = 0.2;
    // The powers are set as readings of their own, with numbers that fit the rails: 5.1 V × 0.2 A
    // = 1.02 W, and below 4.8 V × 0.25 A = 1.2 W.
    r.uplinkPower = 1.02;
    r.downlinkLnaVoltage = 4.9;
    r.downlinkPaVoltage = 4.8;
    r.downlinkSubsystemCurrent = 0.25;
    r.downlinkPower = 1.2;
    r.radioVoltage = 4.75;
    r.supplyCurrent = 0.5;
    r.mcuVoltage = 3.3;
    r.minorSmpsVoltage = 3.6;
    s.unit.environment.temperature = 21.04;
    // Humidity is taken as a percentage already: 0.5 is shown as "0.5 %", not scaled to 50 %.
    s.unit.environment.humidity = 0.5;

    QStringList got;
    const auto sections = hwDiagnosticsSections(s);
    for (const auto &section : sections)
        for (const auto &row : section.rows)
            got.append(row.value + QLatin1Char(' ') + row.unit.value_or(QStringLiteral("<none>")));
    // Voltages and powers have two decimals, currents three, temperature and humidity one, so
    // 21.04 becomes 21.0. The 12.00 W is 24.0 V × 0.5 A. The pass current was left unset above,
    // hence its "-".
    const QStringList expected{"24.00 V",      "12.00 W", "- A\u2190",                     // Line
                               "5.00 V",       "5.10 V",  "0.200 A",   "1.02 W",           // uplink
                               "4.90 V",       "4.80 V",  "0.250 A",   "1.20 W", "4.75 V", // downlink, radio
                               "0.500 A",      "3.30 V",  "3.60 V",                        // device rails
                               "21.0 \u00B0C", "0.5 %"};                                   // environment
    QCOMPARE(got, expected);
    // The indent belongs to the section: the last one, Environment, is set in by 8, the first one
    // not at all.
    QCOMPARE(sections.back().indent, 8);
    QCOMPARE(sections.front().indent, 0);
}

void TestHwDiagnostics::presenterRebuilds()
{
    DeviceState s;
    s.family = TwProductFamilyEnum::tk2Sv2;
    HwDiagnosticsPresenter p;
    // The presenter is given the state's address, so the state is declared first and outlives it.
    p.setDevice(&s);
    // Line, Device Rails and Environment: no vhfPass yet, so no RF Rails.
    QCOMPARE(p.sections().size(), 3);
    s.unit.identity.fittedOptions = {TwFittedOptions::vhfPass};
    s.unit.rails.radioVoltage = 5.0;
    // The fields above are plain assignments, so the change is announced by hand once both are
    // set; the fourth section and the new voltage have to appear together.
    s.notify();
    const QVariantList sections = p.sections();
    QCOMPARE(sections.size(), 4);
    // RF Rails comes in between Line and Device Rails, hence index 1. For this family its first
    // row is Radio.
    const QVariantMap rf = sections[1].toMap();
    QCOMPARE(rf.value(QStringLiteral("title")).toString(), QStringLiteral("RF Rails"));
    const QVariantMap radio = rf.value(QStringLiteral("rows")).toList().value(0).toMap();
    QCOMPARE(radio.value(QStringLiteral("label")).toString(), QStringLiteral("Radio"));
    QCOMPARE(radio.value(QStringLiteral("value")).toString(), QStringLiteral("5.00"));
    QCOMPARE(radio.value(QStringLiteral("unit")).toString(), QStringLiteral("V"));
}

// Each family's screen for a unit whose registers hold the words of unitwords.h, written from
// what the words mean: "Section: label=value unit" per row.
void TestHwDiagnostics::everyRowFromTheUnitsWords_data()
{
    // Expected texts run through decoding and formatting together, unlike the tests above, which
    // set the decoded fields directly.
    QTest::addColumn<TwProductFamilyEnum>("family");
    QTest::addColumn<QStringList>("rows");
    // 48.17 V × 0.642 A = 30.925 W.
    const QStringList amplifier{"Line: Line voltage=48.17 V",
                                "Line: Power usage=30.93 W",
                                QString::fromUtf8("Line: Pass current=2.345 A\u2192"),
                                "RF Rails: Uplink LNA=4.87 V",
                                "RF Rails: Uplink PA=4.94 V",
                                "RF Rails: Uplink subsystem=0.153 A",
                                "RF Rails: =0.76 W",
                                "RF Rails: Downlink LNA=4.98 V",
                                "RF Rails: Downlink PA=5.03 V",
                                "RF Rails: Downlink subsystem=0.187 A",
                                "RF Rails: =0.94 W",
                                "RF Rails: Radio=5.12 V",
                                "Device Rails: Supply current=0.642 A",
                                "Device Rails: MCU=3.31 V",
                                "Device Rails: Minor SMPS=3.62 V",
                                QString::fromUtf8("Environment: Board temperature=-12.5 \u00B0C"),
                                "Environment: Board humidity=45.7 %"};
    QTest::newRow("bda") << TwProductFamilyEnum::bda << amplifier;
    QTest::newRow("mx2") << TwProductFamilyEnum::mx2 << amplifier;
    // The same readings as for the amplifiers, less the rows this family does not show and with
    // Major SMPS added.
    QTest::newRow("tk2Sv2") << TwProductFamilyEnum::tk2Sv2
                            << QStringList{"Line: Line voltage=48.17 V",
                                           "Line: Power usage=30.93 W",
                                           "RF Rails: Radio=5.12 V",
                                           "Device Rails: Supply current=0.642 A",
                                           "Device Rails: MCU=3.31 V",
                                           "Device Rails: Minor SMPS=3.62 V",
                                           "Device Rails: Major SMPS=5.88 V",
                                           QString::fromUtf8("Environment: Board temperature=-12.5 \u00B0C"),
                                           "Environment: Board humidity=45.7 %"};
}

void TestHwDiagnostics::everyRowFromTheUnitsWords()
{
    QFETCH(TwProductFamilyEnum, family);
    DeviceState state;
    // The fitted options have to come out of the decoded words too: the expected RF Rails rows
    // appear only when vhfPass is among them.
    unitwords::decodeAll(family, state);
    QStringList rows;
    for (const InfoSectionView &section : hwDiagnosticsSections(state)) {
        for (const InfoRow &row : section.rows)
            rows << section.title + QStringLiteral(": ") + row.label + QLatin1Char('=') + row.value + QLatin1Char(' ')
                        + row.unit.value_or(QString());
    }
    // QTEST compares the variable with the table's column called "rows". A QFETCH of that column
    // would declare a second variable of the same name.
    QTEST(rows, "rows");
}

// No window or font is needed, so the test runs without a GUI application. The moc file has to be
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHwDiagnostics)
#include "test_hwdiagnostics.moc"
