// Preloaded into a test program (LD_PRELOAD), it gives pseudo-terminals the
// modem lines of a real UART, which a pseudo-terminal lacks, and records what
// the program does with them.
//   MODEMLINES_PATHS  the paths that get modem lines, separated by ':'
//   MODEMLINES_CTS_OFF  of those, the paths whose device holds CTS off
//   MODEMLINES_LOG    where each event is appended, one line each, ending in
//                     " ns=<CLOCK_MONOTONIC>" taken as the call returned:
//     open <fd> DTR=<0|1> RTS=<0|1>    both raised by the device's first open,
//                                      as Linux raises them; a second leaves them
// The lines are the device's (its path's), shared by every descriptor of it.
// A flush of the output keeps the output: a UART's driver has sent what it
// held by the time a program has waited for its queue to drain, while a
// pseudo-terminal reports an empty queue at once and its flush would discard
// what the device has not read yet (ser2net flushes both ways at each
// disconnect). Input flushes pass.
//     lines <fd> DTR=<0|1> RTS=<0|1>   after each TIOCMBIS, TIOCMBIC or TIOCMSET
//     flock <fd>                       an advisory lock taken or tried
//     settings <fd>                    tcsetattr
//     flush <fd> input|output|both     tcflush or TCFLSH; "(output kept)" where
//                                      the output was not discarded, below
//     write <fd> <n> DTR=<0|1> RTS=<0|1> speed=<baud> csize=<5..8> parenb=<0|1>
//           cstopb=<0|1> crtscts=<0|1>  the line as the bytes leave
//     close <fd>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int maxFd = 4096;
constexpr int maxDevices = 16;

struct Device
{
    std::string path;
    int lines = 0;  // TIOCM_* bits
    int opened = 0; // descriptors open
};
Device devices[maxDevices];
Device *watched[maxFd]; // the device of a watched descriptor

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool isListed(const char *variable, const char *path)
{
    const char *paths = std::getenv(variable);
    if (!paths || !path)
        return false;
    const std::string all = std::string(":") + paths + ":";
    return all.find(std::string(":") + path + ":") != std::string::npos;
}

bool isWatchedPath(const char *path)
{
    return isListed("MODEMLINES_PATHS", path);
}

// Opened when the library is loaded and kept: opening the log for every event
// would be most of the time between two of them.
const auto realWrite = real<ssize_t (*)(int, const void *, size_t)>("write");
const int logFd = std::getenv("MODEMLINES_LOG") ? real<int (*)(const char *, int, ...)>("open")(
                      std::getenv("MODEMLINES_LOG"), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)
                                                : -1;

void record(const char *format, ...)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 64, format, args);
    va_end(args);
    if (n <= 0)
        return;
    n += std::snprintf(line + n, 64, " ns=%lld", now.tv_sec * 1'000'000'000LL + now.tv_nsec);
    line[n] = '\n';
    if (logFd != -1)
        realWrite(logFd, line, size_t(n + 1));
}

Device *deviceOf(const char *path)
{
    for (Device &device : devices) {
        if (device.path.empty())
            device.path = path;
        if (device.path == path)
            return &device;
    }
    return nullptr;
}

int bit(int fd, int line);

int opened(int fd, const char *path)
{
    if (fd >= 0 && fd < maxFd && isWatchedPath(path)) {
        Device *device = deviceOf(path);
        if (!device)
            return fd;
        watched[fd] = device;
        if (device->opened++ == 0)
            device->lines =
                TIOCM_DTR | TIOCM_RTS | TIOCM_DSR | (isListed("MODEMLINES_CTS_OFF", path) ? 0 : TIOCM_CTS);
        record("open %d DTR=%d RTS=%d", fd, bit(fd, TIOCM_DTR), bit(fd, TIOCM_RTS));
    }
    return fd;
}

mode_t modeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

int bit(int fd, int line)
{
    return (watched[fd]->lines & line) ? 1 : 0;
}

void recordWrite(int fd, size_t count)
{
    termios line{};
    ::tcgetattr(fd, &line);
    const speed_t speed = ::cfgetospeed(&line);
    const int csize = (line.c_cflag & CSIZE) == CS8 ? 8
        : (line.c_cflag & CSIZE) == CS7             ? 7
        : (line.c_cflag & CSIZE) == CS6             ? 6
                                                    : 5;
    record("write %d %zu DTR=%d RTS=%d speed=%d csize=%d parenb=%d cstopb=%d crtscts=%d", fd, count,
           bit(fd, TIOCM_DTR), bit(fd, TIOCM_RTS), speed == B9600 ? 9600 : int(speed), csize,
           (line.c_cflag & PARENB) ? 1 : 0, (line.c_cflag & CSTOPB) ? 1 : 0,
           (line.c_cflag & CRTSCTS) ? 1 : 0);
}

// What a flush of `queue` (TCIFLUSH, TCOFLUSH, TCIOFLUSH) leaves to the tty:
// the input part alone, or nothing (-1).
int flushed(int fd, int queue)
{
    const char *what = queue == TCIFLUSH ? "input" : queue == TCOFLUSH ? "output" : "both";
    record("flush %d %s%s", fd, what, queue == TCIFLUSH ? "" : " (output kept)");
    return queue == TCOFLUSH ? -1 : queue == TCIOFLUSH ? TCIFLUSH : queue;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return opened(real<int (*)(const char *, int, ...)>("open")(path, flags, mode), path);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return opened(real<int (*)(const char *, int, ...)>("open64")(path, flags, mode), path);
}

int __open_2(const char *path, int flags)
{
    return opened(real<int (*)(const char *, int)>("__open_2")(path, flags), path);
}

int __open64_2(const char *path, int flags)
{
    return opened(real<int (*)(const char *, int)>("__open64_2")(path, flags), path);
}

int openat(int dir, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return opened(real<int (*)(int, const char *, int, ...)>("openat")(dir, path, flags, mode), path);
}

int openat64(int dir, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return opened(real<int (*)(int, const char *, int, ...)>("openat64")(dir, path, flags, mode), path);
}

// What a program built with _FORTIFY_SOURCE calls instead (ser2net, say).
int __openat_2(int dir, const char *path, int flags)
{
    return opened(real<int (*)(int, const char *, int)>("__openat_2")(dir, path, flags), path);
}

int __openat64_2(int dir, const char *path, int flags)
{
    return opened(real<int (*)(int, const char *, int)>("__openat64_2")(dir, path, flags), path);
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (fd >= 0 && fd < maxFd && watched[fd] && request == TCFLSH) {
        const int queue = flushed(fd, int(reinterpret_cast<intptr_t>(argument)));
        return queue == -1 ? 0 : real<int (*)(int, unsigned long, ...)>("ioctl")(fd, request, queue);
    }
    if (fd >= 0 && fd < maxFd && watched[fd]
        && (request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET)) {
        int *value = static_cast<int *>(argument);
        int &lines = watched[fd]->lines;
        if (request == TIOCMGET) {
            *value = lines;
            return 0;
        }
        if (request == TIOCMBIS)
            lines |= *value;
        else if (request == TIOCMBIC)
            lines &= ~*value;
        else
            lines = *value;
        record("lines %d DTR=%d RTS=%d", fd, bit(fd, TIOCM_DTR), bit(fd, TIOCM_RTS));
        return 0;
    }
    return real<int (*)(int, unsigned long, ...)>("ioctl")(fd, request, argument);
}

ssize_t write(int fd, const void *bytes, size_t count)
{
    if (fd >= 0 && fd < maxFd && watched[fd])
        recordWrite(fd, count);
    return real<ssize_t (*)(int, const void *, size_t)>("write")(fd, bytes, count);
}

// What ser2net writes with.
ssize_t writev(int fd, const iovec *parts, int count)
{
    if (fd >= 0 && fd < maxFd && watched[fd]) {
        size_t bytes = 0;
        for (int i = 0; i < count; ++i)
            bytes += parts[i].iov_len;
        recordWrite(fd, bytes);
    }
    return real<ssize_t (*)(int, const iovec *, int)>("writev")(fd, parts, count);
}

int tcflush(int fd, int queue)
{
    if (fd >= 0 && fd < maxFd && watched[fd]) {
        queue = flushed(fd, queue);
        if (queue == -1)
            return 0;
    }
    return real<int (*)(int, int)>("tcflush")(fd, queue);
}

int flock(int fd, int operation)
{
    const int result = real<int (*)(int, int)>("flock")(fd, operation);
    if (fd >= 0 && fd < maxFd && watched[fd])
        record("flock %d", fd);
    return result;
}

int tcsetattr(int fd, int when, const termios *settings)
{
    const int result = real<int (*)(int, int, const termios *)>("tcsetattr")(fd, when, settings);
    if (fd >= 0 && fd < maxFd && watched[fd])
        record("settings %d", fd);
    return result;
}

int close(int fd)
{
    if (fd >= 0 && fd < maxFd && watched[fd]) {
        --watched[fd]->opened;
        watched[fd] = nullptr;
        record("close %d", fd);
    }
    return real<int (*)(int)>("close")(fd);
}

} // extern "C"
