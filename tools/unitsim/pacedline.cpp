#include "pacedline.h"

#include <algorithm>
#include <sys/prctl.h>
#include <thread>

namespace {
constexpr double kByteNs = 1e9 / PacedLine::kBytesPerSecond;
// The event loop's timers have millisecond steps: the last stretch is slept and spun.
constexpr qint64 kSpinNs = 200'000;
} // namespace

PacedLine::PacedLine(QObject *parent) : QObject(parent)
{
    m_clock.start();
    // Sleeps end when asked, not up to 50 us later: the line's timing is the point of it.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PacedLine::runDue);
}

void PacedLine::clear()
{
    m_due.clear();
    m_timer.stop();
}

void PacedLine::carry(qint64 &freeNs, const Bytes &bytes, Deliver deliver)
{
    const qint64 start = std::max(m_clock.nsecsElapsed(), freeNs);
    freeNs = start + qint64(double(bytes.size()) * kByteNs);
    m_due.emplace(freeNs, [bytes, deliver = std::move(deliver)] { deliver(bytes); });
    arm();
}

void PacedLine::arm()
{
    if (m_due.empty())
        return;
    const qint64 wait = m_due.begin()->first - m_clock.nsecsElapsed();
    m_timer.start(int(std::max<qint64>(0, wait / 1'000'000)));
}

void PacedLine::runDue()
{
    while (!m_due.empty()) {
        const qint64 due = m_due.begin()->first;
        qint64 now = m_clock.nsecsElapsed();
        if (due - now > 1'000'000)
            break; // not yet: the timer comes back
        if (due - now > kSpinNs)
            std::this_thread::sleep_for(std::chrono::nanoseconds(due - now - kSpinNs));
        while ((now = m_clock.nsecsElapsed()) < due) {
        }
        auto fn = std::move(m_due.begin()->second);
        m_due.erase(m_due.begin());
        fn(); // may carry more
    }
    arm();
}
