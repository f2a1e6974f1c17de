#include "qtscheduler.h"

#include <QDateTime>
#include <QTimer>

QtScheduler::~QtScheduler()
{
    qDeleteAll(m_timers);
}

Scheduler::TimerId QtScheduler::arm(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, fn = std::move(fn)] {
        // Forget the timer before running fn: fn may arm or disarm others.
        if (QTimer *t = m_timers.take(id)) {
            t->deleteLater();
            fn();
        }
    });
    m_timers.insert(id, timer);
    timer->start(ms);
    return id;
}

void QtScheduler::disarm(TimerId id)
{
    if (QTimer *t = m_timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

qint64 QtScheduler::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}
