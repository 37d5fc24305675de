#pragma once

#include "portnaming.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The udev rules file the program's advice names.
QString udevRulesFile();

// A line of the udev rules the system has, and the file it is in.
struct UdevRule
{
    QString file;
    QString line;
};

using RuleList = std::function<QList<UdevRule>()>;

// The rules in /etc/udev/rules.d and /run/udev/rules.d, comments left out.
QList<UdevRule> installedUdevRules();

// The rule that makes the alias `name` ("com1"), if one does.
std::optional<UdevRule> ruleMaking(const QList<UdevRule> &rules, const QString &name);

// The udev rule line that makes `port` the device of port `portNumber`:
// by serial number where it has a plain one, else by its USB socket, else by
// its name.
QString udevRule(const SystemPort &port, qint16 portNumber);

// The udev rule line that keeps ModemManager away from `port`.
QString modemManagerRule(const SystemPort &port);

// For a port that failed on `failedDevice`: the serial ports there are, each
// with the rule line that would make it this port (none where `rules` make the
// port already, and the rule's file where it is that line), or that there are none.
QString portListing(const QList<SystemPort> &ports, qint16 portNumber, const QString &failedDevice,
                    const QList<UdevRule> &rules);

// What port `device` stands for now, for the operator: its path, the alias's
// target, and what the system knows of the device, or that nothing is there.
QString describePort(const PortDevice &device, const QList<SystemPort> &ports);

// What a port stands for whose alias `stoodFor` at its last exchange is gone
// now, for the operator, with `howToChooseAnew` (may be empty).
QString describeGoneAlias(const PortDevice &stoodFor, const QString &howToChooseAnew);
