/*
 * Sends the planned writes one at a time as a chain of callbacks: a write's result leads to the
 * next write, to a wait for the restarted unit or to a read-back, until finish hands the caller
 * one result. Each step takes a new number, and a session callback goes on only while its number
 * is the current one. Settings the unit took gather in m_unchecked until a read moves them to
 * m_outcomes, which finish completes from the plan's rows.
 */
#include "settingsapply.h"

#include "model/devicestate.h"
#include "session/devicesession.h"

#include <algorithm>

// The serial number is copied before the first write, because the identity read after a restart is
// compared with it. The session and scheduler are held by reference and must outlive this object.
SettingsApply::SettingsApply(DeviceSession &session, Scheduler &scheduler, SettingsPlan plan, Options options)
    : m_session(session), m_scheduler(scheduler), m_plan(std::move(plan)), m_options(options),
      m_serialNumber(session.state().unit.identity.serialNumber.value_or(QString())), m_answerTimer(scheduler),
      m_retryTimer(scheduler)
{
}

SettingsApply::~SettingsApply() = default;

void SettingsApply::start(Done done)
{
    m_done = std::move(done);
    writeNext();
}

void SettingsApply::abandon()
{
    finish(m_stopIfAbandoned);
}

// The stop passed in is what abandon reports while this step is under way, so each step names its
// own way to fail before it starts.
int SettingsApply::nextStep(Stop ifAbandoned)
{
    m_stopIfAbandoned = ifAbandoned;
    return ++*m_step;
}

void SettingsApply::writeNext()
{
    // Nothing is left to send. If no taken write awaits a check, as with an empty plan or when the
    // unit refused them all, the read is skipped.
    if (m_next == m_plan.writes.size()) {
        if (m_unchecked.empty())
            return finish(Stop::none);
        return readBack(Stop::readFailed, [this] { finish(Stop::none); });
    }
    // The callback below keeps this reference; it stays valid because m_plan is const, so its
    // writes never move.
    const PlannedWrite &write = m_plan.writes[m_next];
    // Without waiting for the restart, what was written before it is read back while the unit
    // still answers.
    if (write.restartsUnit && !m_options.awaitRestart && !m_unchecked.empty())
        return readBack(Stop::readFailed, [this] { writeNext(); });
    const int step = nextStep(Stop::writeUnanswered);
    setPending(m_session.state(), write);
    // The timer starts before the write goes out, so that a result delivered at once finds a timer
    // to cancel.
    m_answerTimer.start(m_options.answerTimeoutMs, [this] { finish(Stop::writeUnanswered); });
    m_session.write(write.write,
                    [this, token = std::weak_ptr<int>(m_step), step, &write](TwModelControllerError error) {
                        const auto alive = token.lock();
                        if (alive && *alive == step)
                            written(write, error);
                    });
}

void SettingsApply::written(const PlannedWrite &write, TwModelControllerError error)
{
    m_answerTimer.cancel();
    const bool taken = error == TwModelControllerError::noError;
    // All settings of one write share its result. A refusal is recorded and the remaining writes
    // still go out.
    for (const auto &[setting, text] : write.values) {
        if (!taken)
            m_outcomes.push_back({setting, SettingResult::refused});
        else if (write.restartsUnit && !m_options.awaitRestart)
            m_outcomes.push_back({setting, SettingResult::restarting});
        else
            m_unchecked.push_back(setting);
    }
    ++m_next;
    if (!taken || !write.restartsUnit)
        return writeNext();
    m_restartWritten = true;
    if (!m_options.awaitRestart)
        return finish(Stop::none); // nothing more reaches a unit that is restarting
    // The deadline is fixed once for all attempts: with the default 15,000 ms, a wait begun at
    // 100,000 starts no identity read from 115,000 on.
    waitForRestart(m_scheduler.nowMs() + m_options.restartTimeoutMs);
}

void SettingsApply::readBack(Stop failing, std::function<void()> then)
{
    const int step = nextStep(failing);
    m_answerTimer.start(m_options.answerTimeoutMs, [this, failing] { finish(failing); });
    const bool started = m_session.readBlocks(
        settingsBlocks(m_session.state()),
        [this, token = std::weak_ptr<int>(m_step), step, failing, then](DeviceSession::ReadsOutcome outcome) {
            const auto alive = token.lock();
            if (!alive || *alive != step)
                return;
            m_answerTimer.cancel();
            if (outcome.failed)
                return finish(failing);
            // Only a plain read-back tells an unreadable answer from a failed one; after a restart
            // both end as notBackAfterRestart.
            if (outcome.undecodable)
                return finish(failing == Stop::readFailed ? Stop::readUndecodable : failing);
            // This must come before then: it empties m_unchecked, and writeNext would otherwise
            // ask for the same read-back again before a restarting write.
            checkWritten();
            then();
        });
    if (!started) { // a demo unit: its record is filled by the demo itself
        m_answerTimer.cancel();
        checkWritten();
        then();
    }
}

void SettingsApply::checkWritten()
{
    for (const SettingWrite *setting : m_unchecked) {
        const auto row = std::find_if(m_plan.rows.begin(), m_plan.rows.end(),
                                      [setting](const PlanRow &r) { return r.setting == setting; });
        const bool holds = row != m_plan.rows.end() && holdsValue(*setting, m_session.state(), row->fileText);
        m_outcomes.push_back({setting, holds ? SettingResult::readBack : SettingResult::notReadBack});
    }
    m_unchecked.clear();
}

// The unit is back once it answers the identity read as the same unit; then its settings are read.
void SettingsApply::waitForRestart(qint64 deadline)
{
    static constexpr PolledBlock kIdentity[] = {PolledBlock::identity};
    const int step = nextStep(Stop::notBackAfterRestart);
    // A silent unit does not end the wait here, it only leads to another attempt.
    m_answerTimer.start(m_options.answerTimeoutMs, [this, deadline] { retryRestartWait(deadline); });
    m_session.readBlocks(
        kIdentity, [this, token = std::weak_ptr<int>(m_step), step, deadline](DeviceSession::ReadsOutcome outcome) {
            const auto alive = token.lock();
            if (!alive || *alive != step)
                return;
            m_answerTimer.cancel();
            if (outcome.ok() && m_session.state().unit.identity.serialNumber.value_or(QString()) == m_serialNumber)
                return readBack(Stop::notBackAfterRestart, [this] { writeNext(); });
            retryRestartWait(deadline);
        });
}

void SettingsApply::retryRestartWait(qint64 deadline)
{
    nextStep(Stop::notBackAfterRestart); // a late answer of the read that gave up is dropped
    m_retryTimer.start(kRestartRetryMs, [this, deadline] {
        if (m_scheduler.nowMs() < deadline)
            waitForRestart(deadline);
        else
            finish(Stop::notBackAfterRestart);
    });
}

void SettingsApply::finish(Stop stop)
{
    if (m_finished)
        return;
    m_finished = true;
    nextStep(stop);
    m_answerTimer.cancel();
    m_retryTimer.cancel();
    Result result;
    result.stop = stop;
    result.restartWritten = m_restartWritten;
    result.outcomes = m_outcomes;
    // Rows left out of the plan, as not on the unit or unit-specific, get no outcome unless a
    // write carried them.
    for (const PlanRow &row : m_plan.rows) {
        const bool known = std::any_of(m_outcomes.begin(), m_outcomes.end(),
                                       [&row](const Outcome &o) { return o.setting == row.setting; });
        if (row.action == PlanAction::unchanged)
            result.outcomes.push_back({row.setting, SettingResult::unchanged});
        else if (row.action == PlanAction::write && !known)
            // Written but not checked, or never sent because the unit fell silent first.
            result.outcomes.push_back({row.setting, SettingResult::notReadBack});
    }
    // Outcomes arrive in write order. The setting pointers point into one table, so their distance
    // from its start gives the table order.
    std::stable_sort(result.outcomes.begin(), result.outcomes.end(), [](const Outcome &a, const Outcome &b) {
        return a.setting - settingWrites().data() < b.setting - settingWrites().data();
    });
    // The caller may delete this apply from done.
    const Done done = std::move(m_done);
    if (done)
        done(result);
}
