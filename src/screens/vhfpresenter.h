#pragma once

#include "session/devicesession.h"
#include "session/modelcontrollererror.h"
#include "model/vhfchannel.h"
#include "screens/statuschip.h"
#include "views/screentext.h"
#include "screens/settingrow.h"
#include "screens/settingspresenter.h"

#include <QVariantList>
#include <functional>
#include <vector>
#include <QtQmlIntegration>

// Everything the VHF diagnostics screen shows.
struct VhfView
{
    StatusChip statusChip;
    std::vector<InfoRow> networkRows; // "Beacon input level" only while tracking
    std::vector<InfoRow> frequencyRows;
    QString txPowerText;
    QString pendingTxPowerText;
    bool pilotEnabled = false;        // the switch position (off when unknown)
    bool pilotSwitchEnabled = false;  // the switch can be operated
    bool pilotFrequencyShown = false; // only with an uplink base frequency
    QString pilotFrequencyText;
    QString pendingPilotFrequencyText;
    bool rowsLocked = true;
    QString rowsLockReason; // why they are locked, or empty
};

VhfView vhfView(const DeviceState &state, bool busy);
// A channel's frequency in MHz with 4 decimals, "-" while the base or the channel is absent.

// The VHF diagnostics screen: network status, frequencies, TX power and the uplink pilot.
class VhfPresenter : public SettingsPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QColor statusColour READ statusColour NOTIFY changed)
    Q_PROPERTY(QVariantList networkRows READ networkRows NOTIFY changed)
    Q_PROPERTY(QVariantList frequencyRows READ frequencyRows NOTIFY changed)
    Q_PROPERTY(bool pilotEnabled READ pilotEnabled NOTIFY changed)
    Q_PROPERTY(bool pilotSwitchEnabled READ pilotSwitchEnabled NOTIFY changed)
    Q_PROPERTY(bool pilotFrequencyShown READ pilotFrequencyShown NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(SettingTextRow *txPowerRow READ txPowerRow CONSTANT)
    Q_PROPERTY(SettingTextRow *pilotFrequencyRow READ pilotFrequencyRow CONSTANT)
public:
    explicit VhfPresenter(QObject *parent = nullptr);

    const VhfView &view() const { return m_view; }
    QString statusText() const { return m_view.statusChip.text; }
    QColor statusColour() const { return m_view.statusChip.colour; }
    QVariantList networkRows() const;
    QVariantList frequencyRows() const;
    bool pilotEnabled() const { return m_view.pilotEnabled; }
    bool pilotSwitchEnabled() const { return m_view.pilotSwitchEnabled; }
    bool pilotFrequencyShown() const { return m_view.pilotFrequencyShown; }
    bool busy() const { return m_busy; }
    SettingTextRow *txPowerRow() const { return m_txPowerRow; }
    SettingTextRow *pilotFrequencyRow() const { return m_pilotFrequencyRow; }

    // The "Pilot enabled" switch was moved to on; ignored while it cannot be operated.
    Q_INVOKABLE void setPilotEnabled(bool on);

protected:
    void rebuild(DeviceState &state) override;

private:
    void saveTxPower(const QString &text, SettingRow::Completion done);
    void savePilotFrequency(const QString &text, SettingRow::Completion done);
    // Runs one of the session's VHF writes with busy set; done runs when it has ended.
    // value: the setting's key and the text written, for the logbook.
    void write(DeviceSession::Write operation, std::pair<QString, QString> value, SettingRow::Completion done);

    VhfView m_view;
    bool m_busy = false;
    SettingTextRow *m_txPowerRow;
    SettingTextRow *m_pilotFrequencyRow;
};
