// The reply pause: it lasts its time, keeps the event loop running, and sleeps
// meanwhile instead of spinning.
#include "usage.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

class WaitTest : public QObject
{
    Q_OBJECT

private slots:
    void noPauseHandlesNoEvent_data();
    void noPauseHandlesNoEvent();
    void pauseHandlesTimersAndPostedEvents();
    void pauseSleeps_data();
    void pauseSleeps();
};

void WaitTest::noPauseHandlesNoEvent_data()
{
    QTest::addColumn<float>("wt");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -1.0f;
}

void WaitTest::noPauseHandlesNoEvent()
{
    QFETCH(float, wt);
    bool timerRan = false;
    bool postedRan = false;
    QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
    QMetaObject::invokeMethod(
        this, [&postedRan] { postedRan = true; }, Qt::QueuedConnection);

    Wait(wt);
    QVERIFY(!timerRan);
    QVERIFY(!postedRan);

    QTRY_VERIFY(timerRan && postedRan);
}

void WaitTest::pauseHandlesTimersAndPostedEvents()
{
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(5);
    bool postedRan = false;
    QMetaObject::invokeMethod(
        this, [&postedRan] { postedRan = true; }, Qt::QueuedConnection);

    QElapsedTimer clock;
    clock.start();
    const float wt = 0.1f;
    Wait(wt);
    const qint64 elapsed = clock.nsecsElapsed();

    QVERIFY(postedRan);
    QVERIFY(ticks > 0);
    // Never early: the clock is re-read after every wake-up.
    QVERIFY2(elapsed >= qint64(double(wt) * 1e9), qPrintable(QString::number(elapsed)));
}

void WaitTest::pauseSleeps_data()
{
    QTest::addColumn<float>("wt");
    QTest::addColumn<int>("pauses");
    QTest::newRow("the reply pause") << 0.1f << 1;
    // So short that it is all spent in the short sleeps that end every pause.
    QTest::newRow("its last two milliseconds") << 0.002f << 50;
}

void WaitTest::pauseSleeps()
{
    QFETCH(float, wt);
    QFETCH(int, pauses);
    // This thread's CPU time only counts while it runs: a loop that polls the
    // event loop costs nearly all of the pause, a sleeping one about 1 %, and
    // a busy machine only makes the share smaller.
    const auto before = usage::threadCpuTime();
    for (int i = 0; i < pauses; ++i)
        Wait(wt);
    const auto cpu = usage::threadCpuTime() - before;
    const std::chrono::duration<double> paused(double(wt) * pauses);
    const double share = cpu / paused;
    QVERIFY2(share < 0.25,
             qPrintable(QStringLiteral("%1 % of the pause on the CPU").arg(share * 100, 0, 'f', 1)));
}

QTEST_GUILESS_MAIN(WaitTest)
#include "tst_wait.moc"
