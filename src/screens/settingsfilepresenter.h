#pragma once

#include "settings/settingsapply.h"
#include "settings/settingsfile.h"
#include "settings/settingsplan.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <memory>
#include <optional>
#include <variant>
#include <QtQmlIntegration>

class ScreenSession;

// The drawer's "Save settings..." and "Apply settings..." entries and the page an apply opens:
// the comparison of a settings file with the unit, then, after Apply, how each setting ended.
// Every text they show is here. Both read the unit's settings blocks afresh first; an apply
// runs the file's writes through the session as the setting rows do, so whatever the unit
// refuses is reported. A new name is written last, and the connection then ends as it does
// after a name change on the Maintenance screen.
class SettingsFilePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("per connection")
    Q_PROPERTY(QString saveText READ saveText CONSTANT)
    Q_PROPERTY(QString applyText READ applyText CONSTANT)
    Q_PROPERTY(QString saveDetail READ saveDetail NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Why the unit's settings cannot be saved or applied now (a unit that offers no screen with a
    // setting, a firmware transfer); empty while they can.
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY unitChanged)
    Q_PROPERTY(QString saveDialogTitle READ saveDialogTitle CONSTANT)
    Q_PROPERTY(QString openDialogTitle READ openDialogTitle CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString openLabel READ openLabel CONSTANT)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(QString suggestedName READ suggestedName NOTIFY unitChanged)
    // The page.
    Q_PROPERTY(bool pageOpen READ pageOpen NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool statusIsProblem READ statusIsProblem NOTIFY changed)
    Q_PROPERTY(QStringList columns READ columns NOTIFY changed)
    // {label, key, unit, file, outcome, highlight: "change", "problem" or ""} per setting of the
    // file: label as the setting's screen names it ("Downlink gain floor (dB)"), key as the file does.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool canApply READ canApply NOTIFY changed)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    Q_PROPERTY(QString applyButtonText READ applyButtonText CONSTANT)
    Q_PROPERTY(QString closeButtonText READ closeButtonText CONSTANT)
public:
    static constexpr int kMessageMs = 4000;
    static constexpr int kFailureMs = 8000;

    enum class Phase { closed, reading, refused, comparison, applying, result };

    explicit SettingsFilePresenter(ScreenSession &screens, QObject *parent = nullptr);
    ~SettingsFilePresenter() override;

    QString saveText() const { return QStringLiteral("Save settings..."); }
    QString applyText() const { return QStringLiteral("Apply settings..."); }
    QString saveDetail() const;
    bool busy() const { return m_saving || m_phase == Phase::reading || m_phase == Phase::applying; }
    QString unavailableReason() const;
    QString saveDialogTitle() const { return QStringLiteral("Save settings as"); }
    QString openDialogTitle() const { return QStringLiteral("Apply settings from"); }
    QString saveLabel() const { return QStringLiteral("Save"); }
    QString openLabel() const { return QStringLiteral("Open"); }
    QStringList filters() const { return {QStringLiteral("Settings files (*.json)"), QStringLiteral("All files (*)")}; }
    // "Tunnel_A_bay_3-settings.json": the unit's name (or serial number).
    QString suggestedName() const;

    // The connected unit's serial number (empty until read).
    QString unitSerial() const;

    Phase phase() const { return m_phase; }
    bool pageOpen() const { return m_phase != Phase::closed; }
    QString pageTitle() const;
    QString fileName() const { return m_fileName; }
    QString status() const { return m_status; }
    bool statusIsProblem() const { return m_statusIsProblem; }
    QStringList columns() const;
    QVariantList rows() const;
    bool canApply() const { return m_phase == Phase::comparison && !m_plan.writes.empty() && !isDemo(); }
    bool canClose() const { return m_phase != Phase::reading && m_phase != Phase::applying; }
    QString applyButtonText() const { return QStringLiteral("Apply"); }
    QString closeButtonText() const { return QStringLiteral("Close"); }

    // The file chosen in the file dialog (a file: URL, or a plain path).
    Q_INVOKABLE void save(const QUrl &file);
    Q_INVOKABLE void open(const QUrl &file);
    // The settings a logbook's snapshot holds (as a settings file writes them), compared and
    // applied as a file is; name: what the page calls them.
    void restore(const QByteArray &settingsText, const QString &name);
    Q_INVOKABLE void apply();
    Q_INVOKABLE void closePage();

signals:
    void changed();
    // The unit's record changed (its name, for the suggested file name).
    void unitChanged();

private:
    bool isDemo() const;
    // Why the unit's settings may not be read now; empty: they may.
    QString readRefusal() const;
    void readSettings(std::function<void(bool ok)> done);
    // read: the file, or why it cannot be read; source: what the logbook says the writes came from.
    void compareWithUnit(const QString &shownName, const QString &path, std::variant<SettingsFile, QString> read,
                         const QString &source);
    void compare(const SettingsFile &file, const QString &path);
    void applied(const SettingsApply::Result &result);
    void setPhase(Phase phase, const QString &status, bool problem = false);

    ScreenSession &m_screens;
    bool m_saving = false;
    Phase m_phase = Phase::closed;
    QString m_fileName;
    QString m_source;
    QString m_status;
    bool m_statusIsProblem = false;
    SettingsPlan m_plan;
    std::optional<SettingsApply::Result> m_result;
    std::unique_ptr<SettingsApply> m_apply;
};
