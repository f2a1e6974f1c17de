/*
 * Shows a unit's beacon settings and writes the user's changes to them. rebuild derives the view
 * from the device state and pushes it into the setting rows. A save goes the other way: it checks
 * that writing is possible, records the wanted value as pending in the state, redraws, and passes
 * the operation to write. The reply arrives in afterWrite, which either reports a failure, says
 * the change is being applied, or locks the screen and disconnects for a restart, depending on the
 * kind of link.
 */
#include "bluetoothpresenter.h"

#include "link/devicelink.h"
#include "views/lockreasons.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "views/networktext.h"
#include "views/screentext.h"
#include "views/valuetext.h"

#include <QPointer>
#include <algorithm>

namespace {

// The position of a power among the options; 0 dBm stands in for an unknown power.
int txPowerIndex(std::optional<int> dBm)
{
    const int value = dBm.value_or(0);
    const auto it = std::find(kTxPowerValues.begin(), kTxPowerValues.end(), value);
    // A known power outside the options gives -1, which is why the view also carries the power as
    // text.
    return it == kTxPowerValues.end() ? -1 : int(it - kTxPowerValues.begin());
}

// A whole decimal number as the validators let it through ("00042" is 42).
std::optional<int> readInteger(const QString &text)
{
    // Base 10 is fixed so that leading zeros do not switch to octal. Empty, non-numeric or
    // overflowing text clears ok and yields no value.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QStringList txPowerOptions()
{
    QStringList options;
    for (int dBm : kTxPowerValues)
        options.append(QStringLiteral("%1 dBm").arg(dBm));
    return options;
}

BluetoothView bluetoothView(const DeviceState &state)
{
    const BleModule &ble = state.network.ble;
    const BeaconSettings &b = ble.beacon;
    BluetoothView v;
    v.txPowerIndex = txPowerIndex(ble.beaconTxPower);
    v.pendingTxPowerIndex = txPowerIndex(ble.pendingBeaconTxPower);
    // A power that is none of the options is shown as the unit has it, not as a wrong option.
    v.txPowerText = QStringLiteral("%1 dBm").arg(ble.beaconTxPower.value_or(0));
    v.pendingTxPowerText = QStringLiteral("%1 dBm").arg(ble.pendingBeaconTxPower.value_or(0));
    v.advertisingEnabled = b.advertisingEnabled.value_or(false);
    // An unknown flag reads as off above, so the switch is usable only once the unit's real
    // setting is known.
    v.advertisingSwitchEnabled = b.advertisingEnabled.has_value();
    v.intervalText = wholeText(b.advertisingInterval);
    v.pendingIntervalText = wholeText(b.pendingAdvertisingInterval, QString());
    v.majorText = wholeText(b.major);
    v.pendingMajorText = wholeText(b.pendingMajor, QString());
    v.minorText = wholeText(b.minor);
    v.pendingMinorText = wholeText(b.pendingMinor, QString());
    v.uuidText = beaconUuidText(b);
    return v;
}

// The rows are children of the presenter, which frees them, so the raw this in their callbacks
// lasts as long as they do.
BluetoothPresenter::BluetoothPresenter(QObject *parent)
    : SettingsPresenter(parent),
      m_txPowerRow(new SettingDropdownRow(
          QStringLiteral("TX power"), txPowerOptions(),
          [this](int index, SettingRow::Completion done) { saveTxPower(index, std::move(done)); }, this)),
      m_intervalRow(new SettingTextRow(
          QStringLiteral("Interval (ms)"), validateInteger100To5000,
          [this](const QString &text, SettingRow::Completion done) { saveInterval(text, std::move(done)); }, this)),
      m_majorRow(new SettingTextRow(
          QStringLiteral("Major"), validateInteger0To65535,
          [this](const QString &text, SettingRow::Completion done) { saveMajor(text, std::move(done)); }, this)),
      m_minorRow(new SettingTextRow(
          QStringLiteral("Minor"), validateInteger0To65535,
          [this](const QString &text, SettingRow::Completion done) { saveMinor(text, std::move(done)); }, this))
{
    // The rows stay locked until rebuild has a session to write through. The list type is spelled
    // out because the row pointers differ in type and would not deduce a common one.
    for (SettingRow *row : std::initializer_list<SettingRow *>{m_txPowerRow, m_intervalRow, m_majorRow, m_minorRow})
        row->setLocked(true);
}

QVariantList BluetoothPresenter::uuidRows() const
{
    return infoRowsToVariant({InfoRow{QStringLiteral("UUID"), m_view.uuidText, std::nullopt}});
}

void BluetoothPresenter::rebuild(DeviceState &state)
{
    m_view = bluetoothView(state);
    const bool locked = m_locked || !session();
    m_txPowerRow->setUnlistedTexts(m_view.txPowerText, m_view.pendingTxPowerText);
    m_txPowerRow->setValues(m_view.txPowerIndex, m_view.pendingTxPowerIndex, locked);
    m_intervalRow->setValues(m_view.intervalText, m_view.pendingIntervalText, locked);
    m_majorRow->setValues(m_view.majorText, m_view.pendingMajorText, locked);
    m_minorRow->setValues(m_view.minorText, m_view.pendingMinorText, locked);
    // Only a restart is given as a reason; rows locked for lack of a session show none.
    const QString reason = m_locked ? LockReason::restarting() : QString();
    for (SettingRow *row : std::initializer_list<SettingRow *>{m_txPowerRow, m_intervalRow, m_majorRow, m_minorRow})
        row->setLockReason(reason);
    // This has to follow bluetoothView, which sees only the state and would leave the switch
    // usable without a session.
    if (!session())
        m_view.advertisingSwitchEnabled = false;
}

void BluetoothPresenter::saveTxPower(int index, SettingRow::Completion done)
{
    // Even a refused save calls done, so the row is not left waiting. The index check also guards
    // the array lookups below.
    if (m_locked || !session() || !device() || index < 0 || index >= int(kTxPowerValues.size()))
        return done();
    // The pending value is stored before the redraw and the write, so the screen can show the
    // change while the reply is outstanding.
    device()->network.ble.pendingBeaconTxPower = kTxPowerValues[std::size_t(index)];
    redraw();
    write(&ModelController::writeBeaconTxPower,
          {QStringLiteral("beacon-tx-power"), QString::number(kTxPowerValues[std::size_t(index)])}, std::move(done));
}

// The advertising write carries the flag and the interval together. The one not being changed
// goes out as the screen shows it, so a change that failed earlier is not sent again with it.
void BluetoothPresenter::setAdvertisingEnabled(bool on)
{
    if (!m_view.advertisingSwitchEnabled || !session() || !device())
        return;
    BeaconSettings &b = device()->network.ble.beacon;
    b.pendingAdvertisingEnabled = on;
    // With a current interval of 100 and 500 left pending by a failed write, flipping the switch
    // resets the pending interval to 100.
    b.pendingAdvertisingInterval = b.advertisingInterval;
    redraw();
    // No row started this change, so the completion is empty; write tests for that before calling
    // it.
    write(&ModelController::writeBeaconAdvertising,
          {QStringLiteral("beacon-enabled"), on ? QStringLiteral("on") : QStringLiteral("off")}, {});
}

void BluetoothPresenter::saveInterval(const QString &text, SettingRow::Completion done)
{
    const auto interval = readInteger(text);
    // Only the number's form is checked here; its range rests on the validator given to the row.
    if (m_locked || !session() || !device() || !interval)
        return done();
    BeaconSettings &b = device()->network.ble.beacon;
    b.pendingAdvertisingInterval = *interval;
    // The mirror of setAdvertisingEnabled: the flag goes back to its current value so that only
    // the interval changes.
    b.pendingAdvertisingEnabled = b.advertisingEnabled;
    redraw();
    write(&ModelController::writeBeaconAdvertising, {QStringLiteral("beacon-interval"), QString::number(*interval)},
          std::move(done));
}

void BluetoothPresenter::saveMajor(const QString &text, SettingRow::Completion done)
{
    const auto major = readInteger(text);
    if (m_locked || !session() || !device() || !major)
        return done();
    device()->network.ble.beacon.pendingMajor = *major;
    redraw();
    write(&ModelController::writeBeaconMajor, {QStringLiteral("beacon-major"), QString::number(*major)},
          std::move(done));
}

void BluetoothPresenter::saveMinor(const QString &text, SettingRow::Completion done)
{
    const auto minor = readInteger(text);
    if (m_locked || !session() || !device() || !minor)
        return done();
    device()->network.ble.beacon.pendingMinor = *minor;
    redraw();
    write(&ModelController::writeBeaconMinor, {QStringLiteral("beacon-minor"), QString::number(*minor)},
          std::move(done));
}

void BluetoothPresenter::write(DeviceSession::Write operation, std::pair<QString, QString> value,
                               SettingRow::Completion done)
{
    // The reply can come after the presenter is gone. The QPointer then skips afterWrite, while
    // done is still called. With the presenter alive, afterWrite runs first, so any lock is in
    // place before the row hears that its save has ended.
    session()->write(operation, {std::move(value)}, QStringLiteral("Bluetooth screen"),
                     [self = QPointer(this), done = std::move(done)](TwModelControllerError result) {
                         if (self)
                             self->afterWrite(result);
                         if (done)
                             done();
                     });
}

void BluetoothPresenter::afterWrite(TwModelControllerError result)
{
    // The session may have ended between the write and its reply, and everything below needs it.
    if (!session())
        return;
    const TwConnectCommsChannels kind = session()->session().link().kind();
    // Over BLE, and in the demo that imitates it, a change ends in a restart and a disconnect;
    // other links only get the applying message.
    const bool restarts = kind == TwConnectCommsChannels::ble || kind == TwConnectCommsChannels::demo;
    // The demo has no unit to refuse a write; elsewhere a refused or lost write is said so, and
    // a module that was never changed is not waited for.
    if (result != TwModelControllerError::noError && kind != TwConnectCommsChannels::demo) {
        // The pending value is not cleared here, so the advertising saves have to reset the half
        // they are not changing.
        session()->showMessage(QString::fromUtf8(kWriteFailed));
        return;
    }
    if (!restarts) {
        session()->showMessage(QString::fromUtf8(kApplying));
        return;
    }
    session()->showMessage(QString::fromUtf8(kRebooting));
    // The lock is set before the redraw so that rebuild can lock the rows and give the restart as
    // the reason.
    m_locked = true;
    if (DeviceState *state = device()) {
        state->upgradeApplied = true;
        state->notify();
    }
    redraw();
    // Disconnecting comes last, once the message, the lock and the state change are done.
    session()->disconnectAfterRestart();
}
