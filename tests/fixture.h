#pragma once

#include "sendcomm.h"
#include "serialport.h"
#include "simulateddevice.h"
#include "usage.h"

#include <optional>

// No exchange may leave a descriptor behind.
using usage::openDescriptors;

// Every port number names the simulated device's line.
inline PortNaming lineOf(const SimulatedDevice &device)
{
    return [path = device.path()](qint16) { return path; };
}

// One exchange with the given port; hands back the text to show.
inline QString exchange(SerialPort &port, qint16 portNumber, const QString &command)
{
    QString comm = command;
    QString data;
    SendComm(port, portNumber, comm, data);
    return data;
}

// One exchange; hands back the error it ended with, if any.
inline std::optional<PortError> failureOf(SerialPort &port, qint16 portNumber, const QString &command)
{
    try {
        exchange(port, portNumber, command);
    } catch (const PortError &error) {
        return error;
    }
    return std::nullopt;
}

// Replies "<line> ok" with CR LF to every line it receives.
inline SimulatedDevice::Reply echoOk(const QByteArray &line)
{
    return SimulatedDevice::Reply(line + " ok\r\n");
}

// Two simulated devices behind the two ports of a window.
#ifdef QT_WIDGETS_LIB
#include "sampleform.h"

#include <QTest>

// Shows the window and gives it the keyboard focus. Without a window manager
// (as on a bare X server) nobody activates a new window, so ask for it.
inline bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

struct WiredWindow
{
    SimulatedDevice port1;
    SimulatedDevice port2;
    SampleForm form{[this](qint16 number) { return number == 1 ? port1.path() : port2.path(); }};

    template <typename Control>
    Control *control(const char *name)
    {
        auto *found = form.findChild<Control *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }
};
#endif
