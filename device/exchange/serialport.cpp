#include "serialport.h"

#include "diagnosis.h"
#include "localline.h"
#include "portprofile.h"
#include "porttarget.h"

#include <QScopeGuard>

SerialPort::SerialPort(PortNaming naming, NetworkLine network, PortList ports, RuleList rules)
    : m_naming(std::move(naming)),
      m_network(std::move(network)),
      m_ports(std::move(ports)),
      m_rules(std::move(rules)),
      m_portNumber(PortProfile::initialPortNumber),
      m_device(device())
{}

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
    return isNetworkPort(path) ? PortDevice{path, path} : resolveDevice(path);
}

QString SerialPort::describePort(qint16 portNumber) const
{
    const PortDevice now = lookUp(portNumber);
    if (isNetworkPort(now.path)) {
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
    m_line.reset();
    if (isNetworkPort(m_device.path))
        m_line = networkLine();
    else
        m_line =
            std::make_unique<LocalLine>(m_portNumber, m_device, m_recorder, m_ports, m_rules, m_handOvers);
    // Gone with its descriptor: a refused open or connection still holds one.
    auto closeOnFailure = qScopeGuard([this] { m_line.reset(); });
    m_line->open();
    closeOnFailure.dismiss();
}

std::unique_ptr<Line> SerialPort::networkLine()
{
    if (!m_network) {
        throw failure(PortError::Kind::NoNetworkLine, tr("no network line in this program"),
                      tr("This program cannot use a network port. Nothing was sent."));
    }
    return m_network(m_portNumber, m_device, m_recorder);
}

void SerialPort::write(const QByteArray &bytes)
{
    m_line->write(bytes);
}

QString SerialPort::readAll()
{
    return QString::fromLatin1(m_line->readAll());
}

void SerialPort::close()
{
    if (m_line)
        m_line->close();
}

void SerialPort::abandon() noexcept
{
    if (m_line)
        m_line->abandon();
}

PortError SerialPort::refused(const CommandRefusal &refusal) const
{
    return failure(refusal.kind, refusal.reason, refusal.sentence);
}

PortError SerialPort::failure(PortError::Kind kind, const QString &reason, const QString &sentence) const
{
    return PortError(kind, m_portNumber, m_device, reason, sentence);
}
