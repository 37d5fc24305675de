// Another program on the same machine, for the tests:
//   portclient hold PATH [qt|flock|exclusive]
//                      keeps PATH until its standard input closes, held as Qt
//                      SerialPort holds it (lock file and exclusive mode, the
//                      default), with flock alone, or in exclusive mode alone;
//                      says "holding <pid>" once it has it
//   portclient send PATH COMMAND
//                      runs one exchange on PATH and prints "ok <reply>" or
//                      "error <kind> <what the operator is told>"
#include "runexchange.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int hold(const QString &path, const QString &how)
{
    std::unique_ptr<QSerialPort> port;
    int fd = -1;
    if (how == QLatin1String("qt")) {
        port = std::make_unique<QSerialPort>(path);
        if (!port->open(QIODevice::ReadWrite)) {
            std::printf("cannot open: %s\n", qPrintable(port->errorString()));
            return 1;
        }
    } else {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const bool held = fd != -1
            && (how == QLatin1String("flock") ? ::flock(fd, LOCK_EX | LOCK_NB) : ::ioctl(fd, TIOCEXCL)) == 0;
        if (!held) {
            std::printf("cannot hold: %s\n", qPrintable(qt_error_string()));
            return 1;
        }
    }
    std::printf("holding %lld\n", qint64(::getpid()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    if (fd != -1)
        ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if ((args.size() == 3 || args.size() == 4) && args.at(1) == QLatin1String("hold"))
        return hold(args.at(2), args.value(3, QStringLiteral("qt")));
    if (args.size() == 4 && args.at(1) == QLatin1String("send")) {
        SerialPort port([path = args.at(2)](qint16) { return path; });
        const ExchangeOutcome outcome = runExchange(port, 1, args.at(3));
        if (const std::optional<PortError> &failure = outcome.failure) {
            std::printf("error %d %s\n", int(failure->kind()), qPrintable(failure->report()));
            return 0;
        }
        std::printf("ok %s\n", qPrintable(outcome.shown));
        return 0;
    }
    std::fprintf(stderr, "usage: portclient hold PATH [qt|flock|exclusive] | portclient send PATH COMMAND\n");
    return 2;
}
