/*
 * Turns port numbers into device paths and tells what lies behind a path. A number becomes its
 * alias where that name exists in the directory, else the path of a built-in UART; resolveDevice
 * can then follow the result to its target, while systemPorts lists the ports Qt finds and adds
 * the USB interface from sysfs. Nothing is kept between calls, so two calls may differ when a
 * device comes or goes.
 */
#include "portnaming.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {

// The USB interface a tty hangs on, from its sysfs device path
// (.../usb1/1-1/1-1.2/1-1.2:1.0/ttyUSB0).
QString usbInterfaceOf(const QString &portName)
{
    // Anchored at both ends, so that of the path's parts "1-1.2:1.0" matches but the device
    // "1-1.2" and the bus "usb1" do not.
    const QRegularExpression interface(QStringLiteral("^\\d+-[\\d.]+:\\d+\\.\\d+$"));
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(portName)).canonicalFilePath();
    for (const QString &part : device.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (interface.match(part).hasMatch())
            return part;
    return {};
}

} // namespace

bool isNamed(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; isSymLink() catches that
    // case.
    return info.exists() || info.isSymLink();
}

QString serialDevicePath(qint16 portNumber, const QString &directory)
{
    QString alias = QStringLiteral("%1/com%2").arg(directory, QString::number(portNumber));
    if (isNamed(alias))
        return alias;
    // The UARTs count from 0: port 1 is ttyS0.
    return QStringLiteral("%1/ttyS%2").arg(directory, QString::number(portNumber - 1));
}

QString PortDevice::label() const
{
    return isAlias() ? QStringLiteral("%1 \u2192 %2").arg(path, target) : path;
}

PortDevice resolveDevice(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {path, path};
    const QString canonical = info.canonicalFilePath();
    // A link to nothing: its own target is all there is to name.
    return {path, canonical.isEmpty() ? info.symLinkTarget() : canonical};
}

QList<SystemPort> systemPorts()
{
    QList<SystemPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        SystemPort port;
        port.path = info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        // Both identifiers or neither: a port with only one of them keeps 0 for both.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.vendorId = info.vendorIdentifier();
            port.productId = info.productIdentifier();
        }
        port.usbInterface = usbInterfaceOf(info.portName());
        ports << port;
    }
    return ports;
}
