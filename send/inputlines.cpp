#include "inputlines.h"

#include "portprofile.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringDecoder>

#include <cerrno>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace {

// No longer line can become a command the transmit buffer holds with its CR LF:
// composed, no Latin-1 character takes more than three bytes of UTF-8 (a letter
// and its accent apart, or a sign such as U+212B for Å), and a CR may end it.
constexpr qsizetype longestLine = 3 * (PortProfile::transmitBuffer - 2) + 1;

} // namespace

InputLines::ReadFailure::ReadFailure(const QString &reason)
    : std::runtime_error(reason.toStdString()),
      reason(reason)
{}

InputLines::TooLong::TooLong(const QString &sentence)
    : std::runtime_error(sentence.toStdString()),
      sentence(sentence)
{}

std::optional<QString> InputLines::next()
{
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        // Judged before the rest of it is read: a line without end would
        // otherwise take all memory first.
        refuseIfTooLong(end >= 0 ? end : m_pending.size());
        if (end >= 0) {
            QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return decoded(line);
        }
        if (m_ended) {
            if (m_pending.isEmpty())
                return std::nullopt;
            // A last line without a line end is a line all the same.
            return decoded(std::exchange(m_pending, {}));
        }
        waitForInput();
        char chunk[4096];
        const ssize_t got = ::read(m_handle, chunk, sizeof chunk);
        if (got > 0)
            m_pending.append(chunk, got);
        else if (got == 0)
            m_ended = true;
        else if (errno != EINTR && errno != EAGAIN)
            throw ReadFailure(qt_error_string(errno));
    }
}

QString InputLines::decoded(const QByteArray &line)
{
    ++m_lineNumber;
    // Bytes that are no UTF-8 would become U+FFFD, a character the line never
    // held; stateless, so that a sequence cut off at the end counts too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (utf8.hasError()) {
        throw ReadFailure(tr("line %1 is not UTF-8 text").arg(m_lineNumber));
    }
    return text;
}

void InputLines::refuseIfTooLong(qsizetype bytes) const
{
    if (bytes <= longestLine)
        return;
    throw TooLong(tr("The command on line %1 of standard input is too long to send: it is longer than "
                     "%2 bytes, and the transmit buffer holds %3 with CR LF. Nothing of it was sent.")
                      .arg(QString::number(m_lineNumber + 1), QString::number(longestLine),
                           QString::number(PortProfile::transmitBuffer)));
}

void InputLines::waitForInput()
{
    pollfd ready{m_handle, POLLIN, 0};
    if (::poll(&ready, 1, 0) != 0)
        return; // something to read, its end, or an error the read will tell
    QSocketNotifier notifier(m_handle, QSocketNotifier::Read);
    bool readable = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&readable] { readable = true; });
    while (!readable)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
