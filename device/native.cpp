#include "native.h"

#include <QFile>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace native {

qint64 outputQueueBytes(int handle)
{
    int bytes = 0;
    if (::ioctl(handle, TIOCOUTQ, &bytes) == -1)
        return 0;
    return bytes;
}

bool hungUp(int handle)
{
    pollfd line{handle, POLLIN, 0};
    return ::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR));
}

bool accessDenied(const QString &devicePath)
{
    return ::access(QFile::encodeName(devicePath).constData(), R_OK | W_OK) == -1
        && errno == EACCES;
}

} // namespace native
