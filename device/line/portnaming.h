#pragma once

#include <QList>
#include <QString>

#include <functional>

// Which device port N names, in `directory`: /dev/com<N> when the administrator
// has made that alias (a udev SYMLINK+="com<N>" rule), else the built-in UART
// /dev/ttyS<N-1>. An alias counts when it exists as a name, even one whose
// device is gone: that is still the device the administrator meant.
QString serialDevicePath(qint16 portNumber, const QString &directory = QStringLiteral("/dev"));

// Whether `path` names something, a link to nothing included.
bool isNamed(const QString &path);

using PortNaming = std::function<QString(qint16 portNumber)>;

// A port's device: the name it goes by and, when that name is an alias, the
// device it leads to (the name itself otherwise).
struct PortDevice
{
    QString path;
    QString target;

    bool isAlias() const { return path != target; }
    // "/dev/com2 → /dev/ttyUSB0", or the path alone.
    QString label() const;
};

// Follows `path` to the device behind it, through any chain of links.
PortDevice resolveDevice(const QString &path);

// A serial port as the system lists it.
struct SystemPort
{
    QString path;        // /dev/ttyUSB0
    QString description; // "FT232R USB UART"
    QString manufacturer;
    QString serialNumber;
    quint16 vendorId = 0; // both 0 unless it is on USB
    quint16 productId = 0;
    QString usbInterface; // where it hangs on USB, "1-1.2:1.0"; empty when unknown
};

using PortList = std::function<QList<SystemPort>()>;

// The serial ports the system has now (through QSerialPortInfo and sysfs).
QList<SystemPort> systemPorts();
