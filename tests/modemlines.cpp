// Preloaded into a test program (LD_PRELOAD), it gives pseudo-terminals the
// modem lines of a real UART, which a pseudo-terminal lacks, and records what
// the program does with them.
//   MODEMLINES_PATHS  the paths that get modem lines, separated by ':'
//   MODEMLINES_LOG    where each event is appended, one line each:
//     open <fd> DTR=1 RTS=1            raised, as Linux raises them on an open
//     lines <fd> DTR=<0|1> RTS=<0|1>   after each TIOCMBIS, TIOCMBIC or TIOCMSET
//     write <fd> <n> DTR=<0|1> RTS=<0|1> speed=<baud> csize=<5..8> parenb=<0|1>
//           cstopb=<0|1> crtscts=<0|1>  the line as the bytes leave
//     close <fd>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int maxFd = 4096;
int lines[maxFd];     // TIOCM_* bits of a watched descriptor
bool watched[maxFd];

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool isWatchedPath(const char *path)
{
    const char *paths = std::getenv("MODEMLINES_PATHS");
    if (!paths || !path)
        return false;
    const std::string all = std::string(":") + paths + ":";
    return all.find(std::string(":") + path + ":") != std::string::npos;
}

void record(const char *format, ...)
{
    const char *log = std::getenv("MODEMLINES_LOG");
    if (!log)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n <= 0)
        return;
    line[n] = '\n';
    static auto realOpen = real<int (*)(const char *, int, ...)>("open");
    static auto realWrite = real<ssize_t (*)(int, const void *, size_t)>("write");
    const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd == -1)
        return;
    static auto realClose = real<int (*)(int)>("close");
    realWrite(fd, line, size_t(n + 1));
    realClose(fd);
}

int opened(int fd, const char *path)
{
    if (fd >= 0 && fd < maxFd && isWatchedPath(path)) {
        watched[fd] = true;
        lines[fd] = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;
        record("open %d DTR=1 RTS=1", fd);
    }
    return fd;
}

mode_t modeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

int bit(int fd, int line)
{
    return (lines[fd] & line) ? 1 : 0;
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

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (fd >= 0 && fd < maxFd && watched[fd]
        && (request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET)) {
        int *value = static_cast<int *>(argument);
        if (request == TIOCMGET) {
            *value = lines[fd];
            return 0;
        }
        if (request == TIOCMBIS)
            lines[fd] |= *value;
        else if (request == TIOCMBIC)
            lines[fd] &= ~*value;
        else
            lines[fd] = *value;
        record("lines %d DTR=%d RTS=%d", fd, bit(fd, TIOCM_DTR), bit(fd, TIOCM_RTS));
        return 0;
    }
    return real<int (*)(int, unsigned long, ...)>("ioctl")(fd, request, argument);
}

ssize_t write(int fd, const void *bytes, size_t count)
{
    if (fd >= 0 && fd < maxFd && watched[fd]) {
        termios line{};
        ::tcgetattr(fd, &line);
        const speed_t speed = ::cfgetospeed(&line);
        const int csize = (line.c_cflag & CSIZE) == CS8 ? 8 : (line.c_cflag & CSIZE) == CS7 ? 7
                        : (line.c_cflag & CSIZE) == CS6 ? 6 : 5;
        record("write %d %zu DTR=%d RTS=%d speed=%d csize=%d parenb=%d cstopb=%d crtscts=%d", fd,
               count, bit(fd, TIOCM_DTR), bit(fd, TIOCM_RTS), speed == B9600 ? 9600 : int(speed),
               csize, (line.c_cflag & PARENB) ? 1 : 0, (line.c_cflag & CSTOPB) ? 1 : 0,
               (line.c_cflag & CRTSCTS) ? 1 : 0);
    }
    return real<ssize_t (*)(int, const void *, size_t)>("write")(fd, bytes, count);
}

int close(int fd)
{
    if (fd >= 0 && fd < maxFd && watched[fd]) {
        watched[fd] = false;
        record("close %d", fd);
    }
    return real<int (*)(int)>("close")(fd);
}

} // extern "C"
