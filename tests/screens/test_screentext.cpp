// Texts and chips shared by the screens: durations, identity words, numbers, the gain-control
// chip, and the reading of firmware version texts that decides the Overview's upgrade banner.

#include "model/firmwareversion.h"
#include "screens/screencolours.h"
#include "screens/statuschip.h"
#include "views/screentext.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <vector>

using Words = std::vector<std::optional<int>>;
using OptReal = std::optional<double>;
using OptVersion = std::optional<qint64>;
// addColumn and QFETCH look up a column's type through Qt's meta-type system, which these
// declarations make the optional, vector and enum types known to. The type fetched must be exactly
// the type the column was added with: a column of OptReal cannot be fetched as a double.
Q_DECLARE_METATYPE(Words)
Q_DECLARE_METATYPE(OptReal)
Q_DECLARE_METATYPE(OptVersion)
Q_DECLARE_METATYPE(TwGainCtrlAgcStateEnum)
Q_DECLARE_METATYPE(TwGainCtrlAlgorithmEnum)
Q_DECLARE_METATYPE(TwGainCtrlSwPosEnum)

class TestScreenText : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills a table, then its partner
    // runs once for each row. Renaming one of a pair without the other separates them.
    void durationText_data();
    void durationText();
    void identityWords_data();
    void identityWords();
    void infoRowFromReal_data();
    void infoRowFromReal();
    void infoRowFromText();
    void gainControlChip_data();
    void gainControlChip();
    void versionValue_data();
    void versionValue();
    void versionAtLeast_data();
    void versionAtLeast();
};

// The largest unit present decides the layout. Every smaller unit then follows, even when it is
// zero, and minutes and seconds after a larger unit take two digits. Hours are not padded, not
// even after days.
void TestScreenText::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // 655350 s is 7 days (604800 s) with 50550 s left, which is 14 hours (50400 s) and 150 s, so 2
    // minutes and 30 seconds.
    QTest::newRow("longest alarm age") << qint64(65535) * 10 << "7d, 14h 02m 30s";
    QTest::newRow("hours pad minutes and seconds") << qint64(3725) << "1h 02m 05s";
    QTest::newRow("2h 5m 7s") << qint64(2 * 3600 + 5 * 60 + 7) << "2h 05m 07s";
    // Spaces at the front are part of the expected text: one when minutes lead, two when only
    // seconds are left. Trimming the result would break these rows.
    QTest::newRow("minutes without hours are not padded") << qint64(65) << " 1m 05s";
    QTest::newRow("under a minute: two leading spaces") << qint64(42) << "  42s";
    QTest::newRow("zero") << qint64(0) << "  0s";
    QTest::newRow("whole hour keeps zero minutes") << qint64(3600) << "1h 00m 00s";
    QTest::newRow("whole day shows zero hours") << qint64(86400) << "1d, 0h 00m 00s";
    QTest::newRow("day and a bit") << qint64(86400 + 61) << "1d, 0h 01m 01s";
}

void TestScreenText::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // The leading :: is needed because the test method has the same name and would hide the free
    // function here.
    QCOMPARE(::durationText(seconds), text);
}

void TestScreenText::identityWords_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<QString>("text");
    // Words are written as two upper-case hexadecimal digits: 171 is AB, 205 is CD and 239 is EF.
    QTest::newRow("five words") << Words{1, 2, 171, 205, 239} << "01-02-AB-CD-EF";
    QTest::newRow("only the first five of six") << Words{255, 255, 255, 255, 255, 7} << "FF-FF-FF-FF-FF";
    QTest::newRow("absent word in the middle") << Words{1, 2, std::nullopt, 4, 5} << "-";
    // The sixth word is not shown, but it must still be present: one absent word anywhere turns
    // the whole text into a dash.
    QTest::newRow("absent sixth word") << Words{1, 2, 3, 4, 5, std::nullopt} << "-";
    // Parentheses make five absent words. With braces it would be a single word holding 5.
    QTest::newRow("never read") << Words(5) << "-";
}

void TestScreenText::identityWords()
{
    QFETCH(Words, words);
    QFETCH(QString, text);
    QCOMPARE(identityWordsText(words), text);
}

void TestScreenText::infoRowFromReal_data()
{
    QTest::addColumn<OptReal>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("7 with 1 decimal") << OptReal(7.0) << 1 << "7.0";
    QTest::newRow("absent") << OptReal() << 1 << "-";
    QTest::newRow("24 V with 2 decimals") << OptReal(24.0) << 2 << "24.00";
    QTest::newRow("rounds") << OptReal(0.1236) << 3 << "0.124";
    // NaN and infinity arrive in an optional that does hold a value, so checking for presence
    // alone would not give the dash.
    QTest::newRow("not a number") << OptReal(std::nan("")) << 2 << "-";
    QTest::newRow("infinite") << OptReal(std::numeric_limits<double>::infinity()) << 2 << "-";
}

void TestScreenText::infoRowFromReal()
{
    QFETCH(OptReal, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    const InfoRow row = InfoRow::fromReal(QStringLiteral("Line voltage"), value, decimals, QStringLiteral("V"));
    QCOMPARE(row.value, text);
    // The unit stays in the row even when the value is a dash, since this check also runs for the
    // absent and non-finite rows.
    QCOMPARE(row.toVariant().value(QStringLiteral("unit")).toString(), QStringLiteral("V"));
}

void TestScreenText::infoRowFromText()
{
    QCOMPARE(InfoRow::fromText(QStringLiteral("Name"), QStringLiteral("Hall 3")).value, QStringLiteral("Hall 3"));
    const InfoRow absent = InfoRow::fromText(QStringLiteral("Name"), std::nullopt);
    QCOMPARE(absent.value, QStringLiteral("-"));
    // toString() gives an empty string for an empty unit and for a missing key alike, so either
    // passes.
    QCOMPARE(absent.toVariant().value(QStringLiteral("unit")).toString(), QString());
}

// The algorithm is decided on first: manual, shutdown and unknown give a fixed grey chip whatever
// the state. For auto and pilot the state picks text and colour, and the switch position matters
// only when the pilot signal is missing.
void TestScreenText::gainControlChip_data()
{
    using S = TwGainCtrlAgcStateEnum;
    using A = TwGainCtrlAlgorithmEnum;
    using P = TwGainCtrlSwPosEnum;
    namespace C = ScreenColour;
    QTest::addColumn<A>("algorithm");
    QTest::addColumn<S>("state");
    QTest::addColumn<P>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("auto, signal missing") << A::auto_ << S::signalMissing << P::auto_ << "PXC NOT FOUND" << C::red;
    QTest::newRow("auto, upper limit") << A::auto_ << S::upperGainLimitReached << P::auto_ << "UPPER GAIN LIMIT"
                                       << C::red;
    QTest::newRow("auto, lower limit") << A::auto_ << S::lowerGainLimitReached << P::auto_ << "LOWER GAIN LIMIT"
                                       << C::red;
    QTest::newRow("auto, rssi too low") << A::auto_ << S::beaconRssiTooLow << P::auto_ << "BEACON PROBLEM" << C::red;
    QTest::newRow("auto, rssi unknown") << A::auto_ << S::beaconRssiUnknown << P::auto_ << "BEACON PROBLEM" << C::red;
    QTest::newRow("auto, scanning") << A::auto_ << S::scanForBeacon << P::auto_ << "SEARCHING FOR PXC" << C::orange;
    QTest::newRow("auto, filtering") << A::auto_ << S::filterNotReady << P::auto_ << "FILTERING" << C::orange;
    QTest::newRow("auto, assessing") << A::auto_ << S::upstreamTopologyChange << P::auto_ << "ASSESSING" << C::green;
    QTest::newRow("auto, tuning") << A::auto_ << S::tuning << P::auto_ << "TUNING" << C::green;
    // The trailing space is the only difference between the chips for locked and lockedAndSaved,
    // so the comparison must stay exact.
    QTest::newRow("auto, locked keeps its space") << A::auto_ << S::locked << P::auto_ << "LOCKED " << C::green;
    // The switch is at manual here, yet the chip is not MANUAL: that text comes from the
    // algorithm, not from the switch.
    QTest::newRow("auto, locked and saved") << A::auto_ << S::lockedAndSaved << P::manual << "LOCKED" << C::green;
    QTest::newRow("auto, unknown state") << A::auto_ << S::unknown << P::auto_ << "-" << C::grey;
    // With the switch at auto the text names both missing signals. At pilot or unknown, as in the
    // next two rows, it names the pilot alone.
    QTest::newRow("pilot, missing, switch auto")
        << A::pilot << S::signalMissing << P::auto_ << "PXC & PILOT NOT FOUND" << C::red;
    QTest::newRow("pilot, missing, switch pilot")
        << A::pilot << S::signalMissing << P::pilot << "PILOT NOT FOUND" << C::red;
    QTest::newRow("pilot, missing, switch unknown")
        << A::pilot << S::signalMissing << P::unknown << "PILOT NOT FOUND" << C::red;
    QTest::newRow("pilot, tuning") << A::pilot << S::tuning << P::auto_ << "TUNING" << C::green;
    QTest::newRow("pilot, filtering") << A::pilot << S::filterNotReady << P::pilot << "FILTERING" << C::orange;
    QTest::newRow("pilot, lower limit") << A::pilot << S::lowerGainLimitReached << P::pilot << "LOWER GAIN LIMIT"
                                        << C::red;
    QTest::newRow("manual whatever the state") << A::manual << S::signalMissing << P::manual << "MANUAL" << C::grey;
    QTest::newRow("shutdown") << A::shutdown << S::locked << P::auto_ << "-" << C::grey;
    QTest::newRow("unknown algorithm") << A::unknown << S::lockedAndSaved << P::auto_ << "-" << C::grey;
}

void TestScreenText::gainControlChip()
{
    QFETCH(TwGainCtrlAlgorithmEnum, algorithm);
    QFETCH(TwGainCtrlAgcStateEnum, state);
    QFETCH(TwGainCtrlSwPosEnum, position);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    // The state comes first in this call, although the algorithm is the first column of the table.
    const StatusChip chip = ::gainControlChip(state, algorithm, position);
    QCOMPARE(chip.text, text);
    QCOMPARE(chip.colour, colour);
}

// The value is major * 1000000 + minor * 1000 + patch, so 2.3.4 becomes 2003004. Text without
// three readable numbers, or with a result that does not fit, gives no value instead of zero.
void TestScreenText::versionValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptVersion>("value");
    QTest::newRow("plain") << "2.3.4" << OptVersion(2003004);
    QTest::newRow("two-digit minor") << "2.10.0" << OptVersion(2010000);
    QTest::newRow("prefix and suffix") << "v2.3.4-rc1" << OptVersion(2003004);
    QTest::newRow("any second separator") << "2.3-4" << OptVersion(2003004);
    // Parts are not limited to 999: 1000000 + 1500 * 1000 is 2500000, the same value as 2.500.0
    // would have.
    QTest::newRow("large minor weighs in") << "1.1500.0" << OptVersion(2500000);
    QTest::newRow("last of several lines") << "1.0.0\n2.3.4" << OptVersion(2003004);
    QTest::newRow("two numbers only") << "1.2" << OptVersion();
    QTest::newRow("no digits") << "abc.def.ghi" << OptVersion();
    QTest::newRow("empty") << "" << OptVersion();
    // Twenty digits exceed the largest qint64, about 9.2e18, so the major number itself cannot be
    // read.
    QTest::newRow("too large to hold") << "99999999999999999999.0.0" << OptVersion();
    // This sixteen-digit major fits in a qint64, but multiplying it by 1000000 does not, so the
    // weighting needs its own overflow check.
    QTest::newRow("overflows when weighted") << "9999999999999999.0.0" << OptVersion();
}

void TestScreenText::versionValue()
{
    QFETCH(QString, text);
    QFETCH(OptVersion, value);
    QCOMPARE(firmwareVersionValue(text), value);
}

void TestScreenText::versionAtLeast_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("atLeast");
    QTest::newRow("equal") << "2.3.4"
                           << "2.3.4" << true;
    QTest::newRow("one patch below") << "2.3.3"
                                     << "2.3.4" << false;
    QTest::newRow("major 10") << "10.0.0"
                              << "2.3.4" << true;
    // Compared as text, 2.3.4 would come after 2.10.0 because '3' is greater than '1'. As values,
    // 2003004 is below 2010000.
    QTest::newRow("2.3.4 below 2.10.0") << "2.3.4"
                                        << "2.10.0" << false;
    QTest::newRow("unreadable version") << ""
                                        << "1.0.0" << false;
    // An empty optional compares as less than any value, so a plain >= on the two optionals would
    // return true here. Both sides must be checked for a value first.
    QTest::newRow("unreadable reference") << "1.0.0"
                                          << "" << false;
    // Two empty optionals compare as equal, yet the expected answer is still false.
    QTest::newRow("both unreadable") << "x"
                                     << "x" << false;
}

void TestScreenText::versionAtLeast()
{
    QFETCH(QString, version);
    QFETCH(QString, reference);
    QFETCH(bool, atLeast);
    QCOMPARE(firmwareVersionAtLeast(version, reference), atLeast);
}

// No window system is needed: QColor is a plain value type and works without a GUI application.
QTEST_GUILESS_MAIN(TestScreenText)
#include "test_screentext.moc"
