/*
 * Supplies the texts and enabled states of the recording and report tools from current state, and
 * runs the job behind each. startRecording creates m_recorder, which stays in place after a stop
 * until the next start. A report goes from saveReport through a job that answers by callback, then
 * through write to finishReport; m_reportBusy covers that whole path and admits one report at a
 * time. The getters compute on demand, so a change of state made here has to be followed by
 * changed.
 */
#include "reportpresenter.h"

#include "screens/connectionlog.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "report/reportcontent.h"
#include "report/reportjob.h"
#include "reportpdf/reportfiles.h"
#include "report/valuerecorder.h"
#include "session/screenpolls.h"
#include "model/visiblescreens.h"
#include "views/workspacetabs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

// A plain path comes as a URL without the file scheme, for which toLocalFile would return an empty
// string, so its text is used instead. An empty URL gives an empty path, which the callers take as
// nothing chosen.
QString chosenPath(const QUrl &file)
{
    return file.isLocalFile() ? file.toLocalFile() : file.toString();
}

ReportPresenter::ReportPresenter(DeviceSession &session, DeviceState &state, Scheduler &scheduler, Message message,
                                 QObject *parent)
    : QObject(parent), m_session(session), m_state(state), m_scheduler(scheduler), m_message(std::move(message))
{
    // The suggested names follow the unit's name once it has been read.
    connect(&m_state, &Notifier::changed, this, &ReportPresenter::changed);
}

// Defined here because the unique_ptr members need the complete ValueRecorder and ReportJob, which
// the header only declares.
ReportPresenter::~ReportPresenter() = default;

bool ReportPresenter::recording() const
{
    return m_recorder && m_recorder->isRecording();
}

QString ReportPresenter::readsNothing() const
{
    const int shown = m_session.shownScreen();
    // An index outside the tabs has no title to look up, so it gives the same empty answer as a
    // screen that reads, and recording is not refused for it.
    if (!screenPolls(shown).empty() || shown < 0 || shown >= TabIndex::count)
        return QString();
    return QStringLiteral("the %1 screen").arg(QString::fromUtf8(kWorkspaceTabs.at(static_cast<size_t>(shown)).title));
}

bool ReportPresenter::canRecord() const
{
    return recording() || readsNothing().isEmpty();
}

QString ReportPresenter::recordText() const
{
    return recording() ? QStringLiteral("Stop recording") : QStringLiteral("Record values");
}

QString ReportPresenter::recordDetail() const
{
    const QString nothing = readsNothing();
    if (recording()) {
        const QString detail = QStringLiteral("Recording to ") + QFileInfo(m_recorder->path()).fileName();
        return nothing.isEmpty() ? detail : detail + QStringLiteral("; nothing is read on ") + nothing;
    }
    if (nothing.isEmpty())
        return {};
    // The text is not empty here, so index 0 exists. "the Firmware screen" becomes "The Firmware
    // screen reads no values; open another screen to record." when some visible tab has polls.
    QString reason = nothing;
    reason[0] = reason.at(0).toUpper();
    reason += QStringLiteral(" reads no values");
    // A unit that offers another screen: the way to a recording.
    const std::vector<int> offered = visibleTabs(m_state);
    const bool another = std::any_of(offered.begin(), offered.end(), [](int tab) { return !screenPolls(tab).empty(); });
    return reason + (another ? QStringLiteral("; open another screen to record.") : QStringLiteral(" to record."));
}

QString ReportPresenter::reportText() const
{
    return QStringLiteral("Save report");
}

QString ReportPresenter::reportDetail() const
{
    return m_reportBusy ? QStringLiteral("Reading the unit...") : QString();
}

QString ReportPresenter::fileStem() const
{
    // An absent name and an empty one both fall through to the serial number, and an absent serial
    // number to "unit".
    QString name = m_state.unit.identity.deviceName.value_or(QString());
    if (name.isEmpty())
        name = m_state.unit.identity.serialNumber.value_or(QStringLiteral("unit"));
    // Only characters every file system takes.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    // The date is the local one by the scheduler's clock. A unit named "Bay 3/A" gives
    // "Bay_3_A-2026-12-15" on that day.
    return name + QLatin1Char('-') + QDateTime::fromMSecsSinceEpoch(m_scheduler.nowMs()).date().toString(Qt::ISODate);
}

QString ReportPresenter::suggestedCsvName() const
{
    return fileStem() + QStringLiteral(".csv");
}

QString ReportPresenter::suggestedPdfName() const
{
    return fileStem() + QStringLiteral(".pdf");
}

void ReportPresenter::startRecording(const QUrl &file)
{
    const QString path = chosenPath(file);
    if (path.isEmpty())
        return;
    if (!canRecord()) {
        m_message(recordDetail(), kFailureMs);
        return;
    }
    // The recorder calls this after startRecording has returned, so changed is emitted here too
    // for the texts that depend on isRecording.
    m_recorder = std::make_unique<ValueRecorder>(m_session, m_scheduler, [this](const QString &message) {
        m_message(message, kFailureMs);
        emit changed();
    });
    // start returns a text only on failure; the recorder is then dropped, so recording() and the
    // path in recordDetail do not rest on a failed start.
    if (auto error = m_recorder->start(path)) {
        m_recorder.reset();
        m_message(*error, kFailureMs);
    } else {
        m_message(QStringLiteral("Recording values to ") + path, kMessageMs);
    }
    emit changed();
}

void ReportPresenter::stopRecording()
{
    if (!recording())
        return;
    // stop leaves the recorder in place, since the message still needs its row count and path.
    m_recorder->stop(QStringLiteral("stopped by the user"));
    m_message(QStringLiteral("Recording stopped: %1 rows in %2").arg(m_recorder->rowsWritten()).arg(m_recorder->path()),
              kMessageMs);
    emit changed();
}

void ReportPresenter::saveReport(const QUrl &file, const QString &note)
{
    const QString pdf = chosenPath(file);
    if (pdf.isEmpty() || m_reportBusy)
        return;
    // The report's reads would go out between the image's packets.
    if (m_state.firmware.state == TwFwUpgradeStateEnum::fileTransfer) {
        m_message(QStringLiteral("A report cannot be made while firmware is being sent; the report was not saved."),
                  kFailureMs);
        return;
    }
    // Set before the job starts, so a second call is turned away and finishReport always clears it
    // afterwards, however soon the callback comes.
    m_reportBusy = true;
    emit changed();
    // Replaces the job of the previous report. A finished job is kept until then, because
    // finishReport runs inside its callback and destroying it there would destroy the running
    // lambda.
    m_reportJob = std::make_unique<ReportJob>(m_session, m_scheduler);
    m_reportJob->start(note, [this, pdf](const ReportJob::Result &result) {
        if (!result.report)
            return finishReport(QStringLiteral("The unit did not answer every read; the report was not saved."),
                                kFailureMs);
        // The full read is logged before the files are written, so it stands in the log even when
        // writing them fails.
        if (m_log)
            m_log->fullRead();
        write(pdf, *result.report);
    });
}

void ReportPresenter::write(const QString &pdf, const Report &report)
{
    const QString json = jsonPathBeside(pdf);
    // The leading :: picks the free function, as the member of the same name would hide it.
    if (auto error = ::saveReport(report, pdf, json))
        return finishReport(*error, kFailureMs);
    if (m_log)
        m_log->report(pdf);
    finishReport(QStringLiteral("Report saved to %1 and %2").arg(pdf, QFileInfo(json).fileName()), kMessageMs);
}

void ReportPresenter::finishReport(const QString &message, int durationMs)
{
    // Cleared before changed is emitted, so that bindings read the idle state.
    m_reportBusy = false;
    m_message(message, durationMs);
    emit changed();
}
