/*
 * Measures the running code through Linux's own accounting: the thread's CPU clock and the /proc
 * files.
 */
#include "usage.h"

#include <QDir>
#include <QFile>

#include <ctime>

namespace usage {

std::chrono::nanoseconds threadCpuTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

qint64 statusKiB(const QByteArray &field, qint64 pid)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just its beginning.
    const QByteArray key = field + ':';
    // A blank line still holds its newline, so only the end or a read error stops the loop.
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace usage
