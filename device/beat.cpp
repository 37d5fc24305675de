#include "beat.h"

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

void Beat::arm()
{
    const auto wait = dueAt(m_next) - Clock::now();
    m_timer.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(wait), std::chrono::milliseconds(0)));
}

void Beat::fire()
{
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
