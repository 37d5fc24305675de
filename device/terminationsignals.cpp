/*
 * Blocks SIGTERM, SIGINT and SIGHUP and reads them from a signalfd instead. A socket notifier on
 * that descriptor runs the handler from the event loop. endWith() undoes this for one signal, so
 * that it ends the process.
 */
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
    // A signal still pending takes its default effect here, which may end the process.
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
                         // One wake-up may cover several signals; on the non-blocking descriptor
                         // read() fails once none is left, which ends the loop.
                         while (::read(handle, &info, sizeof info) == ssize_t(sizeof info))
                             handler(int(info.ssi_signo));
                     });
}

void TerminationSignals::endWith(int signal)
{
    // Must come before the unblocking below, or a handler set earlier would run instead.
    std::signal(signal, SIG_DFL);
    ::raise(signal); // pending while blocked: unblocking delivers it
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::_Exit(128 + signal); // not reached
}
