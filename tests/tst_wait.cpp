// The reply pause: it lasts its time and keeps the event loop running.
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
    QMetaObject::invokeMethod(this, [&postedRan] { postedRan = true; }, Qt::QueuedConnection);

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
    QMetaObject::invokeMethod(this, [&postedRan] { postedRan = true; }, Qt::QueuedConnection);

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

QTEST_GUILESS_MAIN(WaitTest)
#include "tst_wait.moc"
