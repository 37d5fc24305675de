#include "localline.h"

#include "diagnosis.h"
#include "portprofile.h"
#include "wait.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The driver says nothing when its own queue empties: a held line is looked at
// this often, and Qt's buffer wakes the wait as soon as it hands bytes over.
constexpr auto drainLook = 10ms;

} // namespace

LocalLine::LocalLine(qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder,
                     const PortList &ports, const RuleList &rules)
    : m_portNumber(portNumber),
      m_device(device),
      m_recorder(recorder),
      m_ports(ports),
      m_rules(rules)
{
    m_port.setBaudRate(PortProfile::baudRate);
    m_port.setParity(PortProfile::parity);
    m_port.setDataBits(PortProfile::dataBits);
    m_port.setStopBits(PortProfile::stopBits);
    m_port.setFlowControl(PortProfile::handshaking);
    m_port.setReadBufferSize(PortProfile::receiveBuffer);
    connect(&m_port, &QSerialPort::errorOccurred, this, &LocalLine::onError);
    connect(&m_port, &QSerialPort::readyRead, &m_recorder, &ExchangeRecorder::arrived);
}

LocalLine::~LocalLine()
{
    abandon();
}

void LocalLine::open()
{
    // The first descriptor takes the flock terminal programs take and only then
    // lowers DTR, which the first open of a device raises; all before Qt's open,
    // which would already change the line's settings and, refused, discard what
    // another program has not read. Its errno says why a refused open failed.
    m_first.emplace(m_device.target);
    if (const auto refusal = m_first->refusal()) {
        m_first.reset();
        throw diagnose({m_portNumber, m_device, refusal, {}, {}}, m_ports(), m_rules());
    }
    m_port.setPortName(m_device.target);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const FailedOpen failed{m_portNumber, m_device, std::nullopt, m_port.error(), m_port.errorString()};
        // Refused by another program's lock file or exclusive use: its line
        // keeps its DTR.
        if (!native::openersOf(m_device.target).isEmpty())
            m_first->giveBackDtr();
        m_first.reset();
        throw diagnose(failed, m_ports(), m_rules());
    }

    // Settings that leave B0 raise DTR again (a port some program left at 0
    // bit/s): lower it once more. A pseudo-terminal has no modem lines.
    if (!m_port.setDataTerminalReady(PortProfile::dtrEnable)
        && m_port.error() != QSerialPort::UnsupportedOperationError) {
        const QString reason = m_port.errorString();
        abandon();
        throw failure(PortError::Kind::NotSerial, reason, tr("The serial port refused to lower DTR."));
    }
    m_port.clearError();
    watchForHangUp();

    // Nothing received before this exchange may show up in its reply.
    if (!m_port.clear(QSerialPort::Input)) {
        const QString reason = m_port.errorString();
        abandon();
        throw failure(PortError::Kind::NotSerial, reason, tr("The serial port could not discard old input."));
    }
}

void LocalLine::write(const QByteArray &bytes)
{
    throwIfLost();
    m_port.write(bytes);
    // Hand the bytes to the driver now: Qt's own buffer is thrown away by a close.
    m_port.flush();
    m_recorder.wrote(bytes);
    m_written = bytes.size();
    const auto wireTime = std::chrono::microseconds(bytes.size() * PortProfile::bitsPerByte * 1'000'000LL
                                                    / PortProfile::baudRate);
    m_drainDeadline = QDeadlineTimer(wireTime + 1s, Qt::PreciseTimer);
    throwIfLost();
}

QByteArray LocalLine::readAll()
{
    // Take in what reached the driver since the event loop last looked.
    if (!m_lost)
        m_port.waitForReadyRead(0);
    if (noticeHangUp()) {
        const QByteArray received = m_beforeLoss;
        const QString lost = *m_lost;
        abandon();
        throw linefailure::lostWhileWaiting(m_portNumber, m_device, linefailure::Reach::Device, lost,
                                            received);
    }
    QByteArray received = m_port.readAll();
    m_recorder.read(received);
    return received;
}

void LocalLine::close()
{
    throwIfLost();
    if (!m_port.isOpen())
        return;
    while (unsentBytes() > 0) {
        if (m_drainDeadline.hasExpired()) {
            const qint64 unsent = unsentBytes();
            abandon();
            throw linefailure::ctsHeld(m_portNumber, m_device, unsent, m_written);
        }
        processEventsFor(std::min<std::chrono::nanoseconds>(
            std::chrono::nanoseconds(m_drainDeadline.remainingTimeNSecs()), drainLook));
        throwIfLost();
    }
    // Bytes received and not read are dropped with the close.
    m_recorder.closing(m_port.bytesAvailable() + native::inputQueueBytes(m_port.handle()));
    m_port.clear(QSerialPort::Input);
    m_port.close();
    m_hangUpWatch.reset();
    m_first.reset();
}

void LocalLine::abandon() noexcept
{
    if (m_port.isOpen()) {
        // What is still queued of the command never leaves, whatever ended the
        // exchange: its record says so.
        if (const qint64 unsent = unsentBytes(); unsent > 0)
            m_recorder.heldBack(unsent);
        // Discarding the output first keeps the close from waiting on a held line.
        m_port.clear(QSerialPort::AllDirections);
        m_port.close();
    }
    m_hangUpWatch.reset();
    m_first.reset();
}

PortError LocalLine::failure(PortError::Kind kind, const QString &reason, const QString &sentence) const
{
    return PortError(kind, m_portNumber, m_device, reason, sentence);
}

void LocalLine::onError(QSerialPort::SerialPortError error)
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
    lose(hungUp ? tr("the line was hung up") : m_port.errorString());
}

void LocalLine::watchForHangUp()
{
    // Qt 6.8 takes a hung-up line's end of file for no more input and says
    // nothing, while its own notifier fires on every pass until the close: the
    // exchange's own descriptor on the same line tells the hang-up instead.
    m_hangUpWatch.emplace(m_first->handle(), QSocketNotifier::Read);
    connect(&*m_hangUpWatch, &QSocketNotifier::activated, this, &LocalLine::onLineEvent);
}

void LocalLine::onLineEvent()
{
    if (!m_port.isOpen() || noticeHangUp())
        return;
    // Input that Qt leaves in the driver, its buffer full, would wake this on
    // every pass; the reply is cut there anyway.
    if (m_port.bytesAvailable() >= PortProfile::receiveBuffer)
        m_hangUpWatch->setEnabled(false);
}

bool LocalLine::noticeHangUp()
{
    if (!m_lost && m_first && native::hungUp(m_first->handle()))
        lose(tr("the line was hung up"));
    return m_lost.has_value();
}

void LocalLine::lose(const QString &reason)
{
    m_lost = reason;
    // What arrived before the loss is the reply so far; the close would drop it.
    m_beforeLoss = m_port.readAll();
    // Qt repeats its error on every pass of the event loop until the port is
    // closed; close on the next pass, outside Qt's own notifier.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_lost)
                abandon();
        },
        Qt::QueuedConnection);
}

void LocalLine::throwIfLost()
{
    if (!noticeHangUp())
        return;
    abandon();
    throw linefailure::lost(m_portNumber, m_device, linefailure::Reach::Device, *m_lost, m_written > 0);
}

qint64 LocalLine::unsentBytes() const
{
    return m_port.bytesToWrite() + native::outputQueueBytes(m_port.handle());
}
