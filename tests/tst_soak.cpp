// Many exchanges in a row: every reply right, and nothing left behind.
#include "fixture.h"
#include "sendcomm.h"

#include <QTest>

namespace {

// Queries get "<port>:<line>"; other commands get no answer at all, so that a
// late answer can never be taken for the reply of the next query.
SimulatedDevice::Responder instrument(int port)
{
    return [port](const QByteArray &line) {
        if (!isQuery(QString::fromLatin1(line)))
            return SimulatedDevice::Reply();
        return SimulatedDevice::Reply(QByteArray::number(port) + ":" + line + "\r\n");
    };
}

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void tenThousandExchanges();
};

void SoakTest::tenThousandExchanges()
{
    SimulatedDevice port1;
    SimulatedDevice port2;
    port1.setResponder(instrument(1));
    port2.setResponder(instrument(2));
    SerialPort port([&](qint16 n) { return n == 1 ? port1.path() : port2.path(); });

    const int exchanges = 10'000;
    const int warmUp = 500;
    int descriptors = 0;
    qint64 rssAfterWarmUp = 0;
    for (int i = 0; i < exchanges; ++i) {
        if (i == warmUp) {
            descriptors = openDescriptors();
            rssAfterWarmUp = usage::statusKiB("VmRSS");
        }
        const qint16 number = qint16(1 + i % 2);
        // One in ten is a query, on either port: a query costs its 0.1 s pause.
        const bool query = i % 20 == 3 || i % 20 == 14;
        const QString command = (query ? QStringLiteral("Q:%1") : QStringLiteral("SET %1")).arg(i);
        const QString expected = query ? QStringLiteral("%1:%2\r\n").arg(number).arg(command) : command;
        const QString data = exchange(port, number, command);
        if (data != expected)
            QFAIL(qPrintable(
                QStringLiteral("exchange %1: got \"%2\", wanted \"%3\"").arg(i).arg(data, expected)));
    }
    QCOMPARE(openDescriptors(), descriptors);
    QTRY_COMPARE(port1.received().count("\r\n") + port2.received().count("\r\n"), exchanges);

#if defined(__SANITIZE_ADDRESS__)
    QSKIP("memory use is not meaningful under AddressSanitizer");
#endif
    const qint64 growth = usage::statusKiB("VmRSS") - rssAfterWarmUp;
    qInfo("resident memory grew by %lld KiB", growth);
    QVERIFY2(growth < 8 * 1024, qPrintable(QString::number(growth)));
}

QTEST_GUILESS_MAIN(SoakTest)
#include "tst_soak.moc"
