#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QThread;

// One unit's work on a thread of its own, with an event loop for its connection's timers.
//
// A QThread's wait() returns before the thread has finished ending: Qt lets go of the thread's
// own data only afterwards, so a program that exits straight after wait() can end with a thread
// still half there. join() here waits until the thread is gone entirely.
class UnitThread
{
public:
    explicit UnitThread(std::function<void()> work);
    ~UnitThread(); // joins
    UnitThread(const UnitThread &) = delete;
    UnitThread &operator=(const UnitThread &) = delete;

    // Ends the event loops the work runs, now or as soon as it starts one (as QThread::quit()
    // does, which the work may also call on itself). From any thread.
    void quit();
    // The work has returned.
    bool finished() const { return m_finished; }
    void join();

private:
    void run(const std::function<void()> &work);

    std::mutex m_mutex;
    QThread *m_qthread = nullptr; // under m_mutex: Qt's object for this thread while the work runs
    bool m_quitAsked = false;     // under m_mutex
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // last: it starts once the members above are there
};
