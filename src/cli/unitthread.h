#pragma once

#include <functional>
#include <thread>

// One unit's work on a thread of its own, with an event loop for its connection's timers.
//
// A QThread's wait() returns before the thread has finished ending: Qt lets go of the thread's
// own data only afterwards, so a program that exits straight after wait() can end with a thread
// still half there. join() here waits until the thread is gone entirely.
class UnitThread
{
public:
    explicit UnitThread(std::function<void()> work);
    ~UnitThread();
    UnitThread(const UnitThread &) = delete;
    UnitThread &operator=(const UnitThread &) = delete;

    void join();

private:
    std::thread m_thread;
};
