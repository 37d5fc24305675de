/*
 * Resolves a host name on a thread of its own, so that the caller can go on handling events. The
 * constructor starts the lookup, or finishes at once for a literal address; the caller waits on
 * doneDescriptor or asks done, then reads addresses and error. Both sides share one State, whose
 * mutex guards the results.
 */
#include "hostlookup.h"

#include <QUrl>

#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Owned jointly by the HostLookup and its thread. The descriptor is closed when the last of them
// lets go, so a lookup may be dropped early and its thread can still write the result.
struct HostLookup::State
{
    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ~State() { ::close(doneFd); }

    mutable std::mutex mutex;
    bool done = false;
    QList<QHostAddress> addresses;
    QString error;
    // Becomes readable when the lookup ends, and stays so as long as nobody reads it.
    const int doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

namespace {

void lookUp(const std::shared_ptr<HostLookup::State> &state, const QByteArray &name);

} // namespace

HostLookup::HostLookup(const QString &host) : m_state(std::make_shared<State>())
{
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        m_state->addresses = {literal};
        m_state->done = true;
        ::eventfd_write(m_state->doneFd, 1);
        return;
    }
    // The name as the name server knows it: "bücher.example" as xn--bcher-kva.example.
    std::thread([state = m_state, name = QUrl::toAce(host)] { lookUp(state, name); }).detach();
}

bool HostLookup::done() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

QList<QHostAddress> HostLookup::addresses() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->addresses;
}

QString HostLookup::error() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->error;
}

int HostLookup::doneDescriptor() const
{
    // Needs no lock, as the number is const. It is valid only while the state lives, so the caller
    // must not close it.
    return m_state->doneFd;
}

namespace {

void lookUp(const std::shared_ptr<HostLookup::State> &state, const QByteArray &name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, as otherwise each address would come back once for every type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    QList<QHostAddress> addresses;
    for (const addrinfo *each = found; each; each = each->ai_next) {
        const QHostAddress address(each->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    if (found)
        ::freeaddrinfo(found);
    // Taken only after getaddrinfo, which may block for long, so callers of done never wait for
    // the network. Results and flag change under one lock: whoever sees done as true finds them
    // complete.
    const std::lock_guard lock(state->mutex);
    state->addresses = addresses;
    if (status != 0)
        state->error = QString::fromLocal8Bit(::gai_strerror(status));
    state->done = true;
    ::eventfd_write(state->doneFd, 1);
}

} // namespace
