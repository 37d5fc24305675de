/*
 * Words a failed exchange for its readers. The constructor fixes one text for what(), with the
 * reason in brackets after the sentence; report() puts the same fields together on demand as
 * paragraphs for the operator. An error is not changed once built: the with methods return altered
 * copies, so they can be chained while the error is on its way out.
 */
#include "porterror.h"

#include <QCoreApplication>

static std::string summary(qint16 portNumber, const PortDevice &device, const QString &reason,
                           const QString &sentence, const QString &details)
{
    // All values go into one arg() call, so a "%1" inside a device path or a reason is not taken
    // for a place marker.
    QString text = portNumber > 0 ? QStringLiteral("Serial Port %1 (%2): %3 (%4)")
                                        .arg(QString::number(portNumber), device.label(), sentence, reason)
                                  : QStringLiteral("%1: %2 (%3)").arg(device.label(), sentence, reason);
    if (!details.isEmpty())
        text += QLatin1Char('\n') + details;
    return text.toStdString();
}

PortError::PortError(Kind kind, qint16 portNumber, const PortDevice &device, const QString &reason,
                     const QString &sentence, const QString &details)
    : std::runtime_error(summary(portNumber, device, reason, sentence, details)),
      m_kind(kind),
      m_portNumber(portNumber),
      m_device(device),
      m_reason(reason),
      m_sentence(sentence),
      m_details(details)
{
}

PortError PortError::withReceived(const QString &received) const
{
    // The copy keeps the what() text made at construction; the received text does not appear in
    // it.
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
    return QCoreApplication::translate("PortError", "Serial Port %1").arg(m_portNumber);
}

QString PortError::report() const
{
    QString text = m_sentence + QLatin1String("\n\n");
    if (!m_details.isEmpty())
        text += m_details + QLatin1String("\n\n");
    // A device named directly has no port number.
    if (m_portNumber < 1)
        return text + QCoreApplication::translate("PortError", "%1: %2").arg(deviceName(), m_reason);
    return text + QCoreApplication::translate("PortError", "%1 (%2): %3")
                      .arg(portName(), deviceName(), m_reason);
}
