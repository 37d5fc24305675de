#pragma once

#include "encode.h"
#include "exchangerecorder.h"
#include "native.h"
#include "porterror.h"
#include "portnaming.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSerialPort>

#include <optional>

// The serial port of one window: set up once with the fixed line profile, opened
// only for the length of one exchange. Every failure is thrown as a PortError;
// why an open failed is worked out apart from the exchange (diagnosis.h).
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // `naming` turns a port number into a device path, `ports` lists the serial
    // ports the system has; tests point both elsewhere.
    explicit SerialPort(
        PortNaming naming = [](qint16 n) { return serialDevicePath(n); }, PortList ports = systemPorts);
    ~SerialPort() override;

    void setPortNumber(qint16 portNumber);
    qint16 portNumber() const { return m_portNumber; }
    // The chosen port's device, looked up now.
    PortDevice device() const;
    // What port `portNumber` stands for now, for the operator.
    QString describePort(qint16 portNumber) const;

    // A command's refusal, as this port's failure.
    PortError refused(const CommandRefusal &refusal) const;

    void open();
    void write(const QByteArray &bytes);
    // Every byte received and not yet read, at most the receive buffer; never waits.
    QString readAll();
    // Waits (handling events) until every written byte is on the line, then closes.
    void close();
    // Closes at once, dropping whatever is still queued either way. Never throws.
    void abandon() noexcept;

    bool isOpen() const { return m_port.isOpen(); }

    // What the exchange under way, or the last one, did on the line.
    ExchangeRecorder &recorder() { return m_recorder; }

private:
    PortError failure(PortError::Kind kind, const QString &reason, const QString &sentence,
                      const QString &details = {}) const;
    void onError(QSerialPort::SerialPortError error);
    void throwIfLost();
    qint64 unsentBytes() const;

    PortNaming m_naming;
    PortList m_ports;
    qint16 m_portNumber;
    PortDevice m_device;
    QSerialPort m_port;
    std::optional<native::FirstOpen> m_first; // opened first, held while the port is open
    std::optional<QString> m_lost;            // why the line was lost during this exchange
    QByteArray m_beforeLoss;                  // what had arrived by then
    qint64 m_written = 0;
    QDeadlineTimer m_drainDeadline;
    ExchangeRecorder m_recorder;
};
