#include "portlisting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString knownOf(const SystemPort &port)
{
    QStringList known;
    for (const QString &part : {port.description, port.manufacturer})
        if (!part.isEmpty())
            known << part;
    if (!port.serialNumber.isEmpty())
        known << QCoreApplication::translate("PortListing", "serial number %1").arg(port.serialNumber);
    return known.join(QLatin1String(", "));
}

// What picks out `port` in a udev rule: by serial number where it has a plain
// one, else by its USB socket, else by its name.
QString udevMatch(const SystemPort &port)
{
    const auto hex = [](quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); };
    // The serial number is the device's own text and goes into a root-owned rules
    // file: only plain characters, so that it can neither end the match string
    // nor act as a pattern.
    const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (plain.match(port.serialNumber).hasMatch() && (port.vendorId || port.productId)) {
        // The values udev gave Qt, which has already made every unusual
        // character of the adapter's own serial attribute a '_'.
        return QStringLiteral("SUBSYSTEM==\"tty\", ENV{ID_VENDOR_ID}==\"%1\", ENV{ID_MODEL_ID}==\"%2\", "
                              "ENV{ID_SERIAL_SHORT}==\"%3\"")
            .arg(hex(port.vendorId), hex(port.productId), port.serialNumber);
    }
    if (!port.usbInterface.isEmpty())
        return QStringLiteral("SUBSYSTEM==\"tty\", KERNELS==\"%1\"").arg(port.usbInterface);
    return QStringLiteral("SUBSYSTEM==\"tty\", KERNEL==\"%1\"").arg(QFileInfo(port.path).fileName());
}

} // namespace

QString udevRulesFile()
{
    return QStringLiteral("/etc/udev/rules.d/70-serial-ports.rules");
}

QList<UdevRule> installedUdevRules()
{
    QList<UdevRule> rules;
    for (const QString &directory :
         {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d")}) {
        for (const QFileInfo &info :
             QDir(directory).entryInfoList({QStringLiteral("*.rules")}, QDir::Files)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                    rules << UdevRule{info.filePath(), line};
            }
        }
    }
    return rules;
}

std::optional<UdevRule> ruleMaking(const QList<UdevRule> &rules, const QString &name)
{
    static const QRegularExpression symlink(QStringLiteral("\\bSYMLINK\\s*\\+?=\\s*\"([^\"]*)\""));
    for (const UdevRule &rule : rules) {
        for (const QRegularExpressionMatch &match : symlink.globalMatch(rule.line)) {
            if (match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(name))
                return rule;
        }
    }
    return std::nullopt;
}

QString udevRule(const SystemPort &port, qint16 portNumber)
{
    return QStringLiteral("%1, SYMLINK+=\"com%2\"").arg(udevMatch(port), QString::number(portNumber));
}

QString modemManagerRule(const SystemPort &port)
{
    return udevMatch(port) + QStringLiteral(", ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
}

QString portListing(const QList<SystemPort> &ports, qint16 portNumber, const QString &failedDevice,
                    const QList<UdevRule> &rules)
{
    if (ports.isEmpty()) {
        return QCoreApplication::translate("PortListing",
                                           "The system has no serial ports now. If the device "
                                           "hangs on a USB serial adapter, the adapter may be "
                                           "unplugged.");
    }
    QStringList lines{QCoreApplication::translate("PortListing", "Serial ports on this computer now:")};
    // A rule that makes the port already: a second one would compete with it.
    const bool ruled = ruleMaking(rules, QStringLiteral("com%1").arg(portNumber)).has_value();
    bool offered = false;
    for (const SystemPort &port : ports) {
        const QString known = knownOf(port);
        lines << (known.isEmpty() ? port.path : QStringLiteral("%1: %2").arg(port.path, known));
        // A device named directly has no port number to make a rule for.
        if (portNumber < 1)
            continue;
        // A rule for a node that is not there, or one making the port that
        // failed what it is already, would lead the operator in a circle.
        QString note;
        if (!QFileInfo::exists(port.path)) {
            note = QCoreApplication::translate("PortListing",
                                               "(listed by the system, but %1 does not exist here)")
                       .arg(port.path);
        } else if (port.path == failedDevice) {
            note = QCoreApplication::translate("PortListing", "(Serial Port %1 now)").arg(portNumber);
        } else if (const auto installed = std::find_if(
                       rules.begin(), rules.end(),
                       [rule = udevRule(port, portNumber)](const UdevRule &r) { return r.line == rule; });
                   installed != rules.end()) {
            // Its rule is there, the name not yet: udev makes it a moment after the node.
            note = QCoreApplication::translate("PortListing", "(made Serial Port %1 by its rule in %2)")
                       .arg(QString::number(portNumber), installed->file);
        } else if (ruled) {
            continue;
        } else {
            note = udevRule(port, portNumber);
            offered = true;
        }
        lines << QStringLiteral("    ") + note;
    }
    if (offered) {
        lines << QCoreApplication::translate("PortListing",
                                             "To make one of them Serial Port %1, put its line "
                                             "into %2, then run \"sudo udevadm control --reload "
                                             "&& sudo udevadm trigger\".")
                     .arg(QString::number(portNumber), udevRulesFile());
    }
    return lines.join(QLatin1Char('\n'));
}

QString describePort(const PortDevice &device, const QList<SystemPort> &ports)
{
    QString what;
    const auto listed = std::find_if(
        ports.begin(), ports.end(), [&device](const SystemPort &port) { return port.path == device.target; });
    if (!QFileInfo::exists(device.target)) {
        what = QCoreApplication::translate("PortListing", "Nothing is there now: %1 does not exist.")
                   .arg(device.target);
    } else if (listed == ports.end()) {
        what = QCoreApplication::translate("PortListing", "The system lists no serial port there now.");
    } else if (const QString known = knownOf(*listed); !known.isEmpty()) {
        what = known;
    } else {
        what =
            QCoreApplication::translate("PortListing", "A serial port; the system knows nothing more of it.");
    }
    return device.label() + QLatin1Char('\n') + what;
}

QString describeGoneAlias(const PortDevice &stoodFor, const QString &howToChooseAnew)
{
    QString what = QCoreApplication::translate("PortListing",
                                               "%1 at the last exchange, gone now: is the adapter "
                                               "unplugged?\nThe port uses it again as soon as %2 is "
                                               "back.")
                       .arg(stoodFor.label(), stoodFor.path);
    // The first line is what a screen reader says on every visit. A tool tip
    // does not wrap its lines: one sentence a line.
    if (!howToChooseAnew.isEmpty())
        what += QLatin1Char('\n') + howToChooseAnew;
    return what;
}
