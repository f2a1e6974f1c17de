#pragma once

#include "logbook/surveyentries.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>
#include <QtQmlIntegration>

class ConnectionLog;
class DeviceState;
class Logbook;

// The Tools menu's "Place on a line...": puts the connected unit at a position of a line (site,
// line, distance from the head end and a place name; each offered from what the logbook holds, or
// typed new), then takes a reading that goes into the line's open round. Says before placing what
// placing will do: a new line or position, a unit it replaces, the position it leaves.
class PlacePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("per connection")
    Q_PROPERTY(QString toolText READ toolText CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Where the unit stands now: "Stands at Tunnel A/North, 120 m (Shaft 4)".
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    // Why the unit cannot be placed now; empty when it can.
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY changed)
    Q_PROPERTY(QString site READ site WRITE setSite NOTIFY changed)
    Q_PROPERTY(QString line READ line WRITE setLine NOTIFY changed)
    Q_PROPERTY(QString metres READ metres WRITE setMetres NOTIFY changed)
    Q_PROPERTY(QString place READ place WRITE setPlace NOTIFY changed)
    // The choices tell only when they are others: a list handed again to an editable drop-down
    // would reset the text being typed in it.
    Q_PROPERTY(QStringList siteChoices READ siteChoices NOTIFY siteChoicesChanged)
    // The lines of the site typed.
    Q_PROPERTY(QStringList lineChoices READ lineChoices NOTIFY lineChoicesChanged)
    // The positions of the line typed: "120 m, Shaft 4 (2401-0042)".
    Q_PROPERTY(QStringList positionChoices READ positionChoices NOTIFY positionChoicesChanged)
    // What is wrong with the fields ("Name the line."); empty when they are complete.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    // What placing will do.
    Q_PROPERTY(QString outcome READ outcome NOTIFY changed)
    Q_PROPERTY(bool canPlace READ canPlace NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
public:
    PlacePresenter(Logbook *logbook, DeviceState &state, ConnectionLog *log, QObject *parent = nullptr);

    QString toolText() const { return QStringLiteral("Place on a line..."); }
    QString title() const;
    QString currentText() const { return m_currentText; }
    QString unavailableReason() const;
    QString site() const { return m_site; }
    QString line() const { return m_line; }
    QString metres() const { return m_metres; }
    QString place() const { return m_place; }
    void setSite(const QString &site);
    void setLine(const QString &line);
    void setMetres(const QString &metres);
    void setPlace(const QString &place);
    QStringList siteChoices() const;
    QStringList lineChoices() const;
    QStringList positionChoices() const;
    QString problem() const;
    QString outcome() const;
    bool canPlace() const { return unavailableReason().isEmpty() && problem().isEmpty(); }
    QString status() const { return m_status; }

    // Reads what the logbook holds; the fields start at where the unit stands, or else empty.
    Q_INVOKABLE void open();
    // index: of positionChoices; its distance and place go into the fields.
    Q_INVOKABLE void choosePosition(int index);
    // Places the unit and takes the reading; true when it was placed.
    Q_INVOKABLE bool placeUnit();

signals:
    void changed();
    void siteChoicesChanged();
    void lineChoicesChanged();
    void positionChoicesChanged();
    // The line the unit was placed on, for the Line page.
    void placed(qint64 lineId);

private:
    std::optional<double> metresValue() const;
    // The line of the site and line typed, its positions and who stands there.
    void loadLine();
    // Emits changed, and each list of choices' signal when it is another.
    void tell();
    const SurveyPosition *positionTyped() const;
    QString standing(qint64 positionId) const;

    Logbook *m_logbook;
    DeviceState &m_state;
    ConnectionLog *m_log;
    QString m_site;
    QString m_line;
    QString m_metres;
    QString m_place;
    QString m_status;
    QString m_currentText;
    std::optional<qint64> m_unitId;
    QString m_unitReason; // why there is no unit id
    std::optional<qint64> m_currentPositionId;
    std::vector<SurveyLine> m_lines;
    std::optional<SurveyLine> m_lineTyped;
    std::vector<SurveyPosition> m_positions;
    std::vector<SurveyPlacement> m_placements;
    QStringList m_shownSites;
    QStringList m_shownLines;
    QStringList m_shownPositions;
};
