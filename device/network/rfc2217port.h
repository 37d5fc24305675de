#pragma once

#include "exchangerecorder.h"
#include "porterror.h"
#include "portnaming.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTcpSocket>

#include <functional>
#include <optional>
#include <vector>

// A serial port on a device server, reached over Telnet with RFC 2217's
// COM-PORT-OPTION: "rfc2217://HOST:PORT" ("rfc2217://[::1]:PORT"). One exchange
// is one connection, so that the server opens the device for it and frees it
// afterwards. Every step waits in the event loop with a bound of its own.
// Throws PortError, naming the port and its URL.
class Rfc2217Port : public QObject
{
    Q_OBJECT

public:
    struct Address
    {
        QString host;
        quint16 port = 0;
    };
    // The host and port of an rfc2217:// URL; none for anything else, or for a
    // URL with more in it (a user, a path, a query).
    static std::optional<Address> address(const QString &url);
    static bool isNetworkPort(const QString &what);

    Rfc2217Port(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder);
    ~Rfc2217Port() override;

    // Connects and sets the line: 9600 8N1, RTS/CTS, DTR off, the server's
    // received bytes discarded. Sends no byte of a command before all of it is
    // acknowledged.
    void open();
    void write(const QByteArray &bytes);
    // What arrived and was not yet read, at most the receive buffer; never waits.
    QString readAll();
    // Waits while the device holds CTS off (bounded), then closes the connection
    // once everything written has gone out.
    void close();
    void abandon() noexcept;
    bool isOpen() const { return m_socket.state() != QAbstractSocket::UnconnectedState; }

private:
    struct Setting
    {
        quint8 command;
        QByteArray value;
        QString name; // for the operator
    };

    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void take(quint8 byte);
    void negotiate(quint8 verb, quint8 option);
    void subnegotiation(const QByteArray &body);
    void sendOption(quint8 verb, quint8 option);
    void sendSetting(quint8 command, const QByteArray &value);
    // Handles events until `done` or `deadline`; whether `done` came true.
    bool waitFor(const std::function<bool()> &done, QDeadlineTimer deadline);
    void connectToServer();
    void throwIfLost();
    PortError failure(PortError::Kind kind, const QString &reason, const QString &sentence) const;

    qint16 m_portNumber;
    PortDevice m_device;
    ExchangeRecorder &m_recorder;
    QTcpSocket m_socket;

    // The Telnet reader's state between reads.
    enum class In { Data, Iac, Verb, Sub, SubIac } m_in = In::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    bool m_lastWasCr = false;
    std::vector<quint16> m_sent; // WILL or DO already sent, as verb << 8 | option

    bool m_heard = false;          // the server has sent something
    bool m_binaryIn = false;       // the server sends bytes as they are
    bool m_binaryOut = false;      // the server takes them as they are
    std::optional<bool> m_comPort; // the server's answer to COM-PORT-OPTION
    std::vector<Setting> m_unacknowledged;
    std::optional<Setting> m_refusedSetting; // acknowledged with another value
    std::optional<bool> m_cts;               // as the server last told it
    bool m_askedBack = false;                // a question after the command is unanswered

    QByteArray m_data; // the device's bytes not yet read
    bool m_lineSet = false;
    std::optional<QString> m_lost;
    QString m_refusal; // what a server closing before the line was set said
    qint64 m_written = 0;
};
