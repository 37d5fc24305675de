#include "serialport.h"

#include "native.h"
#include "portprofile.h"
#include "wait.h"

#include <QFileInfo>

#include <chrono>

using namespace std::chrono_literals;

QString serialDevicePath(qint16 portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
#endif
}

SerialPort::SerialPort(PortNaming naming)
    : m_naming(std::move(naming)), m_portNumber(PortProfile::initialPortNumber)
{
    m_port.setBaudRate(PortProfile::baudRate);
    m_port.setParity(PortProfile::parity);
    m_port.setDataBits(PortProfile::dataBits);
    m_port.setStopBits(PortProfile::stopBits);
    m_port.setFlowControl(PortProfile::handshaking);
    m_port.setReadBufferSize(PortProfile::receiveBuffer);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

SerialPort::~SerialPort()
{
    abandon();
}

void SerialPort::setPortNumber(qint16 portNumber)
{
    m_portNumber = portNumber;
}

QString SerialPort::devicePath() const
{
    return m_naming(m_portNumber);
}

QByteArray SerialPort::encode(const QString &text) const
{
    for (const char32_t c : text.toUcs4()) {
        if (c > 0xFF) {
            const QString character = QString::fromUcs4(&c, 1);
            const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            throw failure(PortError::Kind::NotLatin1,
                          QStringLiteral("%1 is outside Latin-1 (ISO 8859-1)").arg(code),
                          QStringLiteral("The command holds the character \"%1\" (%2), which the "
                                         "line cannot carry. Nothing was sent.")
                              .arg(character, code));
        }
    }
    if (text.size() > PortProfile::transmitBuffer) {
        throw failure(PortError::Kind::TooLong,
                      QStringLiteral("%1 bytes with CR LF, the transmit buffer holds %2")
                          .arg(text.size())
                          .arg(PortProfile::transmitBuffer),
                      QStringLiteral("The command is too long to send. Nothing was sent."));
    }
    return text.toLatin1();
}

void SerialPort::open()
{
    m_lost.reset();
    m_port.setPortName(devicePath());
    if (!m_port.open(QIODevice::ReadWrite))
        throw openFailure();

    // Linux raised DTR with the open; lower it at once. A pseudo-terminal has no
    // modem lines and refuses: harmless there.
    if (!m_port.setDataTerminalReady(PortProfile::dtrEnable)
        && m_port.error() != QSerialPort::UnsupportedOperationError) {
        const QString reason = m_port.errorString();
        abandon();
        throw failure(PortError::Kind::NotSerial, reason,
                      QStringLiteral("The serial port refused to lower DTR."));
    }
    m_port.clearError();

    // Nothing received before this exchange may show up in its reply.
    if (!m_port.clear(QSerialPort::Input)) {
        const QString reason = m_port.errorString();
        abandon();
        throw failure(PortError::Kind::NotSerial, reason,
                      QStringLiteral("The serial port could not discard old input."));
    }
}

void SerialPort::write(const QByteArray &bytes)
{
    throwIfLost();
    m_port.write(bytes);
    // Hand the bytes to the driver now: Qt's own buffer is thrown away by a close.
    m_port.flush();
    m_written = bytes.size();
    const auto wireTime = std::chrono::microseconds(
        bytes.size() * PortProfile::bitsPerByte * 1'000'000LL / PortProfile::baudRate);
    m_drainDeadline = QDeadlineTimer(wireTime + 1s, Qt::PreciseTimer);
    throwIfLost();
}

QString SerialPort::readAll()
{
    throwIfLost();
    // Take in what reached the driver since the event loop last looked.
    m_port.waitForReadyRead(0);
    throwIfLost();
    return QString::fromLatin1(m_port.readAll());
}

void SerialPort::close()
{
    throwIfLost();
    if (!m_port.isOpen())
        return;
    while (unsentBytes() > 0) {
        if (m_drainDeadline.hasExpired()) {
            const qint64 unsent = unsentBytes();
            abandon();
            throw failure(PortError::Kind::CtsHeld,
                          QStringLiteral("%1 of %2 bytes still queued when the time for "
                                         "sending them was up")
                              .arg(unsent)
                              .arg(m_written),
                          QStringLiteral("%1 of %2 bytes of the command were not sent: the "
                                         "device did not raise CTS (clear to send).")
                              .arg(unsent)
                              .arg(m_written));
        }
        processEventsFor(std::min<std::chrono::nanoseconds>(
            std::chrono::nanoseconds(m_drainDeadline.remainingTimeNSecs()), 1ms));
        throwIfLost();
    }
    // Bytes received and not read are dropped with the close.
    m_port.clear(QSerialPort::Input);
    m_port.close();
}

void SerialPort::abandon() noexcept
{
    if (!m_port.isOpen())
        return;
    // Discarding the output first keeps the close from waiting on a held line.
    m_port.clear(QSerialPort::AllDirections);
    m_port.close();
}

PortError SerialPort::failure(PortError::Kind kind, const QString &reason,
                              const QString &sentence) const
{
    return PortError(kind, m_portNumber, devicePath(), reason, sentence);
}

PortError SerialPort::openFailure() const
{
    const QString reason = m_port.errorString();
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return failure(PortError::Kind::NotFound, reason,
                       QStringLiteral("This serial port does not exist on this computer."));
    case QSerialPort::PermissionError:
        // Qt reports a port held by another program the same way as missing rights.
        if (native::accessDenied(devicePath())) {
            const QString group = QFileInfo(devicePath()).group();
            return failure(PortError::Kind::PermissionDenied, reason,
                           QStringLiteral("You may not use this serial port: your user must be "
                                          "in the group that owns the device (\"%1\", usually "
                                          "dialout). Log in again after joining it.")
                               .arg(group.isEmpty() ? QStringLiteral("dialout") : group));
        }
        return failure(PortError::Kind::InUse, reason,
                       QStringLiteral("Another program is using this serial port. Close it "
                                      "there, then send again."));
    default:
        return failure(PortError::Kind::NotSerial, reason,
                       QStringLiteral("This device is not a serial port, or there is no serial "
                                      "hardware behind it."));
    }
}

void SerialPort::onError(QSerialPort::SerialPortError error)
{
    if (m_lost || !m_port.isOpen())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError
        && error != QSerialPort::ResourceError)
        return;
    const bool hungUp = native::hungUp(m_port.handle());
    // A driver buffer that is full for now (EAGAIN) arrives as ResourceError too;
    // the line is still there and the bounded drain deals with it.
    if (error == QSerialPort::ResourceError && !hungUp)
        return;
    // After a hang-up Qt's error text carries a stale errno; say what happened.
    const QString reason = hungUp ? QStringLiteral("the line was hung up") : m_port.errorString();
    m_lost = failure(PortError::Kind::Lost, reason,
                     QStringLiteral("The connection to the device was lost during the exchange."));
    // Qt repeats this error on every pass of the event loop until the port is
    // closed; close on the next pass, outside Qt's own notifier.
    QMetaObject::invokeMethod(
        this, [this] { if (m_lost) abandon(); }, Qt::QueuedConnection);
}

void SerialPort::throwIfLost()
{
    if (!m_lost)
        return;
    abandon();
    throw *m_lost;
}

qint64 SerialPort::unsentBytes() const
{
    return m_port.bytesToWrite() + native::outputQueueBytes(m_port.handle());
}
