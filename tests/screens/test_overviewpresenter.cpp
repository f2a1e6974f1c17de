// What the Overview shows: banners and their precedence, identity and line texts, the two
// cards, the RF power gauge and the bands and styles it keeps in the histories.

#include "screens/gauges.h"
#include "screens/overviewpresenter.h"
#include "screens/screencolours.h"
#include "support/unitwords.h"

#include <QSignalSpy>
#include <QTest>

using OptReal = std::optional<double>;
using OptBool = std::optional<bool>;
using OptText = std::optional<QString>;
using Thresholds = std::array<OptReal, 4>;
using Bars = QList<std::pair<double, QColor>>;
Q_DECLARE_METATYPE(OptReal)
Q_DECLARE_METATYPE(OptBool)
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(Thresholds)
Q_DECLARE_METATYPE(Bars)
Q_DECLARE_METATYPE(TwProductFamilyEnum)
Q_DECLARE_METATYPE(TwNbNetworkState)
Q_DECLARE_METATYPE(TwGainCtrlAlgorithmEnum)
Q_DECLARE_METATYPE(TwGainCtrlSwPosEnum)

namespace {

const Thresholds kNoThresholds{};
const Thresholds kDemoThresholds{-1.5, 2.5, 5.5, 9.0};

RfPowerThresholds thresholdsOf(const Thresholds &t)
{
    return {t[0], t[1], t[2], t[3]};
}

// A line amplifier with the VHF option, everything else as a fresh record leaves it.
void makeCoaxer(DeviceState &s)
{
    s.family = TwProductFamilyEnum::bda;
    s.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
    s.unit.identity.auxBoardType = TwAuxBrdType::led;
    s.unit.identity.fittedOptions = {TwFittedOptions::vhfPass};
}

} // namespace

class TestOverviewPresenter : public QObject
{
    Q_OBJECT
private slots:
    void alarmBanner_data();
    void alarmBanner();
    void firmwareBanner_data();
    void firmwareBanner();
    void title_data();
    void title();
    void uptime_data();
    void uptime();
    void lineRow_data();
    void lineRow();
    void cards_data();
    void cards();
    void amplifierStatusAndMode_data();
    void amplifierStatusAndMode();
    void vhfStatus_data();
    void vhfStatus();
    void rfPowerBars_data();
    void rfPowerBars();
    void bandsAndStylesKeptInHistories_data();
    void bandsAndStylesKeptInHistories();
    void presenterFollowsRecord();
    void beaconMarker();
    void everyTextFromTheUnitsWords_data();
    void everyTextFromTheUnitsWords();
};

void TestOverviewPresenter::alarmBanner_data()
{
    QTest::addColumn<OptBool>("critical");
    QTest::addColumn<OptBool>("major");
    QTest::addColumn<OptBool>("minor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // White on red is given; on orange and amber only dark text reads.
    QTest::addColumn<QColor>("textColour");
    const OptBool absent;
    QTest::newRow("nothing read") << absent << absent << absent << QString() << QColor() << QColor();
    QTest::newRow("all clear") << OptBool(false) << OptBool(false) << OptBool(false) << QString() << QColor()
                               << QColor();
    QTest::newRow("minor") << absent << absent << OptBool(true) << "A minor alarm has been detected"
                           << ScreenColour::amber << ScreenColour::black;
    QTest::newRow("major over minor") << OptBool(false) << OptBool(true) << OptBool(true)
                                      << "A major alarm has been detected" << ScreenColour::orange
                                      << ScreenColour::black;
    QTest::newRow("critical over minor") << OptBool(true) << OptBool(false) << OptBool(true)
                                         << "A critical alarm has been detected" << ScreenColour::red
                                         << ScreenColour::white;
    QTest::newRow("critical over all") << OptBool(true) << OptBool(true) << OptBool(true)
                                       << "A critical alarm has been detected" << ScreenColour::red
                                       << ScreenColour::white;
}

void TestOverviewPresenter::alarmBanner()
{
    QFETCH(OptBool, critical);
    QFETCH(OptBool, major);
    QFETCH(OptBool, minor);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QColor, textColour);
    DeviceState s;
    s.unit.alarms.criticalPresent = critical;
    s.unit.alarms.majorPresent = major;
    s.unit.alarms.minorPresent = minor;
    const OverviewView v = overviewView(s);
    QCOMPARE(v.alarmBanner.has_value(), !text.isEmpty());
    if (v.alarmBanner) {
        QCOMPARE(v.alarmBanner->text, text);
        QCOMPARE(v.alarmBanner->background, colour);
        QCOMPARE(v.alarmBanner->foreground, textColour);
        QCOMPARE(v.alarmBanner->targetTab, 4);
    }
}

void TestOverviewPresenter::firmwareBanner_data()
{
    QTest::addColumn<OptText>("unitVersion");
    QTest::addColumn<OptText>("shippedVersion"); // absent: no image loaded
    QTest::addColumn<bool>("banner");
    QTest::newRow("same version") << OptText("1.0.0") << OptText("1.0.0") << false;
    QTest::newRow("unit newer") << OptText("2.10.0") << OptText("2.3.4") << false;
    QTest::newRow("unit older") << OptText("2.3.4") << OptText("2.10.0") << true;
    QTest::newRow("unit version absent") << OptText() << OptText("1.0.0") << true;
    QTest::newRow("no shipped image") << OptText("1.0.0") << OptText() << true;
    QTest::newRow("unit version unreadable") << OptText("beta") << OptText("1.0.0") << true;
    QTest::newRow("shipped version unreadable") << OptText("1.0.0") << OptText("1.0") << true;
}

void TestOverviewPresenter::firmwareBanner()
{
    QFETCH(OptText, unitVersion);
    QFETCH(OptText, shippedVersion);
    QFETCH(bool, banner);
    DeviceState s;
    s.unit.identity.firmwareVersion = unitVersion;
    if (shippedVersion) {
        FirmwareImageInfo info;
        info.version = *shippedVersion;
        s.firmware.imageInfo = info;
    }
    const OverviewView v = overviewView(s);
    QCOMPARE(v.firmwareBanner.has_value(), banner);
    if (banner) {
        QCOMPARE(v.firmwareBanner->text, QStringLiteral("FW upgrade available"));
        QCOMPARE(v.firmwareBanner->background, ScreenColour::blue);
        QCOMPARE(v.firmwareBanner->targetTab, 9);
    }
}

void TestOverviewPresenter::title_data()
{
    QTest::addColumn<OptText>("deviceName");
    QTest::addColumn<bool>("idRead");
    QTest::addColumn<QString>("title");
    QTest::newRow("device name") << OptText("Hall 3") << true << "Hall 3";
    QTest::newRow("empty name: unique ID") << OptText("") << true << "01-02-AB-CD-EF";
    QTest::newRow("absent name: unique ID") << OptText() << true << "01-02-AB-CD-EF";
    QTest::newRow("unique ID not read") << OptText() << false << "-";
}

void TestOverviewPresenter::title()
{
    QFETCH(OptText, deviceName);
    QFETCH(bool, idRead);
    QFETCH(QString, title);
    DeviceState s;
    s.unit.identity.deviceName = deviceName;
    if (idRead)
        s.unit.identity.uniqueId = {1, 2, 171, 205, 239, 16};
    QCOMPARE(overviewView(s).title, title);
}

void TestOverviewPresenter::uptime_data()
{
    QTest::addColumn<std::optional<qint64>>("uptime");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << std::optional<qint64>() << "Uptime: -";
    QTest::newRow("2h 5m 7s") << std::optional<qint64>(7507) << "Uptime: 2h 05m 07s";
    QTest::newRow("42 s") << std::optional<qint64>(42) << "Uptime:   42s";
}

void TestOverviewPresenter::uptime()
{
    QFETCH(std::optional<qint64>, uptime);
    QFETCH(QString, text);
    DeviceState s;
    s.unit.uptime = uptime;
    QCOMPARE(overviewView(s).uptimeText, text);
}

void TestOverviewPresenter::lineRow_data()
{
    QTest::addColumn<TwProductFamilyEnum>("family");
    QTest::addColumn<OptReal>("voltage");
    QTest::addColumn<OptReal>("current");
    QTest::addColumn<QString>("voltageText");
    QTest::addColumn<QString>("currentText"); // empty: no current and no arrow
    QTest::addColumn<QString>("arrow");
    const auto bda = TwProductFamilyEnum::bda;
    QTest::newRow("negative current") << bda << OptReal(48.04) << OptReal(-0.125) << "Line:   48.0 V"
                                      << "  0.125 A"
                                      << "arrow-right";
    QTest::newRow("positive current") << bda << OptReal(47.0) << OptReal(0.5) << "Line:   47.0 V"
                                      << "  0.500 A"
                                      << "arrow-left";
    QTest::newRow("zero current") << bda << OptReal(47.0) << OptReal(0.0) << "Line:   47.0 V"
                                  << "  0.000 A"
                                  << "arrow-right";
    QTest::newRow("nothing read") << bda << OptReal() << OptReal() << "Line:   - V"
                                  << "  - A"
                                  << "arrow-right";
    QTest::newRow("mx2 shows the current")
        << TwProductFamilyEnum::mx2 << OptReal(40.0) << OptReal(1.0) << "Line:   40.0 V"
        << "  1.000 A"
        << "arrow-left";
    QTest::newRow("tk2Sv2: voltage only")
        << TwProductFamilyEnum::tk2Sv2 << OptReal(40.0) << OptReal(1.0) << "Line:   40.0 V" << QString() << QString();
}

void TestOverviewPresenter::lineRow()
{
    QFETCH(TwProductFamilyEnum, family);
    QFETCH(OptReal, voltage);
    QFETCH(OptReal, current);
    QFETCH(QString, voltageText);
    QFETCH(QString, currentText);
    QFETCH(QString, arrow);
    DeviceState s;
    s.family = family;
    s.unit.rails.lineVoltage = voltage;
    s.unit.rails.passCurrent = current;
    const OverviewView v = overviewView(s);
    QCOMPARE(v.lineVoltageText, voltageText);
    QCOMPARE(v.showLineCurrent, !currentText.isEmpty());
    if (v.showLineCurrent) {
        QCOMPARE(v.lineCurrentText, currentText);
        QCOMPARE(v.lineCurrentArrow, arrow);
    }
}

void TestOverviewPresenter::cards_data()
{
    QTest::addColumn<TwProductFamilyEnum>("family");
    QTest::addColumn<bool>("vhfPass");
    QTest::addColumn<bool>("amplifier");
    QTest::addColumn<bool>("vhf");
    QTest::newRow("bda with VHF") << TwProductFamilyEnum::bda << true << true << true;
    QTest::newRow("mx2 without VHF") << TwProductFamilyEnum::mx2 << false << true << false;
    QTest::newRow("tk2Sv2 with VHF") << TwProductFamilyEnum::tk2Sv2 << true << false << true;
    QTest::newRow("unknown family") << TwProductFamilyEnum::unknown << false << false << false;
}

void TestOverviewPresenter::cards()
{
    QFETCH(TwProductFamilyEnum, family);
    QFETCH(bool, vhfPass);
    QFETCH(bool, amplifier);
    QFETCH(bool, vhf);
    DeviceState s;
    s.family = family;
    if (vhfPass)
        s.unit.identity.fittedOptions = {TwFittedOptions::poeCtrl, TwFittedOptions::vhfPass};
    const OverviewView v = overviewView(s);
    QCOMPARE(v.showAmplifier, amplifier);
    QCOMPARE(v.showVhf, vhf);
}

void TestOverviewPresenter::amplifierStatusAndMode_data()
{
    using A = TwGainCtrlAlgorithmEnum;
    using P = TwGainCtrlSwPosEnum;
    QTest::addColumn<A>("algorithm");
    QTest::addColumn<P>("position");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("mode");
    QTest::newRow("pilot fallback") << A::pilot << P::auto_ << "PXC & PILOT NOT FOUND"
                                    << "Pilot (fallback)";
    QTest::newRow("pilot by switch") << A::pilot << P::pilot << "PILOT NOT FOUND"
                                     << "Pilot";
    QTest::newRow("auto") << A::auto_ << P::auto_ << "PXC NOT FOUND"
                          << "Auto";
    QTest::newRow("manual") << A::manual << P::manual << "MANUAL"
                            << "Manual";
    QTest::newRow("shutdown") << A::shutdown << P::auto_ << "-"
                              << "Shutdown";
    QTest::newRow("unknown") << A::unknown << P::unknown << "-"
                             << "Unknown";
}

void TestOverviewPresenter::amplifierStatusAndMode()
{
    QFETCH(TwGainCtrlAlgorithmEnum, algorithm);
    QFETCH(TwGainCtrlSwPosEnum, position);
    QFETCH(QString, chip);
    QFETCH(QString, mode);
    DeviceState s;
    makeCoaxer(s);
    s.amplifier.gainControl.algorithm = algorithm;
    s.amplifier.gainControl.switchPosition = position;
    s.amplifier.gainControl.agcState = TwGainCtrlAgcStateEnum::signalMissing;
    const OverviewView v = overviewView(s);
    QCOMPARE(v.gainChip.text, chip);
    QCOMPARE(v.modeText, mode);
}

void TestOverviewPresenter::vhfStatus_data()
{
    QTest::addColumn<OptBool>("pilot");
    QTest::addColumn<OptBool>("connected");
    QTest::addColumn<TwNbNetworkState>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("beaconGauge");
    using N = TwNbNetworkState;
    const OptBool no(false), yes(true), absent;
    QTest::newRow("pilot first") << yes << yes << N::tracking << "UPLINK PILOT" << ScreenColour::blue << true;
    QTest::newRow("connected") << no << yes << N::syncing << "CONNECTED" << ScreenColour::green << false;
    QTest::newRow("syncing") << no << no << N::syncing << "SYNCING" << ScreenColour::orange << false;
    QTest::newRow("scanning") << absent << absent << N::scanning << "PXC NOT FOUND" << ScreenColour::orange << false;
    QTest::newRow("tracking") << no << no << N::tracking << "PXC FOUND" << ScreenColour::green << true;
    QTest::newRow("idle") << no << no << N::idle << "INACTIVE" << ScreenColour::grey << false;
    QTest::newRow("nothing read") << absent << absent << N::unknown << "UNKNOWN" << ScreenColour::grey << false;
}

void TestOverviewPresenter::vhfStatus()
{
    QFETCH(OptBool, pilot);
    QFETCH(OptBool, connected);
    QFETCH(TwNbNetworkState, state);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, beaconGauge);
    DeviceState s;
    makeCoaxer(s);
    s.network.vhf.pilotEnabled = pilot;
    s.network.vhf.connected = connected;
    s.network.vhf.networkState = state;
    const OverviewView v = overviewView(s);
    QCOMPARE(v.vhfChip.text, text);
    QCOMPARE(v.vhfChip.colour, colour);
    QCOMPARE(v.showBeaconGauge, beaconGauge);
}

void TestOverviewPresenter::rfPowerBars_data()
{
    namespace C = ScreenColour;
    QTest::addColumn<Thresholds>("thresholds");
    QTest::addColumn<OptReal>("power");
    QTest::addColumn<Bars>("bars"); // (end, colour) in drawing order

    QTest::newRow("default zones, 7.0") << kNoThresholds << OptReal(7.0)
                                        << Bars{{7.0, C::red},
                                                {7.0, C::orange},
                                                {5.5, C::green},
                                                {-1.5, C::lightYellow}};
    QTest::newRow("thresholds, above the scale drawn at 10")
        << kDemoThresholds << OptReal(12.0)
        << Bars{{10.0, C::red}, {9.0, C::orange}, {5.5, C::green}, {-1.5, C::lightYellow}};
    QTest::newRow("own thresholds") << Thresholds{0.0, 1.0, 3.0, 6.0} << OptReal(4.0)
                                    << Bars{{4.0, C::red}, {4.0, C::orange}, {3.0, C::green}, {0.0, C::lightYellow}};
    QTest::newRow("one threshold missing: default zones")
        << Thresholds{0.0, std::nullopt, 3.0, 6.0} << OptReal(10.0)
        << Bars{{10.0, C::red}, {9.0, C::orange}, {5.5, C::green}, {-1.5, C::lightYellow}};
    QTest::newRow("low power: every bar ends at it")
        << kDemoThresholds << OptReal(-3.0)
        << Bars{{-3.0, C::red}, {-3.0, C::orange}, {-3.0, C::green}, {-3.0, C::lightYellow}};
    QTest::newRow("thresholds outside the scale are limited to it")
        << Thresholds{-20.0, 0.0, 15.0, 30.0} << OptReal(8.0)
        << Bars{{8.0, C::red}, {8.0, C::orange}, {8.0, C::green}, {-5.0, C::lightYellow}};
    QTest::newRow("absent power: empty bar") << kDemoThresholds << OptReal() << Bars{{-5.0, C::blueAccent}};
    QTest::newRow("below the scale: empty bar") << kNoThresholds << OptReal(-6.0) << Bars{{-5.0, C::blueAccent}};
}

void TestOverviewPresenter::rfPowerBars()
{
    QFETCH(Thresholds, thresholds);
    QFETCH(OptReal, power);
    QFETCH(Bars, bars);
    Bars got;
    for (const GaugeBar &b : ::rfPowerBars(power, thresholdsOf(thresholds)))
        got.append({b.end, b.colour});
    QCOMPARE(got, bars);
}

void TestOverviewPresenter::bandsAndStylesKeptInHistories_data()
{
    QTest::addColumn<Thresholds>("thresholds");
    QTest::addColumn<QList<QPointF>>("bands"); // green, orange, red as (from, to)
    QTest::newRow("from the thresholds") << Thresholds{0.0, 1.0, 3.0, 6.0} << QList<QPointF>{{0, 3}, {3, 6}, {6, 11}};
    QTest::newRow("defaults without thresholds") << kNoThresholds << QList<QPointF>{{-1.5, 5.5}, {5.5, 9}, {9, 11}};
}

void TestOverviewPresenter::bandsAndStylesKeptInHistories()
{
    QFETCH(Thresholds, thresholds);
    QFETCH(QList<QPointF>, bands);
    DeviceState s;
    makeCoaxer(s);
    s.amplifier.thresholds = thresholdsOf(thresholds);
    applyOverviewHistoryStyles(s);

    const auto &set = s.rfPowerHistory.bands();
    QCOMPARE(set.size(), std::size_t(3));
    const QColor colours[] = {ScreenColour::green, ScreenColour::orange, ScreenColour::red};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QPointF(set[i].from, set[i].to), bands[i]);
        QCOMPARE(fromArgb(set[i].colour).rgb(), colours[i].rgb());
        // 30 %, to the 8 bits per channel the charts keep and draw.
        QVERIFY(qAbs(fromArgb(set[i].colour).alphaF() - 0.3f) < 0.5f / 255);
    }

    QCOMPARE(s.gainHistory.colourOrder(), (std::vector<QString>{kDownlinkSeries, kUplinkSeries}));
    QCOMPARE(s.gainHistory.colour(kDownlinkSeries), std::optional(argb(ScreenColour::red)));
    QCOMPARE(s.gainHistory.width(kDownlinkSeries), 3.0);
    QCOMPARE(s.gainHistory.colour(kUplinkSeries), std::optional(argb(ScreenColour::cyan)));
    QCOMPARE(s.gainHistory.width(kUplinkSeries), 2.0);
}

void TestOverviewPresenter::presenterFollowsRecord()
{
    DeviceState s;
    makeCoaxer(s);
    OverviewPresenter p;
    QSignalSpy changed(&p, &ScreenPresenter::changed);
    p.setDevice(&s);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!p.alarmBannerVisible());
    QCOMPARE(p.gainChart()->legend().size(), 2);

    // Selecting the tab empties the histories' styles; the next notification restores them.
    s.gainHistory.clear();
    s.unit.alarms.majorPresent = true;
    s.notify();
    QCOMPARE(changed.size(), 2);
    QVERIFY(p.alarmBannerVisible());
    QCOMPARE(p.alarmBannerText(), QStringLiteral("A major alarm has been detected"));
    QCOMPARE(p.gainChart()->legend().size(), 2);

    p.setDevice(nullptr);
    s.notify();
    QCOMPARE(changed.size(), 2);
}

void TestOverviewPresenter::beaconMarker()
{
    DeviceState s;
    makeCoaxer(s);
    OverviewPresenter p;
    p.setDevice(&s);
    QVERIFY(!p.beaconMarkerVisible());
    QCOMPARE(p.beaconFraction(), 1.0); // parked at 0, transparent

    s.network.vhf.beaconInputLevel = -25.0;
    s.notify();
    QVERIFY(p.beaconMarkerVisible());
    QCOMPARE(p.beaconFraction(), 0.5);

    s.network.vhf.beaconInputLevel = -70.0;
    s.notify();
    QCOMPARE(p.beaconFraction(), 0.0);

    QStringList labels;
    for (const QVariant &l : p.beaconLabels())
        labels.append(l.toMap().value(QStringLiteral("text")).toString());
    QCOMPARE(labels, (QStringList{"-50", "-40", "-30", "-20", "-10", "0"}));
    labels.clear();
    for (const QVariant &l : p.rfPowerLabels())
        labels.append(l.toMap().value(QStringLiteral("text")).toString());
    QCOMPARE(labels, (QStringList{"-5", "0", "5", "10"}));
}

// The page of a unit whose registers hold the words of unitwords.h, written from what the
// words mean.
void TestOverviewPresenter::everyTextFromTheUnitsWords_data()
{
    QTest::addColumn<TwProductFamilyEnum>("family");
    QTest::addColumn<bool>("nameless");
    QTest::addColumn<QStringList>("texts");
    // Output power 14.2 dBm against T1 -8.0, T3 6.0, T4 9.5: red to 10 (the top), orange to
    // 9.5, green to 6.0, light yellow to -8.0 held at the gauge's -5.
    const QString bars = QStringLiteral("bars 10 #f44336, 9.5 #ff9800, 6 #4caf50, -5 #fff59d");
    const QString amplifier = QStringLiteral("amplifier LOCKED  #4caf50, mode Auto");
    const QString vhf = QStringLiteral("vhf UPLINK PILOT #2196f3, beacon -47.3");
    QTest::newRow("bda") << TwProductFamilyEnum::bda << false
                         << QStringList{"critical banner",
                                        "Tunnel_A_bay_3",
                                        "Coaxer",
                                        "Uptime: 1d, 3h 46m 40s",
                                        "Line:   48.2 V",
                                        "  2.345 A arrow-right",
                                        amplifier,
                                        bars,
                                        vhf};
    QTest::newRow("mx2") << TwProductFamilyEnum::mx2 << false
                         << QStringList{"critical banner",
                                        "Shaft_4_level_2",
                                        "Coaxer2",
                                        "Uptime: 1d, 3h 46m 40s",
                                        "Line:   48.2 V",
                                        "  2.345 A arrow-right",
                                        amplifier,
                                        bars,
                                        vhf};
    QTest::newRow("tk2Sv2") << TwProductFamilyEnum::tk2Sv2 << false
                            << QStringList{"critical banner",        "Platform_2_north", "FourWay2",
                                           "Uptime: 1d, 3h 46m 40s", "Line:   48.2 V",   vhf};
    QTest::newRow("bda without a name: the unique ID") << TwProductFamilyEnum::bda << true
                                                       << QStringList{"critical banner",
                                                                      "3C-71-BF-12-4A",
                                                                      "Coaxer",
                                                                      "Uptime: 1d, 3h 46m 40s",
                                                                      "Line:   48.2 V",
                                                                      "  2.345 A arrow-right",
                                                                      amplifier,
                                                                      bars,
                                                                      vhf};
}

void TestOverviewPresenter::everyTextFromTheUnitsWords()
{
    QFETCH(TwProductFamilyEnum, family);
    QFETCH(bool, nameless);
    unitwords::UnitWords words = unitwords::unitWords(family);
    if (nameless)
        std::fill(words.deviceName.begin() + 3, words.deviceName.end(), 0);
    DeviceState state;
    unitwords::decodeAll(words, state);
    const OverviewView v = overviewView(state);
    QStringList texts;
    if (v.alarmBanner && v.alarmBanner->text == QLatin1String("A critical alarm has been detected"))
        texts << QStringLiteral("critical banner");
    texts << v.title << v.productName << v.uptimeText << v.lineVoltageText;
    if (v.showLineCurrent)
        texts << v.lineCurrentText + QLatin1Char(' ') + v.lineCurrentArrow;
    if (v.showAmplifier) {
        texts << QStringLiteral("amplifier %1 %2, mode %3").arg(v.gainChip.text, v.gainChip.colour.name(), v.modeText);
        QStringList bars;
        for (const GaugeBar &bar : v.rfPowerBars)
            bars << QString::number(bar.end) + QLatin1Char(' ') + bar.colour.name();
        texts << QStringLiteral("bars ") + bars.join(QStringLiteral(", "));
    }
    if (v.showVhf) {
        texts << QStringLiteral("vhf %1 %2, beacon %3")
                     .arg(v.vhfChip.text, v.vhfChip.colour.name(),
                          v.showBeaconGauge && v.beaconLevel ? QString::number(*v.beaconLevel)
                                                             : QStringLiteral("none"));
    }
    QTEST(texts, "texts");
}

QTEST_GUILESS_MAIN(TestOverviewPresenter)
#include "test_overviewpresenter.moc"
