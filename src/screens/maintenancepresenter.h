#pragma once

#include "session/modelcontrollererror.h"
#include "views/screentext.h"
#include "screens/settingrow.h"
#include "screens/settingspresenter.h"

#include <QVariantList>
#include <functional>
#include <vector>
#include <QtQmlIntegration>

// Everything the Maintenance screen shows.
struct MaintenanceView
{
    QString nameText;
    QString pendingNameText;
    std::vector<InfoRow> identityRows; // the fitted options follow, one line each
    QStringList fittedOptions;         // "-" alone when none is fitted
    std::vector<InfoRow> operationRows;
    bool reloadDefaultsShown = false;
    std::vector<InfoRow> memoryRows;
};

MaintenanceView maintenanceView(const DeviceState &state);

// The Maintenance screen: identity and name, uptime, Reboot and Reload defaults, task memory.
class MaintenancePresenter : public SettingsPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingTextRow *nameRow READ nameRow CONSTANT)
    // The identity table, the fitted options at its end.
    Q_PROPERTY(QVariantList identityRows READ identityRows NOTIFY changed)
    Q_PROPERTY(QVariantList operationRows READ operationRows NOTIFY changed)
    Q_PROPERTY(bool reloadDefaultsShown READ reloadDefaultsShown NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(QVariantList memoryRows READ memoryRows NOTIFY changed)
public:
    static constexpr const char *kRebooting = "Rebooting...";
    static constexpr const char *kReloading = "Reloading defaults. rebooting...";
    static constexpr const char *kNameChanged = "Device name modified, module rebooting...";

    explicit MaintenancePresenter(QObject *parent = nullptr);

    const MaintenanceView &view() const { return m_view; }
    SettingTextRow *nameRow() const { return m_nameRow; }
    QVariantList identityRows() const;
    QVariantList operationRows() const;
    bool reloadDefaultsShown() const { return m_view.reloadDefaultsShown; }
    bool locked() const { return m_locked; }
    QVariantList memoryRows() const;

    Q_INVOKABLE void reboot();
    Q_INVOKABLE void reloadDefaults();

protected:
    void rebuild(DeviceState &state) override;

private:
    void saveName(const QString &text, SettingRow::Completion done);
    using WriteDone = std::function<void(TwModelControllerError)>;
    bool mayRestart() const;
    // A restart's write has ended: lock, tell the user and, unless already under way, disconnect soon.
    WriteDone whenWritten(const char *message, bool disconnectAfter);
    // The record learns that the unit is about to restart once the write has ended.
    WriteDone flagUpgradeApplied(WriteDone then);

    MaintenanceView m_view;
    bool m_locked = false;
    SettingTextRow *m_nameRow;
};
