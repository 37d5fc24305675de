#include "beat.h"

#include <thread>

Beat::Beat()
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire 5 % of the interval late.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Beat::fire);
}

void Beat::start(Clock::duration interval)
{
    m_interval = interval;
    m_start = Clock::now();
    m_next = 0;
    m_waiting = -1;
    m_running = true;
    arm();
}

void Beat::stop()
{
    m_running = false;
    m_waiting = -1;
    m_timer.stop();
}

void Beat::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy && m_waiting >= 0)
        // Not from inside the exchange that has just ended.
        QMetaObject::invokeMethod(this, &Beat::runWaiting, Qt::QueuedConnection);
}

namespace {

// The event loop's timers count whole milliseconds and may wake up to one
// late: the timer is set this much early, and the rest is slept.
constexpr std::chrono::milliseconds early(2);

} // namespace

void Beat::arm()
{
    const auto wait = std::chrono::floor<std::chrono::milliseconds>(dueAt(m_next) - Clock::now()) - early;
    m_timer.start(std::max(wait, std::chrono::milliseconds(0)));
}

void Beat::fire()
{
    const Clock::time_point at = dueAt(m_next);
    if (at - Clock::now() > 2 * early) {
        arm(); // woke far too soon
        return;
    }
    // A short sleep, without handling events: nothing else may start in it.
    std::this_thread::sleep_until(at);
    // The event loop may have been held up past one or more beats.
    const auto now = Clock::now();
    const qint64 current = std::max(m_next, qint64((now - m_start) / m_interval));
    m_next = current + 1;
    arm();
    if (m_busy) {
        m_waiting = current; // an older one waiting is skipped
        return;
    }
    emit due(current, now - dueAt(current));
}

void Beat::runWaiting()
{
    const qint64 waiting = m_waiting;
    if (!m_running || m_busy || waiting < 0)
        return;
    m_waiting = -1;
    const auto now = Clock::now();
    if (now < dueAt(waiting + 1))
        emit due(waiting, now - dueAt(waiting));
}
