#pragma once

#include "base/scheduler.h"
#include "report/reportcontent.h"
#include "session/devicesession.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Makes a commissioning report of the connected unit: reads every block the report shows
// afresh (all queued at once), waits for a demo unit's first readings, then composes the
// report. The window and the command-line tool both run it and save what it composes.
class ReportJob
{
public:
    // How long a demo unit's first readings may take to come.
    static constexpr int kDemoWaitMs = 5000;

    struct Result
    {
        // How the reads ended; for a demo unit, no read and so no failure.
        DeviceSession::ReadsOutcome reads;
        // The report, when every read was answered.
        std::optional<Report> report;
    };
    using Finished = std::function<void(const Result &)>;

    ReportJob(DeviceSession &session, Scheduler &scheduler);
    ~ReportJob();
    ReportJob(const ReportJob &) = delete;
    ReportJob &operator=(const ReportJob &) = delete;

    // finished is called once, unless the job is destroyed first.
    void start(const QString &note, Finished finished);

private:
    void waitForDemo(int waitedMs);
    void finish(const DeviceSession::ReadsOutcome &reads);

    DeviceSession &m_session;
    Scheduler &m_scheduler;
    OneShotTimer m_demoWait;
    QString m_note;
    Finished m_finished;
    // Cleared on destruction: reads that end later find nothing to report to.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
