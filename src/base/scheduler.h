#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// Every timer of the program goes through this interface: QTimer in the program,
// a virtual clock in tests, so timing is testable without waiting.
class Scheduler
{
public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    // Runs fn once after ms milliseconds unless disarmed first.
    virtual TimerId arm(int ms, std::function<void()> fn) = 0;
    virtual void disarm(TimerId id) = 0;
    // Wall-clock time in milliseconds since the epoch (history timestamps).
    virtual qint64 nowMs() const = 0;
};

// A one-shot timer owned by the object whose callback it runs: destroying the owner
// destroys the timer, which disarms it, so no callback outlives its owner.
class OneShotTimer
{
public:
    explicit OneShotTimer(Scheduler &scheduler) : m_scheduler(scheduler) {}
    ~OneShotTimer() { cancel(); }
    OneShotTimer(const OneShotTimer &) = delete;
    OneShotTimer &operator=(const OneShotTimer &) = delete;

    // Cancels any armed run, then arms a new one.
    void start(int ms, std::function<void()> fn);
    void cancel();
    bool isActive() const { return m_id.has_value(); }

private:
    Scheduler &m_scheduler;
    std::optional<Scheduler::TimerId> m_id;
};
