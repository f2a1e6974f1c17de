#pragma once

#include "logbook/logbook.h"
#include "screens/settingsfilepresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <optional>
#include <QtQmlIntegration>

// The Logbook page: the units the logbook holds (newest first, a search by serial number, name or
// family, demo units hidden on request), a unit's timeline, one snapshot's values, two snapshots
// side by side, a note added. A snapshot's settings are restored through the connection's settings
// page (the same comparison and apply as a settings file), or saved as a settings file.
// Every text the page shows is here; the page lays it out.
class LogbookPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("app-wide")
    Q_PROPERTY(int view READ view NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Why the logbook cannot be read or written, naming its file; empty when it works.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool hideDemo READ hideDemo WRITE setHideDemo NOTIFY changed)
    // {id, title, detail, demo}, newest first.
    Q_PROPERTY(QVariantList units READ units NOTIFY changed)
    Q_PROPERTY(QString unitsEmptyText READ unitsEmptyText NOTIFY changed)
    // {kind, when, title, detail, snapshotId}, newest first.
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY changed)
    // The snapshot shown: {label, value, notRead}.
    Q_PROPERTY(QVariantList snapshotRows READ snapshotRows NOTIFY changed)
    Q_PROPERTY(QString snapshotDetail READ snapshotDetail NOTIFY changed)
    // The unit's other snapshots to compare the shown one with, newest first.
    Q_PROPERTY(QStringList compareChoices READ compareChoices NOTIFY changed)
    // Two snapshots: {label, from, to, differs}.
    Q_PROPERTY(QString compareFromText READ compareFromText NOTIFY changed)
    Q_PROPERTY(QString compareToText READ compareToText NOTIFY changed)
    Q_PROPERTY(QVariantList settingsRows READ settingsRows NOTIFY changed)
    Q_PROPERTY(QVariantList readingsRows READ readingsRows NOTIFY changed)
    Q_PROPERTY(QString compareSummary READ compareSummary NOTIFY changed)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)
    Q_PROPERTY(QString restoreDetail READ restoreDetail NOTIFY changed)
    Q_PROPERTY(bool canSaveSettings READ canSaveSettings NOTIFY changed)
    Q_PROPERTY(QString suggestedSettingsName READ suggestedSettingsName NOTIFY changed)
public:
    enum View { Units, Unit, SnapshotView, Compare };
    Q_ENUM(View)

    // logbook: none when the window could not open one; problem then says why.
    LogbookPresenter(Logbook *logbook, QString problem, QObject *parent = nullptr);

    // The file the window opened at start, and what went wrong with the one asked for.
    void setLogbook(Logbook *logbook, const QString &problem);

    int view() const { return m_view; }
    QString title() const;
    QString problem() const { return m_problem; }
    QString status() const { return m_status; }
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    bool hideDemo() const { return m_hideDemo; }
    void setHideDemo(bool hide);
    QVariantList units() const { return m_units; }
    QString unitsEmptyText() const;
    QVariantList timeline() const { return m_timeline; }
    QVariantList snapshotRows() const;
    QString snapshotDetail() const;
    QStringList compareChoices() const;
    QString compareFromText() const;
    QString compareToText() const;
    QVariantList settingsRows() const { return m_settingsRows; }
    QVariantList readingsRows() const { return m_readingsRows; }
    QString compareSummary() const { return m_compareSummary; }
    bool canRestore() const;
    QString restoreDetail() const;
    bool canSaveSettings() const { return m_snapshot && !m_snapshot->settingsText.isEmpty(); }
    QString suggestedSettingsName() const;

    // From the home screen: every unit; no connection to restore settings to.
    Q_INVOKABLE void openAll();
    // From a connection's Tools menu: the connected unit's timeline, and its settings page as the
    // place a snapshot is restored to.
    Q_INVOKABLE void openForConnection(SettingsFilePresenter *connection);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openUnit(qint64 unitId);
    Q_INVOKABLE void openSnapshot(qint64 snapshotId);
    // index: of compareChoices.
    Q_INVOKABLE void compareWith(int index);
    // One view back: compare -> snapshot -> unit -> units. False on the list of units.
    Q_INVOKABLE bool back();
    Q_INVOKABLE void addNote(const QString &text);
    // Hands the shown snapshot's settings to the connection's settings page; true when it took them.
    Q_INVOKABLE bool restore();
    Q_INVOKABLE void saveSettings(const QUrl &file);

signals:
    void changed();

private:
    void loadUnits();
    void loadTimeline();
    bool loadSnapshot(qint64 snapshotId);
    // A read that failed: its message shown, false.
    template <typename T>
    bool take(LogbookResult<T> &&result, T &out);

    Logbook *m_logbook;
    QString m_problem;
    QString m_status;
    View m_view = Units;
    QString m_search;
    bool m_hideDemo = false;
    QVariantList m_units;
    std::optional<LoggedUnit> m_unit;
    QVariantList m_timeline;
    std::vector<LoggedSnapshot> m_snapshots; // the unit's, oldest first
    std::optional<Snapshot> m_snapshot;
    // The two compared, the older first; the snapshot shown stays the one compared from its view.
    std::optional<LoggedSnapshot> m_compareFrom;
    std::optional<LoggedSnapshot> m_compareTo;
    QVariantList m_settingsRows;
    QVariantList m_readingsRows;
    QString m_compareSummary;
    QPointer<SettingsFilePresenter> m_connection;
};
