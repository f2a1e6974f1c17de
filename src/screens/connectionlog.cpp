/*
 * Keeps the logbook's account of one connection by passing events on to a LogbookRecorder, which
 * exists only when a logbook was given. Each change of the session's state runs followTransfer(),
 * which logs a firmware transfer once it has ended, and detailChanged(), which tells the window
 * when the reading tool's text differs. Screen writes go through write(), which notes the old
 * values, runs the write and logs the outcome. A reading runs as a ReportJob and ends in
 * readingDone(), which logs the snapshot before it tries to add it to the survey round of the
 * unit's line.
 */
#include "connectionlog.h"

#include "link/devicelink.h"
#include "logbook/logbookrecorder.h"
#include "logbook/survey.h"
#include "model/devicestate.h"
#include "report/reportjob.h"
#include "screens/loggedwrites.h"
#include "settings/settingwrites.h"

#include "base/enuminfo.h"
#include "fwupgrade/shippedimage.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPointer>

ConnectionLog::ConnectionLog(Logbook *logbook, DeviceSession &session, Scheduler &scheduler, Message message,
                             QObject *parent)
    : QObject(parent), m_logbook(logbook), m_session(session), m_scheduler(scheduler), m_message(std::move(message))
{
    // The tool's state follows the unit's identification and a firmware transfer.
    connect(&session.state(), &Notifier::changed, this, [this] {
        // Runs first because logging a transfer can make the recorder fail, which the detail text
        // then has to show.
        followTransfer();
        detailChanged();
    });
    if (!logbook)
        return;
    // A file that fails mid-connection is said once; the connection goes on unlogged.
    m_recorder = std::make_unique<LogbookRecorder>(*logbook, session, session.link().name(),
                                                   QString::fromLatin1(kProgram), [this](const QString &notice) {
                                                       m_message(notice, kFailureMs);
                                                       detailChanged();
                                                   });
    // Later changes are compared with this text, so the first notification does not emit changed
    // without need.
    m_shownDetail = readingDetail();
}

// The state notifies far more often than this text changes. Comparing the text also covers
// canTakeReading, because each condition that blocks a reading has its own text in
// readingDetail(). A new condition must be added to both, or the button keeps its old state.
void ConnectionLog::detailChanged()
{
    const QString detail = readingDetail();
    if (detail == m_shownDetail)
        return;
    m_shownDetail = detail;
    emit changed();
}

// Uses the session and the recorder through end(), so both must still exist here.
ConnectionLog::~ConnectionLog()
{
    m_reading.reset();
    end(QStringLiteral("disconnected"));
}

bool ConnectionLog::logging() const
{
    return m_recorder && !m_recorder->failed();
}

// This and the next four methods do nothing without a recorder, so callers need not ask whether
// the connection is logged.
void ConnectionLog::beforeWrite()
{
    if (m_recorder)
        m_recorder->beforeWrite();
}

void ConnectionLog::written(const std::vector<LoggedWrite> &writes)
{
    if (m_recorder)
        m_recorder->written(writes);
}

void ConnectionLog::fullRead()
{
    if (m_recorder)
        m_recorder->fullRead();
}

void ConnectionLog::report(const QString &path)
{
    if (m_recorder)
        m_recorder->report(path);
}

void ConnectionLog::transfer(const LoggedTransfer &transfer)
{
    if (m_recorder)
        m_recorder->transfer(transfer);
}

void ConnectionLog::end(const QString &reason)
{
    // A transfer the connection's end cut short, or one sent and never applied.
    if (m_transferStartMs)
        logTransfer(m_transferSent ? QStringLiteral("sent, not applied")
                                   : QStringLiteral("failed: the connection ended"),
                    QString());
    // Comes after the transfer's entry, which has to be logged while the connection's own entry is
    // still open.
    if (m_recorder)
        m_recorder->end(reason);
}

// Runs on every state change and must log each transfer once. A set m_transferStartMs means a
// transfer is open, and m_transferSent means that its upload is complete and only the apply is
// awaited. logTransfer() clears both.
void ConnectionLog::followTransfer()
{
    const DeviceState &state = m_session.state();
    const FirmwareUpgradeStatus &fw = state.firmware;
    if (fw.state == TwFwUpgradeStateEnum::fileTransfer) {
        // The state stays at fileTransfer through many notifications; only the first one marks the
        // start.
        if (!m_transferStartMs) {
            m_transferStartMs = m_scheduler.nowMs();
            // Taken now, so the entry names the version the unit had before the transfer, whatever
            // the state holds when it is logged.
            m_transferFrom = state.unit.identity.firmwareVersion.value_or(QString());
            m_transferSent = false;
        }
        return;
    }
    if (!m_transferStartMs)
        return;
    // Once sent, later firmware states no longer decide the outcome: the transfer stays open until
    // upgradeApplied is set or end() closes it.
    if (m_transferSent) {
        if (state.upgradeApplied)
            logTransfer(QStringLiteral("applied"), fw.imageInfo ? fw.imageInfo->version : QString());
        return;
    }
    if (fw.state == TwFwUpgradeStateEnum::uploadComplete) {
        m_transferSent = true;
        // Fixed at completion: started at 1,000 ms, complete at 61,000 and applied at 100,000 is
        // logged as 60,000 ms, not 99,000.
        m_transferDurationMs = m_scheduler.nowMs() - *m_transferStartMs;
        if (state.upgradeApplied)
            logTransfer(QStringLiteral("applied"), fw.imageInfo ? fw.imageInfo->version : QString());
        return;
    }
    // Neither sending nor complete, so the transfer ended early. A stored error makes it a
    // failure; without one it was stopped.
    logTransfer(fw.error ? QStringLiteral("failed: %1").arg(enumText(*fw.error)) : QStringLiteral("stopped"),
                QString());
}

// Builds the entry from the current firmware state and closes the open transfer. Without an image
// in the state, the hash, version and target stay empty.
void ConnectionLog::logTransfer(const QString &outcome, const QString &toVersion)
{
    const DeviceState &state = m_session.state();
    const FirmwareUpgradeStatus &fw = state.firmware;
    LoggedTransfer entry;
    // Only the file's name goes into the logbook, not its path on this computer.
    entry.fileName = QFileInfo(shippedImagePath(state.family)).fileName();
    if (fw.image)
        entry.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(
                QByteArrayView(reinterpret_cast<const char *>(fw.image->data()), qsizetype(fw.image->size())),
                QCryptographicHash::Sha256)
                .toHex());
    if (fw.imageInfo) {
        entry.imageVersion = fw.imageInfo->version;
        entry.imageTarget = enumName(fw.imageInfo->hardwareTarget);
    }
    entry.fromVersion = m_transferFrom;
    entry.toVersion = toVersion;
    entry.outcome = outcome;
    // The transfer's own time, not the wait for its apply.
    entry.durationMs = m_transferSent      ? m_transferDurationMs
                       : m_transferStartMs ? m_scheduler.nowMs() - *m_transferStartMs
                                           : 0;
    entry.resends = fw.resends;
    // Closed before the entry is passed on, so nothing set off by logging it can log the same
    // transfer again.
    m_transferStartMs.reset();
    m_transferSent = false;
    transfer(entry);
}

// Old values have to be read before the session runs the write, because the state may hold the new
// ones afterwards. Without a recorder the write goes straight through.
void ConnectionLog::write(const ScreenWrite &screenWrite, DeviceSession::Done done)
{
    if (!m_recorder) {
        m_session.write(screenWrite.write, std::move(done));
        return;
    }
    // The values held before the write, for the entry.
    std::vector<LoggedWrite> entries;
    // A reboot or a reload of defaults gets an entry of its own, with no old or new value.
    if (!screenWrite.operation.isEmpty()) {
        LoggedWrite entry;
        entry.setting = screenWrite.operation;
        entry.source = screenWrite.source;
        entries.push_back(entry);
    }
    for (const auto &[key, text] : screenWrite.values) {
        LoggedWrite entry;
        entry.setting = key;
        // A key that findSetting() does not know is still logged, only without its old value.
        if (const SettingWrite *setting = findSetting(key))
            entry.oldValue = currentText(*setting, m_session.state());
        entry.newValue = text;
        entry.source = screenWrite.source;
        entries.push_back(entry);
    }
    m_recorder->beforeWrite();
    // The session can outlive this object, so the callback checks self before logging; done is
    // called either way.
    m_session.write(screenWrite.write, [self = QPointer(this), entries = std::move(entries),
                                        operation = screenWrite.operation,
                                        done = std::move(done)](TwModelControllerError error) mutable {
        if (self && self->m_recorder) {
            // The entry named after the operation is judged by the error alone. A setting's
            // outcome also looks at the state after the write, together with the text that was
            // sent.
            for (LoggedWrite &entry : entries)
                entry.outcome = entry.setting == operation
                                    ? operationOutcome(error, operation)
                                    : screenWriteOutcome(error, entry.setting, entry.newValue, self->m_session.state());
            // Logged before done runs, since done may go on to end the connection.
            self->m_recorder->written(entries);
        }
        if (done)
            done(error);
    });
}

// The first reason that applies is shown. The test for a missing recorder must stay ahead of those
// that dereference it.
QString ConnectionLog::readingDetail() const
{
    if (m_readingBusy)
        return QStringLiteral("Reading every value...");
    if (!m_recorder)
        return QStringLiteral("The logbook is off: it could not be opened.");
    if (m_recorder->failed())
        return QStringLiteral("The logbook could not be written; this connection is not logged.");
    if (!m_recorder->connectionId())
        return QStringLiteral("Waiting for the unit to be identified.");
    if (m_session.state().firmware.state == TwFwUpgradeStateEnum::fileTransfer)
        return QStringLiteral("Not while firmware is being sent.");
    return QStringLiteral("Reads every value and keeps it in the logbook");
}

// logging() comes before connectionId() because it also ensures that there is a recorder.
bool ConnectionLog::canTakeReading() const
{
    return !m_readingBusy && logging() && m_recorder->connectionId()
           && m_session.state().firmware.state != TwFwUpgradeStateEnum::fileTransfer;
}

void ConnectionLog::takeReading()
{
    if (!canTakeReading())
        return;
    // Set before the job starts, so a job that finishes at once is not marked busy afterwards.
    m_readingBusy = true;
    detailChanged();
    // Replaces the previous, finished job. It is not deleted in readingDone(), because that runs
    // inside the job's own callback.
    m_reading = std::make_unique<ReportJob>(m_session, m_scheduler);
    m_reading->start(QString(), [this](const ReportJob::Result &result) { readingDone(result.report.has_value()); });
}

void ConnectionLog::readingDone(bool answered)
{
    m_readingBusy = false;
    if (answered) {
        // Must come before keepSurveyReading(), which files the recorder's last snapshot.
        fullRead();
        // If logging the snapshot failed, the recorder's notice has already been shown and a
        // success message would contradict it.
        if (logging()) {
            const SurveyKept kept = keepSurveyReading();
            if (!kept.failure.isEmpty())
                m_message(QStringLiteral("Reading kept in the logbook, not in the line's round: %1").arg(kept.failure),
                          kFailureMs);
            else if (!kept.where.isEmpty())
                m_message(QStringLiteral("Reading kept in the logbook and in %1").arg(kept.where), kMessageMs);
            else
                m_message(QStringLiteral("Reading kept in the logbook"), kMessageMs);
        }
    } else {
        m_message(QStringLiteral("The unit did not answer every read; no reading was kept."), kFailureMs);
    }
    detailChanged();
}

// Returns where the reading went or why it could not be added. Both texts empty means that the
// reading belongs to no round, and readingDone() then mentions the logbook alone.
ConnectionLog::SurveyKept ConnectionLog::keepSurveyReading()
{
    const auto snapshotId = m_recorder ? m_recorder->lastSnapshotId() : std::nullopt;
    const QString serial = m_session.state().unit.identity.serialNumber.value_or(QString());
    // An entry in a round needs a snapshot to point to and a serial number to find the unit by.
    if (!m_logbook || !snapshotId || serial.isEmpty())
        return {};
    auto found = m_logbook->findUnit(serial);
    const auto *unit = std::get_if<std::optional<LoggedUnit>>(&found);
    // A demo unit of a real unit's serial number is another unit: the logbook finds the real one.
    if (!unit || !*unit || (*unit)->demo != m_session.state().demo)
        return {};
    LineSurvey survey(*m_logbook);
    // A unit on no line keeps its reading in the logbook alone.
    auto placement = survey.placementOf((*unit)->id);
    if (auto *error = std::get_if<LogbookError>(&placement))
        return {{}, error->message};
    if (!std::get<std::optional<SurveyPlacement>>(placement))
        return {};
    auto target = survey.readingTarget((*unit)->id, logbookUserName());
    if (auto *error = std::get_if<LogbookError>(&target))
        return {{}, error->message};
    const ReadingTarget &to = std::get<ReadingTarget>(target);
    // The round refers to the snapshot by its id and stores the alarms as they stand now, so this
    // has to follow the read directly.
    if (auto added = survey.addReading(to.round.id, to.position.id, *snapshotId, surveyAlarms(m_session.state()));
        auto *error = std::get_if<LogbookError>(&added))
        return {{}, error->message};
    return {QStringLiteral("the round %1 of %2 (at %3)")
                .arg(to.round.name, to.line.lineName().text(), surveyMetresText(to.position.metres)),
            {}};
}
