#include "serialport.h"

#include "diagnosis.h"
#include "portlisting.h"
#include "portprofile.h"
#include "wait.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The driver says nothing when its own queue empties: a held line is looked at
// this often, and Qt's buffer wakes the wait as soon as it hands bytes over.
constexpr auto drainLook = 10ms;

} // namespace

SerialPort::SerialPort(PortNaming naming, PortList ports, RuleList rules)
    : m_naming(std::move(naming)),
      m_ports(std::move(ports)),
      m_rules(std::move(rules)),
      m_portNumber(PortProfile::initialPortNumber),
      m_device(device())
{
    m_port.setBaudRate(PortProfile::baudRate);
    m_port.setParity(PortProfile::parity);
    m_port.setDataBits(PortProfile::dataBits);
    m_port.setStopBits(PortProfile::stopBits);
    m_port.setFlowControl(PortProfile::handshaking);
    m_port.setReadBufferSize(PortProfile::receiveBuffer);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
    connect(&m_port, &QSerialPort::readyRead, &m_recorder, &ExchangeRecorder::arrived);
}

SerialPort::~SerialPort()
{
    abandon();
}

void SerialPort::setPortNumber(qint16 portNumber)
{
    m_portNumber = portNumber;
    m_device = device();
}

void SerialPort::standFor(qint16 portNumber, const QString &what)
{
    // Chosen explicitly: no alias of an earlier exchange holds the port any more.
    choosePortAnew(portNumber);
    // Taken at the next open: an exchange under way keeps its device.
    m_chosen.insert(portNumber, what);
}

QString SerialPort::pathOf(qint16 portNumber) const
{
    return m_chosen.contains(portNumber) ? m_chosen.value(portNumber) : m_naming(portNumber);
}

PortDevice SerialPort::device() const
{
    const PortDevice now = lookUp(m_portNumber);
    return keptOver(m_portNumber, now).value_or(now);
}

PortDevice SerialPort::lookUp(qint16 portNumber) const
{
    const QString path = pathOf(portNumber);
    return Rfc2217Port::isNetworkPort(path) ? PortDevice{path, path} : resolveDevice(path);
}

QString SerialPort::describePort(qint16 portNumber) const
{
    const PortDevice now = lookUp(portNumber);
    if (Rfc2217Port::isNetworkPort(now.path)) {
        return now.path + QLatin1Char('\n')
            + tr("A serial port on a device server, reached over the network (RFC 2217).");
    }
    if (const auto gone = keptOver(portNumber, now))
        return describeGoneAlias(*gone, howToChooseAnew(portNumber, now));
    return ::describePort(now, m_ports());
}

void SerialPort::choosePortAnew(qint16 portNumber)
{
    m_aliasAtLastExchange.erase(portNumber);
}

std::optional<PortDevice> SerialPort::keptOver(qint16 portNumber, const PortDevice &now) const
{
    const auto kept = m_aliasAtLastExchange.find(portNumber);
    if (kept == m_aliasAtLastExchange.end() || (kept->second.path == now.path && isNamed(now.path)))
        return std::nullopt;
    return kept->second;
}

QString SerialPort::howToChooseAnew(qint16 portNumber, const PortDevice &now) const
{
    return m_howToChooseAnew ? m_howToChooseAnew(portNumber, now.path) : QString();
}

void SerialPort::open()
{
    m_lost.reset();
    m_beforeLoss.clear();
    // An alias is opened as the device it leads to, so that the lock file and
    // the exclusive use are the ones every other program takes on that device.
    // Looked up once: what is refused or opened is what the naming gave.
    const PortDevice now = lookUp(m_portNumber);
    if (const auto gone = keptOver(m_portNumber, now)) {
        m_device = *gone;
        throw aliasGone(m_portNumber, *gone, howToChooseAnew(m_portNumber, now));
    }
    m_device = now;
    if (m_device.isAlias())
        m_aliasAtLastExchange[m_portNumber] = m_device;
    m_network.reset();
    if (Rfc2217Port::isNetworkPort(m_device.path)) {
        m_network = std::make_unique<Rfc2217Port>(m_portNumber, m_device, m_recorder);
        // Gone with its socket: a refused connection still holds a descriptor.
        auto closeOnFailure = qScopeGuard([this] { m_network.reset(); });
        m_network->open();
        closeOnFailure.dismiss();
        return;
    }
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

void SerialPort::write(const QByteArray &bytes)
{
    if (m_network) {
        m_network->write(bytes);
        return;
    }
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

QString SerialPort::readAll()
{
    if (m_network)
        return m_network->readAll();
    // Take in what reached the driver since the event loop last looked.
    if (!m_lost)
        m_port.waitForReadyRead(0);
    if (noticeHangUp()) {
        const QString received = QString::fromLatin1(m_beforeLoss);
        const QString lost = *m_lost;
        abandon();
        throw failure(PortError::Kind::Lost, lost,
                      received.isEmpty() ? tr("The connection to the device was lost while "
                                              "waiting for its reply, before it sent anything.")
                                         : tr("The connection to the device was lost while "
                                              "waiting for its reply; what it sent before "
                                              "that is shown."))
            .withReceived(received);
    }
    const QByteArray received = m_port.readAll();
    m_recorder.read(received);
    return QString::fromLatin1(received);
}

void SerialPort::close()
{
    if (m_network) {
        m_network->close();
        return;
    }
    throwIfLost();
    if (!m_port.isOpen())
        return;
    while (unsentBytes() > 0) {
        if (m_drainDeadline.hasExpired()) {
            const qint64 unsent = unsentBytes();
            abandon();
            throw failure(PortError::Kind::CtsHeld,
                          tr("%1 of %2 bytes still queued when the time "
                             "for sending them was up")
                              .arg(QLocale().toString(unsent), QLocale().toString(m_written)),
                          tr("%1 of %2 bytes of the command were not "
                             "sent: the device did not raise CTS (clear "
                             "to send).")
                              .arg(QLocale().toString(unsent), QLocale().toString(m_written)));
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

void SerialPort::abandon() noexcept
{
    if (m_network)
        m_network->abandon();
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

PortError SerialPort::refused(const CommandRefusal &refusal) const
{
    return failure(refusal.kind, refusal.reason, refusal.sentence);
}

PortError SerialPort::failure(PortError::Kind kind, const QString &reason, const QString &sentence,
                              const QString &details) const
{
    return PortError(kind, m_portNumber, m_device, reason, sentence, details);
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
    lose(hungUp ? tr("the line was hung up") : m_port.errorString());
}

void SerialPort::watchForHangUp()
{
    // Qt 6.8 takes a hung-up line's end of file for no more input and says
    // nothing, while its own notifier fires on every pass until the close: the
    // exchange's own descriptor on the same line tells the hang-up instead.
    m_hangUpWatch.emplace(m_first->handle(), QSocketNotifier::Read);
    connect(&*m_hangUpWatch, &QSocketNotifier::activated, this, &SerialPort::onLineEvent);
}

void SerialPort::onLineEvent()
{
    if (!m_port.isOpen() || noticeHangUp())
        return;
    // Input that Qt leaves in the driver, its buffer full, would wake this on
    // every pass; the reply is cut there anyway.
    if (m_port.bytesAvailable() >= PortProfile::receiveBuffer)
        m_hangUpWatch->setEnabled(false);
}

bool SerialPort::noticeHangUp()
{
    if (!m_lost && m_first && native::hungUp(m_first->handle()))
        lose(tr("the line was hung up"));
    return m_lost.has_value();
}

void SerialPort::lose(const QString &reason)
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

void SerialPort::throwIfLost()
{
    if (!noticeHangUp())
        return;
    abandon();
    throw failure(PortError::Kind::Lost, *m_lost,
                  tr("The connection to the device was lost during the "
                     "exchange."));
}

qint64 SerialPort::unsentBytes() const
{
    return m_port.bytesToWrite() + native::outputQueueBytes(m_port.handle());
}
