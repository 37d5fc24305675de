#pragma once

#include "native.h"
#include "porterror.h"
#include "portlisting.h"
#include "portnaming.h"

#include <QSerialPort>

#include <optional>

// A port that would not open, as the exchange saw it fail.
struct FailedOpen
{
    qint16 portNumber = 0;
    PortDevice device;
    // What refused the exchange's first descriptor of the device, if that did.
    std::optional<native::FirstOpen::Refusal> refusal;
    // Otherwise Qt's own open, which came after it, failed: its kind and text.
    QSerialPort::SerialPortError qtError = QSerialPort::NoError;
    QString qtReason;
};

// Why the port would not open and what the operator can do, from the system's
// state: the node's owner and mode, the user's groups, lock files, holders,
// the ports there are and the udev rules. Looked at once, when called right
// after the failure: a moment later it may already have changed (a holder
// ended, an adapter came back).
PortError diagnose(const FailedOpen &failure, const QList<SystemPort> &ports, const QList<UdevRule> &rules);

// Port `portNumber` went by the alias `stoodFor` at its last exchange, and the
// alias is gone now: refused before anything is opened, with `howToChooseAnew`
// (may be empty) as the way to another device.
PortError aliasGone(qint16 portNumber, const PortDevice &stoodFor, const QString &howToChooseAnew);
