// What the Overview shows: banners and their precedence, identity and line texts, the two
// cards, the RF power gauge and the bands and styles it keeps in the histories.

#include "screens/gauges.h"
#include "screens/overviewpresenter.h"
#include "screens/screencolours.h"
#include "support/unitwords.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using OptReal = std::optional<double>;
using OptBool = std::optional<bool>;
using OptText = std::optional<QString>;
using Thresholds = std::array<OptReal, 4>;
using Bars = QList<std::pair<double, QColor>>;
using Setup = std::function<void(DeviceState &)>;
// Qt Test keeps table cells in QVariant, so each column type must be known to the meta-type
// system. The aliases are needed here because a macro would split a type such as
// std::array<OptReal, 4> at its comma.
Q_DECLARE_METATYPE(OptReal)
Q_DECLARE_METATYPE(Thresholds)
Q_DECLARE_METATYPE(Bars)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(TwProductFamilyEnum)

namespace {

// Four absent values, which is how a record looks before the thresholds have been read.
const Thresholds kNoThresholds{};
// The first, third and fourth values equal the default zone limits expected further down, so rows
// with these and rows with none share their zone ends.
const Thresholds kDemoThresholds{-1.5, 2.5, 5.5, 9.0};

// Carries the four values over by position, T1 first. An absent one stays absent, which the row
// with one threshold missing depends on.
RfPowerThresholds thresholdsOf(const Thresholds &t)
{
    return {t[0], t[1], t[2], t[3]};
}

// A line amplifier with the VHF option, everything else as a fresh record leaves it.
void makeCoaxer(DeviceState &s)
{
    // The family decides whether the amplifier card is shown, and the fitted option below decides
    // the VHF card, so tests that start from here have both.
    s.family = TwProductFamilyEnum::bda;
    s.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
    s.unit.identity.auxBoardType = TwAuxBrdType::led;
    s.unit.identity.fittedOptions = {TwFittedOptions::vhfPass};
}

} // namespace

// Qt Test finds the private slots through the meta-object and feeds each test from the slot of the
// same name ending in _data. A new test needs no registration, but a misspelt _data name leaves
// its test without rows.
class TestOverviewPresenter : public QObject
{
    Q_OBJECT
private slots:
    void pageShowsTheRecord_data();
    void pageShowsTheRecord();
    void rfPowerBars_data();
    void rfPowerBars();
    void bandsAndStylesKeptInHistories_data();
    void bandsAndStylesKeptInHistories();
    void presenterFollowsRecord();
    void beaconMarker();
    void everyTextFromTheUnitsWords_data();
    void everyTextFromTheUnitsWords();
};

namespace {

// Puts everything a banner is judged by into one text, so that a failed comparison shows all of
// it. The colour is written with its alpha, so a translucent background does not pass for an
// opaque one.
QString bannerLine(const QString &text, const QColor &background, int targetTab)
{
    return QStringLiteral("%1 on %2, to tab %3").arg(text, background.name(QColor::HexArgb)).arg(targetTab);
}

// An alarm banner also names its text colour: white on red is given, on orange and amber only
// dark text reads.
QString alarmBannerLine(const QString &text, const QColor &background, const QColor &foreground, int targetTab)
{
    return bannerLine(text, background, targetTab) + QStringLiteral(", text ") + foreground.name(QColor::HexArgb);
}

// As for the banners, the alpha is part of the text, so a chip with the right hue but another
// opacity fails.
QString chipLine(const QString &text, const QColor &colour)
{
    return text + QLatin1Char(' ') + colour.name(QColor::HexArgb);
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// Every field of the page as one text each, for the rows to name the ones they look at.
QMap<QString, QString> shownFields(const OverviewView &v)
{
    // A part that is not shown gets this word instead of an empty text. A row can then demand its
    // absence, and an empty text on a visible part still counts as a difference.
    const QString none = QStringLiteral("none");
    QMap<QString, QString> f;
    // The banner is optional and is dereferenced only once it is known to be there.
    f[QStringLiteral("alarm banner")] = v.alarmBanner
                                            ? alarmBannerLine(v.alarmBanner->text, v.alarmBanner->background,
                                                              v.alarmBanner->foreground, v.alarmBanner->targetTab)
                                            : none;
    f[QStringLiteral("firmware banner")] = v.firmwareBanner
                                               ? bannerLine(v.firmwareBanner->text, v.firmwareBanner->background,
                                                            v.firmwareBanner->targetTab)
                                               : none;
    f[QStringLiteral("title")] = v.title;
    f[QStringLiteral("uptime")] = v.uptimeText;
    f[QStringLiteral("line voltage")] = v.lineVoltageText;
    // The flag decides and not the text: a current that is filled in but hidden still counts as
    // none. When it is shown, the arrow name is joined on, so magnitude and direction are checked
    // together.
    f[QStringLiteral("line current")] = v.showLineCurrent ? v.lineCurrentText + QLatin1Char(' ') + v.lineCurrentArrow
                                                          : none;
    f[QStringLiteral("amplifier card")] = yesNo(v.showAmplifier);
    f[QStringLiteral("VHF card")] = yesNo(v.showVhf);
    // Only the text is taken here. The colour of this chip is compared in
    // everyTextFromTheUnitsWords.
    f[QStringLiteral("gain chip")] = v.gainChip.text;
    f[QStringLiteral("mode")] = v.modeText;
    f[QStringLiteral("VHF chip")] = chipLine(v.vhfChip.text, v.vhfChip.colour);
    f[QStringLiteral("beacon gauge")] = yesNo(v.showBeaconGauge);
    return f;
}

// Like the other helpers below, this returns a function and not a record: the table stores the
// function, and the test runs it on a fresh DeviceState.
Setup alarmsPresent(OptBool critical, OptBool major, OptBool minor)
{
    // Captured by value because the function runs long after this helper has returned; references
    // to the parameters would dangle by then.
    return [=](DeviceState &s) {
        s.unit.alarms.criticalPresent = critical;
        s.unit.alarms.majorPresent = major;
        s.unit.alarms.minorPresent = minor;
    };
}

// The unit's firmware version and that of the image the tool ships (absent: no image loaded).
Setup versions(OptText unit, OptText shipped)
{
    return [=](DeviceState &s) {
        s.unit.identity.firmwareVersion = unit;
        // The image info is left alone when no version is given, so the row sees a record without
        // an image and not one with an image of empty version.
        if (shipped) {
            FirmwareImageInfo info;
            info.version = *shipped;
            s.firmware.imageInfo = info;
        }
    };
}

Setup named(OptText deviceName, bool uniqueIdRead)
{
    // The ID has six bytes, of which the title shows the first five in hex: 1, 2, 171, 205, 239
    // give 01-02-AB-CD-EF, and the last, 16, does not appear.
    return [=](DeviceState &s) {
        s.unit.identity.deviceName = deviceName;
        if (uniqueIdRead)
            s.unit.identity.uniqueId = {1, 2, 171, 205, 239, 16};
    };
}

Setup upFor(std::optional<qint64> seconds)
{
    return [=](DeviceState &s) { s.unit.uptime = seconds; };
}

Setup lineOf(TwProductFamilyEnum family, OptReal voltage, OptReal current)
{
    return [=](DeviceState &s) {
        s.family = family;
        s.unit.rails.lineVoltage = voltage;
        s.unit.rails.passCurrent = current;
    };
}

// The VHF option is placed second in the list, so the page has to look for it among all the
// options and not just at the first.
Setup fitted(TwProductFamilyEnum family, bool vhfPass)
{
    return [=](DeviceState &s) {
        s.family = family;
        if (vhfPass)
            s.unit.identity.fittedOptions = {TwFittedOptions::poeCtrl, TwFittedOptions::vhfPass};
    };
}

Setup gainControl(TwGainCtrlAlgorithmEnum algorithm, TwGainCtrlSwPosEnum position)
{
    // makeCoaxer comes first because it sets the family that brings up the amplifier card. The AGC
    // state is signalMissing throughout, so the rows differ only in algorithm and switch position.
    return [=](DeviceState &s) {
        makeCoaxer(s);
        s.amplifier.gainControl.algorithm = algorithm;
        s.amplifier.gainControl.switchPosition = position;
        s.amplifier.gainControl.agcState = TwGainCtrlAgcStateEnum::signalMissing;
    };
}

Setup vhfNetwork(OptBool pilot, OptBool connected, TwNbNetworkState state)
{
    // The three inputs are set independently, including combinations that compete, so that the
    // rows can show which one wins.
    return [=](DeviceState &s) {
        makeCoaxer(s);
        s.network.vhf.pilotEnabled = pilot;
        s.network.vhf.connected = connected;
        s.network.vhf.networkState = state;
    };
}

} // namespace

// Each row sets up a record and names the fields it looks at, "field: text".
void TestOverviewPresenter::pageShowsTheRecord_data()
{
    namespace C = ScreenColour;
    // The cells of each row must follow in the order in which the columns are added here, and the
    // names must match those that the test fetches.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("shown");
    // The flags have three states. Absent means not yet read, and the rows below expect it to act
    // like false.
    const OptBool absent;
    const OptBool no(false), yes(true);
    // Builds the one expected line of an alarm row. The target tab is 4 for each severity; only
    // text and colours change.
    const auto alarm = [](const char *text, const QColor &background, const QColor &foreground) {
        return QStringList{QStringLiteral("alarm banner: ")
                           + alarmBannerLine(QString::fromLatin1(text), background, foreground, 4)};
    };
    const QStringList noAlarm{"alarm banner: none"};
    QTest::newRow("alarm: nothing read") << alarmsPresent(absent, absent, absent) << noAlarm;
    QTest::newRow("alarm: all clear") << alarmsPresent(no, no, no) << noAlarm;
    // The two higher severities are absent here and not false, so an unread flag must not hide a
    // lower alarm.
    QTest::newRow("alarm: minor") << alarmsPresent(absent, absent, yes)
                                  << alarm("A minor alarm has been detected", C::amber, C::black);
    QTest::newRow("alarm: major over minor")
        << alarmsPresent(no, yes, yes) << alarm("A major alarm has been detected", C::orange, C::black);
    // Major is false between two raised alarms: the choice goes by severity, and the gap in the
    // middle does not matter.
    QTest::newRow("alarm: critical over minor")
        << alarmsPresent(yes, no, yes) << alarm("A critical alarm has been detected", C::red, C::white);
    QTest::newRow("alarm: critical over all")
        << alarmsPresent(yes, yes, yes) << alarm("A critical alarm has been detected", C::red, C::white);

    // The offer is expected unless both versions can be read and the unit's is at least as new as
    // the shipped one. Each doubtful case therefore shows the banner.
    const QStringList upgrade{QStringLiteral("firmware banner: ")
                              + bannerLine(QStringLiteral("FW upgrade available"), C::blue, 9)};
    const QStringList noUpgrade{"firmware banner: none"};
    QTest::newRow("firmware: same version") << versions(OptText("1.0.0"), OptText("1.0.0")) << noUpgrade;
    // Versions compare number by number: 10 is above 3, so 2.10.0 is the newer one. Compared as
    // text, 2.10.0 would sort before 2.3.4, and both this row and the next would fail.
    QTest::newRow("firmware: unit newer") << versions(OptText("2.10.0"), OptText("2.3.4")) << noUpgrade;
    QTest::newRow("firmware: unit older") << versions(OptText("2.3.4"), OptText("2.10.0")) << upgrade;
    QTest::newRow("firmware: unit version absent") << versions(OptText(), OptText("1.0.0")) << upgrade;
    // With no image loaded there is nothing to compare with, and the banner is still expected.
    QTest::newRow("firmware: no shipped image") << versions(OptText("1.0.0"), OptText()) << upgrade;
    QTest::newRow("firmware: unit version unreadable") << versions(OptText("beta"), OptText("1.0.0")) << upgrade;
    // Two numbers are not enough: 1.0 counts as unreadable and is not completed to 1.0.0, which
    // would equal the unit's version and hide the banner.
    QTest::newRow("firmware: shipped version unreadable") << versions(OptText("1.0.0"), OptText("1.0")) << upgrade;

    // The title is the device name if it has any characters, otherwise the unique ID, otherwise a
    // dash. The four rows walk down that chain.
    QTest::newRow("title: device name") << named(OptText("Hall 3"), true) << QStringList{"title: Hall 3"};
    // An empty name is treated like an absent one; it must not leave the title blank.
    QTest::newRow("title: empty name, unique ID") << named(OptText(""), true) << QStringList{"title: 01-02-AB-CD-EF"};
    QTest::newRow("title: absent name, unique ID") << named(OptText(), true) << QStringList{"title: 01-02-AB-CD-EF"};
    QTest::newRow("title: unique ID not read") << named(OptText(), false) << QStringList{"title: -"};

    QTest::newRow("uptime: absent") << upFor(std::nullopt) << QStringList{"uptime: Uptime: -"};
    // 7507 s is 2 x 3600 + 5 x 60 + 7. Minutes and seconds after a larger unit are padded with a
    // zero.
    QTest::newRow("uptime: 2h 5m 7s") << upFor(7507) << QStringList{"uptime: Uptime: 2h 05m 07s"};
    // Below a minute the larger units are dropped, and the number is padded with spaces, which are
    // part of the expected text.
    QTest::newRow("uptime: 42 s") << upFor(42) << QStringList{"uptime: Uptime:   42s"};

    const auto bda = TwProductFamilyEnum::bda;
    // The sign goes into the arrow and the figure shows the magnitude: -0.125 becomes 0.125 with
    // the arrow to the right. The voltage is rounded to one decimal, 48.04 to 48.0.
    QTest::newRow("line: negative current")
        << lineOf(bda, 48.04, -0.125)
        << QStringList{"line voltage: Line:   48.0 V", "line current:   0.125 A arrow-right"};
    QTest::newRow("line: positive current")
        << lineOf(bda, 47.0, 0.5) << QStringList{"line voltage: Line:   47.0 V", "line current:   0.500 A arrow-left"};
    // Zero takes the same arrow as a negative current; only a value above zero turns it to the
    // left.
    QTest::newRow("line: zero current") << lineOf(
        bda, 47.0, 0.0) << QStringList{"line voltage: Line:   47.0 V", "line current:   0.000 A arrow-right"};
    // Unread values show a dash but keep their unit and place, and the arrow stays in its position
    // for zero.
    QTest::newRow("line: nothing read") << lineOf(bda, OptReal(), OptReal())
                                        << QStringList{"line voltage: Line:   - V", "line current:   - A arrow-right"};
    QTest::newRow("line: mx2 shows the current")
        << lineOf(TwProductFamilyEnum::mx2, 40.0, 1.0)
        << QStringList{"line voltage: Line:   40.0 V", "line current:   1.000 A arrow-left"};
    // The record holds a current of 1.0 here too, so it is the family that hides it and not a lack
    // of data.
    QTest::newRow("line: tk2Sv2, voltage only") << lineOf(TwProductFamilyEnum::tk2Sv2, 40.0, 1.0)
                                                << QStringList{"line voltage: Line:   40.0 V", "line current: none"};

    // The two cards depend on different things: the amplifier card on the family, the VHF card on
    // the fitted option. These rows vary them separately.
    QTest::newRow("cards: bda with VHF") << fitted(bda, true) << QStringList{"amplifier card: yes", "VHF card: yes"};
    QTest::newRow("cards: mx2 without VHF")
        << fitted(TwProductFamilyEnum::mx2, false) << QStringList{"amplifier card: yes", "VHF card: no"};
    QTest::newRow("cards: tk2Sv2 with VHF")
        << fitted(TwProductFamilyEnum::tk2Sv2, true) << QStringList{"amplifier card: no", "VHF card: yes"};
    QTest::newRow("cards: unknown family")
        << fitted(TwProductFamilyEnum::unknown, false) << QStringList{"amplifier card: no", "VHF card: no"};

    using A = TwGainCtrlAlgorithmEnum;
    using P = TwGainCtrlSwPosEnum;
    // The pilot algorithm with the switch on auto means that the unit chose it itself, so the mode
    // says fallback and the chip names both signals as not found. With the switch on pilot, only
    // the pilot is named.
    QTest::newRow("gain: pilot fallback")
        << gainControl(A::pilot, P::auto_) << QStringList{"gain chip: PXC & PILOT NOT FOUND", "mode: Pilot (fallback)"};
    QTest::newRow("gain: pilot by switch")
        << gainControl(A::pilot, P::pilot) << QStringList{"gain chip: PILOT NOT FOUND", "mode: Pilot"};
    QTest::newRow("gain: auto") << gainControl(A::auto_, P::auto_)
                                << QStringList{"gain chip: PXC NOT FOUND", "mode: Auto"};
    QTest::newRow("gain: manual") << gainControl(A::manual, P::manual)
                                  << QStringList{"gain chip: MANUAL", "mode: Manual"};
    // Shutdown and unknown show a dash on the chip although the AGC state still says
    // signalMissing: the algorithm is looked at before the state.
    QTest::newRow("gain: shutdown") << gainControl(A::shutdown, P::auto_)
                                    << QStringList{"gain chip: -", "mode: Shutdown"};
    QTest::newRow("gain: unknown") << gainControl(A::unknown, P::unknown)
                                   << QStringList{"gain chip: -", "mode: Unknown"};

    using N = TwNbNetworkState;
    // Pairs the chip with the beacon gauge because they follow different rules: the chip can be
    // taken over by a flag, while the gauge is expected just in the rows whose network state is
    // tracking.
    const auto vhf = [](const char *text, const QColor &colour, bool beaconGauge) {
        return QStringList{QStringLiteral("VHF chip: ") + chipLine(QString::fromLatin1(text), colour),
                           QStringLiteral("beacon gauge: ") + yesNo(beaconGauge)};
    };
    // The uplink pilot wins over a connection, and the gauge still shows because the network state
    // below it is tracking.
    QTest::newRow("VHF: pilot first") << vhfNetwork(yes, yes, N::tracking) << vhf("UPLINK PILOT", C::blue, true);
    // The connected flag wins over the network state: without it, this row would read SYNCING, as
    // the next one does.
    QTest::newRow("VHF: connected") << vhfNetwork(no, yes, N::syncing) << vhf("CONNECTED", C::green, false);
    QTest::newRow("VHF: syncing") << vhfNetwork(no, no, N::syncing) << vhf("SYNCING", C::orange, false);
    QTest::newRow("VHF: scanning") << vhfNetwork(absent, absent, N::scanning) << vhf("PXC NOT FOUND", C::orange, false);
    QTest::newRow("VHF: tracking") << vhfNetwork(no, no, N::tracking) << vhf("PXC FOUND", C::green, true);
    QTest::newRow("VHF: idle") << vhfNetwork(no, no, N::idle) << vhf("INACTIVE", C::grey, false);
    QTest::newRow("VHF: nothing read") << vhfNetwork(absent, absent, N::unknown) << vhf("UNKNOWN", C::grey, false);
}

void TestOverviewPresenter::pageShowsTheRecord()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, shown);
    // A new record for each row, so nothing set by an earlier row can leak into this one.
    DeviceState s;
    setup(s);
    const QMap<QString, QString> fields = shownFields(overviewView(s));
    QStringList got;
    // The shown lines are rebuilt in the row's own order and compared as one list, so fields that
    // a row does not name have no influence on it.
    for (const QString &line : shown) {
        // Only the part before the first separator is the field name. The text may hold more of
        // them, as in "uptime: Uptime: -", where the field is "uptime".
        const QString field = line.section(QStringLiteral(": "), 0, 0);
        // A misspelt field in a row fails here with its name, before it could turn up as an empty
        // text.
        QVERIFY2(fields.contains(field), qPrintable(field));
        got << field + QStringLiteral(": ") + fields.value(field);
    }
    QCOMPARE(got, shown);
}

void TestOverviewPresenter::rfPowerBars_data()
{
    namespace C = ScreenColour;
    QTest::addColumn<Thresholds>("thresholds");
    QTest::addColumn<OptReal>("power");
    QTest::addColumn<Bars>("bars"); // (end, colour) in drawing order

    // Each bar starts at the bottom of the gauge and ends at its zone's limit or at the power,
    // whichever is lower. Later bars cover earlier ones, so at 7.0 the orange bar hides the red
    // one, green covers up to 5.5 and light yellow up to -1.5.
    QTest::newRow("default zones, 7.0") << kNoThresholds << OptReal(7.0)
                                        << Bars{{7.0, C::red},
                                                {7.0, C::orange},
                                                {5.5, C::green},
                                                {-1.5, C::lightYellow}};
    // The power is limited to the top of the scale first: 12.0 becomes 10, so red ends there and
    // the zones below keep their own limits.
    QTest::newRow("thresholds, above the scale drawn at 10")
        << kDemoThresholds << OptReal(12.0)
        << Bars{{10.0, C::red}, {9.0, C::orange}, {5.5, C::green}, {-1.5, C::lightYellow}};
    // The limits used are T1, T3 and T4. With a power of 4.0, orange ends at 4.0 and not at T4 =
    // 6.0, while T2 = 1.0 appears in no bar.
    QTest::newRow("own thresholds") << Thresholds{0.0, 1.0, 3.0, 6.0} << OptReal(4.0)
                                    << Bars{{4.0, C::red}, {4.0, C::orange}, {3.0, C::green}, {0.0, C::lightYellow}};
    // The thresholds count as a set: with T2 absent, the other three are dropped as well and the
    // default limits apply, although T2 itself would not be drawn.
    QTest::newRow("one threshold missing: default zones")
        << Thresholds{0.0, std::nullopt, 3.0, 6.0} << OptReal(10.0)
        << Bars{{10.0, C::red}, {9.0, C::orange}, {5.5, C::green}, {-1.5, C::lightYellow}};
    QTest::newRow("low power: every bar ends at it")
        << kDemoThresholds << OptReal(-3.0)
        << Bars{{-3.0, C::red}, {-3.0, C::orange}, {-3.0, C::green}, {-3.0, C::lightYellow}};
    // The limits are held to the scale before the power is applied: -20 becomes -5, and 15 and 30
    // become 10, after which the power of 8.0 ends the upper three bars.
    QTest::newRow("thresholds outside the scale are limited to it")
        << Thresholds{-20.0, 0.0, 15.0, 30.0} << OptReal(8.0)
        << Bars{{8.0, C::red}, {8.0, C::orange}, {8.0, C::green}, {-5.0, C::lightYellow}};
    // Without a usable power there is a single bar of no length at the bottom of the scale. -6.0,
    // below the scale, gives the same, whereas -3.0 within it gives four bars.
    QTest::newRow("absent power: empty bar") << kDemoThresholds << OptReal() << Bars{{-5.0, C::blueAccent}};
    QTest::newRow("below the scale: empty bar") << kNoThresholds << OptReal(-6.0) << Bars{{-5.0, C::blueAccent}};
}

void TestOverviewPresenter::rfPowerBars()
{
    QFETCH(Thresholds, thresholds);
    QFETCH(OptReal, power);
    QFETCH(Bars, bars);
    Bars got;
    // The leading colons pick the free function under test; inside this class the plain name would
    // find the test slot itself.
    for (const GaugeBar &b : ::rfPowerBars(power, thresholdsOf(thresholds)))
        got.append({b.end, b.colour});
    QCOMPARE(got, bars);
}

void TestOverviewPresenter::bandsAndStylesKeptInHistories_data()
{
    QTest::addColumn<Thresholds>("thresholds");
    QTest::addColumn<QList<QPointF>>("bands"); // green, orange, red as (from, to)
    // The bands are T1 to T3, T3 to T4, and T4 to 11. Here 0, 3 and 6 give green 0-3, orange 3-6
    // and red 6-11. The chart's red band reaches 11, one beyond the top of the gauge.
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
    // The size is checked first because the loop indexes the bands, and a failed QCOMPARE leaves
    // the function before that can go out of range.
    QCOMPARE(set.size(), std::size_t(3));
    const QColor colours[] = {ScreenColour::green, ScreenColour::orange, ScreenColour::red};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QPointF(set[i].from, set[i].to), bands[i]);
        // rgb() ignores the alpha, which gets its own check with a tolerance, as 0.3 has no exact
        // value in 8 bits.
        QCOMPARE(fromArgb(set[i].colour).rgb(), colours[i].rgb());
        // 30 %, to the 8 bits per channel the charts keep and draw.
        QVERIFY(qAbs(fromArgb(set[i].colour).alphaF() - 0.3f) < 0.5f / 255);
    }

    // The order is part of the result. The record holds no samples here, so the series are known
    // from their styles alone.
    QCOMPARE(s.gainHistory.colourOrder(), (std::vector<QString>{kDownlinkSeries, kUplinkSeries}));
    // The colour comes back as an optional, so a series without a style fails the comparison and
    // is not dereferenced.
    QCOMPARE(s.gainHistory.colour(kDownlinkSeries), std::optional(argb(ScreenColour::red)));
    QCOMPARE(s.gainHistory.width(kDownlinkSeries), 3.0);
    QCOMPARE(s.gainHistory.colour(kUplinkSeries), std::optional(argb(ScreenColour::cyan)));
    QCOMPARE(s.gainHistory.width(kUplinkSeries), 2.0);
}

void TestOverviewPresenter::presenterFollowsRecord()
{
    DeviceState s;
    makeCoaxer(s);
    // Declared after the record, so it is destroyed before the record it follows.
    OverviewPresenter p;
    // Connected before setDevice, because attaching a record must itself report one change.
    QSignalSpy changed(&p, &ScreenPresenter::changed);
    p.setDevice(&s);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!p.alarmBannerVisible());
    // Both series are in the legend before any sample exists: attaching the record has already
    // applied the history styles.
    QCOMPARE(p.gainChart()->legend().size(), 2);

    // Selecting the tab empties the histories' styles; the next notification restores them.
    s.gainHistory.clear();
    // Setting the field reaches nobody by itself; the presenter takes it up at notify, which must
    // give exactly one more change.
    s.unit.alarms.majorPresent = true;
    s.notify();
    QCOMPARE(changed.size(), 2);
    QVERIFY(p.alarmBannerVisible());
    QCOMPARE(p.alarmBannerText(), QStringLiteral("A major alarm has been detected"));
    QCOMPARE(p.gainChart()->legend().size(), 2);

    // Once detached, the presenter must ignore the old record: the count stays at 2 after another
    // notification.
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
    // A fraction of 1.0 is the right end of the scale, at 0. The marker stands there unseen until
    // a level has been read.
    QCOMPARE(p.beaconFraction(), 1.0); // parked at 0, transparent

    // The scale runs from -50 to 0, so the fraction is (-25 + 50) / 50 = 0.5.
    s.network.vhf.beaconInputLevel = -25.0;
    s.notify();
    QVERIFY(p.beaconMarkerVisible());
    QCOMPARE(p.beaconFraction(), 0.5);

    // Below the scale, -70 would give -0.4; the fraction is held at 0 and the marker stays on the
    // gauge.
    s.network.vhf.beaconInputLevel = -70.0;
    s.notify();
    QCOMPARE(p.beaconFraction(), 0.0);

    QStringList labels;
    // The labels reach QML as a list of maps, so the text is picked out by its key. A misspelt key
    // would yield empty texts, not an error.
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
    // The texts of a row stand in the order in which the test below collects them. A part that the
    // family does not show is left out of the list and has no placeholder.
    QTest::addColumn<TwProductFamilyEnum>("family");
    QTest::addColumn<bool>("nameless");
    QTest::addColumn<QStringList>("texts");
    // Output power 14.2 dBm against T1 -8.0, T3 6.0, T4 9.5: red to 10 (the top), orange to
    // 9.5, green to 6.0, light yellow to -8.0 held at the gauge's -5.
    const QString bars = QStringLiteral("bars 10 #f44336, 9.5 #ff9800, 6 #4caf50, -5 #fff59d");
    // There are two spaces before the colour: the format adds one, and the other belongs to the
    // chip's own text.
    const QString amplifier = QStringLiteral("amplifier LOCKED  #4caf50, mode Auto");
    const QString vhf = QStringLiteral("vhf UPLINK PILOT #2196f3, beacon -47.3");
    // The uptime in these rows comes to 100000 s: 86400 for the day, 10800 for 3 h, 2760 for 46
    // min and 40 s.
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
    // This family has neither line current nor amplifier card, so the arrow text, the amplifier
    // line and the bars must all be absent.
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
    // The first three words keep their contents and the rest become zero, so the name decodes as
    // empty and the title must fall back to the unique ID. The words are a local copy, so other
    // rows are not affected.
    if (nameless)
        std::fill(words.deviceName.begin() + 3, words.deviceName.end(), 0);
    DeviceState state;
    unitwords::decodeAll(words, state);
    const OverviewView v = overviewView(state);
    QStringList texts;
    // The short entry is added only for this exact text. With another banner or none, the list
    // lacks its first entry and the comparison fails.
    if (v.alarmBanner && v.alarmBanner->text == QLatin1String("A critical alarm has been detected"))
        texts << QStringLiteral("critical banner");
    texts << v.title << v.productName << v.uptimeText << v.lineVoltageText;
    // Hidden parts add nothing, so the length and order of the list also prove what the page
    // leaves out.
    if (v.showLineCurrent)
        texts << v.lineCurrentText + QLatin1Char(' ') + v.lineCurrentArrow;
    if (v.showAmplifier) {
        texts << QStringLiteral("amplifier %1 %2, mode %3").arg(v.gainChip.text, v.gainChip.colour.name(), v.modeText);
        QStringList bars;
        // The bars are taken in drawing order. QString::number drops trailing zeros, so 10.0
        // appears as 10.
        for (const GaugeBar &bar : v.rfPowerBars)
            bars << QString::number(bar.end) + QLatin1Char(' ') + bar.colour.name();
        texts << QStringLiteral("bars ") + bars.join(QStringLiteral(", "));
    }
    if (v.showVhf) {
        // The level is an optional, and it is read only if the gauge is shown and a value is
        // there; otherwise the text says none.
        texts << QStringLiteral("vhf %1 %2, beacon %3")
                     .arg(v.vhfChip.text, v.vhfChip.colour.name(),
                          v.showBeaconGauge && v.beaconLevel ? QString::number(*v.beaconLevel)
                                                             : QStringLiteral("none"));
    }
    // QTEST fetches the expected column itself and compares it, which is why texts has no QFETCH
    // above.
    QTEST(texts, "texts");
}

// No window is opened here, so the test runs without a GUI application. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOverviewPresenter)
#include "test_overviewpresenter.moc"
