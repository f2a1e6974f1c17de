#include "unitthread.h"

#include <QEventLoop>
#include <QThread>

UnitThread::UnitThread(std::function<void()> work) : m_thread([this, work = std::move(work)] { run(work); }) {}

UnitThread::~UnitThread()
{
    join();
}

void UnitThread::run(const std::function<void()> &work)
{
    // A thread Qt did not start gets its event dispatcher with the first event loop made on
    // it: made before the work starts any timer.
    {
        const QEventLoop dispatcherMaker;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_qthread = QThread::currentThread();
        if (m_quitAsked)
            m_qthread->quit();
    }
    work();
    {
        const std::lock_guard lock(m_mutex);
        m_qthread = nullptr; // Qt deletes it as the thread ends
    }
    m_finished = true;
}

void UnitThread::quit()
{
    const std::lock_guard lock(m_mutex);
    m_quitAsked = true;
    if (m_qthread)
        m_qthread->quit();
}

void UnitThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
