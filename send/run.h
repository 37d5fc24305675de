#pragma once

#include "options.h"
#include "standardstreams.h"

#include <QByteArray>
#include <QString>

#include <optional>

class InputLines;
class SerialPort;
class TerminationSignals;

// Writes to standard output, at once; the reason when it cannot.
std::optional<QString> writeOut(const QByteArray &bytes, const ClosedStreams &closed);
// Tells the operator on standard error, after the program's name.
void tell(const QString &text);
// Tells that standard output cannot be written, for `reason`; the status to end with.
int outputFailed(const QString &reason);

// Writes what a command line that runs no exchange asked for (--help,
// --version, a usage error); returns the status to end with.
int answer(const CommandLine &commandLine, const ClosedStreams &closed);

// Runs the commands of `options` on `port`, one exchange each and in order,
// taking the lines of `input` for each "-". Replies go to standard output, a
// failure to standard error, and the first failure ends the run; so does a
// stream the run needs that the program was started without. With --every the
// commands go again in rounds on a steady beat. A signal that `stop` takes ends
// the run, and the program, with the port closed. Returns the program's exit
// status.
int runExchanges(SerialPort &port, const SendOptions &options, InputLines &input, const ClosedStreams &closed,
                 const TerminationSignals &stop);
