/*
 * Both routes to a report end in finish(), which builds it only when the reads are ok and calls
 * the callback either way. start() stores the note and callback before it asks for reads, and a
 * false return from readBlocks() switches it to polling for the demo's readings.
 */
#include "reportjob.h"

#include "model/devicestate.h"

#include <QDateTime>

ReportJob::ReportJob(DeviceSession &session, Scheduler &scheduler)
    : m_session(session), m_scheduler(scheduler), m_demoWait(scheduler)
{
}

ReportJob::~ReportJob()
{
    *m_alive = false;
}

void ReportJob::start(const QString &note, Finished finished)
{
    m_note = note;
    m_finished = std::move(finished);
    const std::weak_ptr<bool> alive = m_alive;
    const bool reading = m_session.readBlocks(reportBlocks(m_session.state()),
                                              [this, alive](DeviceSession::ReadsOutcome reads) {
                                                  if (const auto living = alive.lock(); living && *living)
                                                      finish(reads);
                                              });
    if (!reading)
        waitForDemo(0);
}

void ReportJob::waitForDemo(int waitedMs)
{
    // From 0 in steps of 100, the fiftieth wait brings waitedMs to 5000, and the job then finishes
    // even if no readings came.
    if (demoReadingsPresent(m_session.state()) || waitedMs >= kDemoWaitMs)
        return finish({});
    m_demoWait.start(100, [this, waitedMs] { waitForDemo(waitedMs + 100); });
}

void ReportJob::finish(const DeviceSession::ReadsOutcome &reads)
{
    Result result{reads, std::nullopt};
    if (reads.ok()) {
        const DeviceState &state = m_session.state();
        result.report = buildReport(
            state, {QDateTime::fromMSecsSinceEpoch(m_scheduler.nowMs()), m_note, offeredFirmwareVersion(state)});
    }
    if (m_finished)
        m_finished(result);
}
