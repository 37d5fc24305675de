#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>

void Wait(const float &wt)
{
    // A monotonic clock: the pause lasts wt also across midnight or a clock change.
    QElapsedTimer clock;
    clock.start();
    const std::chrono::duration<double> end(wt);
    // The deadline is tested before any event is handled.
    for (std::chrono::duration<double> now{}; now < end;
         now = std::chrono::nanoseconds(clock.nsecsElapsed())) {
        processEventsFor(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::min<std::chrono::duration<double>>(end - now, std::chrono::hours(1))));
    }
}

void processEventsFor(std::chrono::nanoseconds limit)
{
    // A precise timer, rounded up: the caller re-checks its clock after every
    // wake-up, so waking a little late costs nothing and early never happens.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    wake.start(int(std::clamp<qint64>(ms, 0, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
