#pragma once

#include "scheduler.h"

#include <QHash>
#include <QObject>
#include <vector>

class QTimer;

// The program's scheduler: one single-shot QTimer per armed run, on the event loop. Timers are
// kept and reused once they have fired or been disarmed: a firmware transfer re-arms two
// timers for every packet, and making and deleting QTimers each time costs the transfer.
class QtScheduler : public QObject, public Scheduler
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~QtScheduler() override;

    TimerId arm(int ms, std::function<void()> fn) override;
    void disarm(TimerId id) override;
    qint64 nowMs() const override;

private:
    struct Armed
    {
        QTimer *timer = nullptr;
        std::function<void()> fn;
    };
    QTimer *idleTimer();
    void fire(QTimer *timer);

    QHash<TimerId, Armed> m_armed;
    QHash<QTimer *, TimerId> m_idOf;
    std::vector<QTimer *> m_idle;
    TimerId m_nextId = 1;
};
