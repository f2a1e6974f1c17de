/*
 * Runs callbacks on the Qt event loop by pairing each armed id with a QTimer. A timer is either
 * listed in both hashes or waiting in m_idle, so the three must change together. Firing and
 * disarming both return it for the next arm().
 */
#include "qtscheduler.h"

#include <QDateTime>
#include <QTimer>

QtScheduler::~QtScheduler() = default; // the timers are children

QTimer *QtScheduler::idleTimer()
{
    if (!m_idle.empty()) {
        QTimer *timer = m_idle.back();
        m_idle.pop_back();
        return timer;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Connected once per timer, so fire() has to look up the id of the current run.
    connect(timer, &QTimer::timeout, this, [this, timer] { fire(timer); });
    return timer;
}

Scheduler::TimerId QtScheduler::arm(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    QTimer *timer = idleTimer();
    m_armed.insert(id, Armed{timer, std::move(fn)});
    m_idOf.insert(timer, id);
    timer->start(ms);
    return id;
}

void QtScheduler::fire(QTimer *timer)
{
    const auto found = m_idOf.find(timer);
    if (found == m_idOf.end())
        return;
    const TimerId id = found.value();
    m_idOf.erase(found);
    // Forget the run before calling it: fn may arm or disarm others, or this one again.
    std::function<void()> fn = std::move(m_armed[id].fn);
    m_armed.remove(id);
    m_idle.push_back(timer);
    fn();
}

void QtScheduler::disarm(TimerId id)
{
    // Ids are not reused, so disarming a finished run cannot stop the timer's next one.
    const auto found = m_armed.find(id);
    if (found == m_armed.end())
        return;
    QTimer *timer = found->timer;
    m_armed.erase(found);
    timer->stop();
    m_idOf.remove(timer);
    m_idle.push_back(timer);
}

qint64 QtScheduler::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}
