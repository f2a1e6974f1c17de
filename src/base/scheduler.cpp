/*
 * Keeps at most one run armed, clearing its id before fn so fn can call start().
 */
#include "scheduler.h"

void OneShotTimer::start(int ms, std::function<void()> fn)
{
    cancel();
    m_id = m_scheduler.arm(ms, [this, fn = std::move(fn)] {
        m_id.reset();
        fn();
    });
}

void OneShotTimer::cancel()
{
    if (m_id) {
        m_scheduler.disarm(*m_id);
        m_id.reset();
    }
}
