#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal), taken from
// the event loop instead of a signal handler, so that the program can close its
// port, and Qt remove the port's lock file, before it ends. Make it first in
// main(), before any thread starts: the signals are blocked and read from a
// signalfd, and a thread started earlier would still take them the default way.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    TerminationSignals();
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Ends the process as `signal` would have, uncaught: the shell sees the
    // usual status (143 for SIGTERM, 130 for SIGINT, 129 for SIGHUP).
    [[noreturn]] static void endWith(int signal);

signals:
    void received(int signal);

protected:
    // Listening starts with the first connection to received(): the notifier
    // needs the event dispatcher, which only QCoreApplication makes. Until then
    // the signals wait in the signalfd.
    void connectNotify(const QMetaMethod &signal) override;

private:
    void take();

    int m_handle = -1;
    QSocketNotifier *m_notifier = nullptr;
};
