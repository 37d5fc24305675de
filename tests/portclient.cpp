// Another program on the same machine, for the tests:
//   portclient hold PATH           opens PATH as a serial port, says "holding",
//                                  and keeps it until its standard input closes
//   portclient send PATH COMMAND   runs one exchange on PATH and prints
//                                  "ok <reply>" or "error <kind> <sentence>"
#include "sendcomm.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("hold")) {
        QSerialPort port(args.at(2));
        if (!port.open(QIODevice::ReadWrite)) {
            std::printf("cannot open: %s\n", qPrintable(port.errorString()));
            return 1;
        }
        std::printf("holding\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("send")) {
        SerialPort port([path = args.at(2)](qint16) { return path; });
        QString comm = args.at(3);
        QString data;
        try {
            SendComm(port, 1, comm, data);
        } catch (const PortError &error) {
            std::printf("error %d %s\n", int(error.kind()), qPrintable(error.sentence()));
            return 0;
        }
        std::printf("ok %s\n", qPrintable(data));
        return 0;
    }
    std::fprintf(stderr, "usage: portclient hold PATH | portclient send PATH COMMAND\n");
    return 2;
}
