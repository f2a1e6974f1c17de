/*
 * Drives the firmware screen from the shared DeviceState. Each change of the state reaches
 * onRecordChanged(), which rebuilds the view at once or, during a transfer, at a limited rate. The
 * actions call the session and leave the view alone; it follows through the state's next
 * notification. Only the question about a mismatched image is kept here, outside the view.
 */
#include "firmwarepresenter.h"

#include "fwupgrade/imagetargetcheck.h"
#include "session/devicesession.h"

#include <QPointer>

FirmwarePresenter::FirmwarePresenter(DeviceSession &session, DeviceState &state, Scheduler &scheduler,
                                     ShowMessage showMessage, QObject *parent)
    : QObject(parent), m_session(session), m_state(state), m_scheduler(scheduler),
      m_showMessage(std::move(showMessage)), m_redraw(scheduler), m_afterApply(scheduler)
{
    connect(&m_state, &Notifier::changed, this, &FirmwarePresenter::onRecordChanged);
    // Gives the getters a filled view before the first notification arrives.
    rebuild();
}

void FirmwarePresenter::onRecordChanged()
{
    const bool transferring = m_state.firmware.state == TwFwUpgradeStateEnum::fileTransfer;
    // A change of state must not wait for the timer, and a redraw still pending would only repeat
    // this one.
    if (m_state.firmware.state != m_builtState || !transferring) {
        m_redraw.cancel();
        rebuild();
        return;
    }
    // The pending redraw reads the state when it fires, so this change is not lost.
    if (m_redraw.isActive())
        return;
    // Last built at 1,000 ms and now at 1,100, the redraw waits 150 ms; from 1,250 on it happens
    // at once.
    const qint64 wait = m_lastBuildMs + kRedrawMs - m_scheduler.nowMs();
    if (wait <= 0)
        rebuild();
    else
        m_redraw.start(int(wait), [this] { rebuild(); });
}

void FirmwarePresenter::rebuild()
{
    const qint64 now = m_scheduler.nowMs();
    const auto state = m_state.firmware.state;
    // Compares with the state built last, so it must run before m_builtState is overwritten. A
    // presenter created in mid-transfer counts from its creation.
    if (state == TwFwUpgradeStateEnum::fileTransfer && m_builtState != TwFwUpgradeStateEnum::fileTransfer)
        m_transferStartMs = now;
    m_builtState = state;
    m_lastBuildMs = now;
    m_view = firmwareView(m_state, TransferClock{now - m_transferStartMs});
    emit changed();
}

QVariantList FirmwarePresenter::rowsToVariant(const std::vector<InfoRow> &rows)
{
    return infoRowsToVariant(rows);
}

void FirmwarePresenter::startOrStop()
{
    if (m_state.firmware.state == TwFwUpgradeStateEnum::fileTransfer) {
        m_session.stopFirmwareUpgrade();
        return;
    }
    if (const auto mismatch = imageTargetMismatch(m_state)) {
        // Nothing is sent yet; the transfer starts only through sendAnyway().
        m_sendQuestion = imageTargetMismatchText(*mismatch) + QStringLiteral(" Send it anyway?");
        emit sendQuestionChanged();
        return;
    }
    m_session.startFirmwareUpgrade();
}

void FirmwarePresenter::sendAnyway()
{
    if (m_sendQuestion.isEmpty())
        return;
    // Clears the question before starting, so a second answer finds it empty and does nothing.
    keepUnsent();
    m_session.startFirmwareUpgrade();
}

void FirmwarePresenter::keepUnsent()
{
    if (m_sendQuestion.isEmpty())
        return;
    m_sendQuestion.clear();
    emit sendQuestionChanged();
}

void FirmwarePresenter::cancel()
{
    if (m_view.cancelEnabled)
        m_session.reloadFirmwareImage();
}

void FirmwarePresenter::apply()
{
    if (!m_view.applyEnabled)
        return;
    // Set and notified before the request, so the view already shows the apply while the answer is
    // awaited.
    m_state.firmware.applying = true;
    m_state.notify();
    QPointer<FirmwarePresenter> self(this);
    m_session.applyFirmwareUpgrade([this, self](TwModelControllerError result) {
        // The answer may come after the screen is gone; self must be tested before any member is
        // used.
        if (!self)
            return;
        switch (result) {
        case TwModelControllerError::noError:
            m_showMessage(QStringLiteral("Upgrade applied, device rebooting..."), kRebootMessageMs);
            // ConnectionLog waits for this flag to log the transfer as applied. applying stays
            // set, as the connection is about to end.
            m_state.upgradeApplied = true;
            m_state.notify();
            m_afterApply.start(kDisconnectAfterApplyMs, [this] { m_session.disconnect(); });
            return;
        case TwModelControllerError::timeout:
            // Shown again only after a while, so a late answer can still arrive.
            m_afterApply.start(kApplyTimeoutHoldMs, [this] {
                m_state.firmware.applying = false;
                m_state.notify();
            });
            return;
        default:
            m_state.firmware.applying = false;
            m_state.notify();
            return;
        }
    });
}
