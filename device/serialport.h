#pragma once

#include "porterror.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSerialPort>

#include <functional>
#include <optional>

// Which device a port number names: port N is /dev/ttyS<N-1> (COM<N> on Windows).
QString serialDevicePath(qint16 portNumber);

using PortNaming = std::function<QString(qint16 portNumber)>;

// The serial port of one window: set up once with the fixed line profile, opened
// only for the length of one exchange. Every failure is thrown as a PortError.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // `naming` turns a port number into a device path; tests point it elsewhere.
    explicit SerialPort(PortNaming naming = serialDevicePath);
    ~SerialPort() override;

    void setPortNumber(qint16 portNumber);
    qint16 portNumber() const { return m_portNumber; }
    QString devicePath() const;

    // The bytes of `text` as the line carries them. Refuses text that cannot be
    // sent whole: a character outside Latin-1, or more than the transmit buffer.
    QByteArray encode(const QString &text) const;

    void open();
    void write(const QByteArray &bytes);
    // Every byte received and not yet read, at most the receive buffer; never waits.
    QString readAll();
    // Waits (handling events) until every written byte is on the line, then closes.
    void close();
    // Closes at once, dropping whatever is still queued either way. Never throws.
    void abandon() noexcept;

    bool isOpen() const { return m_port.isOpen(); }

private:
    PortError failure(PortError::Kind kind, const QString &reason, const QString &sentence) const;
    PortError openFailure() const;
    void onError(QSerialPort::SerialPortError error);
    void throwIfLost();
    qint64 unsentBytes() const;

    PortNaming m_naming;
    qint16 m_portNumber;
    QSerialPort m_port;
    std::optional<PortError> m_lost;
    qint64 m_written = 0;
    QDeadlineTimer m_drainDeadline;
};
