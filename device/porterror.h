#pragma once

#include <QString>

#include <stdexcept>

// Why an exchange ended early. It names the port, its device, what the operating
// system (or the port layer) said, and one sentence for the operator.
class PortError : public std::runtime_error
{
public:
    enum class Kind {
        NotFound,
        PermissionDenied,
        InUse,
        NotSerial,
        Lost,
        CtsHeld,
        TooLong,
        NotLatin1,
    };

    PortError(Kind kind, qint16 portNumber, const QString &devicePath, const QString &reason,
              const QString &sentence);

    Kind kind() const { return m_kind; }
    qint16 portNumber() const { return m_portNumber; }
    QString devicePath() const { return m_devicePath; }
    QString reason() const { return m_reason; }
    QString sentence() const { return m_sentence; }

    // "Serial Port 2", as the window names the port.
    QString portName() const;

private:
    Kind m_kind;
    qint16 m_portNumber;
    QString m_devicePath;
    QString m_reason;
    QString m_sentence;
};
