// sample-program-send: the window's exchanges from a script.
#include "inputlines.h"
#include "options.h"
#include "rfc2217port.h"
#include "run.h"
#include "serialport.h"
#include "standardstreams.h"
#include "terminationsignals.h"
#include "translators.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // Comes first because a newly opened descriptor takes the lowest free number: with standard
    // output closed, a file or port opened later could become descriptor 1 and receive the
    // replies.
    const ClosedStreams closed = reopenClosedStreams();
    // Before QCoreApplication, which may start threads.
    TerminationSignals stop;
    QCoreApplication app(argc, argv);
    // Set before the command line is read, since the usage, --version and error texts are built
    // from the name and version.
    QCoreApplication::setApplicationName(QStringLiteral("sample-program-send"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SAMPLE_PROGRAM_VERSION));
    const Translators translators(app);

    const CommandLine commandLine = readCommandLine(QCoreApplication::arguments());
    if (!commandLine.options)
        return answer(commandLine, closed);
    const SendOptions &options = *commandLine.options;
    // With --device the naming ignores the number it is asked for and gives the one path.
    SerialPort port(options.devicePath.isEmpty()
                        ? PortNaming([](qint16 n) { return serialDevicePath(n); })
                        : PortNaming([path = options.devicePath](qint16) { return path; }),
                    makeRfc2217Line);
    if (!options.port1.isEmpty())
        port.standFor(1, options.port1);
    if (!options.port2.isEmpty())
        port.standFor(2, options.port2);
    InputLines input(STDIN_FILENO);
    return runExchanges(port, options, input, closed, stop);
}
