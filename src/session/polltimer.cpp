/*
 * Runs an action one period after start and again one period after each completion, as long as no
 * start or cancel has come in between.
 */
#include "polltimer.h"

PollTimer::PollTimer(Scheduler &scheduler, int periodMs, Action action)
    : m_timer(scheduler), m_periodMs(periodMs), m_action(std::move(action))
{
}

void PollTimer::start()
{
    ++m_generation;
    m_timer.start(m_periodMs, [this] { fire(); });
}

void PollTimer::cancel()
{
    ++m_generation;
    m_timer.cancel();
}

void PollTimer::fire()
{
    const quint64 generation = m_generation;
    m_action([this, generation] {
        if (generation == m_generation)
            start();
    });
}
