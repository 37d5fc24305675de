#pragma once

#include <QSerialPort>
#include <QString>

// What Qt SerialPort does not tell, asked of the operating system directly.
namespace native {

// Bytes the driver still holds for the line (0 where the driver cannot tell).
qint64 outputQueueBytes(int handle);

// Whether the other end has hung up the line.
bool hungUp(int handle);

// Whether the current user lacks read or write permission on the device.
bool accessDenied(const QString &devicePath);

} // namespace native
