// What the Alarms screen lists: sections by summary flag, cards by active slot in slot order,
// diagnostic and age texts.

#include "screens/alarmspresenter.h"
#include "support/unitwords.h"
#include "screens/screencolours.h"

#include <QTest>

using OptInt = std::optional<int>;
using OptBool = std::optional<bool>;
using OptAge = std::optional<qint64>;
// Alarm descriptions written as short strings are built into an AlarmSummary, passed through
// alarmSections, and flattened to strings again, so a table row shows input and expected listing
// side by side. The diagnostic and age texts are checked directly on their own functions, with
// absent values among the inputs; the optional types are registered as metatypes so they can be
// table columns. Two further tests cover the ends of the path: a DeviceState that notifies a live
// presenter, and raw alarm words decoded into the state before the sections are built.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptBool)
Q_DECLARE_METATYPE(OptAge)

namespace {

// Builds the alarm block from a compact description:
//   flags: any of "critical", "major", "minor" (summary flags set true; the others false)
//   slotLines: "<slot> <severity> <type> <code>[ inactive]" with severity and type by name
AlarmSummary alarmsOf(const QStringList &flags, const QStringList &slotLines)
{
    AlarmSummary a;
    // Each flag becomes a definite true or false, so a flag name misspelt in a row counts as clear
    // instead of failing.
    a.criticalPresent = flags.contains(QStringLiteral("critical"));
    a.majorPresent = flags.contains(QStringLiteral("major"));
    a.minorPresent = flags.contains(QStringLiteral("minor"));
    for (const QString &line : slotLines) {
        // Four fields are read without a count check, so a line needs at least slot, severity,
        // type and code, and the slot must be a valid index into the entries.
        const QStringList f = line.split(QLatin1Char(' '));
        const auto slot = static_cast<std::size_t>(f[0].toInt());
        AlarmEntry &e = a.entries[slot];
        // A name that matches no enumerator leaves the severity as AlarmEntry initialises it; the
        // type below behaves the same way.
        for (auto v : enumValues<TwAlarmSeverity>())
            if (enumName(v) == f[1])
                e.severity = v;
        for (auto v : enumValues<TwAlarmType>())
            if (enumName(v) == f[2])
                e.type = v;
        e.diagnosticCode = f[3].toInt();
        // Every described slot gets the same unsaturated age of 20 s, which presenterLists()
        // expects back as "Age:   20s".
        e.age = 20;
        e.ageSaturated = false;
        // Any fifth field makes the slot inactive, whatever its text: "4 minor lineFault 27
        // inactive" splits into five parts, so active[4] becomes false.
        a.active[slot] = f.size() < 5;
    }
    return a;
}

// "Title: slot slot" per section.
QStringList describe(const std::vector<AlarmSectionView> &sections)
{
    QStringList out;
    for (const auto &s : sections) {
        QStringList cards;
        for (const auto &c : s.cards)
            cards.append(QString::number(c.slot));
        // A section without cards still yields its title, colon and blank, which is why expected
        // values such as "Minor: " end in a space.
        out.append(s.title + QStringLiteral(": ") + cards.join(QLatin1Char(' ')));
    }
    return out;
}

} // namespace

class TestAlarmsPresenter : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the two by name: it calls sections_data() first, then runs sections() once for
    // each row, so both must be renamed together.
    void sections_data();
    void sections();
    void absentActiveFlagGivesNoCard();
    void severityIcons();
    void diagnosticText_data();
    void diagnosticText();
    void ageText_data();
    void ageText();
    void presenterLists();
    void cardsFromTheUnitsWords();
};

// The rows show that a section needs only its summary flag, while a card also needs an active
// slot, a matching severity, a known type and a diagnostic code other than 0.
void TestAlarmsPresenter::sections_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("slotLines");
    QTest::addColumn<QStringList>("sections");

    QTest::newRow("no flag: nothing, even with an active slot")
        << QStringList{} << QStringList{"0 critical lineFault 27"} << QStringList{};
    QTest::newRow("flag without a slot: empty section")
        << QStringList{"critical"} << QStringList{} << QStringList{"Critical: "};
    // The lines name slot 7 before slot 2, but alarmsOf() stores by slot index, so the cards must
    // come out as 2 7.
    QTest::newRow("slot order") << QStringList{"major"}
                                << QStringList{"7 major lineFault 27", "2 major hardwareFault 8"}
                                << QStringList{"Major: 2 7"};
    QTest::newRow("card of a severity whose flag is clear is not shown")
        << QStringList{"major"} << QStringList{"1 minor lineFault 27", "3 major lineFault 27"}
        << QStringList{"Major: 3"};
    // Slots 0, 1 and 2 hold minor, major and critical, so slot order and severity order disagree
    // and only the latter gives this result.
    QTest::newRow("sections in severity order")
        << QStringList{"minor", "critical", "major"}
        << QStringList{"0 minor lineFault 27", "1 major envFault 42", "2 critical hardwareFault 7"}
        << QStringList{"Critical: 2", "Major: 1", "Minor: 0"};
    QTest::newRow("inactive slot") << QStringList{"minor"} << QStringList{"4 minor lineFault 27 inactive"}
                                   << QStringList{"Minor: "};
    QTest::newRow("unknown type") << QStringList{"minor"} << QStringList{"4 minor unknown 27"}
                                  << QStringList{"Minor: "};
    QTest::newRow("diagnostic 0") << QStringList{"minor"} << QStringList{"4 minor lineFault 0"}
                                  << QStringList{"Minor: "};
    // All three flags are set so that the card would be seen whichever section took it.
    QTest::newRow("unknown severity") << QStringList{"minor", "major", "critical"}
                                      << QStringList{"4 unknown lineFault 27"}
                                      << QStringList{"Critical: ", "Major: ", "Minor: "};
}

void TestAlarmsPresenter::sections()
{
    QFETCH(QStringList, flags);
    QFETCH(QStringList, slotLines);
    QFETCH(QStringList, sections);
    QCOMPARE(describe(alarmSections(alarmsOf(flags, slotLines))), sections);
}

void TestAlarmsPresenter::absentActiveFlagGivesNoCard()
{
    AlarmSummary a = alarmsOf({QStringLiteral("minor")}, {QStringLiteral("5 minor lineFault 27")});
    // alarmsOf() always writes true or false for a described slot, so the absent state has to be
    // made by hand; it must count as not active.
    a.active[5].reset();
    QCOMPARE(describe(alarmSections(a)), QStringList{QStringLiteral("Minor: ")});
}

void TestAlarmsPresenter::severityIcons()
{
    const auto sections = alarmSections(
        alarmsOf({QStringLiteral("critical"), QStringLiteral("major"), QStringLiteral("minor")},
                 {QStringLiteral("0 critical hardwareFault 7"), QStringLiteral("1 major lineFault 27"),
                  QStringLiteral("2 minor lineFault 27")}));
    // A failed QCOMPARE returns from the test, so the section indexes below are not reached when
    // there are too few sections.
    QCOMPARE(sections.size(), std::size_t(3));
    QCOMPARE(sections[0].cards[0].icon, QStringLiteral("critical"));
    QCOMPARE(sections[0].cards[0].iconColour, ScreenColour::red);
    QCOMPARE(sections[1].cards[0].icon, QStringLiteral("warning"));
    // Major shares its colour with critical and its icon with minor, so both properties are needed
    // to tell the three apart.
    QCOMPARE(sections[1].cards[0].iconColour, ScreenColour::red);
    QCOMPARE(sections[2].cards[0].icon, QStringLiteral("warning"));
    QCOMPARE(sections[2].cards[0].iconColour, ScreenColour::orange);
}

void TestAlarmsPresenter::diagnosticText_data()
{
    QTest::addColumn<OptInt>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << OptInt() << "Unknown diagnostic";
    QTest::newRow("known") << OptInt(27) << "Line current too high";
    QTest::newRow("last known") << OptInt(80) << "Main power source not present";
    QTest::newRow("code of no diagnostic") << OptInt(200) << "Unknown diagnostic [code 200]";
    // Code 28 lies between the known 27 and 80, so a lookup by range alone would be wrong here.
    QTest::newRow("gap in the codes") << OptInt(28) << "Unknown diagnostic [code 28]";
    // Code 999 has a text of its own and therefore shows no "[code ...]" suffix, unlike 200 and
    // 28.
    QTest::newRow("the unknown diagnostic's own code") << OptInt(999) << "Unknown";
}

void TestAlarmsPresenter::diagnosticText()
{
    QFETCH(OptInt, code);
    QFETCH(QString, text);
    QCOMPARE(alarmDiagnosticText(code), text);
}

void TestAlarmsPresenter::ageText_data()
{
    QTest::addColumn<OptBool>("saturated");
    QTest::addColumn<OptAge>("age");
    QTest::addColumn<QString>("text");
    QTest::newRow("saturation unknown") << OptBool() << OptAge(3725) << "-";
    // 3725 s is 3600 + 2 × 60 + 5; minutes and seconds are padded to two digits once hours are
    // shown.
    QTest::newRow("hours") << OptBool(false) << OptAge(3725) << "Age: 1h 02m 05s";
    QTest::newRow("seconds") << OptBool(false) << OptAge(42) << "Age:   42s";
    QTest::newRow("absent age counts as 0") << OptBool(false) << OptAge() << "Age:   0s";
    // The stored age of 10 is ignored once saturated. The fixed limit is 655350 s, which equals
    // 65535 steps of 10 s.
    QTest::newRow("saturated") << OptBool(true) << OptAge(10) << "Age: > 7 day(s) 14h 2m 30s";
    QTest::newRow("saturated, no age") << OptBool(true) << OptAge() << "Age: > 7 day(s) 14h 2m 30s";
}

void TestAlarmsPresenter::ageText()
{
    QFETCH(OptBool, saturated);
    QFETCH(OptAge, age);
    QFETCH(QString, text);
    AlarmEntry e;
    e.ageSaturated = saturated;
    e.age = age;
    QCOMPARE(alarmAgeText(e), text);
}

void TestAlarmsPresenter::presenterLists()
{
    DeviceState s;
    AlarmsPresenter p;
    p.setDevice(&s);
    QVERIFY(p.noAlarms());
    QCOMPARE(p.noAlarmsText(), QStringLiteral("No alarms active."));

    s.unit.alarms = alarmsOf({QStringLiteral("major")}, {QStringLiteral("3 major lineFault 200")});
    // The checks follow without an event loop, so the presenter must have taken the new alarms by
    // the time notify() returns.
    s.notify();
    QVERIFY(!p.noAlarms());
    // value(0) on an empty list gives an invalid QVariant, so a missing section or card fails a
    // comparison instead of indexing out of range.
    const QVariantMap section = p.sections().value(0).toMap();
    QCOMPARE(section.value(QStringLiteral("title")).toString(), QStringLiteral("Major"));
    const QVariantMap card = section.value(QStringLiteral("cards")).toList().value(0).toMap();
    QCOMPARE(card.value(QStringLiteral("diagnostic")).toString(), QStringLiteral("Unknown diagnostic [code 200]"));
    QCOMPARE(card.value(QStringLiteral("age")).toString(), QStringLiteral("Age:   20s"));
}

// The alarm block of unitwords.h: a critical line-current alarm 3600 × 10 s old in slot 0, a
// minor PoE undervoltage with a saturated age in slot 3, an inactive major in slot 4.
void TestAlarmsPresenter::cardsFromTheUnitsWords()
{
    DeviceState state;
    decodeAlarms(unitwords::unitWords(TwProductFamilyEnum::bda).alarms, state);
    QStringList cards;
    for (const AlarmSectionView &section : alarmSections(state.unit.alarms)) {
        for (const AlarmCardView &card : section.cards)
            cards << QStringLiteral("%1: slot %2, %3 %4, %5 | %6")
                         .arg(section.title)
                         .arg(card.slot)
                         .arg(card.icon, card.iconColour.name(), card.diagnostic, card.age);
    }
    // 3600 × 10 s is 36000 s, shown as 10h. Only cards are collected, so the inactive slot 4
    // leaves no trace, not even a section title.
    QCOMPARE(cards, (QStringList{"Critical: slot 0, critical #f44336, Line current too high | Age: 10h 00m 00s",
                                 "Minor: slot 3, warning #ff9800, PoE undervoltage | Age: > 7 day(s) 14h 2m 30s"}));
}

QTEST_GUILESS_MAIN(TestAlarmsPresenter)
#include "test_alarmspresenter.moc"
