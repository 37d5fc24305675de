#include "rfc2217port.h"

#include "exchangerecord.h"
#include "hostlookup.h"
#include "portprofile.h"
#include "porttarget.h"
#include "wait.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Telnet options (RFC 856, 858) and COM-PORT-OPTION (RFC 2217).
constexpr quint8 binary = 0;
constexpr quint8 suppressGoAhead = 3;
constexpr quint8 comPortOption = 44;

// The client's commands; the server answers each with the command plus 100.
constexpr quint8 setBaudRate = 1;
constexpr quint8 setDataSize = 2;
constexpr quint8 setParity = 3;
constexpr quint8 setStopSize = 4;
constexpr quint8 setControl = 5;
constexpr quint8 setModemStateMask = 11;
constexpr quint8 purgeData = 12;
constexpr quint8 serverOffset = 100;
constexpr quint8 notifyModemState = 107;

constexpr quint8 askFlowControl = 0;
constexpr quint8 purgeReceived = 1;
constexpr quint8 purgeBoth = 3;
constexpr quint8 ctsState = 0x10;
constexpr quint8 ctsChanged = 0x01;

// The line profile in RFC 2217's values.
constexpr quint8 parityValue(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::OddParity:
        return 2;
    case QSerialPort::EvenParity:
        return 3;
    case QSerialPort::MarkParity:
        return 4;
    case QSerialPort::SpaceParity:
        return 5;
    default:
        return 1;
    }
}

constexpr quint8 stopValue(QSerialPort::StopBits stopBits)
{
    return stopBits == QSerialPort::TwoStop ? 2 : stopBits == QSerialPort::OneAndHalfStop ? 3 : 1;
}

constexpr quint8 flowValue(QSerialPort::FlowControl flow)
{
    return flow == QSerialPort::HardwareControl ? 3 : flow == QSerialPort::SoftwareControl ? 2 : 1;
}

constexpr quint8 dtrValue(bool on)
{
    return on ? 8 : 9;
}

static_assert(parityValue(QSerialPort::NoParity) == 1 && stopValue(QSerialPort::OneStop) == 1
              && flowValue(QSerialPort::HardwareControl) == 3 && dtrValue(false) == 9);

// SET-CONTROL's values come in groups, each answered by a value of its own
// group: outbound flow control (0 asks for it), BREAK, DTR, RTS, inbound flow.
int controlGroup(quint8 value)
{
    if (value <= 3 || (value >= 17 && value <= 19))
        return 0;
    if (value <= 6)
        return 1;
    if (value <= 9)
        return 2;
    if (value <= 12)
        return 3;
    return value <= 16 ? 4 : -1;
}

// Whether `answer` acknowledges `asked` of `command`. A baud rate is four bytes;
// some servers pad the answer with NULs, which are allowed, and nothing else.
bool acknowledges(quint8 command, const QByteArray &asked, const QByteArray &answer)
{
    if (command == setBaudRate && answer.size() > asked.size()) {
        const QByteArray padding = answer.mid(asked.size());
        return answer.startsWith(asked)
            && std::all_of(padding.begin(), padding.end(), [](char c) { return c == '\0'; });
    }
    return answer == asked;
}

QByteArray bigEndian32(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, sizeof bytes);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

// A server refusing a port says why in a line or two; more is not kept.
constexpr qsizetype refusalShown = 200;
// The server speaks first if it does (ser2net refusing a port).
constexpr auto firstWordBound = 500ms;
// The close after a confirmed command.
constexpr auto closeBound = 1s;

} // namespace

Rfc2217Port::Rfc2217Port(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder)
    : m_portNumber(portNumber),
      m_device(device),
      m_recorder(recorder)
{
    // Whatever a server sends, the client holds little of it: what Qt reads
    // ahead is bounded, and the reply by the receive buffer.
    m_socket.setReadBufferSize(qint64(64) * 1024);
    // Each byte goes out as it is written: a command is one short line.
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        holdConnection();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &Rfc2217Port::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &Rfc2217Port::onSocketError);
}

Rfc2217Port::~Rfc2217Port()
{
    abandon();
}

std::unique_ptr<Line> makeRfc2217Line(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder)
{
    return std::make_unique<Rfc2217Port>(portNumber, device, recorder);
}

void Rfc2217Port::open()
{
    m_deadline = QDeadlineTimer(exchangeBound);
    connectToServer();
    negotiateComPort();
    setLine();
}

void Rfc2217Port::connectToServer()
{
    const std::optional<NetworkAddress> where = networkAddress(m_device.path);
    if (!where) {
        throw failure(PortError::Kind::NotFound, tr("not an rfc2217://HOST:PORT address"),
                      tr("The network port's address is not of the form rfc2217://HOST:PORT."));
    }
    const QString bound = QString::number(exchangeBound.count());
    const HostLookup lookup(where->host);
    {
        const QSocketNotifier woken(qintptr(lookup.doneDescriptor()), QSocketNotifier::Read);
        waitFor([&lookup] { return lookup.done(); }, m_deadline);
    }
    if (!lookup.done()) {
        throw failure(PortError::Kind::LookupTimedOut,
                      tr("no answer from the name server within %1 s").arg(bound),
                      tr("The host name \"%1\" could not be looked up: the name server did not "
                         "answer. Nothing was sent.")
                          .arg(typedHost(m_device.path)));
    }
    if (lookup.addresses().isEmpty()) {
        throw failure(PortError::Kind::HostNotFound, lookup.error(),
                      tr("The host name \"%1\" was not found.").arg(typedHost(m_device.path)));
    }

    // Each address in turn, as long as the last one refused.
    std::optional<QString> refused;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    const auto failed = connect(&m_socket, &QTcpSocket::errorOccurred, this,
                                [this, &refused, &error](QAbstractSocket::SocketError e) {
                                    if (m_socket.state() != QAbstractSocket::ConnectedState) {
                                        error = e;
                                        refused = m_socket.errorString();
                                    }
                                });
    bool connected = false;
    for (const QHostAddress &each : lookup.addresses()) {
        refused.reset();
        m_socket.abort();
        m_socket.connectToHost(each, where->port);
        connected = waitFor(
            [this, &refused] { return refused || m_socket.state() == QAbstractSocket::ConnectedState; },
            m_deadline);
        if (!refused)
            break; // connected, or the deadline is up
    }
    disconnect(failed);
    if (refused) {
        abandon();
        if (error == QAbstractSocket::ConnectionRefusedError) {
            throw failure(PortError::Kind::NoServer, *refused,
                          tr("Nothing is listening at %1: the serial server is not running there, "
                             "or the port number is wrong.")
                              .arg(server()));
        }
        throw failure(PortError::Kind::NoServer, *refused,
                      tr("The server %1 cannot be reached.").arg(server()));
    }
    if (!connected) {
        abandon();
        throw failure(PortError::Kind::NoAnswer, tr("no connection within %1 s").arg(bound),
                      tr("The server %1 did not answer.").arg(server()));
    }
}

void Rfc2217Port::negotiateComPort()
{
    // Nothing of the command is sent before the server has answered
    // COM-PORT-OPTION. The server speaks first, if it does: one refusing the
    // port says why and closes, and what it said is lost if the client's
    // bytes reach it unread.
    waitFor([this] { return m_heard || m_lost; }, std::min(QDeadlineTimer(firstWordBound), m_deadline));
    sendOption(telnet::will, comPortOption);
    sendOption(telnet::will, binary);
    sendOption(telnet::doVerb, binary);
    sendOption(telnet::doVerb, suppressGoAhead);
    sendOption(telnet::will, suppressGoAhead);
    const bool answered = waitFor([this] { return m_comPort || m_lost; }, m_deadline);
    throwIfLost();
    const QString enable = tr("Enable RFC 2217 on the server's port (in ser2net, \"telnet(rfc2217)\" "
                              "in the connection's accepter).");
    const QString bound = QString::number(exchangeBound.count());
    if (!answered && !m_heard) {
        // A server busy with the last client accepts and says nothing until it
        // is done; so does a raw TCP port.
        abandon();
        throw failure(PortError::Kind::NotReady,
                      tr("nothing received within %1 s of the connection").arg(bound),
                      tr("The server accepted the connection but said nothing: it may still be serving "
                         "another client, or it may be a raw TCP port, which cannot set the line. Nothing "
                         "was sent."));
    }
    if (!answered) {
        abandon();
        throw failure(PortError::Kind::NotRfc2217, tr("no answer to COM-PORT-OPTION within %1 s").arg(bound),
                      tr("The server does not speak RFC 2217 (it may be a plain Telnet port), so the "
                         "line cannot be set. Nothing was sent. %1")
                          .arg(enable));
    }
    if (!*m_comPort) {
        abandon();
        throw failure(PortError::Kind::NotRfc2217, tr("the server refused COM-PORT-OPTION"),
                      tr("The server does not speak RFC 2217, so the line cannot be set. Nothing "
                         "was sent. %1")
                          .arg(enable));
    }
}

void Rfc2217Port::setLine()
{
    // CTS and its changes are told as they come, so that a held line is seen;
    // some servers (ser2net) answer this one with the modem state alone.
    sendSetting(setModemStateMask, QByteArray(1, char(ctsState | ctsChanged)));
    m_unacknowledged = {
        {setBaudRate, bigEndian32(PortProfile::baudRate), PortProfile::speedName()},
        {setDataSize, QByteArray(1, char(PortProfile::dataBits)), PortProfile::dataBitsName()},
        {setParity, QByteArray(1, char(parityValue(PortProfile::parity))), PortProfile::parityName()},
        {setStopSize, QByteArray(1, char(stopValue(PortProfile::stopBits))), PortProfile::stopBitsName()},
        {setControl, QByteArray(1, char(flowValue(PortProfile::handshaking))),
         PortProfile::handshakingName()},
        {setControl, QByteArray(1, char(dtrValue(PortProfile::dtrEnable))), PortProfile::dtrName()},
        // The received side only: ser2net turns a purge of the transmit side
        // into a flush of both.
        {purgeData, QByteArray(1, char(purgeReceived)), tr("discarding old input")},
    };
    // All at once, and all their answers awaited together.
    for (const Setting &setting : m_unacknowledged)
        sendSetting(setting.command, setting.value);
    waitFor([this] { return m_unacknowledged.empty() || m_refusedSetting || m_lost; }, m_deadline);
    throwIfLost();
    if (m_refusedSetting) {
        const Setting refused = *m_refusedSetting;
        abandon();
        throw failure(
            PortError::Kind::NotAcknowledged, tr("%1 answered with %2").arg(refused.name, hex(refused.value)),
            tr("The server could not set the line setting \"%1\". Nothing was sent.").arg(refused.name));
    }
    if (!m_unacknowledged.empty()) {
        const QString name = m_unacknowledged.front().name;
        abandon();
        throw failure(PortError::Kind::NotAcknowledged,
                      tr("%1 not acknowledged within %2 s of the connect")
                          .arg(name, QString::number(exchangeBound.count())),
                      tr("The server did not acknowledge the line setting \"%1\", so the line "
                         "may not be as the device needs it. Nothing was sent.")
                          .arg(name));
    }
    // What the device sent before the line was set is not this exchange's reply.
    m_data.clear();
    m_dropped = 0;
    m_lineSet = true;
}

void Rfc2217Port::write(const QByteArray &bytes)
{
    throwIfLost();
    m_recorder.wrote(bytes);
    m_written = bytes.size();
    // As long as a local port's driver would hold them.
    const auto wireTime = std::chrono::microseconds(bytes.size() * PortProfile::bitsPerByte * 1'000'000LL
                                                    / PortProfile::baudRate);
    m_ctsDeadline = std::min(QDeadlineTimer(wireTime + 1s), m_deadline);
    m_held = bytes;
    if (m_cts != false)
        sendHeld();
    throwIfLost();
}

void Rfc2217Port::sendHeld()
{
    if (m_held.isEmpty())
        return;
    m_socket.write(telnet::encode(m_held, m_binaryOut));
    m_socket.flush();
    m_held.clear();
}

QByteArray Rfc2217Port::readAll()
{
    // Take in what reached the socket since the event loop last looked.
    if (!m_lost)
        m_socket.waitForReadyRead(0);
    if (m_lost) {
        const QByteArray received = m_data;
        const QString lost = *m_lost;
        abandon();
        throw linefailure::lostWhileWaiting(m_portNumber, m_device, linefailure::Reach::Server, lost,
                                            received);
    }
    QByteArray received;
    received.swap(m_data);
    m_recorder.read(received);
    return received;
}

void Rfc2217Port::close()
{
    throwIfLost();
    holdWhileCtsOff();
    confirm();
    // CTS went off while the server had the command: its device's driver
    // holds it as a local one would.
    holdWhileCtsOff();
    // Bytes received and not read are dropped with the close.
    m_socket.waitForReadyRead(0);
    m_recorder.closing(m_data.size() + m_dropped);
    m_socket.disconnectFromHost();
    if (!waitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                 std::min(QDeadlineTimer(closeBound), m_deadline)))
        abandon();
    // The connection ends with its last descriptor.
    releaseConnection();
}

void Rfc2217Port::holdWhileCtsOff()
{
    if (m_cts != false)
        return;
    // Held here, or at the server: the same bound as a local port's drain.
    waitFor([this] { return m_cts != false || m_lost; }, m_ctsDeadline);
    throwIfLost();
    if (m_cts != false)
        return;
    // Whatever the server holds of the command must not leave later. The
    // purge is seen to arrive (a close with unread input would reset the
    // connection and could drop it), within a bound of its own: the
    // exchange's may be up by now.
    const qint64 unsent = m_held.isEmpty() ? m_written : m_held.size();
    m_held.clear();
    m_purging = true;
    sendSetting(purgeData, QByteArray(1, char(purgeBoth)));
    waitFor([this] { return !m_purging || m_lost; }, QDeadlineTimer(closeBound));
    abandon();
    m_recorder.heldBack(unsent);
    throw linefailure::ctsHeld(m_portNumber, m_device, unsent, m_written);
}

void Rfc2217Port::confirm()
{
    // The server handles what it receives in order: once it has answered a
    // question sent after the command, it has written the command to the
    // device. That is all a server can tell: whether the device read it is
    // the device's line's affair.
    m_asking = true;
    sendSetting(setControl, QByteArray(1, char(askFlowControl)));
    const bool confirmed = waitFor([this] { return !m_asking || m_lost; }, m_deadline);
    throwIfLost();
    if (!confirmed) {
        abandon();
        throw failure(PortError::Kind::NotConfirmed,
                      tr("no answer to the question after the command within %1 s of the connect")
                          .arg(QString::number(exchangeBound.count())),
                      tr("The command was sent to the server, not confirmed: the server did not say "
                         "that it passed it on, so it may not have reached the device."));
    }
}

void Rfc2217Port::abandon() noexcept
{
    // What CTS held of the command never leaves: its record says so.
    if (!m_held.isEmpty()) {
        m_recorder.heldBack(m_held.size());
        m_held.clear();
    }
    m_socket.abort();
    releaseConnection();
}

void Rfc2217Port::holdConnection()
{
    releaseConnection();
    m_connection = ::fcntl(int(m_socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
}

void Rfc2217Port::releaseConnection() noexcept
{
    if (m_connection != -1)
        ::close(m_connection);
    m_connection = -1;
}

void Rfc2217Port::onReadyRead()
{
    m_heard = true;
    // The server answers each setting with a write of its own and holds the
    // next until this one is acknowledged (Nagle): acknowledge at once rather
    // than 40 ms later.
    const int on = 1;
    ::setsockopt(int(m_socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    const telnet::Parsed parsed = m_reader.read(m_socket.readAll());
    takeData(parsed.data);
    for (const telnet::Event &event : parsed.events) {
        if (event.type != telnet::Event::Type::Subnegotiation)
            negotiate(event);
        else if (event.option == comPortOption && !event.body.isEmpty())
            answered(quint8(event.body[0]), event.body.mid(1));
    }
}

void Rfc2217Port::takeData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // As a local port's receive buffer: the rest is counted, not kept.
    const qsizetype room = std::max<qsizetype>(0, PortProfile::receiveBuffer - m_data.size());
    m_data += data.left(room);
    m_dropped += data.size() - std::min(room, data.size());
    if (!m_lineSet && m_refusal.size() < refusalShown)
        m_refusal += data.left(refusalShown - m_refusal.size());
    m_recorder.arrived();
}

void Rfc2217Port::onSocketError(QAbstractSocket::SocketError error)
{
    // A look at the socket that found nothing new reports a time-out, not a loss.
    if (m_lost || error == QAbstractSocket::SocketTimeoutError
        || m_socket.state() == QAbstractSocket::ConnectingState
        || m_socket.state() == QAbstractSocket::HostLookupState)
        return;
    // Qt reads a reset as an end of file, and has closed its descriptor by
    // now: the connection's state on the one held tells them apart.
    bool reset = false;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (error == QAbstractSocket::RemoteHostClosedError && m_connection != -1
        && ::getsockopt(m_connection, IPPROTO_TCP, TCP_INFO, &info, &length) == 0)
        reset = info.tcpi_state == TCP_CLOSE;
    // Whatever came before the close is still read first.
    onReadyRead();
    if (reset)
        m_lost = tr("the server reset the connection");
    else if (error == QAbstractSocket::RemoteHostClosedError)
        m_lost = tr("the server closed the connection");
    else
        m_lost = m_socket.errorString();
}

void Rfc2217Port::negotiate(const telnet::Event &event)
{
    using Type = telnet::Event::Type;
    const quint8 option = event.option;
    const bool wanted = option == binary || option == suppressGoAhead || option == comPortOption;
    switch (event.type) {
    case Type::Will: // the server offers to do it
        if (option == binary)
            m_reader.setBinary(true);
        sendOption(wanted && option != comPortOption ? telnet::doVerb : telnet::dont, option);
        return;
    case Type::Wont:
        if (option == binary)
            m_reader.setBinary(false);
        return;
    case Type::Do: // the server asks the client to do it
        if (option == binary)
            m_binaryOut = true;
        if (option == comPortOption)
            m_comPort = true;
        sendOption(wanted ? telnet::will : telnet::wont, option);
        return;
    case Type::Dont:
        if (option == binary)
            m_binaryOut = false;
        if (option == comPortOption)
            m_comPort = false;
        return;
    case Type::Subnegotiation:
        return;
    }
}

void Rfc2217Port::answered(quint8 code, const QByteArray &value)
{
    if (code == notifyModemState) {
        if (!value.isEmpty())
            onCts((quint8(value[0]) & ctsState) != 0);
        return;
    }
    if (code < serverOffset || value.isEmpty())
        return;
    const quint8 command = code - serverOffset;
    // Matched by what it answers, not by order: SET-CONTROL by the group of
    // its value, every other setting by its command.
    const auto answers = [command, &value](const Setting &s) {
        return s.command == command
            && (command != setControl || controlGroup(quint8(s.value[0])) == controlGroup(quint8(value[0])));
    };
    if (m_asking && command == setControl && controlGroup(quint8(value[0])) == 0) {
        m_asking = false;
        return;
    }
    if (m_purging && command == purgeData) {
        m_purging = false;
        return;
    }
    const auto pending = std::find_if(m_unacknowledged.begin(), m_unacknowledged.end(), answers);
    if (pending == m_unacknowledged.end())
        return;
    if (!acknowledges(command, pending->value, value) && !m_refusedSetting)
        m_refusedSetting = Setting{pending->command, value, pending->name};
    m_unacknowledged.erase(pending);
}

void Rfc2217Port::onCts(bool on)
{
    m_cts = on;
    if (on)
        sendHeld();
}

void Rfc2217Port::sendOption(quint8 verb, quint8 option)
{
    // Each option answered once: a peer that repeats itself is not answered
    // again, which keeps two peers from answering each other without end.
    const quint16 key =
        quint16((verb == telnet::will || verb == telnet::wont ? telnet::will : telnet::doVerb) << 8 | option);
    if (std::find(m_sent.begin(), m_sent.end(), key) != m_sent.end())
        return;
    m_sent.push_back(key);
    m_socket.write(telnet::command(verb, option));
}

void Rfc2217Port::sendSetting(quint8 command, const QByteArray &value)
{
    m_socket.write(telnet::subnegotiation(comPortOption, QByteArray(1, char(command)) + value));
}

bool Rfc2217Port::waitFor(const std::function<bool()> &done, QDeadlineTimer deadline)
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        processEventsFor(std::chrono::nanoseconds(deadline.remainingTimeNSecs()));
    }
    return true;
}

void Rfc2217Port::throwIfLost()
{
    if (!m_lost)
        return;
    const QString lost = *m_lost;
    abandon();
    const QByteArray said = m_refusal.trimmed();
    if (!m_lineSet && !said.isEmpty()) {
        // Shown as a reply is, every code visible.
        const QString text = visibleBytes(said, ByteStyle::Screen);
        const bool inUse = said.toLower().contains("in use");
        throw failure(inUse ? PortError::Kind::InUse : PortError::Kind::Refused,
                      tr("the server closed the connection, saying \"%1\"").arg(text),
                      inUse ? tr("The server refused the port: another client is using it. Nothing "
                                 "was sent.")
                            : tr("The server closed the connection before the line was set. "
                                 "Nothing was sent."));
    }
    throw linefailure::lost(m_portNumber, m_device, linefailure::Reach::Server, lost, m_written > 0);
}

QString Rfc2217Port::server() const
{
    const std::optional<NetworkAddress> where = networkAddress(m_device.path);
    if (!where)
        return m_device.path;
    // As the operator typed it, not as it is looked up.
    const QString typed = typedHost(m_device.path);
    const QString host = typed.contains(u':') ? QStringLiteral("[%1]").arg(typed) : typed;
    return QStringLiteral("%1:%2").arg(host, QString::number(where->port));
}

PortError Rfc2217Port::failure(PortError::Kind kind, const QString &reason, const QString &sentence) const
{
    return PortError(kind, m_portNumber, m_device, reason, sentence);
}
