#include "porterror.h"

static std::string summary(qint16 portNumber, const QString &devicePath, const QString &reason,
                           const QString &sentence)
{
    return QStringLiteral("Serial Port %1 (%2): %3 (%4)")
        .arg(QString::number(portNumber), devicePath, sentence, reason)
        .toStdString();
}

PortError::PortError(Kind kind, qint16 portNumber, const QString &devicePath,
                     const QString &reason, const QString &sentence)
    : std::runtime_error(summary(portNumber, devicePath, reason, sentence)),
      m_kind(kind),
      m_portNumber(portNumber),
      m_devicePath(devicePath),
      m_reason(reason),
      m_sentence(sentence)
{
}

QString PortError::portName() const
{
    return QStringLiteral("Serial Port %1").arg(m_portNumber);
}
