#include "standardstreams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Taken in order, /dev/null gets the lowest free number: the one that is closed.
bool reopenIfClosed(int stream)
{
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
        return false;
    ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    return true;
}

} // namespace

ClosedStreams reopenClosedStreams()
{
    ClosedStreams closed;
    closed.input = reopenIfClosed(STDIN_FILENO);
    closed.output = reopenIfClosed(STDOUT_FILENO);
    // Where nothing can be told, the exit status still tells.
    reopenIfClosed(STDERR_FILENO);
    return closed;
}
