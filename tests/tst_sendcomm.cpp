// One command exchange against a simulated device: what goes on the wire and
// what comes back as the text to show.
#include "fixture.h"
#include "sendcomm.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The responder column of the tables below stores a function. addColumn() and QFETCH pass it
// through Qt's meta-type system, so the type is declared here, at namespace scope and ahead of
// that use.
Q_DECLARE_METATYPE(SimulatedDevice::Responder)

class SendCommTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row of the slot with the same name plus _data; a slot
    // without such a table runs once.
    void prefixDecidesQuery_data();
    void prefixDecidesQuery();
    void commandBytesOnTheWire_data();
    void commandBytesOnTheWire();
    void replyKeptByteForByte_data();
    void replyKeptByteForByte();
    void silentDeviceGivesEmptyReply();
    void oldBytesNeverReachTheNextReply_data();
    void oldBytesNeverReachTheNextReply();
    void unreadReplyIsDroppedAtTheClose();
    void portIsClosedBetweenExchanges();
};

void SendCommTest::prefixDecidesQuery_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("query");
    QTest::newRow("?: prefix") << "?:STATUS" << true;
    QTest::newRow("I: prefix") << "I:ID" << true;
    QTest::newRow("Q: prefix") << "Q:POS" << true;
    QTest::newRow("Q: alone") << "Q:" << true;
    QTest::newRow("lower-case q") << "q:POS" << false;
    QTest::newRow("leading blank") << " Q:POS" << false;
    QTest::newRow("Q: later in the command") << "QQ:POS" << false;
    QTest::newRow("one character") << "Q" << false;
    QTest::newRow("empty command") << "" << false;
    QTest::newRow("plain command") << "MOVE 10" << false;
}

void SendCommTest::prefixDecidesQuery()
{
    QFETCH(QString, command);
    QFETCH(bool, query);
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));

    QString comm = command;
    // SendComm() takes both strings by reference. The old text shows that data is replaced even
    // when no reply is read: both strings then end as the command itself.
    QString data = QStringLiteral("old text");
    SendComm(port, 2, comm, data);

    // "?:STATUS" becomes "?:STATUS ok" with CR LF, while "QQ:POS" comes back as it was, because
    // the prefix counts only at the very start and in upper case.
    const QString expected = query ? command + QStringLiteral(" ok\r\n") : command;
    QCOMPARE(data, expected);
    QCOMPARE(comm, expected);
    // The device may still be taking the bytes in when SendComm() returns, so the comparison is
    // retried until they match or the time runs out.
    QTRY_COMPARE(device.received(), command.toLatin1() + "\r\n");
}

void SendCommTest::commandBytesOnTheWire_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("line");
    QByteArray everyByte; // but the line breaks, which are refused
    // The counter is an int because a char could not reach 256. The loop leaves 254 bytes, which
    // with CR LF fit well into one line.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            everyByte += char(b);
    QTest::newRow("plain text") << "SET SPEED 100" << QByteArray("SET SPEED 100\r\n");
    QTest::newRow("every byte value, NUL included") << QString::fromLatin1(everyByte) << everyByte + "\r\n";
    QTest::newRow("longest that fits, 510 + CR LF")
        << QString(510, QLatin1Char('x')) << QByteArray(510, 'x') + "\r\n";
    // Composed before the Latin-1 check and the length check.
    QTest::newRow("e and a combining acute accent")
        << QStringLiteral("T=e\u0301") << QByteArray("T=\xe9\r\n");
    // U+212B itself lies outside Latin-1; composing turns it into U+00C5, which goes out as the
    // single byte 0xC5.
    QTest::newRow("Angstrom sign") << QStringLiteral("\u212B") << QByteArray("\xc5\r\n");
    // Counted before composing, 600 characters would pass the limit of 510. Composed they are 300,
    // so 302 bytes go out with CR LF.
    QTest::newRow("300 decomposed letters, 600 characters")
        << QStringLiteral("a\u0308").repeated(300) << QByteArray(300, '\xe4') + "\r\n";
}

void SendCommTest::commandBytesOnTheWire()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, line);
    SimulatedDevice device;
    SerialPort port(lineOf(device));

    // No row begins with a query prefix, so the returned text is of no interest here, only what
    // the device receives.
    exchange(port, 1, command);

    QTRY_COMPARE(device.received(), line);
}

void SendCommTest::replyKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("reply");
    QByteArray high;
    for (int b = 0x80; b < 0x100; ++b)
        high += char(b);
    QTest::newRow("CR LF kept") << QByteArray("12.5\r\n");
    // The length is given because the array would otherwise end at the NUL: A, NUL, B, CR and LF
    // make 5.
    QTest::newRow("NUL inside") << QByteArray("A\0B\r\n", 5);
    QTest::newRow("bytes 0x80-0xFF") << high;
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc");
}

void SendCommTest::replyKeptByteForByte()
{
    QFETCH(QByteArray, reply);
    SimulatedDevice device;
    device.setResponder([reply](const QByteArray &) { return SimulatedDevice::Reply(reply); });
    SerialPort port(lineOf(device));

    QString data = exchange(port, 1, QStringLiteral("Q:"));

    // One byte must become one character. The sizes are compared first, so that a reply cut at a
    // NUL shows up as two plain numbers.
    QCOMPARE(data.size(), reply.size());
    QCOMPARE(data.toLatin1(), reply);
}

void SendCommTest::silentDeviceGivesEmptyReply()
{
    SimulatedDevice device;
    SerialPort port(lineOf(device));

    QString data = exchange(port, 1, QStringLiteral("?:"));

    QCOMPARE(data, QString());
}

void SendCommTest::oldBytesNeverReachTheNextReply_data()
{
    // stale: sent before the first exchange opens the port; first: the first
    // command and what it shows, or, with `cut`, a part of it from its start;
    // every row's device answers "Q:next" with `next`.
    QTest::addColumn<QByteArray>("stale");
    QTest::addColumn<SimulatedDevice::Responder>("responder");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("next");
    const SimulatedDevice::Responder echo = echoOk;
    QTest::newRow("bytes from before the open") << QByteArray("stale bytes\r\n") << echo << "Q:1"
                                                << QByteArray("Q:1 ok\r\n") << false << "Q:next ok\r\n";
    QTest::newRow("the answer to a command that is no query")
        << QByteArray() << echo << "SET 1" << QByteArray("SET 1") << false << "Q:next ok\r\n";
    QTest::newRow("a query's tail that comes after the pause")
        << QByteArray() << SimulatedDevice::Responder([](const QByteArray &line) {
               // The tail comes 200 ms after the line, once the pause has already ended the reply,
               // so it may show neither in this reply nor in the next.
               return SimulatedDevice::Reply(line + "\r\n").thenTail("late tail", 200ms);
           })
        << "Q:1" << QByteArray("Q:1\r\n") << false << "Q:next\r\n";
    // 400 bytes take about 0.42 s at 9600 bit/s: far more than the pause.
    QByteArray longReply;
    for (int i = 0; i < 400; ++i)
        longReply += char('A' + i % 26);
    QTest::newRow("the rest of a reply cut at the pause")
        << QByteArray() << SimulatedDevice::Responder([longReply](const QByteArray &line) {
               if (line == "Q:long")
                   return SimulatedDevice::Reply(longReply).pacedAt9600();
               return SimulatedDevice::Reply("short\r\n");
           })
        << "Q:long" << longReply << true << "short\r\n";
    QByteArray flood;
    // 251 does not divide 1024, so a buffer that wrapped around would show: byte 1024 is 20, not 0
    // as at the start.
    for (int i = 0; i < 3000; ++i)
        flood += char(i % 251);
    QTest::newRow("the rest of a reply beyond the receive buffer")
        << QByteArray() << SimulatedDevice::Responder([flood](const QByteArray &line) {
               return SimulatedDevice::Reply(line == "Q:flood" ? flood : QByteArray("calm\r\n"));
           })
        << "Q:flood" << flood.left(1024) << false << "calm\r\n";
}

void SendCommTest::oldBytesNeverReachTheNextReply()
{
    QFETCH(QByteArray, stale);
    QFETCH(SimulatedDevice::Responder, responder);
    QFETCH(QString, first);
    QFETCH(QByteArray, shown);
    QFETCH(bool, cut);
    QFETCH(QString, next);
    SimulatedDevice device;
    if (!stale.isEmpty()) {
        device.send(stale);
        // The stale bytes must be on the line before the port opens; sent later, they would test
        // something else.
        QTRY_VERIFY(device.idle());
    }
    device.setResponder(responder);
    SerialPort port(lineOf(device));

    const QByteArray data = exchange(port, 1, first).toLatin1();
    if (cut) {
        QVERIFY(!data.isEmpty());
        // How much arrives before the pause depends on timing, so only a true, non-empty beginning
        // is asked for. A complete reply would leave no rest for the next exchange to meet.
        QVERIFY2(data.size() < shown.size(), qPrintable(QString::number(data.size())));
        QVERIFY(shown.startsWith(data));
    } else {
        QCOMPARE(data, shown);
    }
    // This comes before the wait for idle(): a command that is no query returns without a reply,
    // and a device that has not read it yet could look idle too.
    QTRY_COMPARE(device.received(), first.toLatin1() + "\r\n");
    // All the device had to say has been said before the next exchange.
    QTRY_VERIFY_WITH_TIMEOUT(device.idle(), 5000);

    QCOMPARE(exchange(port, 1, QStringLiteral("Q:next")), next);
}

void SendCommTest::unreadReplyIsDroppedAtTheClose()
{
    // More than the receive buffer: the rest is still queued when the port closes.
    SimulatedDevice device;
    device.setResponder([](const QByteArray &) { return SimulatedDevice::Reply(QByteArray(3000, 'x')); });
    SerialPort port(lineOf(device));

    // Of the 3000 bytes 1024 are taken, which leaves 1976 for the close to drop.
    QCOMPARE(exchange(port, 1, QStringLiteral("Q:flood")).size(), 1024);

    // Not left for whatever program opens the port next.
    const int line = ::open(QFile::encodeName(device.path()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY2(line != -1, qPrintable(qt_error_string()));
    // Starts at -1 so that a count that was never filled in cannot pass for an empty queue.
    int queued = -1;
    QVERIFY2(::ioctl(line, FIONREAD, &queued) == 0, qPrintable(qt_error_string()));
    ::close(line);
    QCOMPARE(queued, 0);
}

void SendCommTest::portIsClosedBetweenExchanges()
{
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    // Counted after the device and the port object exist, so that their own descriptors belong to
    // the baseline and only one left by an exchange makes a difference.
    const int before = openDescriptors();

    // A query, a command and a query again: both ways through an exchange must close the port, and
    // it must open again after each.
    for (const char *command : {"Q:1", "SET", "Q:2"}) {
        QString data = exchange(port, 2, QString::fromLatin1(command));
        QVERIFY(!port.isOpen());
        QCOMPARE(openDescriptors(), before);
    }
}

QTEST_GUILESS_MAIN(SendCommTest)
#include "tst_sendcomm.moc"
