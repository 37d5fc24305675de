#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <thread>

using namespace std::chrono_literals;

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
    // The event loop's timers count whole milliseconds and may wake up to one
    // late: sleep in it until a millisecond or two before the end, then take the
    // rest in short sleeps, handling what has arrived between them.
    if (limit > 2ms) {
        QTimer wake;
        wake.setTimerType(Qt::PreciseTimer);
        wake.setSingleShot(true);
        const auto ms = std::chrono::floor<std::chrono::milliseconds>(limit - 1ms).count();
        wake.start(int(std::min<qint64>(ms, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(limit, 200us));
    }
}
