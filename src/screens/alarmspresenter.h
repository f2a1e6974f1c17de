#pragma once

#include "views/activealarms.h"
#include "screens/screenpresenter.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <vector>
#include <QtQmlIntegration>

struct AlarmCardView
{
    int slot;
    QString icon; // icon name under assets/icons
    QColor iconColour;
    QString diagnostic;
    QString age;
};

struct AlarmSectionView
{
    QString title;
    std::vector<AlarmCardView> cards;
};

// One section per severity whose summary flag is set (critical, major, minor), each with
// the cards of its active slots in slot order. Empty when no flag is set.
std::vector<AlarmSectionView> alarmSections(const AlarmSummary &alarms);

// The Alarms screen.
class AlarmsPresenter : public ScreenPresenter
{
    Q_OBJECT
    QML_ELEMENT
    // [{title, cards: [{icon, iconColour, diagnostic, age}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool noAlarms READ noAlarms NOTIFY changed)
    Q_PROPERTY(QString noAlarmsText READ noAlarmsText CONSTANT)
public:
    explicit AlarmsPresenter(QObject *parent = nullptr);

    QVariantList sections() const { return m_sectionList; }
    bool noAlarms() const { return m_sections.empty(); }
    QString noAlarmsText() const { return ::noAlarmsText(); }

protected:
    void rebuild(DeviceState &state) override;

private:
    std::vector<AlarmSectionView> m_sections;
    QVariantList m_sectionList;
};
