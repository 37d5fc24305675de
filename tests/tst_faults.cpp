// Faults an operator can meet, tried on purpose: a device that vanishes, one
// that holds the line, and replies of every shape and timing.
#include "fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <random>

using namespace std::chrono_literals;
using Clock = SimulatedDevice::Clock;

namespace {

QByteArray joined(const std::vector<SimulatedDevice::Sent> &sent, Clock::time_point before)
{
    QByteArray bytes;
    for (const auto &s : sent) {
        if (s.at < before)
            bytes += s.bytes;
    }
    return bytes;
}

} // namespace

class FaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void vanishingDeviceDoesNotSpin();
    void heldLineGivesUpAfterItsBoundAndNotBefore();
    void randomRepliesArePrefixesWithoutStaleBytes();
};

void FaultsTest::vanishingDeviceDoesNotSpin()
{
    SimulatedDevice device;
    device.setResponder([](const QByteArray &) { return SimulatedDevice::Reply().after(10ms).thenVanish(); });
    SimulatedDevice other;
    other.setResponder(echoOk);
    SerialPort port([&](qint16 n) { return n == 1 ? device.path() : other.path(); });

    const auto cpuBefore = usage::processCpuTime();
    const auto error = failureOf(port, 1, QStringLiteral("Q:1"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::Lost);
    QCOMPARE(error->reason(), QStringLiteral("the line was hung up"));
    // A hung-up line that stayed open would keep the event loop busy for the
    // rest of the 0.1 s pause: that costs most of it in CPU time.
    const auto cpu = usage::processCpuTime() - cpuBefore;
    QVERIFY2(cpu < 40ms, qPrintable(QStringLiteral("%1 us").arg(cpu.count())));

    QCOMPARE(exchange(port, 2, QStringLiteral("Q:2")), QStringLiteral("Q:2 ok\r\n"));
}

void FaultsTest::heldLineGivesUpAfterItsBoundAndNotBefore()
{
    SimulatedDevice device;
    SerialPort port(lineOf(device));
    device.holdBack();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);

    // 100 bytes take about 104 ms on the wire; the line gets one second more.
    QElapsedTimer clock;
    clock.start();
    const auto error = failureOf(port, 1, QString(98, QLatin1Char('m')));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::CtsHeld);
    QVERIFY(error->sentence().startsWith(QStringLiteral("100 of 100 bytes")));
    QVERIFY2(elapsed >= 1104, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 10'000, qPrintable(QString::number(elapsed))); // never the kernel's 30 s
    QVERIFY(ticks > 10); // the event loop ran all along
}

void FaultsTest::randomRepliesArePrefixesWithoutStaleBytes()
{
    SimulatedDevice device;
    SerialPort port(lineOf(device));
    std::mt19937 random(20261222);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    for (int trial = 0; trial < 300; ++trial) {
        QByteArray bytes(pick(0, 2048), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(pick(0, 255));
        SimulatedDevice::Reply reply(bytes);
        reply.after(std::chrono::milliseconds(pick(0, 140)));
        if (bytes.size() <= 100 && pick(0, 1))
            reply.pacedAt9600();
        device.setResponder([reply](const QByteArray &) { return reply; });

        const auto start = Clock::now();
        QString data = exchange(port, 1, QStringLiteral("Q:R"));
        QTRY_VERIFY(device.idle());

        const QByteArray got = data.toLatin1();
        const auto sent = device.sentSince(start);
        const QByteArray all = joined(sent, Clock::time_point::max());
        // The pause ends no earlier than start + 100 ms: anything sent 20 ms
        // before that must be in the reply, up to the receive buffer.
        const QByteArray early = joined(sent, start + 80ms);
        const QString context = QStringLiteral("trial %1: got %2 of %3 sent, %4 early")
                                    .arg(trial)
                                    .arg(got.size())
                                    .arg(all.size())
                                    .arg(early.size());
        QVERIFY2(got.size() <= 1024, qPrintable(context));
        QVERIFY2(all.startsWith(got), qPrintable(context));
        QVERIFY2(got.size() >= std::min<qsizetype>(early.size(), 1024), qPrintable(context));
    }
}

QTEST_GUILESS_MAIN(FaultsTest)
#include "tst_faults.moc"
