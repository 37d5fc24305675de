#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// A steady beat for repeating an exchange: repeat n is due at start + n x
// interval, on the monotonic clock, so that lateness never adds up. While
// the owner is busy (an exchange runs) a due repeat waits; it runs when the
// owner is free again within its own interval, and is skipped otherwise, so
// that missed repeats are never made up in a burst.
class Beat : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    Beat();

    // Repeat 0 is due at once.
    void start(Clock::duration interval);
    void stop();
    bool running() const { return m_running; }
    Clock::duration interval() const { return m_interval; }
    // When repeat n is due.
    Clock::time_point dueAt(qint64 n) const { return m_start + n * m_interval; }

    // While busy, a due repeat waits; once free, it runs if still in time.
    void setBusy(bool busy);

signals:
    // Repeat n starts now; `late` is how long after its time.
    void due(qint64 n, Clock::duration late);

private:
    void arm();
    void fire();
    void runWaiting();

    QTimer m_timer;
    Clock::time_point m_start;
    Clock::duration m_interval{};
    qint64 m_next = 0;     // the repeat the timer is set for
    qint64 m_waiting = -1; // a due repeat held back while busy
    bool m_running = false;
    bool m_busy = false;
};
