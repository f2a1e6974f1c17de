#pragma once

#include "scheduler.h"

#include <QHash>
#include <QObject>

class QTimer;

// The program's scheduler: one single-shot QTimer per armed run, on the event loop.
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
    QHash<TimerId, QTimer *> m_timers;
    TimerId m_nextId = 1;
};
