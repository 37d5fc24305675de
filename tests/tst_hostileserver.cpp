// Exchanges with RFC 2217 servers of the test's own that do what ser2net never
// does: answer out of order or with other values, refuse BINARY, flood, never
// end a subnegotiation, never confirm, hold CTS off, say odd things and go.
#include "fixture.h"
#include "portprofile.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// Taking an initializer list keeps zero bytes: binary is 0, and a constructor from a C string
// would end at it.
QByteArray bytes(std::initializer_list<char> values)
{
    return QByteArray(values.begin(), qsizetype(values.size()));
}

// All are char, like the bytes read from the socket, so == works whether char is signed or not.
// Where it is signed, iac is -1 and would not equal a plain 255.
constexpr char iac = char(255);
constexpr char sb = char(250);
constexpr char se = char(240);
constexpr char will = char(251);
constexpr char wont = char(252);
constexpr char doVerb = char(253);
constexpr char dont = char(254);
constexpr char binary = 0;
constexpr char comPort = 44;

// What the server does unlike a sound one.
struct Hostility
{
    bool refuseBinary = false;
    bool silent = false;                      // says nothing, answers nothing
    std::chrono::milliseconds wakesAfter{0};  // says nothing until then
    // Multiplied by the number of answers so far, so answers to settings that come together are
    // spread out: with 1000 ms they go after 1 s, 2 s, 3 s and so on.
    std::chrono::milliseconds ackDelay{0};    // before each setting's answer
    bool reverseAnswers = false;              // every setting's answer, last first
    QByteArray baudAnswer;                    // instead of the baud rate asked for
    QByteArray dtrAnswer;                     // instead of SET-CONTROL 9's
    QByteArray floodBeforeAnswers;            // data sent before the first answer
    bool endlessSubnegotiation = false;       // IAC SB without SE instead of answers
    // Bit 0x10 is the state of CTS, bit 0x01 says that it changed. 0x00 and 0x01 both mean CTS
    // off, 0x10 and 0x11 both mean CTS on.
    quint8 modemState = 0x10;                 // NOTIFY-MODEMSTATE's value: CTS on
    // Negative means never. Zero would raise CTS at the next turn of the event loop.
    std::chrono::milliseconds ctsOnAfter{-1}; // raises CTS this long after telling the modem state
    bool ctsOffAfterCommand = false;
    // Whether the flow control question that follows the command is answered. The settings before
    // it are not touched by this.
    bool confirms = true;
    bool loneIacBeforeConfirming = false;
    // Written to the socket as it stands, with no Telnet escaping, so a data byte 0xFF has to be
    // given here as two.
    QByteArray reply; // sent as data once a query's line arrived
    bool closeAfterReply = false;
    bool resetAfterReply = false;
    QByteArray refusal; // said at the connect, then closes
};

// One client at a time, as the serial servers serve a port.
class HostileServer : public QObject
{
public:
    // Listens without naming a port, so the system picks a free one and url() reads it back. The
    // parser's state and the collected data belong to the server, not to a connection: a second
    // client would add to what the first one left.
    explicit HostileServer(Hostility how) : m_how(std::move(how))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            // The socket stays open with nothing connected to readyRead, so the client gets a
            // working connection and no byte on it.
            if (m_how.silent)
                return;
            if (!m_how.refusal.isEmpty()) {
                m_client->write(m_how.refusal);
                m_client->disconnectFromHost();
                return;
            }
            // A zero wakesAfter takes this way too; reading then starts at the next turn of the
            // event loop.
            QTimer::singleShot(m_how.wakesAfter, this, [this] {
                if (!m_client)
                    return;
                connect(m_client, &QTcpSocket::readyRead, this, &HostileServer::onReadyRead);
                // Bytes that came before the connect above have already had their readyRead, and
                // no other need follow. Without this call a client that speaks first and then
                // waits would get no answer. With nothing there yet, the loop does nothing.
                onReadyRead();
            });
        });
    }

    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The data the client sent, as it came over the wire.
    QByteArray data() const { return m_data; }
    // The COM-PORT-OPTION commands, as command byte and value.
    QList<QByteArray> commands() const { return m_commands; }
    // Command 12 is PURGE-DATA, and its value 3 means both the receive and the transmit buffer. It
    // counts wherever it came in the exchange, answered or not.
    bool purgedBoth() const { return m_commands.contains(QByteArray("\x0c\x03", 2)); }
    // Data came while the server told CTS off.
    bool dataWhileCtsOff() const { return m_dataWhileCtsOff; }

private:
    void onReadyRead()
    {
        for (const char c : m_client->readAll())
            take(c);
    }

    // Takes the Telnet stream apart one byte at a time. The state is kept in members, so a
    // sequence split between two reads goes on where it stopped. FF FB 2C, for example, goes from
    // Data to Iac, then to Verb with WILL kept in m_verb, then calls onOption(WILL, 44) and is
    // back at Data.
    void take(char c)
    {
        switch (m_state) {
        case State::Data:
            if (c == iac)
                m_state = State::Iac;
            else
                onData(c);
            return;
        case State::Iac:
            // A doubled IAC is the escape for one data byte 0xFF.
            if (c == iac) {
                onData(c);
                m_state = State::Data;
            } else if (c == sb) {
                // Cleared at the start because the end of a subnegotiation leaves the old content
                // in place.
                m_sub.clear();
                m_state = State::Sub;
            } else {
                m_verb = c;
                m_state = State::Verb;
            }
            return;
        case State::Verb:
            onOption(m_verb, c);
            m_state = State::Data;
            return;
        case State::Sub:
            if (c == iac)
                m_state = State::SubIac;
            else
                m_sub += c;
            return;
        case State::SubIac:
            if (c == se) {
                // The first byte names the option. It is cut off, so onCommand() gets the command
                // code at index 0 and the value after it. Subnegotiations of other options are
                // dropped.
                if (m_sub.startsWith(comPort))
                    onCommand(m_sub.mid(1));
                m_state = State::Data;
            } else {
                // For a doubled IAC this adds the one 0xFF it stands for, and the subnegotiation
                // goes on until IAC SE.
                m_sub += c;
                m_state = State::Sub;
            }
            return;
        }
    }

    // WILL is answered with DO or DONT, DO with WILL or WONT. BINARY is agreed for each direction
    // separately, so refuseBinary has to turn down both. Any other verb or option gets no answer.
    void onOption(char verb, char option)
    {
        if (verb == will && option == comPort)
            send(bytes({iac, doVerb, comPort}));
        else if (verb == will && option == binary)
            send(bytes({iac, m_how.refuseBinary ? dont : doVerb, binary}));
        else if (verb == doVerb && option == binary)
            send(bytes({iac, m_how.refuseBinary ? wont : will, binary}));
    }

    // Collects the data and acts once a line is complete. The order below matters: CTS is judged
    // first, then dropped, then the reply is sent.
    void onData(char c)
    {
        m_data += c;
        if (c != '\n')
            return;
        // Judged by the state last told to the client, and before ctsOffAfterCommand changes it.
        // The other way round, the command that makes CTS drop would itself count as sent against
        // CTS.
        if (!(m_modemState & 0x10))
            m_dataWhileCtsOff = true;
        if (m_how.ctsOffAfterCommand)
            notifyModemState(0x01);
        if (m_data.startsWith("Q:") && !m_how.reply.isEmpty()) {
            m_client->write(m_how.reply);
            // Closes only after the pending reply has been written, so the client gets all of it
            // before the end of the connection.
            if (m_how.closeAfterReply)
                m_client->disconnectFromHost();
            if (m_how.resetAfterReply) {
                // abort() throws away what is still in the socket's write buffer, so the reply is
                // handed to the system first.
                m_client->flush();
                // A close with lingering off resets the connection.
                const linger off{1, 0};
                ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
                m_client->abort();
            }
        }
    }

    // Sorts a command into one of three kinds: the modem state mask, the question after the
    // command, and a setting, which goes through m_pending. It is recorded before any of that, so
    // commands() also shows those left without an answer.
    void onCommand(const QByteArray &command)
    {
        m_commands += command;
        const char code = command[0];
        QByteArray value = command.mid(1);
        if (code == 11) { // SET-MODEMSTATE-MASK: answered with the modem state
            notifyModemState(m_how.modemState);
            if (m_how.ctsOnAfter.count() >= 0)
                QTimer::singleShot(m_how.ctsOnAfter, this, [this] { notifyModemState(0x11); });
            return;
        }
        // SET-CONTROL with value 0 asks for the flow control in use without changing it. The
        // answer 3 stands for hardware flow control. This returns before the settings' part, so
        // reordering, delays and floods do not touch the confirmation.
        if (code == 5 && value == QByteArray(1, 0)) { // the question after the command
            if (!m_how.confirms)
                return;
            if (m_how.loneIacBeforeConfirming) {
                // The flush and the 50 ms let the IAC go out ahead of the answer. The client then
                // gets FF, a gap, and FF FA 2C 69 03 FF F0, where the first two bytes could also
                // be read as an escaped 0xFF.
                m_client->write(QByteArray(1, iac));
                m_client->flush();
                QTimer::singleShot(50ms, this, [this] { answer(5, QByteArray(1, 3)); });
                return;
            }
            answer(5, QByteArray(1, 3));
            return;
        }
        if (m_how.endlessSubnegotiation) {
            // Sent once, at the second command recorded, if that is a setting. 0x65 is 101, the
            // answer to command 1, the baud rate; a mebibyte of x follows with no IAC SE to end
            // it. Other settings are met with silence.
            if (m_commands.size() == 2)
                m_client->write(QByteArray("\xff\xfa\x2c\x65", 4) + QByteArray(1 << 20, 'x'));
            return;
        }
        // True for the first setting only: afterwards either m_answered has been counted up or,
        // with reverseAnswers, m_pending holds the settings kept back.
        if (!m_how.floodBeforeAnswers.isEmpty() && m_pending.isEmpty() && m_answered == 0)
            m_client->write(m_how.floodBeforeAnswers);
        if (code == 1 && !m_how.baudAnswer.isEmpty())
            value = m_how.baudAnswer;
        // SET-CONTROL carries several settings under code 5. Only value 9, DTR off, gets the false
        // answer; the others are echoed.
        if (code == 5 && value == QByteArray(1, 9) && !m_how.dtrAnswer.isEmpty())
            value = m_how.dtrAnswer;
        m_pending.append({code, value});
        // The purge is the last setting an exchange sends.
        if (m_how.reverseAnswers && code != 12)
            return;
        // In order, the list holds just the setting that came in. In reverse, it holds all of them
        // up to the purge: 1, 2, 12 is answered as 12, 2, 1.
        while (!m_pending.isEmpty()) {
            const auto [c, v] = m_how.reverseAnswers ? m_pending.takeLast() : m_pending.takeFirst();
            ++m_answered;
            // The copies c = c and v = v are needed because the names come from a structured
            // binding and the lambda runs after this pass of the loop has ended.
            QTimer::singleShot(m_how.ackDelay * m_answered, this, [this, c = c, v = v] { answer(c, v); });
        }
    }

    // Sends a COM-PORT-OPTION answer, whose code is the command's plus 100. answer(5, 03) becomes
    // FF FA 2C 69 03 FF F0. A value byte 0xFF is doubled, or the client would take it for the
    // start of IAC SE.
    void answer(char code, const QByteArray &value)
    {
        if (!m_client)
            return;
        QByteArray escaped;
        for (const char c : value) {
            escaped += c;
            if (c == iac)
                escaped += c;
        }
        m_client->write(bytes({iac, sb, comPort, char(code + 100)}) + escaped + bytes({iac, se}));
    }

    // Keeps the state before telling it, so that onData() judges later data by the newest one.
    void notifyModemState(quint8 state)
    {
        m_modemState = state;
        answer(7, QByteArray(1, char(state)));
    }

    void send(const QByteArray &bytes) { m_client->write(bytes); }

    enum class State { Data, Iac, Verb, Sub, SubIac } m_state = State::Data;
    Hostility m_how;
    QTcpServer m_server;
    // Owned by m_server, which is its parent. A QPointer turns null when the socket is deleted,
    // which the delayed calls check for.
    QPointer<QTcpSocket> m_client;
    char m_verb = 0;
    QByteArray m_sub;
    QByteArray m_data;
    QList<QByteArray> m_commands;
    QList<QPair<char, QByteArray>> m_pending;
    // Answers to settings scheduled so far. It is never reset, so the delays keep growing for as
    // long as the server lives.
    int m_answered = 0;
    quint8 m_modemState = 0x10;
    bool m_dataWhileCtsOff = false;
};

} // namespace

// Lets addColumn() and QFETCH carry the type in a QVariant.
Q_DECLARE_METATYPE(Hostility)
Q_DECLARE_METATYPE(PortError::Kind)

class HostileServerTest : public QObject
{
    Q_OBJECT

private slots:
    void worksThrough_data();
    void worksThrough();
    void fails_data();
    void fails();
    void ctsHoldsTheCommand_data();
    void ctsHoldsTheCommand();
    void floodIsBounded();
    void lostAfterAFullReply();
    void lost_data();
    void lost();
    void sendProgram_data();
    void sendProgram();
};

void HostileServerTest::worksThrough_data()
{
    QTest::addColumn<Hostility>("how");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("wire"); // what the server gets
    QTest::addColumn<QString>("shown");
    Hostility reversed;
    reversed.reverseAnswers = true;
    QTest::newRow("every answer in reverse order")
        << reversed << "MOVE 10" << QByteArray("MOVE 10\r\n") << "MOVE 10";
    Hostility padded;
    // 00 00 25 80 is 9600 with the high byte first, then come two NULs. The length is given
    // because the literal has NULs in it.
    padded.baudAnswer = QByteArray("\x00\x00\x25\x80\x00\x00", 6);
    QTest::newRow("baud answer padded with NULs")
        << padded << "MOVE 1" << QByteArray("MOVE 1\r\n") << "MOVE 1";
    Hostility text;
    text.refuseBinary = true;
    // The doubled 0xFF at the end is one escaped data byte, hence the single \xff in what is
    // shown. The NUL after the lone CR is Telnet's text mode padding and has to disappear.
    text.reply = QByteArray("12.5\r\0more\r\n\xff\xff", 14);
    QTest::newRow("text mode: CR NUL read as CR")
        << text << "Q:POS" << QByteArray("Q:POS\r\n") << QString::fromLatin1("12.5\rmore\r\n\xff");
    Hostility binaryReply;
    binaryReply.reply = QByteArray("12.5\r\0more\r\n", 12);
    QTest::newRow("binary: CR NUL kept")
        << binaryReply << "Q:POS" << QByteArray("Q:POS\r\n") << QString::fromLatin1(binaryReply.reply);
    Hostility lone;
    lone.loneIacBeforeConfirming = true;
    QTest::newRow("a lone IAC before the confirmation")
        << lone << "MOVE 2" << QByteArray("MOVE 2\r\n") << "MOVE 2";
    Hostility late;
    late.wakesAfter = 1500ms;
    QTest::newRow("server ready only after a while")
        << late << "MOVE 3" << QByteArray("MOVE 3\r\n") << "MOVE 3";
    Hostility ctsStateOnly;
    ctsStateOnly.modemState = 0x10;
    QTest::newRow("CTS on, told without its change bit")
        << ctsStateOnly << "MOVE 4" << QByteArray("MOVE 4\r\n") << "MOVE 4";
    Hostility ctsLater;
    // CTS is off when the client first hears of it, so the command has to wait for the 0x11 sent
    // 300 ms later. If it went early, dataWhileCtsOff() would tell.
    ctsLater.modemState = 0x01;
    ctsLater.ctsOnAfter = 300ms;
    QTest::newRow("CTS raised while the command waits")
        << ctsLater << "MOVE 5" << QByteArray("MOVE 5\r\n") << "MOVE 5";
}

void HostileServerTest::worksThrough()
{
    QFETCH(Hostility, how);
    QFETCH(QString, command);
    QFETCH(QByteArray, wire);
    QFETCH(QString, shown);
    HostileServer server(how);
    SerialPort port([&server](qint16) { return server.url(); }, makeRfc2217Line);

    QCOMPARE(exchange(port, 1, command), shown);
    QCOMPARE(server.data(), wire);
    QVERIFY(!server.dataWhileCtsOff());
    QVERIFY(!port.isOpen());
}

void HostileServerTest::fails_data()
{
    QTest::addColumn<Hostility>("how");
    QTest::addColumn<PortError::Kind>("kind");
    QTest::addColumn<QString>("said"); // in the sentence or the reason
    QTest::addColumn<bool>("reached"); // the command got to the server
    Hostility wrongBaud;
    // 0x0001C200 is 115200: a well-formed answer of the right length, but not the 9600 asked for.
    wrongBaud.baudAnswer = QByteArray("\x00\x01\xc2\x00", 4);
    QTest::newRow("baud rate answered with another")
        << wrongBaud << PortError::Kind::NotAcknowledged << "9600 bit/s answered with 00 01 C2 00" << false;
    Hostility baudJunk;
    // The first four bytes are the right 9600. Only the 01 behind them, where a NUL would pass,
    // makes the answer wrong.
    baudJunk.baudAnswer = QByteArray("\x00\x00\x25\x80\x01", 5);
    QTest::newRow("baud answer with more than NULs after it")
        << baudJunk << PortError::Kind::NotAcknowledged << "9600 bit/s answered with" << false;
    Hostility dtrOn;
    dtrOn.dtrAnswer = QByteArray(1, 8);
    QTest::newRow("DTR off answered as DTR on")
        << dtrOn << PortError::Kind::NotAcknowledged << "DTR off answered with 08" << false;
    Hostility slow;
    // No single gap between answers is long, but they add up: of settings sent together, the sixth
    // is answered after 6 s, beyond the 5 s allowed for all.
    slow.ackDelay = 1000ms;
    QTest::newRow("every answer a second after the last")
        << slow << PortError::Kind::NotAcknowledged << "not acknowledged within 5 s of the connect" << false;
    Hostility endless;
    endless.endlessSubnegotiation = true;
    QTest::newRow("a subnegotiation without end")
        << endless << PortError::Kind::NotAcknowledged << "not acknowledged" << false;
    Hostility unconfirmed;
    unconfirmed.confirms = false;
    QTest::newRow("the command never confirmed")
        << unconfirmed << PortError::Kind::NotConfirmed << "sent to the server, not confirmed" << true;
    Hostility silent;
    silent.silent = true;
    QTest::newRow("takes the connection, says nothing")
        << silent << PortError::Kind::NotReady << "accepted the connection but said nothing" << false;
    Hostility refusal;
    refusal.refusal = QByteArray("Port \x1b[1min use\x07\r\n");
    QTest::newRow("refused with control codes")
        << refusal << PortError::Kind::InUse << "saying \"Port \u27e81B\u27e9[1min use\u27e807\u27e9\""
        << false;
}

void HostileServerTest::fails()
{
    QFETCH(Hostility, how);
    QFETCH(PortError::Kind, kind);
    QFETCH(QString, said);
    QFETCH(bool, reached);
    HostileServer server(how);
    SerialPort port([&server](qint16) { return server.url(); }, makeRfc2217Line);
    QElapsedTimer took;
    took.start();

    const std::optional<PortError> error = failureOf(port, 1, QStringLiteral("MOVE 10"));
    QVERIFY(error);
    QCOMPARE(error->kind(), kind);
    QVERIFY2(error->sentence().contains(said) || error->reason().contains(said), error->what());
    // One deadline for all of it, not one for each step.
    QVERIFY2(took.elapsed() < 9000, QByteArray::number(took.elapsed()));
    QCOMPARE(server.data(), reached ? QByteArray("MOVE 10\r\n") : QByteArray());
    const ExchangeRecord &record = port.recorder().last();
    QCOMPARE(record.written(), reached);
    QVERIFY(!port.isOpen());
}

void HostileServerTest::ctsHoldsTheCommand_data()
{
    QTest::addColumn<Hostility>("how");
    QTest::addColumn<bool>("reached");
    Hostility off;
    off.modemState = 0x00;
    QTest::newRow("CTS off from the start") << off << false;
    Hostility offChanged;
    offChanged.modemState = 0x01;
    QTest::newRow("CTS off, told with its change bit") << offChanged << false;
    Hostility dropped;
    // CTS drops when the whole line is already at the server, so the data arrives and the send
    // still counts as held.
    dropped.ctsOffAfterCommand = true;
    QTest::newRow("CTS off once the server has the command") << dropped << true;
}

// The error and the record are the same whether the server got the command or not: MOVE 10 with CR
// LF is 9 bytes, and all 9 count as not sent.
void HostileServerTest::ctsHoldsTheCommand()
{
    QFETCH(Hostility, how);
    QFETCH(bool, reached);
    HostileServer server(how);
    SerialPort port([&server](qint16) { return server.url(); }, makeRfc2217Line);

    const std::optional<PortError> error = failureOf(port, 1, QStringLiteral("MOVE 10"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::CtsHeld);
    QCOMPARE(error->sentence(),
             QStringLiteral("9 of 9 bytes of the command were not sent: the device did not "
                            "raise CTS (clear to send)."));
    QCOMPARE(server.data(), reached ? QByteArray("MOVE 10\r\n") : QByteArray());
    QVERIFY(!server.dataWhileCtsOff());
    // What the server may still hold of it is discarded there.
    QTRY_VERIFY(server.purgedBoth());
    // The record says not sent, and nothing else.
    const ExchangeRecord &record = port.recorder().last();
    QCOMPARE(record.sent, QByteArray());
    QCOMPARE(record.notSent, QByteArray("MOVE 10\r\n"));
}

void HostileServerTest::floodIsBounded()
{
    // Megabytes before the settings are answered, and a reply far beyond the
    // receive buffer: the reply is the buffer's worth, the rest counted.
    Hostility flood;
    // 8 MiB of f against a reply of r: a byte of the flood that got into the reply would show as
    // the wrong letter.
    flood.floodBeforeAnswers = QByteArray(8 << 20, 'f');
    flood.ackDelay = 100ms;
    flood.reply = QByteArray(3000, 'r');
    HostileServer server(flood);
    SerialPort port([&server](qint16) { return server.url(); }, makeRfc2217Line);

    QCOMPARE(exchange(port, 1, QStringLiteral("Q:ALL")), QString(int(PortProfile::receiveBuffer), u'r'));
    const ExchangeRecord &record = port.recorder().last();
    QVERIFY(record.bufferCut());
    QCOMPARE(record.heldAtClose, 3000 - PortProfile::receiveBuffer);
}

void HostileServerTest::lostAfterAFullReply()
{
    // The connection goes after more than the buffer's worth: what is shown
    // is the buffer's worth, no byte more or less.
    Hostility gone;
    // One byte over the buffer is the smallest reply that has to be cut, so an error of one in
    // either direction shows.
    gone.reply = QByteArray(int(PortProfile::receiveBuffer) + 1, 'r');
    gone.closeAfterReply = true;
    HostileServer server(gone);
    SerialPort port([&server](qint16) { return server.url(); }, makeRfc2217Line);

    const std::optional<PortError> error = failureOf(port, 1, QStringLiteral("Q:ALL"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::Lost);
    QCOMPARE(error->received(), QString(int(PortProfile::receiveBuffer), u'r'));
    QCOMPARE(port.recorder().last().received, QByteArray(int(PortProfile::receiveBuffer), 'r'));
}

// Both servers send the same part of a reply and differ only in how they end the connection, so
// the reason has to come from the way it ended.
void HostileServerTest::lost_data()
{
    QTest::addColumn<Hostility>("how");
    QTest::addColumn<QString>("reason");
    Hostility closed;
    closed.reply = "part";
    closed.closeAfterReply = true;
    QTest::newRow("closed") << closed << "the server closed the connection";
    Hostility reset;
    reset.reply = "part";
    reset.resetAfterReply = true;
    QTest::newRow("reset") << reset << "the server reset the connection";
}

void HostileServerTest::lost()
{
    QFETCH(Hostility, how);
    QFETCH(QString, reason);
    HostileServer server(how);
    SerialPort port([&server](qint16) { return server.url(); }, makeRfc2217Line);

    const std::optional<PortError> error = failureOf(port, 1, QStringLiteral("Q:PART"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::Lost);
    QCOMPARE(error->reason(), reason);
    QCOMPARE(error->received(), QStringLiteral("part"));
}

void HostileServerTest::sendProgram_data()
{
    QTest::addColumn<Hostility>("how");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // of --transcript, after the time
    Hostility unconfirmed;
    unconfirmed.confirms = false;
    QTest::newRow("not confirmed") << unconfirmed << 74
                                   << "sent MOVE 10<0D><0A>\tfailed: The command was sent to the server, not "
                                      "confirmed";
    Hostility ctsOff;
    ctsOff.modemState = 0x00;
    QTest::newRow("CTS off") << ctsOff << 74
                             << "not sent MOVE 10<0D><0A>\tfailed: 9 of 9 bytes of the command were not sent";
}

void HostileServerTest::sendProgram()
{
    QFETCH(Hostility, how);
    QFETCH(int, status);
    QFETCH(QString, line);
    HostileServer server(how);
    QProcess program;
    // Set up before the start, so that the signal cannot be missed. Waiting on its count keeps
    // this event loop running; waitForFinished() would block it, and the program would wait for a
    // server that cannot answer.
    const QSignalSpy finished(&program, &QProcess::finished);
    program.start(QStringLiteral(SENDPROGRAM),
                  {QStringLiteral("--transcript"), QStringLiteral("--device"), server.url(),
                   QStringLiteral("MOVE 10")});
    // The server answers from this event loop.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 15000);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(program.exitCode(), status);
    QVERIFY2(out.contains(line), qPrintable(out));
    // Never both: a command not sent is not also sent.
    QVERIFY2(!(out.contains(QLatin1String("\tsent ")) && out.contains(QLatin1String("not sent "))),
             qPrintable(out));
}

// Sockets and timers need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(HostileServerTest)
#include "tst_hostileserver.moc"
