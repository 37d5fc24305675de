#pragma once

#include "portnaming.h"

#include <QCoreApplication>
#include <QString>

#include <stdexcept>
#include <string>

// Why an exchange ended early. It names the port, its device (the alias and
// the device behind it, where an alias is used), what the operating system (or
// the port layer) said, and one sentence for the operator; some add details,
// such as the ports there are instead.
class PortError : public std::runtime_error
{
    Q_DECLARE_TR_FUNCTIONS(PortError)

public:
    enum class Kind {
        NotFound,
        NoHardware,   // the node is there, no serial hardware answers at it
        NotAnswering, // the device did not answer the open
        PermissionDenied,
        InUse,
        LockFile,
        NotSerial,
        Lost,
        CtsHeld,
        TooLong,
        NotLatin1,
        LineBreak,
        // A network port's server:
        HostNotFound,
        NoServer, // nothing listening, or not reachable
        NoAnswer, // no connection within the bound
        Refused,  // closed the connection before the line was set
        NotRfc2217,
        NotAcknowledged, // a line setting
        NotReady,        // took the connection and said nothing
        LookupTimedOut,  // the name server did not answer
        NotConfirmed,    // the command went to the server, which did not confirm it
        NoNetworkLine,   // the program could not make the line to a network port
    };

    PortError(Kind kind, qint16 portNumber, const PortDevice &device, const QString &reason,
              const QString &sentence, const QString &details = {});

    Kind kind() const { return m_kind; }
    qint16 portNumber() const { return m_portNumber; }
    // The name the port goes by, and the device opened through it.
    QString devicePath() const { return m_device.path; }
    QString targetPath() const { return m_device.target; }
    // "/dev/com2 → /dev/ttyUSB0", or the device path alone.
    QString deviceName() const { return m_device.label(); }
    QString reason() const { return m_reason; }
    // The system's errno behind the reason; 0 where the system gave none.
    int systemError() const { return m_systemError; }
    PortError withSystemError(int error) const;
    QString sentence() const { return m_sentence; }
    // More lines for the operator, or empty.
    QString details() const { return m_details; }
    // What a query had received before the line was lost, to show as its reply.
    QString received() const { return m_received; }
    PortError withReceived(const QString &received) const;

    // "Serial Port 2", as the window names the port.
    QString portName() const;
    // All the operator is told of this failure, in one text: the sentence, the
    // details, then the port, its device and the reason. Dialogs and standard
    // error both show this.
    QString report() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    qint16 m_portNumber;
    PortDevice m_device;
    QString m_reason;
    QString m_sentence;
    QString m_details;
    std::string m_what; // report(), for whoever catches it as a std::exception
    QString m_received;
    int m_systemError = 0;
};
