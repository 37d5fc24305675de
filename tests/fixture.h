#pragma once

#include "serialport.h"
#include "simulateddevice.h"

#include <QDir>

// How many file descriptors this process holds: no exchange may leave one behind.
inline int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Every port number names the simulated device's line.
inline PortNaming lineOf(const SimulatedDevice &device)
{
    return [path = device.path()](qint16) { return path; };
}

// Replies "<line> ok" with CR LF to every line it receives.
inline SimulatedDevice::Reply echoOk(const QByteArray &line)
{
    return SimulatedDevice::Reply(line + " ok\r\n");
}
