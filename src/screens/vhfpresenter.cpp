/*
 * Shows the VHF settings and saves the three that can be edited: TX power, pilot frequency and
 * pilot on or off. vhfView derives everything displayed from the device record and the busy flag,
 * and rebuild passes it on to the two text rows. Each save follows the same order: check, set
 * m_busy, store the pending value in the record, redraw, then write through the session. The
 * write's completion clears m_busy and redraws, which lifts the busy lock.
 */
#include "vhfpresenter.h"

#include "views/lockreasons.h"
#include "session/devicesession.h"
#include "screens/overviewpresenter.h"
#include "views/networktext.h"

#include <QPointer>

// Depends on nothing but its two arguments; whether a session exists is not known here, so rebuild
// adds that condition afterwards.
VhfView vhfView(const DeviceState &state, bool busy)
{
    const VhfNetwork &vhf = state.network.vhf;
    VhfView v;
    v.statusChip = vhfStatusChip(vhf);
    // The input level is listed only while the network state is tracking; in other states the list
    // stays empty.
    if (vhf.networkState == TwNbNetworkState::tracking)
        v.networkRows.push_back(
            valueRow(QStringLiteral("Beacon input level"), QStringLiteral("network.vhf.beaconInputLevel"), state));
    const QString mhz = QStringLiteral("MHz");
    v.frequencyRows = {
        InfoRow{QStringLiteral("Downlink"), channelFrequencyText(vhf.downlinkBaseFrequency, vhf.downlinkChannel), mhz},
        InfoRow{QStringLiteral("Uplink"), channelFrequencyText(vhf.uplinkBaseFrequency, vhf.uplinkChannel), mhz},
    };
    v.txPowerText = realText(vhf.txPower, 1);
    // An empty pending text stands for no change under way.
    v.pendingTxPowerText = vhf.pendingTxPower ? realText(vhf.pendingTxPower, 1) : QString();
    v.pilotEnabled = vhf.pilotEnabled.value_or(false);
    // An unreported pilot state shows as off through value_or, but the switch stays disabled until
    // the unit has given a value.
    v.pilotSwitchEnabled = vhf.pilotEnabled.has_value() && !busy && state.vhfSettingsWritable;
    v.pilotFrequencyShown = vhf.uplinkBaseFrequency.has_value();
    v.pilotFrequencyText = channelFrequencyText(vhf.uplinkBaseFrequency, vhf.pilotChannel);
    v.pendingPilotFrequencyText = vhf.pendingPilotChannel
                                      ? channelFrequencyText(vhf.uplinkBaseFrequency, vhf.pendingPilotChannel)
                                      : QString();
    v.rowsLocked = busy || !state.vhfSettingsWritable;
    // A unit that cannot be written to outranks a write in progress, so its reason is shown even
    // while busy.
    if (!state.vhfSettingsWritable)
        v.rowsLockReason = LockReason::demoUnit();
    else if (busy)
        v.rowsLockReason = LockReason::applying();
    return v;
}

VhfPresenter::VhfPresenter(QObject *parent)
    : SettingsPresenter(parent),
      m_txPowerRow(new SettingTextRow(
          QStringLiteral("TX power (dBm)"), nullptr,
          [this](const QString &text, SettingRow::Completion done) { saveTxPower(text, std::move(done)); }, this)),
      m_pilotFrequencyRow(new SettingTextRow(
          QStringLiteral("Pilot frequency (MHz)"), nullptr,
          [this](const QString &text, SettingRow::Completion done) { savePilotFrequency(text, std::move(done)); },
          this))
{
    // Until the first rebuild there are no values to edit, so both rows start locked.
    m_txPowerRow->setLocked(true);
    m_pilotFrequencyRow->setLocked(true);
}

QVariantList VhfPresenter::networkRows() const
{
    return infoRowsToVariant(m_view.networkRows);
}

QVariantList VhfPresenter::frequencyRows() const
{
    return infoRowsToVariant(m_view.frequencyRows);
}

void VhfPresenter::rebuild(DeviceState &state)
{
    m_view = vhfView(state, m_busy);
    const VhfNetwork &vhf = state.network.vhf;
    // Without a session the rows are locked as well, although rowsLockReason does not cover that
    // case.
    const bool locked = m_view.rowsLocked || !session();
    // The bounds are copied into the validator, so it keeps no reference to the record; each
    // rebuild installs a new one with the current limits.
    m_txPowerRow->setValidator([lower = vhf.txPowerMinimum, upper = vhf.txPowerMaximum](const QString &text) {
        return validateRealWithinBounds(text, lower, upper);
    });
    m_txPowerRow->setValues(m_view.txPowerText, m_view.pendingTxPowerText, locked);
    m_pilotFrequencyRow->setValidator(
        [base = vhf.uplinkBaseFrequency](const QString &text) { return validateRasterFrequency(text, base); });
    m_pilotFrequencyRow->setValues(m_view.pilotFrequencyText, m_view.pendingPilotFrequencyText, locked);
    m_txPowerRow->setLockReason(m_view.rowsLockReason);
    m_pilotFrequencyRow->setLockReason(m_view.rowsLockReason);
    if (!session())
        m_view.pilotSwitchEnabled = false;
}

// Callers must have checked session(), which is dereferenced here, and set m_busy, which the
// completion clears.
void VhfPresenter::write(DeviceSession::Write operation, std::pair<QString, QString> value, SettingRow::Completion done)
{
    // The answer can arrive after the screen is gone; the QPointer is then null and nothing is
    // touched, nor is done called.
    session()->write(operation, {std::move(value)}, QStringLiteral("VHF screen"),
                     [self = QPointer(this), done = std::move(done)](TwModelControllerError) {
                         if (!self)
                             return;
                         // Must come before redraw, since rebuild reads m_busy to decide the
                         // locks.
                         self->m_busy = false;
                         self->redraw();
                         self->showApplyingChanges();
                         // The pilot switch passes an empty completion, and calling an empty
                         // std::function would throw.
                         if (done)
                             done();
                     });
}

void VhfPresenter::saveTxPower(const QString &text, SettingRow::Completion done)
{
    // Without the unit's bounds the validator lets any text of digits, dots and minus signs
    // through; one that is no number ("1-2") is not written as 0 dBm.
    bool isNumber = false;
    const double dBm = text.toDouble(&isNumber);
    // A refused save still calls done, so the row is not left waiting for an answer.
    if (!session() || !device() || !isNumber)
        return done();
    // Busy and the pending value are both set before the redraw, so the row is locked and shows
    // the new value before the write starts.
    m_busy = true;
    device()->network.vhf.pendingTxPower = dBm;
    redraw();
    write(&ModelController::writeVhfTxPower, {QStringLiteral("vhf-tx-power"), text}, std::move(done));
}

void VhfPresenter::savePilotFrequency(const QString &text, SettingRow::Completion done)
{
    if (!session() || !device())
        return done();
    VhfNetwork &vhf = device()->network.vhf;
    // The row shows only with a base, and its validator let only raster points through.
    const auto channel = vhf.uplinkBaseFrequency ? rasterChannel(text.toDouble(), *vhf.uplinkBaseFrequency)
                                                 : std::nullopt;
    if (!channel)
        return done();
    m_busy = true;
    // The record holds the pending pilot as a channel number, while the write is given the
    // frequency text as typed.
    vhf.pendingPilotChannel = *channel;
    redraw();
    write(&ModelController::writePilot, {QStringLiteral("pilot-frequency"), text}, std::move(done));
}

void VhfPresenter::setPilotEnabled(bool on)
{
    // pilotSwitchEnabled is already false while busy, so a second toggle during a write is
    // ignored.
    if (!m_view.pilotSwitchEnabled || !session() || !device())
        return;
    m_busy = true;
    device()->network.vhf.pendingPilotEnabled = on;
    redraw();
    write(&ModelController::writePilot, {QStringLiteral("pilot"), on ? QStringLiteral("on") : QStringLiteral("off")},
          {});
}
