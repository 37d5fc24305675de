#pragma once

#include "exchangerecorder.h"
#include "line.h"
#include "native.h"
#include "portlisting.h"
#include "portnaming.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSerialPort>
#include <QSocketNotifier>

#include <optional>

// A serial device of this system, opened with the line profile for one
// exchange. Why an open failed is worked out apart from the exchange
// (diagnosis.h).
class LocalLine : public QObject, public Line
{
    Q_OBJECT

public:
    LocalLine(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder, const PortList &ports,
              const RuleList &rules);
    ~LocalLine() override;

    void open() override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void close() override;
    void abandon() noexcept override;
    bool isOpen() const override { return m_port.isOpen(); }

private:
    PortError failure(PortError::Kind kind, const QString &reason, const QString &sentence) const;
    void onError(QSerialPort::SerialPortError error);
    void watchForHangUp();
    void onLineEvent();
    // Whether the line is lost, a hang-up seen now included.
    bool noticeHangUp();
    void lose(const QString &reason);
    void throwIfLost();
    qint64 unsentBytes() const;

    qint16 m_portNumber;
    PortDevice m_device;
    ExchangeRecorder &m_recorder;
    const PortList &m_ports;
    const RuleList &m_rules;
    QSerialPort m_port;
    std::optional<native::FirstOpen> m_first;     // opened first, held while the port is open
    std::optional<QSocketNotifier> m_hangUpWatch; // on m_first's descriptor
    std::optional<QString> m_lost;                // why the line was lost during this exchange
    QByteArray m_beforeLoss;                      // what had arrived by then
    qint64 m_written = 0;
    QDeadlineTimer m_drainDeadline;
};
