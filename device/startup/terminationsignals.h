#pragma once

#include <QObject>

#include <functional>

// SIGTERM, SIGINT, SIGHUP (a logout, Ctrl+C, a closed terminal) and every other
// signal that ends a process unless it is a fault of the program's own, taken
// from the event loop instead of a signal handler, so that the program can close
// its port, and Qt remove the port's lock file, before it ends. Make it first in
// main(), before QCoreApplication starts any thread: the signals are blocked and
// read from a signalfd, and a thread started earlier would still take them the
// default way.
class TerminationSignals
{
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Calls `handler` with the signal, on the event loop of `context`, for as
    // long as `context` lives. Needs the application object.
    void onSignal(QObject *context, std::function<void(int signal)> handler) const;

    // Ends the process as `signal` would have, uncaught: the shell sees the
    // usual status, 128 and the signal's number (143 for SIGTERM).
    [[noreturn]] static void endWith(int signal);

private:
    int m_handle = -1;
};
