// The program's window and event loop with their termination signals wired as
// main.cpp wires them, both ports on the line at PATH:
//   signalledwindow PATH COMMAND SIGNAL
// sends COMMAND from the window and, as the first event of its exchange, sends
// itself SIGNAL (TERM, INT or HUP) as another process would. Says its process
// number first, and whether the port's lock file was there at that moment.
#include "commandentry.h"
#include "lockfile.h"
#include "sampleform.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    TerminationSignals stop;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString path = args.at(1);
    const int signal = args.at(3) == QLatin1String("TERM") ? SIGTERM
        : args.at(3) == QLatin1String("INT")               ? SIGINT
                                                           : SIGHUP;
    std::printf("pid %lld\n", qint64(::getpid()));
    std::fflush(stdout);
    SampleForm form([path](qint16) { return path; });
    stop.onSignal(&form, [&form](int received) {
        form.abandonExchange();
        TerminationSignals::endWith(received);
    });
    form.show();

    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(0, &form, [&] {
            std::printf("lock file %s\n", QFile::exists(lockFileOf(path).path) ? "present" : "missing");
            std::fflush(stdout);
            ::kill(::getpid(), signal);
        });
        form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"))->setText(args.at(2));
        form.findChild<QPushButton *>(QStringLiteral("SendCommand"))->click();
        std::printf("the exchange ended\n");
    });
    return app.exec();
}
