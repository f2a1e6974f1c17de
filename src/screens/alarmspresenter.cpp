/*
 * Turns the alarm summary in the device state into sections of cards, grouped by severity.
 * alarmSections does the choosing; rebuild keeps its result twice, as structs that noAlarms tests
 * for emptiness and as the nested lists and maps that QML reads, so both must be replaced
 * together.
 */
#include "alarmspresenter.h"

#include "views/activealarms.h"
#include "screens/screencolours.h"
#include "views/screentext.h"

#include <QVariantMap>

std::vector<AlarmSectionView> alarmSections(const AlarmSummary &alarms)
{
    struct Severity
    {
        TwAlarmSeverity severity;
        const std::optional<bool> &flag;
        const char *title;
        const char *icon;
        QColor colour;
    };
    const Severity severities[] = {
        {TwAlarmSeverity::critical, alarms.criticalPresent, "Critical", "critical", ScreenColour::red},
        {TwAlarmSeverity::major, alarms.majorPresent, "Major", "warning", ScreenColour::red},
        {TwAlarmSeverity::minor, alarms.minorPresent, "Minor", "warning", ScreenColour::orange},
    };

    std::vector<AlarmSectionView> sections;
    for (const Severity &s : severities) {
        // A flag without a value counts as not set. With the flag set the section is added even if
        // no active slot is found, so noAlarms is then false.
        if (!s.flag.value_or(false))
            continue;
        AlarmSectionView section{QString::fromUtf8(s.title), {}};
        for (const ActiveAlarm &alarm : activeAlarms(alarms, s.severity))
            section.cards.push_back({alarm.slot, QString::fromUtf8(s.icon), s.colour, alarm.diagnostic, alarm.age});
        sections.push_back(std::move(section));
    }
    return sections;
}

AlarmsPresenter::AlarmsPresenter(QObject *parent) : ScreenPresenter(parent) {}

void AlarmsPresenter::rebuild(DeviceState &state)
{
    m_sections = alarmSections(state.unit.alarms);
    QVariantList out;
    for (const auto &section : m_sections) {
        QVariantList cards;
        // The slot is left out of the map, so QML gets the cards in order but not their slot
        // numbers.
        for (const auto &card : section.cards) {
            cards.append(QVariantMap{{QStringLiteral("icon"), card.icon},
                                     {QStringLiteral("iconColour"), card.iconColour},
                                     {QStringLiteral("diagnostic"), card.diagnostic},
                                     {QStringLiteral("age"), card.age}});
        }
        out.append(QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("cards"), cards}});
    }
    m_sectionList = out;
}
