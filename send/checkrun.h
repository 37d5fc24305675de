#pragma once

#include "options.h"
#include "standardstreams.h"

#include <QStringList>

class SerialPort;

// Runs the check file `options.check` on `port`: nothing when the file has a
// mistake (each told on standard error), else each step one exchange, in
// order, and their outcome as TAP on standard output. A failed
// exchange ends the run unless `options.keepGoing`. Returns 0 when every step
// held, 1 when a reply differed, the exchange's status when one failed.
int runCheck(SerialPort &port, const SendOptions &options, const ClosedStreams &closed);

// Writes a check file of `lines`, recorded from `device`, whole or not at all.
// Returns the program's exit status.
int writeCheck(const QString &path, const QStringList &lines, const QString &device);
