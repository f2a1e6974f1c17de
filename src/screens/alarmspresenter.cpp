#include "alarmspresenter.h"

#include "screens/screencolours.h"
#include "screens/screentext.h"

#include <QVariantMap>

QString alarmDiagnosticText(std::optional<int> code)
{
    if (!code)
        return QStringLiteral("Unknown diagnostic");
    if (auto diagnostic = findEnumByCode<TwAlarmDiagnostic>(*code))
        return enumText(*diagnostic);
    return QStringLiteral("Unknown diagnostic [code %1]").arg(*code);
}

QString alarmAgeText(const AlarmEntry &entry)
{
    if (!entry.ageSaturated)
        return QStringLiteral("-");
    if (*entry.ageSaturated)
        return QStringLiteral("Age: > 7 day(s) 14h 2m 30s");
    return QStringLiteral("Age: ") + durationText(entry.age.value_or(0));
}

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
        if (!s.flag.value_or(false))
            continue;
        AlarmSectionView section{QString::fromUtf8(s.title), {}};
        for (int slot = 0; slot < static_cast<int>(alarms.entries.size()); ++slot) {
            const AlarmEntry &entry = alarms.entries[static_cast<std::size_t>(slot)];
            const bool active = alarms.active[static_cast<std::size_t>(slot)].value_or(false);
            if (!active || entry.severity != s.severity || entry.type == TwAlarmType::unknown ||
                entry.diagnosticCode == 0)
                continue;
            section.cards.push_back({slot, QString::fromUtf8(s.icon), s.colour,
                                     alarmDiagnosticText(entry.diagnosticCode), alarmAgeText(entry)});
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

AlarmsPresenter::AlarmsPresenter(QObject *parent) : ScreenPresenter(parent)
{
}

void AlarmsPresenter::rebuild(DeviceState &state)
{
    m_sections = alarmSections(state.unit.alarms);
    QVariantList out;
    for (const auto &section : m_sections) {
        QVariantList cards;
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
