// The modem lines and line settings an exchange leaves on a port, seen through
// a pseudo-terminal given the modem lines of a real UART (modemlines.cpp).
#include "fixture.h"
#include "runprogram.h"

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
    void lineOfAnotherProgramIsLeftAlone_data();
    void lineOfAnotherProgramIsLeftAlone();

private:
    // Runs portclient send on `path` with modem lines on the device's line; its
    // output and the events, each without its time.
    static QString send(const SimulatedDevice &device, const QString &path, const QString &command,
                        QStringList &events);
};

QString ModemLinesTest::send(const SimulatedDevice &device, const QString &path, const QString &command,
                             QStringList &events)
{
    QTemporaryDir scratch;
    const QString log = scratch.filePath(QStringLiteral("lines.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MODEMLINES));
    environment.insert(QStringLiteral("MODEMLINES_PATHS"), device.path());
    environment.insert(QStringLiteral("MODEMLINES_LOG"), log);
    // Under AddressSanitizer the preloaded library comes before its runtime.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));
    const Ran client =
        runToEnd({QStringLiteral(PORTCLIENT), QStringLiteral("send"), path, command}, {}, environment);
    QFile file(log);
    if (file.open(QIODevice::ReadOnly))
        events = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    events.replaceInStrings(QRegularExpression(QStringLiteral(" ns=\\d+$")), QString());
    return QString::fromLatin1(client.out + client.err);
}

void ModemLinesTest::linesDuringAnExchange_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("alias");
    QTest::addColumn<QString>("output");
    QTest::newRow("query") << "Q:1" << false << "ok Q:1 ok\r\n\n";
    QTest::newRow("command") << "SET 1" << false << "ok SET 1\n";
    QTest::newRow("query through an alias") << "Q:2" << true << "ok Q:2 ok\r\n\n";
}

void ModemLinesTest::linesDuringAnExchange()
{
    QFETCH(QString, command);
    QFETCH(bool, alias);
    QFETCH(QString, output);
    SimulatedDevice device;
    device.setResponder(echoOk);
    QTemporaryDir scratch;
    const QString path = alias ? scratch.filePath(QStringLiteral("com2")) : device.path();
    if (alias)
        QVERIFY(QFile::link(device.path(), path));
    QStringList events;
    const QString said = send(device, path, command, events);
    QCOMPARE(said, output);
    QTRY_COMPARE(device.received(), command.toLatin1() + "\r\n");

    const QString all = events.join(QLatin1Char('\n'));
    // The device's first open is followed by its flock and then at once by DTR
    // going low on that same descriptor: before Qt's open and the settings.
    const QRegularExpression opened(QStringLiteral("^open (\\d+) DTR=1 RTS=1$"));
    const QRegularExpressionMatch first = opened.match(events.value(0));
    QVERIFY2(first.hasMatch(), qPrintable(all));
    QCOMPARE(events.value(1), QStringLiteral("flock %1").arg(first.captured(1)));
    QCOMPARE(events.value(2), QStringLiteral("lines %1 DTR=0 RTS=1").arg(first.captured(1)));
    QVERIFY2(events.last().startsWith(QLatin1String("close ")), qPrintable(all));
    // One open for the first descriptor and one for Qt's own.
    QCOMPARE(events.filter(QRegularExpression(QStringLiteral("^open "))).size(), 2);

    const qsizetype firstWrite = events.indexOf(QRegularExpression(QStringLiteral("^write .*")));
    QVERIFY2(firstWrite > 0, qPrintable(all));
    // Low before the first byte left, and never raised again.
    QVERIFY2(events.filter(QStringLiteral("DTR=1")).size() == 1, qPrintable(all));
    QVERIFY2(events.at(firstWrite).contains(QLatin1String(" DTR=0 ")), qPrintable(all));
    // RTS belongs to the handshake: the program never lowers it.
    QVERIFY2(events.filter(QStringLiteral("RTS=0")).isEmpty(), qPrintable(all));
    // Every byte left at 9600 bit/s, 8 data bits, no parity, one stop bit, RTS/CTS.
    for (const QString &write : events.filter(QRegularExpression(QStringLiteral("^write ")))) {
        QVERIFY2(write.endsWith(QLatin1String("speed=9600 csize=8 parenb=0 cstopb=0 crtscts=1")),
                 qPrintable(write));
    }
}

void ModemLinesTest::lineOfAnotherProgramIsLeftAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a terminal program's flock") << "flock";
    QTest::newRow("a Qt program's lock file") << "qt";
}

void ModemLinesTest::lineOfAnotherProgramIsLeftAlone()
{
    // Another program holding the line keeps what it has not read yet, its line
    // settings and its modem lines: the refused exchange discards nothing, sets
    // nothing, sends nothing and never touches DTR.
    QFETCH(QString, how);
    SimulatedDevice device;
    PortHolder other(device.path(), how);
    QVERIFY2(other.holding(), other.said().constData());
    device.send("unread");
    QTRY_COMPARE(waitingInput(device.path()), 6);
    QStringList events;
    const QString said = send(device, device.path(), QStringLiteral("Q:1"), events);
    QVERIFY2(said.startsWith(QStringLiteral("error %1 ").arg(int(PortError::Kind::InUse))), qPrintable(said));
    QCOMPARE(waitingInput(device.path()), 6);
    const QRegularExpression opened(QStringLiteral("^open (\\d+) DTR=1 RTS=1$"));
    const QString fd = opened.match(events.value(0)).captured(1);
    QVERIFY2(!fd.isEmpty(), qPrintable(events.join(QLatin1Char('\n'))));
    const QStringList expected{events.value(0), QStringLiteral("flock %1").arg(fd),
                               QStringLiteral("close %1").arg(fd)};
    QCOMPARE(events, expected);
    QCOMPARE(device.received(), QByteArray());
}

QTEST_GUILESS_MAIN(ModemLinesTest)
#include "tst_modemlines.moc"
