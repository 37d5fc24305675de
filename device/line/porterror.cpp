/*
 * Composes one text from the facts of a failure at construction, for what(); the with methods
 * change a copy and leave that text as it was.
 */
#include "porterror.h"

#include <QCoreApplication>

// report() runs here before the object is complete: it may read only members declared before
// m_what, so neither m_received nor m_systemError.
PortError::PortError(Kind kind, qint16 portNumber, const PortDevice &device, const QString &reason,
                     const QString &sentence, const QString &details)
    : std::runtime_error(std::string()),
      m_kind(kind),
      m_portNumber(portNumber),
      m_device(device),
      m_reason(reason),
      m_sentence(sentence),
      m_details(details),
      m_what(report().toStdString())
{}

PortError PortError::withReceived(const QString &received) const
{
    PortError error = *this;
    error.m_received = received;
    return error;
}

PortError PortError::withSystemError(int error) const
{
    PortError copy = *this;
    copy.m_systemError = error;
    return copy;
}

QString PortError::portName() const
{
    return tr("Serial Port %1").arg(m_portNumber);
}

QString PortError::report() const
{
    QString text = m_sentence + QLatin1String("\n\n");
    if (!m_details.isEmpty())
        text += m_details + QLatin1String("\n\n");
    // A device named directly has no port number.
    if (m_portNumber < 1)
        return text + tr("%1: %2").arg(deviceName(), m_reason);
    // The three markers are filled in one pass, so a "%1" inside the reason stays as it is.
    return text + tr("%1 (%2): %3").arg(portName(), deviceName(), m_reason);
}
