#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <termios.h>

// A device at the far end of a pseudo-terminal. It holds the master; the code
// under test opens path() as it would a serial port. It runs on its own thread,
// as a real device runs beside the program, and answers each line (the bytes
// before CR LF) that it receives with the reply its responder gives.
class SimulatedDevice
{
public:
    // What the device sends back for one line. Built as Reply("text").paced() ...
    struct Reply
    {
        Reply(QByteArray bytes = {}) : bytes(std::move(bytes)) {}
        Reply &after(std::chrono::milliseconds wait)
        {
            delay = wait;
            return *this;
        }
        Reply &pacedAt9600()
        {
            paced = true;
            return *this;
        }
        Reply &thenTail(QByteArray late, std::chrono::milliseconds wait)
        {
            tail = std::move(late);
            tailDelay = wait;
            return *this;
        }
        Reply &thenVanish(std::chrono::milliseconds wait = {})
        {
            vanish = true;
            vanishDelay = wait;
            return *this;
        }

        QByteArray bytes;                   // empty: stay silent
        std::chrono::milliseconds delay{0}; // after the line's LF arrived
        bool paced = false;                 // 9600 bit/s, 10 bits a byte
        QByteArray tail;                    // sent tailDelay after the reply
        std::chrono::milliseconds tailDelay{0};
        // Close the line vanishDelay after the reply; after a delay, not before
        // the reader has taken the reply, so that a loaded machine cannot lose it
        // in the kernel first.
        bool vanish = false;
        std::chrono::milliseconds vanishDelay{0};
    };
    using Responder = std::function<Reply(const QByteArray &line)>;
    using Clock = std::chrono::steady_clock;

    struct Sent
    {
        Clock::time_point at;
        QByteArray bytes;
    };

    static constexpr std::chrono::nanoseconds byteTime{1'041'667}; // 10 bits at 9600 bit/s

    SimulatedDevice();
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice &) = delete;
    SimulatedDevice &operator=(const SimulatedDevice &) = delete;

    QString path() const { return m_path; }
    void setResponder(Responder responder);

    // Sends bytes now, whether or not anybody has the line open.
    void send(const QByteArray &bytes);
    // Every byte received so far.
    QByteArray received() const;
    // What the device has sent, and when, since `from`.
    std::vector<Sent> sentSince(Clock::time_point from) const;
    // Nothing scheduled is still to be sent.
    bool idle() const;
    // The line has been closed by a vanishing reply.
    bool vanished() const;
    // The line settings in force, as the device end sees them.
    termios lineSettings() const;

    // Stops the line's output, as a device holding CTS off does: nothing written
    // to it is taken until release(), whatever the writer does meanwhile
    // (discard its queue, close, reopen, change the settings).
    void holdBack();
    // Lets the line's output go again; what the writer discarded never arrives.
    void release();
    // Stops and starts taking in what arrives, as a busy device does: the bytes
    // wait on the line meanwhile.
    void pauseReading();
    void resumeReading();

private:
    struct Outgoing
    {
        Clock::time_point at;
        QByteArray bytes;
        bool vanish = false;
        Clock::time_point readBy{}; // a vanish waits for the reader until then
    };

    void run();
    void schedule(const Reply &reply, Clock::time_point from);
    void takeInput(const QByteArray &bytes);
    void sendDue();
    void wake() const;

    int m_master = -1;
    int m_slave = -1;
    int m_wake = -1;
    QString m_path;

    mutable std::mutex m_mutex;
    Responder m_responder;
    QByteArray m_received;
    QByteArray m_line;
    std::deque<Outgoing> m_outgoing; // ordered by time
    // When the last paced byte has left: the line carries one byte at a time.
    Clock::time_point m_lineFreeAt{};
    std::vector<Sent> m_sent;
    bool m_vanished = false;
    bool m_reading = true;
    bool m_stop = false;
    std::thread m_thread;
};
