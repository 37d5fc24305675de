#pragma once

#include "exchangerecorder.h"
#include "line.h"
#include "porterror.h"
#include "portnaming.h"
#include "telnet.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A serial port on a device server, reached over Telnet with RFC 2217's
// COM-PORT-OPTION: "rfc2217://HOST:PORT" ("rfc2217://[::1]:PORT"). One exchange
// is one connection, so that the server opens the device for it and frees it
// afterwards. Every step waits in the event loop, all of them within one
// deadline from the open. Throws PortError, naming the port and its URL.
class Rfc2217Port : public QObject, public Line
{
    Q_OBJECT

public:
    // All the server's part of one exchange, from the connect to the close.
    static constexpr std::chrono::seconds exchangeBound{5};

    Rfc2217Port(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder);
    ~Rfc2217Port() override;

    // Connects and sets the line as the profile says, and has the server
    // discard what the device sent before. Sends no byte of a command before
    // every setting is acknowledged.
    void open() override;
    // Sends the bytes on, or holds them while the server tells CTS off.
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    // Sends what CTS held once it is on (bounded as a local port's drain), then
    // has the server confirm that it has written the command to the device,
    // and closes.
    void close() override;
    void abandon() noexcept override;
    bool isOpen() const override { return m_socket.state() != QAbstractSocket::UnconnectedState; }

private:
    struct Setting
    {
        quint8 command;
        QByteArray value;
        QString name; // for the operator
    };

    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void takeData(const QByteArray &data);
    void negotiate(const telnet::Event &event);
    void answered(quint8 code, const QByteArray &value);
    void onCts(bool on);
    void sendOption(quint8 verb, quint8 option);
    void sendSetting(quint8 command, const QByteArray &value);
    void sendHeld();
    // Handles events until `done` or `deadline`; whether `done` came true.
    bool waitFor(const std::function<bool()> &done, QDeadlineTimer deadline);
    void connectToServer();
    void negotiateComPort();
    void setLine();
    void holdWhileCtsOff();
    void confirm();
    void throwIfLost();
    QString server() const;
    // The connection's own descriptor, so that its state outlives Qt's close.
    void holdConnection();
    void releaseConnection() noexcept;
    PortError failure(PortError::Kind kind, const QString &reason, const QString &sentence) const;

    qint16 m_portNumber;
    PortDevice m_device;
    ExchangeRecorder &m_recorder;
    QTcpSocket m_socket;
    QDeadlineTimer m_deadline;

    telnet::Reader m_reader;
    std::vector<quint16> m_sent;   // WILL or DO already sent, as verb << 8 | option
    bool m_heard = false;          // the server has sent something
    bool m_binaryOut = false;      // the server takes bytes as they are
    std::optional<bool> m_comPort; // the server's answer to COM-PORT-OPTION
    std::vector<Setting> m_unacknowledged;
    std::optional<Setting> m_refusedSetting; // acknowledged with another value
    std::optional<bool> m_cts;               // as the server last told it
    bool m_asking = false;                   // the question after the command is unanswered
    bool m_purging = false;                  // a purge of the server's buffers is unanswered

    QByteArray m_data;    // the device's bytes not yet read, at most the receive buffer
    qint64 m_dropped = 0; // the device's bytes beyond that
    bool m_lineSet = false;
    std::optional<QString> m_lost;
    QByteArray m_refusal; // what a server closing before the line was set said
    QByteArray m_held;    // written while CTS was off, not yet sent
    qint64 m_written = 0;
    QDeadlineTimer m_ctsDeadline;
    int m_connection = -1; // a duplicate of the socket's descriptor
};

// The line of one exchange on a network port, for a SerialPort.
std::unique_ptr<Line> makeRfc2217Line(qint16 portNumber, const PortDevice &device,
                                      ExchangeRecorder &recorder);
