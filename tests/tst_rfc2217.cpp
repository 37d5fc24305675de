// Exchanges with a device behind Debian's ser2net over RFC 2217, from the port
// and from sample-program-send: the line the device sees, the bytes both ways,
// and every way the server can fail; the exchanges again behind pyserial's
// server, another implementation of the protocol.
#include "fixture.h"
#include "runprogram.h"
#include "serialserver.h"
#include "unanswering.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Program = SerialServer::Program;

// The server's own profile, with the suite's modem lines.
SerialServer::Setup shimmed(Program program = Program::Ser2net)
{
    // SENDPROGRAM and MODEMLINES are macros that the build must define. failures() clears
    // modemLines again for the row in which the server cannot acknowledge "DTR off".
    SerialServer::Setup setup;
    setup.program = program;
    setup.modemLines = QStringLiteral(MODEMLINES);
    return setup;
}

// The device behind a server, and one exchange through it on port 1.
struct Served
{
    // The order of the members matters: the server is built from the device's path, so the device
    // comes first, and destruction runs backwards, the port going before the server and the server
    // before the device.
    SimulatedDevice device;
    SerialServer server;
    // The callback ignores the port number and asks the server for its URL when it is called. It
    // captures this, so a Served has to stay where it was built.
    SerialPort port{[this](qint16) { return server.url(); }, makeRfc2217Line};

    // A plain "Served served;" gets ser2net with the modem lines. Each test checks
    // server.listening() before it sends anything through the server.
    explicit Served(const SerialServer::Setup &setup = shimmed()) : server(device.path(), setup)
    {
        // This responder turns "Q:1" into "Q:1 ok" and a line end. Tests that need other replies
        // replace it before their exchange.
        device.setResponder(echoOk);
    }
};

Ran send(const QStringList &arguments)
{
    // The program's path becomes the first element of the list and the arguments follow as
    // separate elements, so an argument with a space in it stays one argument.
    return runToEnd(QStringList{QStringLiteral(SENDPROGRAM)} + arguments);
}

// Another client holding the port: ser2net 4.6 gives a connection the port only
// once it takes part in the Telnet negotiation, so it agrees to RFC 2217 and
// asks for the line's speed; the answer means the port is its.
bool holdPort(QTcpSocket &holder, quint16 port)
{
    // The socket belongs to the caller, because the port is held only as long as the connection is
    // open: a socket local to this function would give the port back on return.
    holder.connectToHost(QHostAddress::LocalHost, port);
    if (!holder.waitForConnected(2000))
        return false;
    holder.write(QByteArray::fromHex("fffb2c"                  // WILL COM-PORT-OPTION
                                     "fffa2c0100000000fff0")); // SET-BAUDRATE 0: which?
    QByteArray heard;
    // RFC 2217 numbers a server's answer 100 above the client's command, so SET-BAUDRATE, 1, is
    // answered by 101, which is 0x65. The bytes are collected in heard because the answer may come
    // split over several reads, after other negotiation. The 2000 ms run anew for each wait.
    while (!heard.contains(QByteArray::fromHex("fffa2c65")) && holder.waitForReadyRead(2000))
        heard += holder.readAll();
    // The loop also ends on a timeout or a closed connection, so the answer is looked for once
    // more to tell these apart.
    return heard.contains(QByteArray::fromHex("fffa2c65"));
}

} // namespace

// QTest keeps the columns of a data table as QVariants, so each type of our own used in addColumn
// and QFETCH has to be declared, and at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SimulatedDevice::Reply)
Q_DECLARE_METATYPE(PortError::Kind)
Q_DECLARE_METATYPE(SerialServer::Program)

// Skips the test where its server is not installed.
#define REQUIRE_SERVER(program) \
    do { \
        const QString missing = SerialServer::missing(program); \
        if (!missing.isEmpty()) \
            QSKIP(qPrintable(QStringLiteral("not installed: %1").arg(missing))); \
    } while (false)

class Rfc2217Test : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots as tests, and calls a slot ending in _data first to fill the
    // table of the test with the same name.
    void deviceSeesTheProgramsLine_data();
    void deviceSeesTheProgramsLine();
    void bytesBothWays_data();
    void bytesBothWays();
    // QTest finds a table by the test's name alone, so the pyserial variant needs a _data slot of
    // its own, which fills in the same rows.
    void bytesBothWaysThroughPyserial_data() { bytesBothWays_data(); }
    void bytesBothWaysThroughPyserial();
    void exchangesBackToBack_data();
    void exchangesBackToBack();
    void failures_data();
    void failures();
    void networkPortChosenPastAGoneAlias();
    void droppedConnectionKeepsWhatArrived();
    void ctsHeldAtTheServer();
    void deliveredToADeviceNotReading();
    void hundredCommandsUnderLoad();
    void sendProgram_data();
    void sendProgram();
    void sendProgramThroughPyserial_data() { sendProgram_data(); }
    void sendProgramThroughPyserial();

private:
    // These two are not slots, so QTest does not run them by themselves. QFETCH in them reads the
    // row of the test that called them. A failed check returns only from the helper, which is why
    // the callers have the call as their last statement.
    static void bytesBothWaysThrough(Program program);
    static void sendProgramThrough(Program program);
};

void Rfc2217Test::deviceSeesTheProgramsLine_data()
{
    QTest::addColumn<Program>("program");
    QTest::newRow("ser2net") << Program::Ser2net;
    QTest::newRow("pyserial") << Program::Pyserial;
}

void Rfc2217Test::deviceSeesTheProgramsLine()
{
    QFETCH(Program, program);
    // The skip returns from the function the macro stands in, so it is used in the test itself,
    // and ahead of Served, so that no server is started in vain.
    REQUIRE_SERVER(program);
    // The server's own profile is another: ser2net's 115200 7E1, pyserial's
    // 9600 8N1, neither with flow control.
    Served served(shimmed(program));
    QVERIFY(served.server.listening());
    QCOMPARE(exchange(served.port, 1, QStringLiteral("Q:1")), QStringLiteral("Q:1 ok\r\n"));

    // One copy of the log serves all the checks below: the iterators stay valid, and lines added
    // meanwhile cannot make the checks disagree.
    const QList<QByteArray> log = served.server.log();
    // The first "write " line divides the log: what stands before it was set before the device got
    // a byte.
    const auto firstWrite = std::find_if(log.begin(), log.end(),
                                         [](const QByteArray &line) { return line.startsWith("write "); });
    // This has to hold before the next check, which dereferences the iterator.
    QVERIFY2(firstWrite != log.end(), log.join('\n'));
    // The write line carries the state of the line at that moment. Here that is 9600 baud, eight
    // data bits, no parity, one stop bit and RTS/CTS flow control, so a setting left over from the
    // server's profile, such as 7E1, would show.
    QVERIFY2(firstWrite->contains("DTR=0 RTS=1 speed=9600 csize=8 parenb=0 cstopb=0 crtscts=1"), *firstWrite);
    // DTR went down before the first byte, and never up while connected.
    QVERIFY2(std::any_of(
                 log.begin(), firstWrite,
                 [](const QByteArray &line) { return line.startsWith("lines ") && line.contains("DTR=0"); }),
             log.join('\n'));
    // All the writes are searched here, not just the first, so DTR raised later in the connection
    // fails the test as well.
    QVERIFY2(std::none_of(
                 log.begin(), log.end(),
                 [](const QByteArray &line) { return line.startsWith("write ") && line.contains("DTR=1"); }),
             log.join('\n'));
}

void Rfc2217Test::bytesBothWays_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<SimulatedDevice::Reply>("reply");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown"); // a command's own text, a query's reply
    // True only where the reply is longer than what is kept of it, as the record of the exchange
    // tells.
    QTest::addColumn<bool>("cut");
    const QByteArray long1500(1500, 'x');
    // QTest stores a bare string literal in a row as a QString. The QByteArray and Reply columns
    // therefore need their type spelled out, while the text columns do not.
    QTest::newRow("query") << "Q:POS" << SimulatedDevice::Reply("12.5\r\n") << QByteArray("Q:POS\r\n")
                           << "12.5\r\n"
                           << false;
    // The device does reply here, but a command's exchange does not read it: what is shown is the
    // command's own text.
    QTest::newRow("command") << "MOVE 10" << SimulatedDevice::Reply("ignored\r\n")
                             << QByteArray("MOVE 10\r\n") << "MOVE 10" << false;
    QTest::newRow("empty command") << "" << SimulatedDevice::Reply() << QByteArray("\r\n") << "" << false;
    // 0xFF is Telnet's escape byte and is doubled on the way, so these two bytes travel as four.
    // Two in a row show whether the doubling is undone exactly once.
    QTest::newRow("0xFF in a command")
        << QStringLiteral("SET \u00FF\u00FF") << SimulatedDevice::Reply() << QByteArray("SET \xFF\xFF\r\n")
        << QStringLiteral("SET \u00FF\u00FF") << false;
    // The length is given because the literal holds NUL bytes and would otherwise end after two of
    // its seven bytes. CR followed by NUL is there because Telnet gives that pair a meaning in
    // text mode, and here both bytes have to come through.
    QTest::newRow("0xFF and NUL in a reply")
        << "Q:RAW" << SimulatedDevice::Reply(QByteArray("\xFF\xFF\x00\xFF\r\x00\n", 7))
        << QByteArray("Q:RAW\r\n") << QString::fromLatin1(QByteArray("\xFF\xFF\x00\xFF\r\x00\n", 7)) << false;
    // The parts come 30 ms apart and only the second ends the line, so an exchange that stopped at
    // the first pause would show "12" alone.
    QTest::newRow("reply in two parts") << "Q:2" << SimulatedDevice::Reply("12").thenTail("34\r\n", 30ms)
                                        << QByteArray("Q:2\r\n") << "1234\r\n"
                                        << false;
    // Of the 1500 bytes the first 1024 are shown, and the exchange is marked as cut.
    QTest::newRow("reply beyond the receive buffer")
        << "Q:LONG" << SimulatedDevice::Reply(long1500) << QByteArray("Q:LONG\r\n")
        << QString::fromLatin1(long1500.left(1024)) << true;
}

void Rfc2217Test::bytesBothWays()
{
    bytesBothWaysThrough(Program::Ser2net);
}

void Rfc2217Test::bytesBothWaysThroughPyserial()
{
    REQUIRE_SERVER(Program::Pyserial);
    bytesBothWaysThrough(Program::Pyserial);
}

void Rfc2217Test::bytesBothWaysThrough(Program program)
{
    QFETCH(QString, command);
    QFETCH(SimulatedDevice::Reply, reply);
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    QFETCH(bool, cut);
    Served served(shimmed(program));
    // The reply is the same whatever line arrives. What did arrive is compared separately below,
    // so a damaged command fails there and not as a missing reply.
    served.device.setResponder([reply](const QByteArray &) { return reply; });
    QVERIFY(served.server.listening());

    QCOMPARE(exchange(served.port, 1, command), shown);
    // The exchange of a command waits for no reply, so the last bytes may still be on their way to
    // the device when it returns; hence the retrying comparison.
    QTRY_COMPARE(served.device.received(), line);
    const ExchangeRecord &record = served.port.recorder().last();
    // The record names the device by the whole URL, as it would name a local device by its path.
    QCOMPARE(record.device.path, served.server.url());
    QCOMPARE(record.cut(), cut);
    // The connection ends with the exchange. The next exchange has to connect again, which is what
    // exchangesBackToBack() puts to the test.
    QVERIFY(!served.port.isOpen());
}

void Rfc2217Test::exchangesBackToBack_data()
{
    QTest::addColumn<Program>("program");
    QTest::newRow("ser2net") << Program::Ser2net;
    // It takes the next connection only seconds after the last one ended.
    QTest::newRow("pyserial") << Program::Pyserial;
}

void Rfc2217Test::exchangesBackToBack()
{
    QFETCH(Program, program);
    REQUIRE_SERVER(program);
    Served served(shimmed(program));
    QVERIFY(served.server.listening());

    QByteArray sent;
    // Each command differs, so a reply left over from the exchange before cannot pass for the
    // right one.
    for (const QString &command : {QStringLiteral("Q:1"), QStringLiteral("Q:2"), QStringLiteral("Q:3")}) {
        QCOMPARE(exchange(served.port, 1, command), command + QStringLiteral(" ok\r\n"));
        sent += command.toLatin1() + "\r\n";
    }
    // No retry is needed: all three queries were answered, so their lines had reached the device.
    QCOMPARE(served.device.received(), sent);
}

void Rfc2217Test::failures_data()
{
    // This column is a keyword that failures() turns into a server profile, a URL or a second
    // client; the server itself does not get to see it.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<PortError::Kind>("kind");
    QTest::addColumn<QString>("sentence");
    // The expected text stops at the colon because the port number is picked only when the test
    // runs.
    QTest::newRow("nothing listening")
        << "nothing listening" << PortError::Kind::NoServer << "Nothing is listening at 127.0.0.1:";
    QTest::newRow("nothing listening on IPv6")
        << "nothing listening on IPv6" << PortError::Kind::NoServer << "Nothing is listening at [::1]:";
    QTest::newRow("no answer to the connection")
        << "unanswering" << PortError::Kind::NoAnswer << "did not answer.";
    QTest::newRow("another client has the port")
        << "in use" << PortError::Kind::InUse << "The server refused the port: another client is using it.";
    QTest::newRow("Telnet without RFC 2217")
        << "telnet" << PortError::Kind::NotRfc2217
        << "The server does not speak RFC 2217, so the line cannot be set.";
    QTest::newRow("raw TCP") << "raw" << PortError::Kind::NotReady
                             << "The server accepted the connection but said nothing";
    QTest::newRow("DTR off not acknowledged")
        << "no modem lines" << PortError::Kind::NotAcknowledged
        << "The server did not acknowledge the line setting \"DTR off\"";
    // The top-level domain .invalid is reserved for names that do not exist, so the lookup fails
    // on any network that keeps to the standard.
    QTest::newRow("host name not found") << "no such host" << PortError::Kind::HostNotFound
                                         << "The host name \"no-such-host.invalid\" was not found.";
}

void Rfc2217Test::failures()
{
    QFETCH(QString, setup);
    QFETCH(PortError::Kind, kind);
    QFETCH(QString, sentence);
    SerialServer::Setup how = shimmed();
    // The profile has to be complete before Served is built, as the server takes it in its
    // constructor. The other rows leave it as it is and change the URL or occupy the port instead.
    if (setup == QLatin1String("telnet"))
        how.accepter = QStringLiteral("telnet");
    if (setup == QLatin1String("raw"))
        how.accepter.clear();
    if (setup == QLatin1String("no modem lines"))
        how.modemLines.clear();
    Served served(how);
    QVERIFY(served.server.listening());
    // This and the socket below are created in all the rows, before the descriptors are counted,
    // and live past the second count. What they hold open is then in both counts and cancels out.
    const Unanswering unanswering;
    QTcpSocket holder;
    QString url = served.server.url();
    if (setup == QLatin1String("no such host"))
        url = QStringLiteral("rfc2217://no-such-host.invalid:4001");
    if (setup == QLatin1String("nothing listening"))
        url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(SerialServer::freePort());
    if (setup == QLatin1String("nothing listening on IPv6"))
        url = QStringLiteral("rfc2217://[::1]:%1").arg(SerialServer::freePort());
    if (setup == QLatin1String("unanswering"))
        url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(unanswering.port);
    if (setup == QLatin1String("in use"))
        QVERIFY(holdPort(holder, served.server.port()));
    // From here on port 1 stands for this URL in place of the one from the callback in Served.
    served.port.standFor(1, url);
    // A failed exchange must give back each descriptor it opened, so the count afterwards has to
    // equal this one.
    const int before = openDescriptors();

    // The result is empty if the exchange succeeded, so it is checked before it is used.
    const std::optional<PortError> error = failureOf(served.port, 1, QStringLiteral("MOVE 1"));
    QVERIFY(error);
    QCOMPARE(error->kind(), kind);
    QVERIFY2(error->sentence().startsWith(sentence) || error->sentence().contains(sentence), error->what());
    // The port and what it stands for, as every dialog names them.
    QVERIFY2(error->report().contains(QStringLiteral("Serial Port 1 (%1): ").arg(url)), error->what());
    QVERIFY(!served.port.isOpen());
    // Qt's resolver threads keep descriptors of their own once they have looked
    // a name up: that row is the last, and not counted.
    if (setup != QLatin1String("no such host"))
        QCOMPARE(openDescriptors(), before);
    // The absence of bytes cannot be waited for: a retrying check would pass at once. The pause
    // gives a command sent by mistake time to arrive.
    QTest::qWait(50);
    QVERIFY2(!served.device.received().contains("MOVE"), served.device.received());
}

void Rfc2217Test::networkPortChosenPastAGoneAlias()
{
    // Port 1 went by an alias, which is gone now: the port stays bound to it
    // until the operator chooses a device for it.
    Served served;
    QVERIFY(served.server.listening());
    // A second device, used directly and not through the server, so that each device's received
    // bytes tell which way an exchange went.
    SimulatedDevice adapter;
    adapter.setResponder(echoOk);
    const QTemporaryDir dir;
    const QString alias = dir.filePath(QStringLiteral("com1"));
    QVERIFY(QFile::link(adapter.path(), alias));
    // The callback goes on returning the alias after the link is removed, so only the call of
    // standFor() below can lead the port elsewhere.
    SerialPort port([alias](qint16) { return alias; }, makeRfc2217Line);
    QCOMPARE(exchange(port, 1, QStringLiteral("Q:1")), QStringLiteral("Q:1 ok\r\n"));
    QVERIFY(QFile::remove(alias));
    QVERIFY(failureOf(port, 1, QStringLiteral("Q:2")));

    port.standFor(1, served.server.url());
    QCOMPARE(exchange(port, 1, QStringLiteral("Q:3")), QStringLiteral("Q:3 ok\r\n"));
    // Q:3 alone: neither the exchange over the alias nor the failed one went to the server's
    // device.
    QCOMPARE(served.device.received(), QByteArray("Q:3\r\n"));
}

void Rfc2217Test::droppedConnectionKeepsWhatArrived()
{
    Served served;
    QVERIFY(served.server.listening());
    // The first part has no line end, so the exchange is still waiting when the connection breaks.
    // The 500 ms before the rest are the time in which the server has to be stopped.
    served.device.setResponder(
        [](const QByteArray &) { return SimulatedDevice::Reply("part").thenTail(" rest\r\n", 500ms); });
    // ser2net ends once the first part has reached the port.
    QTimer stopper;
    // The timer fires only while events are processed, which happens inside the exchange below.
    // The first arrival in the exchange's record is the sign that "part" has reached the port.
    QObject::connect(&stopper, &QTimer::timeout, [&served] {
        if (served.port.recorder().last().firstArrival)
            served.server.stop();
    });
    // Looking every 5 ms leaves many chances within the 500 ms before the rest of the reply.
    stopper.start(5);

    const std::optional<PortError> error = failureOf(served.port, 1, QStringLiteral("Q:1"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::Lost);
    // The part that arrived is kept twice, as text in the error and as raw bytes in the record,
    // and both are checked.
    QCOMPARE(error->received(), QStringLiteral("part"));
    QVERIFY2(error->sentence().contains(QStringLiteral("what the device sent before that is shown")),
             error->what());
    QCOMPARE(served.port.recorder().last().received, QByteArray("part"));
}

void Rfc2217Test::ctsHeldAtTheServer()
{
    SerialServer::Setup how = shimmed();
    how.ctsOff = true;
    Served served(how);
    QVERIFY(served.server.listening());

    const std::optional<PortError> error = failureOf(served.port, 1, QStringLiteral("MOVE 1"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::CtsHeld);
    QVERIFY2(error->sentence().contains(QStringLiteral("did not raise CTS")), error->what());
    QVERIFY(!served.port.isOpen());
    // Nothing went to the server, so ser2net never wrote to the device, and
    // the record says not sent alone.
    QCOMPARE(served.port.recorder().last().sent, QByteArray());
    QCOMPARE(served.port.recorder().last().notSent, QByteArray("MOVE 1\r\n"));
    // The "close " line marks the end of the server's work with the device. Waiting for it makes
    // the missing "write " lines below conclusive, since none can follow for this connection.
    const auto closed = [&served] {
        const QList<QByteArray> log = served.server.log();
        return std::any_of(log.begin(), log.end(),
                           [](const QByteArray &line) { return line.startsWith("close "); });
    };
    QTRY_VERIFY(closed());
    const QList<QByteArray> log = served.server.log();
    QVERIFY2(std::none_of(log.begin(), log.end(),
                          [](const QByteArray &line) { return line.startsWith("write "); }),
             log.join('\n'));
}

void Rfc2217Test::deliveredToADeviceNotReading()
{
    // ser2net flushes the device both ways at the disconnect. On a UART that
    // comes after the drain; on the pseudo-terminal it would discard what the
    // device had not taken in yet, which the shim keeps as the UART would.
    // With the device's side full, the command waits in the pseudo-terminal
    // until the device reads again.
    Served served;
    QVERIFY(served.server.listening());
    // Reading stops before anything is written, or the device would take in the filling bytes as
    // they came.
    served.device.pauseReading();
    const QByteArray earlier(8192, 'e');
    // The test writes to the device's path itself, past the server. O_NOCTTY keeps the terminal
    // from becoming the test's controlling terminal, and O_CLOEXEC keeps child processes from
    // inheriting the descriptor.
    const int line =
        ::open(QFile::encodeName(served.device.path()).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    QVERIFY(line != -1);
    // A short write would spoil the comparison at the end, which expects all 8192 bytes ahead of
    // the command.
    QCOMPARE(::write(line, earlier.constData(), size_t(earlier.size())), ssize_t(earlier.size()));
    ::close(line);

    QCOMPARE(exchange(served.port, 1, QStringLiteral("MOVE 10")), QStringLiteral("MOVE 10"));
    // Both lines are needed: the flush with its output kept, and the close after which the server
    // has no more to do with the device.
    const auto closed = [&served] {
        const QList<QByteArray> log = served.server.log();
        return std::any_of(log.begin(), log.end(),
                           [](const QByteArray &line) {
                               return line.startsWith("flush ") && line.contains("(output kept)");
                           })
            && std::any_of(log.begin(), log.end(),
                           [](const QByteArray &line) { return line.startsWith("close "); });
    };
    QTRY_VERIFY2(closed(), served.server.log().join('\n'));
    // Only now, after the disconnect, may the device read. Had it read earlier, the command would
    // have been out of the pseudo-terminal before the flush, and the test would show nothing.
    served.device.resumeReading();
    QTRY_COMPARE(served.device.received(), earlier + "MOVE 10\r\n");
}

void Rfc2217Test::hundredCommandsUnderLoad()
{
    // Every core busy: each command the run called sent is at the device.
    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
        busy.push_back(std::make_unique<QProcess>());
        // Without this QProcess would collect the endless output of yes in memory.
        busy.back()->setStandardOutputFile(QProcess::nullDevice());
        busy.back()->start(QStringLiteral("yes"), QStringList());
    }
    // A failed check returns from the test early, so the processes are stopped by a guard. It is
    // declared after the vector and so runs while the processes still exist.
    const auto stopBusy = qScopeGuard([&busy] {
        for (auto &process : busy) {
            process->kill();
            process->waitForFinished();
        }
    });
    Served served;
    QVERIFY(served.server.listening());
    QByteArray lines;
    // The numbers make a lost, doubled or misplaced command visible in the comparison of all the
    // lines at the end.
    for (int n = 0; n < 100; ++n) {
        const QString command = QStringLiteral("MOVE %1").arg(n);
        lines += command.toLatin1() + "\r\n";
        QCOMPARE(exchange(served.port, 1, command), command);
    }
    QTRY_COMPARE(served.device.received(), lines);
}

void Rfc2217Test::sendProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("said");
    // {url} and {free} are filled in by sendProgramThrough(), as the ports are not known while the
    // table is built.
    QTest::newRow("query by --device") << QStringList{"--device", "{url}", "Q:1"} << 0
                                       << QByteArray("Q:1 ok\r\n") << QByteArray("Q:1\r\n") << "";
    QTest::newRow("command on --port1") << QStringList{"--port1", "{url}", "--port", "1", "SET 5"} << 0
                                        << QByteArray() << QByteArray("SET 5\r\n") << "";
    QTest::newRow("query on --port2, the default port")
        << QStringList{"--port2", "{url}", "Q:2"} << 0 << QByteArray("Q:2 ok\r\n") << QByteArray("Q:2\r\n")
        << "";
    // The four failing rows each expect an exit status of their own, so a script can tell the
    // failures apart without reading the message.
    QTest::newRow("host name not found")
        << QStringList{"--device", "rfc2217://no-such-host.invalid:4001", "Q:1"} << 68 << QByteArray()
        << QByteArray() << "was not found";
    QTest::newRow("nothing listening") << QStringList{"--device", "{free}", "Q:1"} << 69 << QByteArray()
                                       << QByteArray() << "Nothing is listening";
    // The text expected here also serves as a switch: sendProgramThrough() lets another client
    // take the port when it sees it.
    QTest::newRow("another client has the port")
        << QStringList{"--device", "{url}", "Q:1"} << 75 << QByteArray() << QByteArray() << "another client";
    QTest::newRow("not a URL") << QStringList{"--device", "rfc2217://host", "Q:1"} << 64 << QByteArray()
                               << QByteArray() << "rfc2217://HOST:PORT";
}

void Rfc2217Test::sendProgram()
{
    sendProgramThrough(Program::Ser2net);
}

void Rfc2217Test::sendProgramThroughPyserial()
{
    REQUIRE_SERVER(Program::Pyserial);
    sendProgramThrough(Program::Pyserial);
}

void Rfc2217Test::sendProgramThrough(Program program)
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, line);
    QFETCH(QString, said);
    Served served(shimmed(program));
    QVERIFY(served.server.listening());
    QTcpSocket holder;
    if (said == QLatin1String("another client"))
        QVERIFY(holdPort(holder, served.server.port()));
    // QFETCH gave this function its own copy of the row's list, so the replacement leaves the
    // table as it was.
    arguments.replaceInStrings(QStringLiteral("{url}"), served.server.url());
    arguments.replaceInStrings(QStringLiteral("{free}"),
                               QStringLiteral("rfc2217://127.0.0.1:%1").arg(SerialServer::freePort()));

    const Ran done = send(arguments);
    QVERIFY2(done.status == status, done.err);
    QCOMPARE(done.out, out);
    QVERIFY2(QString::fromUtf8(done.err).contains(said), done.err);
    // The failing rows expect no line at the device. For the others the program may end before the
    // last byte is there, so the comparison retries.
    if (!line.isEmpty())
        QTRY_COMPARE(served.device.received(), line);
}

// The guiless main gives the tests a QCoreApplication, enough for sockets, timers and processes,
// and needs no display. The moc file is included below because the class with Q_OBJECT is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(Rfc2217Test)
#include "tst_rfc2217.moc"
