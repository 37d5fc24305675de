// The modem lines and line settings an exchange leaves on a port, seen through
// a pseudo-terminal given the modem lines of a real UART (modemlines.cpp).
#include "fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Bytes waiting to be read on the line, whoever has it open.
int waitingInput(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int bytes = -1;
    if (fd != -1) {
        ::ioctl(fd, FIONREAD, &bytes);
        ::close(fd);
    }
    return bytes;
}

} // namespace

class ModemLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void linesDuringAnExchange_data();
    void linesDuringAnExchange();
    void lineOfAnotherProgramIsLeftAlone();

private:
    // Runs portclient send with modem lines on the device's line; its output and the events.
    static QString send(const SimulatedDevice &device, const QString &command, QStringList &events);
};

QString ModemLinesTest::send(const SimulatedDevice &device, const QString &command, QStringList &events)
{
    QTemporaryDir scratch;
    const QString log = scratch.filePath(QStringLiteral("lines.log"));
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MODEMLINES));
    environment.insert(QStringLiteral("MODEMLINES_PATHS"), device.path());
    environment.insert(QStringLiteral("MODEMLINES_LOG"), log);
    // Under AddressSanitizer the preloaded library comes before its runtime.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral(PORTCLIENT), {QStringLiteral("send"), device.path(), command});
    client.waitForFinished();
    QFile file(log);
    if (file.open(QIODevice::ReadOnly))
        events = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QString::fromLatin1(client.readAllStandardOutput() + client.readAllStandardError());
}

void ModemLinesTest::linesDuringAnExchange_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::newRow("query") << "Q:1" << "ok Q:1 ok\r\n\n";
    QTest::newRow("command") << "SET 1" << "ok SET 1\n";
}

void ModemLinesTest::linesDuringAnExchange()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    SimulatedDevice device;
    device.setResponder(echoOk);
    QStringList events;
    const QString said = send(device, command, events);
    QCOMPARE(said, output);
    QTRY_COMPARE(device.received(), command.toLatin1() + "\r\n");

    const QString all = events.join(QLatin1Char('\n'));
    QVERIFY2(events.value(0).startsWith(QLatin1String("open ")), qPrintable(all));
    QVERIFY2(events.last().startsWith(QLatin1String("close ")), qPrintable(all));
    // One open for the advisory lock, taken first, and one for the exchange.
    QCOMPARE(events.filter(QRegularExpression(QStringLiteral("^open "))).size(), 2);

    const QRegularExpression dtrHigh(QStringLiteral("DTR=1"));
    const qsizetype firstWrite = events.indexOf(QRegularExpression(QStringLiteral("write .*")));
    QVERIFY2(firstWrite > 0, qPrintable(all));
    // DTR went low before the first byte left, and never came up again.
    QVERIFY2(events.mid(1, firstWrite - 1).filter(QRegularExpression(QStringLiteral("^lines .*DTR=0"))).size() > 0,
             qPrintable(all));
    QVERIFY2(events.mid(firstWrite).filter(dtrHigh).isEmpty(), qPrintable(all));
    // RTS belongs to the handshake: the program never lowers it.
    QVERIFY2(events.filter(QStringLiteral("RTS=0")).isEmpty(), qPrintable(all));
    // Every byte left at 9600 bit/s, 8 data bits, no parity, one stop bit, RTS/CTS.
    for (const QString &write : events.filter(QRegularExpression(QStringLiteral("^write ")))) {
        QVERIFY2(write.endsWith(QLatin1String("speed=9600 csize=8 parenb=0 cstopb=0 crtscts=1")),
                 qPrintable(write));
    }
}

void ModemLinesTest::lineOfAnotherProgramIsLeftAlone()
{
    // A terminal program holding the line by flock keeps its DTR and RTS as
    // they are and what it has not read yet: the refused exchange touches no
    // modem line, discards nothing and sends nothing.
    SimulatedDevice device;
    PortHolder other(device.path(), QStringLiteral("flock"));
    QVERIFY2(other.holding(), other.said().constData());
    device.send("unread");
    QTRY_COMPARE(waitingInput(device.path()), 6);
    QStringList events;
    const QString said = send(device, QStringLiteral("Q:1"), events);
    QVERIFY2(said.startsWith(QStringLiteral("error %1 ").arg(int(PortError::Kind::InUse))), qPrintable(said));
    QCOMPARE(waitingInput(device.path()), 6);
    const QString all = events.join(QLatin1Char('\n'));
    QVERIFY2(events.size() == 2 && events.first().startsWith(QLatin1String("open "))
                 && events.last().startsWith(QLatin1String("close ")),
             qPrintable(all));
    QCOMPARE(device.received(), QByteArray());
}

QTEST_GUILESS_MAIN(ModemLinesTest)
#include "tst_modemlines.moc"
