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
    void vanishingDevice_data();
    void vanishingDevice();
    void heldLine_data();
    void heldLine();
    void randomRepliesArePrefixesWithoutStaleBytes();
};

void FaultsTest::vanishingDevice_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("replyAfterMs");
    QTest::addColumn<int>("vanishAfterMs");
    QTest::newRow("hangs up without a word") << QByteArray() << 10 << 0;
    QTest::newRow("hangs up as it answers") << QByteArray("part") << 20 << 0;
    QTest::newRow("hangs up after part of its reply") << QByteArray("part") << 10 << 20;
}

void FaultsTest::vanishingDevice()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, replyAfterMs);
    QFETCH(int, vanishAfterMs);
    SimulatedDevice device;
    device.setResponder([=](const QByteArray &) {
        return SimulatedDevice::Reply(reply)
            .after(std::chrono::milliseconds(replyAfterMs))
            .thenVanish(std::chrono::milliseconds(vanishAfterMs));
    });
    SimulatedDevice other;
    other.setResponder(echoOk);
    SerialPort port([&](qint16 n) { return n == 1 ? device.path() : other.path(); });
    const int before = openDescriptors();

    QElapsedTimer clock;
    clock.start();
    const auto cpuBefore = usage::threadCpuTime();
    const auto error = failureOf(port, 1, QStringLiteral("Q:1"));
    const auto cpu = usage::threadCpuTime() - cpuBefore;
    const auto wall = std::chrono::nanoseconds(clock.nsecsElapsed());

    QVERIFY2(error && error->kind() == PortError::Kind::Lost, whatOf(error));
    QCOMPARE(error->reason(), QStringLiteral("the line was hung up"));
    QVERIFY(device.vanished());
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before - 2); // the device closed both its ends of the line
    // What had arrived before the loss is the reply, and it says so.
    if (vanishAfterMs > 0) {
        QCOMPARE(error->received().toLatin1(), reply);
        QVERIFY2(error->sentence().contains(QStringLiteral("what it sent before that is shown")),
                 whatOf(error));
    }
    QVERIFY2(reply.startsWith(error->received().toLatin1()), whatOf(error));
    // A hung-up line that stayed open would keep this thread busy for the rest
    // of the pause. CPU time only counts while running: a load-proof bound.
    QVERIFY2(
        cpu < wall / 4,
        qPrintable(QStringLiteral("%1 us of CPU in %2 us").arg(cpu.count() / 1000).arg(wall.count() / 1000)));

    // The next send, to the other port, works as if nothing had happened.
    QCOMPARE(exchange(port, 2, QStringLiteral("Q:2")), QStringLiteral("Q:2 ok\r\n"));
}

void FaultsTest::heldLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("unsent");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<QString>("earlier"); // an exchange on the line before it is held
    // Each gets its time on the wire (10 bits a byte at 9600 bit/s) and one second more.
    QTest::newRow("short command") << "SET 1"
                                   << "7 of 7 bytes" << 1007 << QString();
    QTest::newRow("100 bytes") << QString(98, QLatin1Char('m')) << "100 of 100 bytes" << 1104 << QString();
    QTest::newRow("short command after a query") << "SET 1"
                                                 << "7 of 7 bytes" << 1007 << "Q:0";
    QTest::newRow("100 bytes after a command")
        << QString(98, QLatin1Char('m')) << "100 of 100 bytes" << 1104 << "SET 0";
}

void FaultsTest::heldLine()
{
    QFETCH(QString, command);
    QFETCH(QString, unsent);
    QFETCH(int, boundMs);
    QFETCH(QString, earlier);
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    if (!earlier.isEmpty()) {
        const auto error = failureOf(port, 1, earlier);
        QVERIFY2(!error, whatOf(error));
    }
    device.holdBack();
    const int before = openDescriptors();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);

    QElapsedTimer clock;
    clock.start();
    const auto error = failureOf(port, 1, command);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(error && error->kind() == PortError::Kind::CtsHeld, whatOf(error));
    QVERIFY2(error->sentence().startsWith(unsent), whatOf(error));
    QVERIFY2(error->sentence().contains(QStringLiteral("CTS")), whatOf(error));
    QVERIFY2(elapsed >= boundMs, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 10'000, qPrintable(QString::number(elapsed))); // never the kernel's 30 s
    QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));         // the event loop ran all along
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before);

    // The program's discarding its queue does not raise CTS: the next send is held too.
    const auto again = failureOf(port, 1, command);
    QVERIFY2(again && again->kind() == PortError::Kind::CtsHeld, whatOf(again));

    // What was held back was discarded, never delivered late.
    device.release();
    const auto next = failureOf(port, 1, QStringLiteral("Q:next"));
    QVERIFY2(!next, whatOf(next));
    const QByteArray first = earlier.isEmpty() ? QByteArray() : earlier.toLatin1() + "\r\n";
    QTRY_COMPARE(device.received(), first + "Q:next\r\n");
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
        // The pause ends no earlier than start + 100 ms: anything sent 40 ms
        // before that must be in the reply, up to the receive buffer.
        const QByteArray early = joined(sent, start + 60ms);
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
