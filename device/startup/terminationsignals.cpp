#include "terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Every signal whose default is to end the process, but SIGKILL, which cannot
// be taken, and those of a fault in the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS), which the kernel delivers at once whatever
// is blocked. abort() unblocks SIGABRT itself: only another's is taken.
sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                             SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR})
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    const sigset_t set = terminationSet();
    m_handle = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without a descriptor to read them from, the signals keep their default effect.
    if (m_handle != -1)
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (m_handle == -1)
        return;
    ::close(m_handle);
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::onSignal(QObject *context, std::function<void(int signal)> handler) const
{
    if (m_handle == -1)
        return;
    auto *notifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handle = m_handle, handler = std::move(handler)] {
                         signalfd_siginfo info{};
                         while (::read(handle, &info, sizeof info) == ssize_t(sizeof info))
                             handler(int(info.ssi_signo));
                     });
}

void TerminationSignals::endWith(int signal)
{
    std::signal(signal, SIG_DFL);
    ::raise(signal); // pending while blocked: unblocking delivers it
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::_Exit(128 + signal); // not reached
}
