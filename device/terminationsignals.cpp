#include "terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_handle = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_handle == -1) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return; // the signals keep their default effect
    }
    // A notifier made before the application has no event loop to watch it,
    // and never fires: it is made from the loop, once that runs. A signal
    // that comes earlier waits in the descriptor.
    QMetaObject::invokeMethod(this, [this] {
        m_notifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::take);
    }, Qt::QueuedConnection);
}

TerminationSignals::~TerminationSignals()
{
    if (m_handle != -1)
        ::close(m_handle);
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::endWith(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::raise(signal); // pending while blocked: unblocking delivers it
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::_Exit(128 + signal); // not reached
}

void TerminationSignals::take()
{
    signalfd_siginfo info{};
    while (::read(m_handle, &info, sizeof info) == ssize_t(sizeof info))
        emit received(int(info.ssi_signo));
}
