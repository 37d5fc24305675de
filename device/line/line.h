#pragma once

#include "porterror.h"
#include "portnaming.h"

#include <QByteArray>

// The way to the device for one exchange: a local serial device, or a serial
// port on a device server. Opened for the exchange and closed after it; every
// failure is thrown as a PortError.
class Line
{
public:
    Line() = default;
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;
    virtual ~Line() = default;

    // Sets the line as the profile says; sends nothing.
    virtual void open() = 0;
    // Hands the bytes on; while the device holds CTS off they wait.
    virtual void write(const QByteArray &bytes) = 0;
    // What arrived and was not yet read, at most the receive buffer; never waits.
    virtual QByteArray readAll() = 0;
    // Waits, handling events and bounded, until what was written has left,
    // then closes.
    virtual void close() = 0;
    // Closes at once, dropping whatever is still queued either way.
    virtual void abandon() noexcept = 0;
    virtual bool isOpen() const = 0;
};

// The failures every line tells alike.
namespace linefailure {

// Where the connection that was lost led.
enum class Reach { Device, Server };

// The line went during the exchange; `written` says whether the command had
// been handed on by then.
PortError lost(qint16 portNumber, const PortDevice &device, Reach reach, const QString &reason, bool written);

// The line went while a query waited for its reply; what had arrived by then
// (at most the receive buffer) is the reply so far.
PortError lostWhileWaiting(qint16 portNumber, const PortDevice &device, Reach reach, const QString &reason,
                           const QByteArray &received);

// The device held CTS off until the time for sending the command was up:
// `unsent` of its `written` bytes did not leave.
PortError ctsHeld(qint16 portNumber, const PortDevice &device, qint64 unsent, qint64 written);

} // namespace linefailure
