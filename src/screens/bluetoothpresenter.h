#pragma once

#include "session/devicesession.h"
#include "session/modelcontrollererror.h"
#include "screens/settingrow.h"
#include "screens/settingspresenter.h"
#include "views/networktext.h"

#include <QStringList>
#include <array>
#include <functional>
#include <QtQmlIntegration>

struct BeaconSettings;

// Everything the Bluetooth screen shows of the unit's own beacon.
struct BluetoothView
{
    int txPowerIndex = 0; // among kTxPowerValues; -1 for a power that is none of them
    int pendingTxPowerIndex = 0;
    QString txPowerText; // the option, or the unit's own power when it is no option
    QString pendingTxPowerText;
    bool advertisingEnabled = false;       // the switch position (off when unknown)
    bool advertisingSwitchEnabled = false; // the switch can be operated
    QString intervalText;
    QString pendingIntervalText;
    QString majorText;
    QString pendingMajorText;
    QString minorText;
    QString pendingMinorText;
    QString uuidText;
};

// The beacon's transmit powers (dBm) in the order of the drop-down's options.
inline constexpr std::array<int, 6> kTxPowerValues{0, -5, -10, -15, -20, -25};
QStringList txPowerOptions();
BluetoothView bluetoothView(const DeviceState &state);

// The Bluetooth screen: the beacon's TX power and its iBeacon advertisement. Every change is
// written at once; on a demo or BLE connection the beacon module restarts and the connection ends.
class BluetoothPresenter : public SettingsPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingDropdownRow *txPowerRow READ txPowerRow CONSTANT)
    Q_PROPERTY(SettingTextRow *intervalRow READ intervalRow CONSTANT)
    Q_PROPERTY(SettingTextRow *majorRow READ majorRow CONSTANT)
    Q_PROPERTY(SettingTextRow *minorRow READ minorRow CONSTANT)
    Q_PROPERTY(bool advertisingEnabled READ advertisingEnabled NOTIFY changed)
    Q_PROPERTY(bool advertisingSwitchEnabled READ advertisingSwitchEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList uuidRows READ uuidRows NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
public:
    static constexpr const char *kApplying = "Applying changes...";
    static constexpr const char *kRebooting = "BLE settings modified, module rebooting...";
    static constexpr const char *kWriteFailed = "Beacon setting not written";

    explicit BluetoothPresenter(QObject *parent = nullptr);

    const BluetoothView &view() const { return m_view; }
    SettingDropdownRow *txPowerRow() const { return m_txPowerRow; }
    SettingTextRow *intervalRow() const { return m_intervalRow; }
    SettingTextRow *majorRow() const { return m_majorRow; }
    SettingTextRow *minorRow() const { return m_minorRow; }
    bool advertisingEnabled() const { return m_view.advertisingEnabled; }
    bool advertisingSwitchEnabled() const { return m_view.advertisingSwitchEnabled; }
    QVariantList uuidRows() const;
    bool locked() const { return m_locked; }

    // The "Enabled" switch was moved; ignored while it cannot be operated.
    Q_INVOKABLE void setAdvertisingEnabled(bool on);

protected:
    void rebuild(DeviceState &state) override;

private:
    void saveTxPower(int index, SettingRow::Completion done);
    void saveInterval(const QString &text, SettingRow::Completion done);
    void saveMajor(const QString &text, SettingRow::Completion done);
    void saveMinor(const QString &text, SettingRow::Completion done);
    // Runs one of the session's beacon writes; when it has ended, tells the user and, where
    // the module restarts, locks the screen and ends the connection.
    // value: the setting's key and the text written, for the logbook.
    void write(DeviceSession::Write operation, std::pair<QString, QString> value, SettingRow::Completion done);
    void afterWrite(TwModelControllerError result);

    BluetoothView m_view;
    bool m_locked = false;
    SettingDropdownRow *m_txPowerRow;
    SettingTextRow *m_intervalRow;
    SettingTextRow *m_majorRow;
    SettingTextRow *m_minorRow;
};
