#pragma once

// Applies a settings plan to a unit through its session, asynchronously: the planned writes in
// their order (each with its pending values, as a setting row sends it), then one read of the
// settings blocks, and for each setting of the file how it ended.

#include "base/scheduler.h"
#include "settings/settingsplan.h"

#include <functional>
#include <memory>
#include <vector>

class SettingsApply
{
public:
    struct Options
    {
        // After a write that restarts the unit: true waits until the unit answers again as the
        // same unit (within restartTimeoutMs) and reads the settings back then; false reads the
        // other settings back before that write and ends once it is taken (the caller's
        // connection ends with the restart).
        bool awaitRestart = false;
        int restartTimeoutMs = 15'000;
        // How long one write or read may go without its result before the apply gives up.
        int answerTimeoutMs = 20'000;
    };

    // What ended the apply early; none: it ran to its end.
    enum class Stop {
        none,
        writeUnanswered, // a write got no result
        notBackAfterRestart,
        readFailed,      // the unit gave no proper answer to the read-back
        readUndecodable, // its answer could not be read
    };

    struct Outcome
    {
        const SettingWrite *setting;
        SettingResult result;
    };

    struct Result
    {
        std::vector<Outcome> outcomes; // in the order of the setting table
        Stop stop = Stop::none;
        bool restartWritten = false; // the unit took a write that restarts it
    };
    using Done = std::function<void(const Result &)>;

    SettingsApply(DeviceSession &session, Scheduler &scheduler, SettingsPlan plan, Options options);
    ~SettingsApply();
    SettingsApply(const SettingsApply &) = delete;
    SettingsApply &operator=(const SettingsApply &) = delete;

    // done runs once, when the apply ends; never after this object is gone.
    void start(Done done);
    // Ends now, with the step under way as what stopped it (the caller's connection fell).
    void abandon();
    bool finished() const { return m_finished; }

    // Between the identity reads that wait for a restarted unit.
    static constexpr int kRestartRetryMs = 500;

private:
    void writeNext();
    void written(const PlannedWrite &write, TwModelControllerError error);
    // Reads the settings blocks and checks what was written; failing: what stops the apply.
    void readBack(Stop failing, std::function<void()> then);
    void checkWritten();
    void waitForRestart(qint64 deadline);
    void retryRestartWait(qint64 deadline);
    void finish(Stop stop);
    // A new step: results of the steps before it are dropped from now on.
    int nextStep(Stop ifAbandoned);

    DeviceSession &m_session;
    Scheduler &m_scheduler;
    const SettingsPlan m_plan;
    const Options m_options;
    Done m_done;
    const QString m_serialNumber; // the unit's; a restarted unit must answer with it
    std::size_t m_next = 0;
    Stop m_stopIfAbandoned = Stop::writeUnanswered;
    // Written, and not yet checked by a read.
    std::vector<const SettingWrite *> m_unchecked;
    std::vector<Outcome> m_outcomes;
    bool m_restartWritten = false;
    bool m_finished = false;
    OneShotTimer m_answerTimer;
    OneShotTimer m_retryTimer;
    // Bumped at every step, so a result that comes after its step gave up lands nowhere.
    std::shared_ptr<int> m_step = std::make_shared<int>(0);
};
