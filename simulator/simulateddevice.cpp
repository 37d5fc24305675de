/*
 * Plays a serial device on a pseudo-terminal whose path other code can open as a port. One thread
 * waits for input, for a wake-up or for the next queued output to fall due; it cuts input into
 * lines, passes each to the responder and queues the timed reply. The public methods share that
 * state under m_mutex, and those that change what the thread waits for also wake it. A reply may
 * end with the device vanishing, after which both ends stay closed.
 */
#include "simulateddevice.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

SimulatedDevice::SimulatedDevice()
{
    int slave = -1;
    char name[128] = {};
    if (::openpty(&m_master, &slave, name, nullptr, nullptr) == -1)
        throw std::runtime_error("openpty failed");
    // Raw at once: otherwise what the device sends while nobody has the line open
    // would be echoed back and have its CR turned into LF.
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    // Kept open: with no slave open the master reports a hang-up on every poll.
    m_slave = slave;
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_path = QFile::decodeName(name);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    // Never block while holding the lock; a full line drops bytes, as a real one would.
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Started last, since run() uses the descriptors set up above.
    m_thread = std::thread(&SimulatedDevice::run, this);
}

SimulatedDevice::~SimulatedDevice()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The thread may be in ppoll with no timeout, and must have ended before its descriptors are
    // closed.
    wake();
    m_thread.join();
    if (m_master != -1)
        ::close(m_master);
    if (m_slave != -1)
        ::close(m_slave);
    ::close(m_wake);
}

// The responder is called with m_mutex held, so it must not wait for anything that needs that
// lock.
void SimulatedDevice::setResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void SimulatedDevice::send(const QByteArray &bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // Goes ahead of all that is queued, even the remaining bytes of a paced reply.
        m_outgoing.push_front({Clock::now(), bytes});
    }
    wake();
}

QByteArray SimulatedDevice::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<SimulatedDevice::Sent> SimulatedDevice::sentSince(Clock::time_point from) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Sent> since;
    for (const Sent &sent : m_sent) {
        if (sent.at >= from)
            since.push_back(sent);
    }
    return since;
}

// True once all queued output was written or dropped; the reader may not have read it yet.
bool SimulatedDevice::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_outgoing.empty();
}

bool SimulatedDevice::vanished() const
{
    std::lock_guard lock(m_mutex);
    return m_vanished;
}

termios SimulatedDevice::lineSettings() const
{
    std::lock_guard lock(m_mutex);
    // Stays all zero when the device has vanished, as tcgetattr then fails.
    termios settings{};
    ::tcgetattr(m_master, &settings);
    return settings;
}

void SimulatedDevice::holdBack()
{
    std::lock_guard lock(m_mutex);
    // The tty's own output stop (tcflow), kept on the end the device holds open:
    // a writer's flush, close or new settings do not start the output again.
    if (m_slave != -1 && ::tcflow(m_slave, TCOOFF) == -1)
        throw std::runtime_error("cannot stop the line's output");
}

void SimulatedDevice::release()
{
    std::lock_guard lock(m_mutex);
    if (m_slave != -1)
        ::tcflow(m_slave, TCOON);
}

// Input then stays in the terminal's buffer, while replies already queued still go out.
void SimulatedDevice::pauseReading()
{
    {
        std::lock_guard lock(m_mutex);
        m_reading = false;
    }
    wake();
}

void SimulatedDevice::resumeReading()
{
    {
        std::lock_guard lock(m_mutex);
        m_reading = true;
    }
    wake();
}

// The eventfd keeps its count, so a wake-up sent just before ppoll begins is not lost.
void SimulatedDevice::wake() const
{
    const eventfd_t one = 1;
    ::eventfd_write(m_wake, one);
}

void SimulatedDevice::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_master, POLLIN, 0}};
        // A count of 1 leaves the master out of the poll.
        const nfds_t count = m_master == -1 || !m_reading ? 1 : 2;
        timespec timeout{};
        timespec *until = nullptr;
        if (!m_outgoing.empty()) {
            // An overdue item gives zero, because ppoll refuses a negative timeout. With 1.25 s
            // left, the timeout is 1 s and 250,000,000 ns.
            const auto left = std::max(m_outgoing.front().at - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout = {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
            until = &timeout;
        }
        // Callers can get in while this waits. The master stays valid unlocked, as only this
        // thread closes it while the loop runs.
        lock.unlock();
        ::ppoll(fds, count, until, nullptr);
        char chunk[4096];
        ssize_t n = 0;
        if (count == 2 && (fds[1].revents & POLLIN))
            n = ::read(m_master, chunk, sizeof chunk);
        if (fds[0].revents & POLLIN) {
            eventfd_t ignored;
            ::eventfd_read(m_wake, &ignored);
        }
        lock.lock();
        if (n > 0)
            takeInput(QByteArray(chunk, n));
        sendDue();
    }
}

void SimulatedDevice::takeInput(const QByteArray &bytes)
{
    m_received += bytes;
    m_line += bytes;
    // An unfinished line waits for the next read: "A\r" and then "\nB" gives the line "A" and
    // keeps "B".
    for (qsizetype end; (end = m_line.indexOf("\r\n")) != -1;) {
        const QByteArray line = m_line.left(end);
        m_line.remove(0, end + 2);
        if (m_responder)
            schedule(m_responder(line), Clock::now());
    }
}

void SimulatedDevice::schedule(const Reply &reply, Clock::time_point from)
{
    Clock::time_point at = from + reply.delay;
    std::deque<Outgoing> items;
    if (reply.paced) {
        // An answer to a line that came while the last one was still going
        // out follows it, as from a real UART, never between its bytes.
        at = std::max(at, m_lineFreeAt);
        // Three bytes starting at t go out at t, t + byteTime and t + 2 byteTime; the line is free
        // again at t + 3 byteTime.
        for (const char byte : reply.bytes) {
            items.push_back({at, QByteArray(1, byte)});
            at += byteTime;
        }
        m_lineFreeAt = at;
    } else if (!reply.bytes.isEmpty()) {
        items.push_back({at, reply.bytes});
    }
    if (!reply.tail.isEmpty())
        items.push_back({at + reply.tailDelay, reply.tail});
    if (reply.vanish) {
        const Clock::time_point vanishAt = (items.empty() ? at : items.back().at) + reply.vanishDelay;
        // Without a delay readBy equals vanishAt, so the device goes at once, even with bytes
        // unread.
        const Clock::time_point readBy = reply.vanishDelay.count() > 0 ? vanishAt + 500ms : vanishAt;
        items.push_back({vanishAt, {}, true, readBy});
    }
    m_outgoing.insert(m_outgoing.end(), items.begin(), items.end());
    // Stable, so that items due at the same moment keep their order and a vanish without delay
    // stays behind its reply's last bytes.
    std::stable_sort(m_outgoing.begin(), m_outgoing.end(),
                     [](const Outgoing &a, const Outgoing &b) { return a.at < b.at; });
}

void SimulatedDevice::sendDue()
{
    const auto now = Clock::now();
    while (!m_outgoing.empty() && m_outgoing.front().at <= now) {
        Outgoing item = m_outgoing.front();
        m_outgoing.pop_front();
        // Output left over after a vanish is discarded, which lets idle() become true.
        if (m_master == -1)
            continue;
        // The reader has not taken all yet: a little later, for a while at most.
        int unread = 0;
        if (item.vanish && now < item.readBy && ::ioctl(m_slave, FIONREAD, &unread) == 0 && unread > 0) {
            item.at = now + 1ms;
            m_outgoing.push_front(item);
            break;
        }
        if (!item.bytes.isEmpty()) {
            const ssize_t n = ::write(m_master, item.bytes.constData(), size_t(item.bytes.size()));
            // Only what the terminal accepted is recorded; the rest of a partial write is dropped.
            if (n > 0)
                m_sent.push_back({Clock::now(), item.bytes.left(n)});
        }
        if (item.vanish) {
            ::close(m_master);
            ::close(m_slave);
            // Keeps later calls and the destructor off descriptor numbers the system may have
            // given out again.
            m_master = m_slave = -1;
            m_vanished = true;
        }
    }
}
