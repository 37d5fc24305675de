/*
 * Finds the device behind a port number and tells the operator which devices could take that
 * number. A number becomes a path, and the path is resolved to a PortDevice that holds both the
 * name used and the device it leads to. Separately, the system's ports are gathered into
 * SystemPort values, from which the listing, the udev rules and the description of one port are
 * worded. Nothing here opens a port or writes a rule; the rules are text for the operator to
 * install.
 */
#include "portnaming.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

constexpr auto rulesFile = QLatin1StringView("/etc/udev/rules.d/70-serial-ports.rules");

// Whether `path` names something, a link to nothing included.
bool named(const QString &path)
{
    // exists() follows a link and is false when its target is gone, so the link itself has to be
    // asked for too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString knownOf(const SystemPort &port)
{
    QStringList known;
    // Empty parts are left out, so that the joined text has no stray commas; a port with nothing
    // known gives an empty string, which the callers test for.
    for (const QString &part : {port.description, port.manufacturer})
        if (!part.isEmpty())
            known << part;
    if (!port.serialNumber.isEmpty())
        known << QStringLiteral("serial number %1").arg(port.serialNumber);
    return known.join(QLatin1String(", "));
}

// The USB interface a tty hangs on, from its sysfs device path
// (.../usb1/1-1/1-1.2/1-1.2:1.0/ttyUSB0).
QString usbInterfaceOf(const QString &portName)
{
    // The colon part is what marks an interface: "1-1.2:1.0" matches, while the device "1-1.2" and
    // the bus "usb1" do not.
    const QRegularExpression interface(QStringLiteral("^\\d+-[\\d.]+:\\d+\\.\\d+$"));
    // The sysfs entry is a link, and only its resolved path holds the USB components. For a tty
    // without one the path is empty, the loop has nothing to visit and the result is empty.
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(portName)).canonicalFilePath();
    for (const QString &part : device.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (interface.match(part).hasMatch())
            return part;
    return {};
}

} // namespace

QString serialDevicePath(qint16 portNumber, const QString &directory)
{
    // An alias wins even when it leads nowhere: with its adapter unplugged, com2 is still the
    // answer, and the exchange does not go to ttyS1, a different device.
    const QString alias = QStringLiteral("%1/com%2").arg(directory, QString::number(portNumber));
    if (named(alias))
        return alias;
    // Port numbers start at 1 and the kernel's ttyS names at 0, so port 2 is ttyS1.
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
    // This follows a chain of links to its end and is empty when the end does not exist.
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
        // The two identifiers are taken together or not at all; udevRule() looks at them to decide
        // whether a rule by serial number is possible.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.vendorId = info.vendorIdentifier();
            port.productId = info.productIdentifier();
        }
        port.usbInterface = usbInterfaceOf(info.portName());
        ports << port;
    }
    return ports;
}

// Picks the most lasting match the port allows. A serial number follows the adapter to any socket,
// a USB interface holds only for the socket it is in now, and a kernel name may change with the
// order in which devices are found.
QString udevRule(const SystemPort &port, qint16 portNumber)
{
    const QString link = QStringLiteral("SYMLINK+=\"com%1\"").arg(portNumber);
    // udev holds these identifiers as four lower-case hex digits, so 1659 has to become "067b";
    // without the padding the match would fail.
    const auto hex = [](quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); };
    // The serial number is the device's own text and goes into a root-owned rules
    // file: only plain characters, so that it can neither end the match string
    // nor act as a pattern.
    const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The pattern needs at least one character, so an adapter without a serial number also goes on
    // to the next choice.
    if (plain.match(port.serialNumber).hasMatch() && (port.vendorId || port.productId)) {
        // The values udev gave Qt, which has already made every unusual
        // character of the adapter's own serial attribute a '_'.
        return QStringLiteral("SUBSYSTEM==\"tty\", ENV{ID_VENDOR_ID}==\"%1\", ENV{ID_MODEL_ID}==\"%2\", "
                              "ENV{ID_SERIAL_SHORT}==\"%3\", %4")
            .arg(hex(port.vendorId), hex(port.productId), port.serialNumber, link);
    }
    if (!port.usbInterface.isEmpty())
        return QStringLiteral("SUBSYSTEM==\"tty\", KERNELS==\"%1\", %2").arg(port.usbInterface, link);
    // KERNEL is matched against the bare device name, "ttyUSB0" and not "/dev/ttyUSB0".
    return QStringLiteral("SUBSYSTEM==\"tty\", KERNEL==\"%1\", %2")
        .arg(QFileInfo(port.path).fileName(), link);
}

QString portListing(const QList<SystemPort> &ports, qint16 portNumber)
{
    if (ports.isEmpty()) {
        return QStringLiteral("The system has no serial ports now. If the device hangs on a USB "
                              "serial adapter, the adapter may be unplugged.");
    }
    // A device named directly has no port number to make a rule for.
    const bool rules = portNumber > 0;
    QStringList lines{QStringLiteral("Serial ports on this computer now:")};
    // Every port is offered a rule for the same link name, so the operator is to install just one
    // of these lines.
    for (const SystemPort &port : ports) {
        const QString known = knownOf(port);
        lines << (known.isEmpty() ? port.path : QStringLiteral("%1: %2").arg(port.path, known));
        if (rules)
            lines << QStringLiteral("    ") + udevRule(port, portNumber);
    }
    if (rules)
        lines << QStringLiteral("To make one of them Serial Port %1, put its line into %2, then run "
                            "\"sudo udevadm control --reload && sudo udevadm trigger\".")
                 .arg(QString::number(portNumber), rulesFile);
    return lines.join(QLatin1Char('\n'));
}

QString describePort(const PortDevice &device, const QList<SystemPort> &ports)
{
    QString what;
    // Compared with the target and not the path: the system lists devices by their own names, and
    // an alias such as com2 would not be found.
    const auto listed = std::find_if(ports.begin(), ports.end(), [&device](const SystemPort &port) {
        return port.path == device.target;
    });
    // Existence is asked of the file system first, because the list was taken earlier and may
    // still hold a device that has since gone.
    if (!QFileInfo::exists(device.target))
        what = QStringLiteral("Nothing is there now: %1 does not exist.").arg(device.target);
    else if (listed == ports.end())
        what = QStringLiteral("The system lists no serial port there now.");
    else if (const QString known = knownOf(*listed); !known.isEmpty())
        what = known;
    else
        what = QStringLiteral("A serial port; the system knows nothing more of it.");
    return device.label() + QLatin1Char('\n') + what;
}
