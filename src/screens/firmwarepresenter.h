/*
 * Offers the firmware screen to QML as read-only properties plus a few actions. Nearly all
 * properties read one FirmwareView, which is replaced as a whole and announced by a single changed
 * signal, so the values QML reads belong together. The actions go to the DeviceSession, and their
 * effects come back through the DeviceState, whose notifications lead to the next view. Two timers
 * pace this: one for redraws during a transfer, one for what follows an apply.
 */
#pragma once

#include "base/scheduler.h"
#include "screens/firmwareview.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <QtQmlIntegration>

class DeviceSession;

// The Firmware screen: shows the firmware view and runs the screen's actions. While the
// image goes over it redraws at most four times a second, so that per-packet notifications
// cost the transfer nothing; every change of state shows at once.
class FirmwarePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the workspace route")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString updateRequiredText READ updateRequiredText NOTIFY changed)
    Q_PROPERTY(QVariantList installedRows READ installedRows NOTIFY changed)
    Q_PROPERTY(QString latestText READ latestText NOTIFY changed)
    Q_PROPERTY(QString offerText READ offerText NOTIFY changed)
    Q_PROPERTY(QString startStopLabel READ startStopLabel NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString sentText READ sentText NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(QString timeLeftText READ timeLeftText NOTIFY changed)
    Q_PROPERTY(QString resendsText READ resendsText NOTIFY changed)
    Q_PROPERTY(bool showConfirm READ showConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QVariantList partitionRows READ partitionRows NOTIFY changed)
    Q_PROPERTY(bool applyEnabled READ applyEnabled NOTIFY changed)
    Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY changed)
    Q_PROPERTY(bool applying READ applying NOTIFY changed)
    Q_PROPERTY(QString failedApplyText READ failedApplyText NOTIFY changed)
    Q_PROPERTY(QString partitionProblemText READ partitionProblemText NOTIFY changed)
    Q_PROPERTY(QString partitionNextStepText READ partitionNextStepText NOTIFY changed)
    // The question asked before an image for other hardware is sent; empty while none is asked.
    Q_PROPERTY(QString sendQuestionText READ sendQuestionText NOTIFY sendQuestionChanged)
    Q_PROPERTY(QColor requiredColour READ requiredColour CONSTANT)
    Q_PROPERTY(QColor offerColour READ offerColour CONSTANT)
    Q_PROPERTY(QColor progressColour READ progressColour CONSTANT)
    Q_PROPERTY(QColor progressTrackColour READ progressTrackColour CONSTANT)
    Q_PROPERTY(QColor errorColour READ errorColour CONSTANT)
public:
    // Shortest time between two redraws while the state stays at fileTransfer.
    static constexpr int kRedrawMs = 250;
    // Longer than kDisconnectAfterApplyMs, so the message is still up when the connection ends.
    static constexpr int kRebootMessageMs = 4000;
    // Counted from the unit's answer to the apply, not from the click.
    static constexpr int kDisconnectAfterApplyMs = 3000;
    // How long the screen goes on showing the apply as running after its request has timed out.
    static constexpr int kApplyTimeoutHoldMs = 10'000;
    using ShowMessage = std::function<void(const QString &text, int durationMs)>;

    // The session, state and scheduler are kept as references and must outlive the presenter.
    // Changes are taken from state, so it has to be the one the session updates.
    FirmwarePresenter(DeviceSession &session, DeviceState &state, Scheduler &scheduler, ShowMessage showMessage,
                      QObject *parent = nullptr);

    // The reference stays valid as long as the presenter, but its content is replaced at each
    // rebuild.
    const FirmwareView &view() const { return m_view; }

    // The getters down to partitionNextStepText() return what the last rebuild stored. During a
    // transfer their values can therefore lag behind the state by up to kRedrawMs.
    bool ready() const { return m_view.ready; }
    QString updateRequiredText() const { return m_view.updateRequiredText; }
    // Converted anew at each read, as is partitionRows().
    QVariantList installedRows() const { return rowsToVariant(m_view.installedRows); }
    QString latestText() const { return m_view.latestText; }
    QString offerText() const { return m_view.offerText; }
    QString startStopLabel() const { return m_view.startStopLabel; }
    QString errorText() const { return m_view.errorText; }
    bool showProgress() const { return m_view.showProgress; }
    double progress() const { return m_view.progress; }
    QString progressText() const { return m_view.progressText; }
    QString sentText() const { return m_view.sentText; }
    QString rateText() const { return m_view.rateText; }
    QString timeLeftText() const { return m_view.timeLeftText; }
    QString resendsText() const { return m_view.resendsText; }
    bool showConfirm() const { return m_view.showConfirm; }
    QString confirmTitle() const { return m_view.confirmTitle; }
    QVariantList partitionRows() const { return rowsToVariant(m_view.partitionRows); }
    bool applyEnabled() const { return m_view.applyEnabled; }
    bool cancelEnabled() const { return m_view.cancelEnabled; }
    bool applying() const { return m_view.applying; }
    QString failedApplyText() const { return m_view.failedApplyText; }
    QString partitionProblemText() const { return m_view.partitionProblemText; }
    QString partitionNextStepText() const { return m_view.partitionNextStepText; }
    // Not part of the view, so a rebuild leaves an open question standing; hence its own notify
    // signal.
    QString sendQuestionText() const { return m_sendQuestion; }
    // The colours do not depend on the state, which is why their properties are constant.
    QColor requiredColour() const { return FirmwareColour::requiredBox; }
    QColor offerColour() const { return FirmwareColour::offerBox; }
    QColor progressColour() const { return FirmwareColour::progressBar; }
    QColor progressTrackColour() const { return FirmwareColour::progressTrack; }
    QColor errorColour() const { return FirmwareColour::error; }

    // The Start / Stop button. An image that says it is for other hardware than the unit's is
    // not sent at once: the question is asked first.
    Q_INVOKABLE void startOrStop();
    // The answers to that question.
    Q_INVOKABLE void sendAnyway();
    // Drops the question without sending. sendAnyway() uses it too, to clear the question before
    // it starts the transfer.
    Q_INVOKABLE void keepUnsent();
    // Does nothing unless the view enables it, so a late click from QML has no effect. The answer
    // comes later, through a callback.
    Q_INVOKABLE void apply();
    // Reloads the firmware image through the session, and only while the view allows it. A running
    // transfer is stopped with startOrStop() instead.
    Q_INVOKABLE void cancel();

signals:
    // Emitted after each rebuild, whether or not a value differs.
    void changed();
    // Emitted when a question is put and when it is cleared.
    void sendQuestionChanged();

private:
    static QVariantList rowsToVariant(const std::vector<InfoRow> &rows);
    // Decides between rebuilding now and leaving it to the redraw timer.
    void onRecordChanged();
    // The only place that replaces m_view. It also records the state and time that
    // onRecordChanged() compares with.
    void rebuild();

    DeviceSession &m_session;
    DeviceState &m_state;
    Scheduler &m_scheduler;
    // Called without a test for an empty function, so the owner has to supply one.
    ShowMessage m_showMessage;
    FirmwareView m_view;
    QString m_sendQuestion;
    // The firmware state at the last rebuild. A difference from the current one forces a redraw at
    // once, and a step into fileTransfer starts the clock.
    TwFwUpgradeStateEnum m_builtState = TwFwUpgradeStateEnum::idle;
    // In the scheduler's milliseconds, like m_transferStartMs, so the two can be set against
    // nowMs().
    qint64 m_lastBuildMs = 0;
    // Start of the latest transfer as seen by rebuild(); the view gets the time elapsed since
    // then.
    qint64 m_transferStartMs = 0;
    // Active only while a redraw has been put off, which onRecordChanged() uses to avoid queuing a
    // second one.
    OneShotTimer m_redraw;
    // Serves both outcomes that need a wait: the disconnect after a success and the end of the
    // hold after a timeout. One answer starts at most one of them.
    OneShotTimer m_afterApply;
};
