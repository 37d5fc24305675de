#include "rfc2217port.h"

#include "portprofile.h"
#include "porttarget.h"
#include "wait.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// Telnet (RFC 854, 856, 858) and its COM-PORT-OPTION (RFC 2217).
constexpr quint8 iac = 255;
constexpr quint8 dont = 254;
constexpr quint8 doVerb = 253;
constexpr quint8 wont = 252;
constexpr quint8 will = 251;
constexpr quint8 sb = 250;
constexpr quint8 se = 240;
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

constexpr quint8 parityNone = 1;
constexpr quint8 stopOne = 1;
constexpr quint8 askFlowControl = 0;
constexpr quint8 hardwareFlow = 3;
constexpr quint8 dtrOff = 9;
constexpr quint8 purgeReceived = 1;
constexpr quint8 purgeBoth = 3;
constexpr quint8 ctsState = 0x10;
constexpr quint8 ctsChanged = 0x01;

constexpr auto connectBound = 5s;
constexpr auto stepBound = 2s;
constexpr auto firstWordBound = 500ms;
// pyserial's server takes the next connection up to 4 s after the last one ended.
constexpr auto readyBound = 5s;

QByteArray bigEndian32(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, sizeof bytes);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

} // namespace

std::optional<Rfc2217Port::Address> Rfc2217Port::address(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const int port = parsed.port();
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("rfc2217") || parsed.host().isEmpty()
        || port < 1 || !parsed.userInfo().isEmpty() || (!parsed.path().isEmpty() && parsed.path() != u'/')
        || parsed.hasQuery() || parsed.hasFragment())
        return std::nullopt;
    return Address{parsed.host(), quint16(port)};
}

bool Rfc2217Port::isNetworkPort(const QString &what)
{
    return what.startsWith(QLatin1String("rfc2217:"), Qt::CaseInsensitive);
}

Rfc2217Port::Rfc2217Port(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder)
    : m_portNumber(portNumber),
      m_device(device),
      m_recorder(recorder)
{
    // Each byte goes out as it is written: a command is one short line.
    connect(&m_socket, &QTcpSocket::connected, this,
            [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(&m_socket, &QTcpSocket::readyRead, this, &Rfc2217Port::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &Rfc2217Port::onSocketError);
}

Rfc2217Port::~Rfc2217Port()
{
    abandon();
}

void Rfc2217Port::open()
{
    connectToServer();

    // The server's answer to COM-PORT-OPTION, then every setting's, each
    // within its bound; nothing of the command is sent before. The server
    // speaks first, if it does: one refusing the port says why and closes,
    // and what it said is lost if the client's bytes reach it unread.
    const QDeadlineTimer readyDeadline(readyBound);
    waitFor([this] { return m_heard || m_lost; }, QDeadlineTimer(firstWordBound));
    sendOption(will, comPortOption);
    sendOption(will, binary);
    sendOption(doVerb, binary);
    sendOption(doVerb, suppressGoAhead);
    sendOption(will, suppressGoAhead);
    // A server still serving another client may have accepted this connection
    // all the same, and reads it only once that one has ended.
    const bool ready = waitFor([this] { return m_heard || m_lost; }, readyDeadline);
    throwIfLost();
    if (!ready) {
        abandon();
        throw failure(PortError::Kind::NoAnswer,
                      tr("nothing received within %1 s of the connection").arg(readyBound.count()),
                      tr("The server accepted the connection but said nothing: it may still be serving "
                         "another client, or it may be a raw TCP port, which cannot set the line. Nothing "
                         "was sent."));
    }
    const bool answered = waitFor([this] { return m_comPort || m_lost; }, QDeadlineTimer(stepBound));
    throwIfLost();
    const QString enable = tr("Enable RFC 2217 on the server's port (in ser2net, \"telnet(rfc2217)\" "
                              "in the connection's accepter).");
    if (!answered) {
        abandon();
        throw failure(PortError::Kind::NotRfc2217,
                      tr("no answer to COM-PORT-OPTION within %1 s").arg(stepBound.count()),
                      tr("The server does not speak RFC 2217 (it may be a raw TCP port), so the line "
                         "cannot be set. Nothing was sent. %1")
                          .arg(enable));
    }
    if (!*m_comPort) {
        abandon();
        throw failure(PortError::Kind::NotRfc2217, tr("the server refused COM-PORT-OPTION"),
                      tr("The server does not speak RFC 2217, so the line cannot be set. Nothing "
                         "was sent. %1")
                          .arg(enable));
    }

    // CTS changes are told as they come, so that a held line is seen; some
    // servers (ser2net) answer this one with the modem state alone.
    sendSetting(setModemStateMask, QByteArray(1, char(ctsState | ctsChanged)));
    m_unacknowledged = {
        {setBaudRate, bigEndian32(PortProfile::baudRate), tr("9600 bit/s")},
        {setDataSize, QByteArray(1, char(PortProfile::dataBits)), tr("8 data bits")},
        {setParity, QByteArray(1, char(parityNone)), tr("no parity")},
        {setStopSize, QByteArray(1, char(stopOne)), tr("1 stop bit")},
        {setControl, QByteArray(1, char(hardwareFlow)), tr("hardware flow control (RTS/CTS)")},
        {setControl, QByteArray(1, char(dtrOff)), tr("DTR off")},
        // The received side only: ser2net turns a purge of the transmit side
        // into a flush of both.
        {purgeData, QByteArray(1, char(purgeReceived)), tr("discarding old input")},
    };
    for (const Setting &setting : m_unacknowledged)
        sendSetting(setting.command, setting.value);
    // Each acknowledgement within the bound of the one before it.
    for (std::size_t left = m_unacknowledged.size(); left > 0 && !m_refusedSetting;
         left = m_unacknowledged.size()) {
        waitFor([this, left] { return m_unacknowledged.size() < left || m_lost; }, QDeadlineTimer(stepBound));
        throwIfLost();
        if (m_unacknowledged.size() == left) {
            const QString name = m_unacknowledged.front().name;
            abandon();
            throw failure(PortError::Kind::NotAcknowledged,
                          tr("%1 not acknowledged within %2 s").arg(name, QString::number(stepBound.count())),
                          tr("The server did not acknowledge the line setting \"%1\", so the line "
                             "may not be as the device needs it. Nothing was sent.")
                              .arg(name));
        }
    }
    if (m_refusedSetting) {
        const Setting refused = *m_refusedSetting;
        abandon();
        throw failure(
            PortError::Kind::NotAcknowledged, tr("%1 answered with %2").arg(refused.name, hex(refused.value)),
            tr("The server could not set the line setting \"%1\". Nothing was sent.").arg(refused.name));
    }
    // What the device sent before the line was set is not this exchange's reply.
    m_data.clear();
    m_lineSet = true;
}

void Rfc2217Port::connectToServer()
{
    const std::optional<Address> where = address(m_device.path);
    if (!where) {
        throw failure(PortError::Kind::NotFound, tr("not an rfc2217://HOST:PORT address"),
                      tr("The network port's address is not of the form rfc2217://HOST:PORT."));
    }
    std::optional<QString> refused;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    const auto failed = connect(&m_socket, &QTcpSocket::errorOccurred, this,
                                [this, &refused, &error](QAbstractSocket::SocketError e) {
                                    if (m_socket.state() != QAbstractSocket::ConnectedState) {
                                        error = e;
                                        refused = m_socket.errorString();
                                    }
                                });
    m_socket.connectToHost(where->host, where->port);
    const bool connected =
        waitFor([this, &refused] { return refused || m_socket.state() == QAbstractSocket::ConnectedState; },
                QDeadlineTimer(connectBound));
    disconnect(failed);
    const QString typed = typedHost(m_device.path);
    const QString host = typed.contains(u':') ? QStringLiteral("[%1]").arg(typed) : typed;
    const QString server = QStringLiteral("%1:%2").arg(host, QString::number(where->port));
    if (refused) {
        abandon();
        if (error == QAbstractSocket::HostNotFoundError) {
            throw failure(PortError::Kind::HostNotFound, *refused,
                          tr("The host name \"%1\" was not found.").arg(typed));
        }
        if (error == QAbstractSocket::ConnectionRefusedError) {
            throw failure(PortError::Kind::NoServer, *refused,
                          tr("Nothing is listening at %1: the serial server is not running there, "
                             "or the port number is wrong.")
                              .arg(server));
        }
        throw failure(PortError::Kind::NoServer, *refused,
                      tr("The server %1 cannot be reached.").arg(server));
    }
    if (!connected) {
        abandon();
        throw failure(PortError::Kind::NoAnswer,
                      tr("no connection within %1 s").arg(QString::number(connectBound.count())),
                      tr("The server %1 did not answer.").arg(server));
    }
}

void Rfc2217Port::write(const QByteArray &bytes)
{
    throwIfLost();
    QByteArray wire;
    wire.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        wire += c;
        if (quint8(c) == iac)
            wire += c;
        else if (c == '\r' && !m_binaryOut)
            wire += '\0'; // a bare CR, as Telnet's text mode carries it
    }
    m_socket.write(wire);
    m_socket.flush();
    m_recorder.wrote(bytes);
    m_written = bytes.size();
    throwIfLost();
}

QString Rfc2217Port::readAll()
{
    // Take in what reached the socket since the event loop last looked.
    if (!m_lost)
        m_socket.waitForReadyRead(0);
    if (m_lost) {
        const QString received = QString::fromLatin1(m_data.left(PortProfile::receiveBuffer));
        const QString lost = *m_lost;
        abandon();
        throw failure(PortError::Kind::Lost, lost,
                      received.isEmpty() ? tr("The connection to the server was lost while waiting for "
                                              "the reply, before the device sent anything.")
                                         : tr("The connection to the server was lost while waiting for "
                                              "the reply; what the device sent before that is shown."))
            .withReceived(received);
    }
    const QByteArray received = m_data.left(PortProfile::receiveBuffer);
    m_data.remove(0, received.size());
    m_recorder.read(received);
    return QString::fromLatin1(received);
}

void Rfc2217Port::close()
{
    throwIfLost();
    if (m_cts == false) {
        const auto wireTime = std::chrono::microseconds(m_written * PortProfile::bitsPerByte * 1'000'000LL
                                                        / PortProfile::baudRate);
        waitFor([this] { return m_cts != false || m_lost; }, QDeadlineTimer(wireTime + 1s));
        throwIfLost();
        if (m_cts == false) {
            // What the server still holds of the command must not leave later.
            sendSetting(purgeData, QByteArray(1, char(purgeBoth)));
            m_socket.flush();
            abandon();
            throw failure(PortError::Kind::CtsHeld,
                          tr("CTS still off at the server when the time for "
                             "sending the command was up"),
                          tr("The command was not sent: the device did not raise CTS (clear to send) "
                             "at the server, which was told to discard it."));
        }
    }
    // The server handles what it receives in order: once it has answered a
    // question sent after the command, the command has gone to the device,
    // which a close right after the write would not wait for.
    m_askedBack = true;
    sendSetting(setControl, QByteArray(1, char(askFlowControl)));
    waitFor([this] { return !m_askedBack || m_lost; }, QDeadlineTimer(stepBound));
    throwIfLost();
    m_socket.waitForReadyRead(0);
    // Bytes received and not read are dropped with the close.
    m_recorder.closing(m_data.size());
    // Closed once everything written has gone out; the server hands it to the
    // device before it closes the device.
    m_socket.disconnectFromHost();
    if (!waitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                 QDeadlineTimer(stepBound)))
        abandon();
}

void Rfc2217Port::abandon() noexcept
{
    m_socket.abort();
}

void Rfc2217Port::onReadyRead()
{
    m_heard = true;
    // The server answers each setting with a write of its own and holds the
    // next until this one is acknowledged (Nagle): acknowledge at once rather
    // than 40 ms later.
    const int on = 1;
    ::setsockopt(int(m_socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    const qsizetype before = m_data.size();
    for (const char c : m_socket.readAll())
        take(quint8(c));
    if (m_data.size() > before)
        m_recorder.arrived();
}

void Rfc2217Port::onSocketError(QAbstractSocket::SocketError error)
{
    // A look at the socket that found nothing new reports a time-out, not a loss.
    if (m_lost || error == QAbstractSocket::SocketTimeoutError
        || m_socket.state() == QAbstractSocket::ConnectingState
        || m_socket.state() == QAbstractSocket::HostLookupState)
        return;
    // Whatever came before the close is still read first.
    onReadyRead();
    m_lost = error == QAbstractSocket::RemoteHostClosedError ? tr("the server closed the connection")
                                                             : m_socket.errorString();
    // A server that closes before the line is set says why in plain text
    // (ser2net: "Port already in use").
    if (!m_lineSet)
        m_refusal = QString::fromLatin1(m_data.trimmed());
}

void Rfc2217Port::take(quint8 byte)
{
    switch (m_in) {
    case In::Data:
        if (byte == iac) {
            m_in = In::Iac;
        } else if (!(byte == 0 && m_lastWasCr && !m_binaryIn)) {
            m_data += char(byte);
        }
        m_lastWasCr = byte == '\r';
        return;
    case In::Iac:
        if (byte == iac) {
            m_data += char(iac);
            m_lastWasCr = false;
            m_in = In::Data;
        } else if (byte == sb) {
            m_sub.clear();
            m_in = In::Sub;
        } else if (byte >= will) {
            m_verb = byte;
            m_in = In::Verb;
        } else {
            m_in = In::Data; // NOP, GA and the like carry nothing here
        }
        return;
    case In::Verb:
        negotiate(m_verb, byte);
        m_in = In::Data;
        return;
    case In::Sub:
        if (byte == iac)
            m_in = In::SubIac;
        else
            m_sub += char(byte);
        return;
    case In::SubIac:
        if (byte == se) {
            subnegotiation(m_sub);
            m_in = In::Data;
        } else {
            m_sub += char(byte); // a doubled IAC in a value
            m_in = In::Sub;
        }
        return;
    }
}

void Rfc2217Port::negotiate(quint8 verb, quint8 option)
{
    const bool wanted = option == binary || option == suppressGoAhead || option == comPortOption;
    switch (verb) {
    case will: // the server offers to do it
        if (option == binary)
            m_binaryIn = true;
        sendOption(wanted && option != comPortOption ? doVerb : dont, option);
        return;
    case wont:
        if (option == binary)
            m_binaryIn = false;
        return;
    case doVerb: // the server asks the client to do it
        if (option == binary)
            m_binaryOut = true;
        if (option == comPortOption)
            m_comPort = true;
        sendOption(wanted ? will : wont, option);
        return;
    case dont:
        if (option == binary)
            m_binaryOut = false;
        if (option == comPortOption)
            m_comPort = false;
        return;
    default:
        return;
    }
}

void Rfc2217Port::subnegotiation(const QByteArray &body)
{
    if (body.size() < 2 || quint8(body[0]) != comPortOption)
        return;
    const auto code = quint8(body[1]);
    const QByteArray value = body.mid(2);
    if (code == notifyModemState) {
        if (!value.isEmpty())
            m_cts = (quint8(value[0]) & ctsState) != 0;
        return;
    }
    if (m_askedBack && code == setControl + serverOffset) {
        m_askedBack = false;
        return;
    }
    const auto pending = std::find_if(m_unacknowledged.begin(), m_unacknowledged.end(),
                                      [code](const Setting &s) { return s.command + serverOffset == code; });
    if (pending == m_unacknowledged.end())
        return;
    if (value != pending->value && !m_refusedSetting)
        m_refusedSetting = Setting{pending->command, value, pending->name};
    m_unacknowledged.erase(pending);
}

void Rfc2217Port::sendOption(quint8 verb, quint8 option)
{
    // Each option answered once: a peer that repeats itself is not answered
    // again, which keeps two peers from answering each other without end.
    const quint16 key = quint16((verb == will || verb == wont ? will : doVerb) << 8 | option);
    if (std::find(m_sent.begin(), m_sent.end(), key) != m_sent.end())
        return;
    m_sent.push_back(key);
    const char bytes[] = {char(iac), char(verb), char(option)};
    m_socket.write(bytes, sizeof bytes);
}

void Rfc2217Port::sendSetting(quint8 command, const QByteArray &value)
{
    const char head[] = {char(iac), char(sb), char(comPortOption), char(command)};
    QByteArray bytes(head, sizeof head);
    for (const char c : value) {
        bytes += c;
        if (quint8(c) == iac)
            bytes += c;
    }
    bytes += char(iac);
    bytes += char(se);
    m_socket.write(bytes);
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
    if (!m_refusal.isEmpty()) {
        const bool inUse = m_refusal.contains(QLatin1String("in use"), Qt::CaseInsensitive);
        throw failure(inUse ? PortError::Kind::InUse : PortError::Kind::Refused,
                      tr("the server closed the connection, saying \"%1\"").arg(m_refusal),
                      inUse ? tr("The server refused the port: another client is using it. Nothing "
                                 "was sent.")
                            : tr("The server closed the connection before the line was set. "
                                 "Nothing was sent."));
    }
    throw failure(PortError::Kind::Lost, lost,
                  m_written > 0 ? tr("The connection to the server was lost during the exchange.")
                                : tr("The connection to the server was lost before the command was "
                                     "sent. Nothing was sent."));
}

PortError Rfc2217Port::failure(PortError::Kind kind, const QString &reason, const QString &sentence) const
{
    return PortError(kind, m_portNumber, m_device, reason, sentence);
}
