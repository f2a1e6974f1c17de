#include "unitthread.h"

#include <QEventLoop>

UnitThread::UnitThread(std::function<void()> work)
    : m_thread([work = std::move(work)] {
          // A thread Qt did not start gets its event dispatcher with the first event loop made on
          // it: made before the work starts any timer.
          {
              const QEventLoop dispatcherMaker;
          }
          work();
      })
{
}

UnitThread::~UnitThread()
{
    join();
}

void UnitThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
