#include "checkfile.h"
#include "porttarget.h"
#include "sampleform.h"
#include "standardstreams.h"
#include "terminationsignals.h"
#include "translators.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sysexits.h>
#include <xcb/xcb.h>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

// --help and --version: the status to end with, told when standard output
// cannot take the text (a full disk takes it without a word until the flush).
int answer(const QString &text, const ClosedStreams &closed)
{
    print(stdout, text);
    if (!closed.output && std::fflush(stdout) == 0)
        return EX_OK;
    const QString reason =
        closed.output ? QCoreApplication::translate("main", "it is closed") : qt_error_string(errno);
    print(stderr,
          QCoreApplication::translate("main", "%1: cannot write to standard output: %2\n")
              .arg(QCoreApplication::applicationName(), reason));
    return EX_IOERR;
}

// The display to open the window on: a session's X server or Wayland
// compositor, or a platform plugin named on the command line or in the
// environment. Without one Qt would abort the process.
struct DisplayCheck
{
    bool found = false;
    QString unreachable; // the X display named, when no server answers there
    // Held until Qt has connected: an X server that loses its last client
    // resets, and refuses connections meanwhile.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> asked{nullptr, xcb_disconnect};
};

DisplayCheck findDisplay(int argc, char *argv[])
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x = qgetenv("DISPLAY");
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    }
    if (!platform.isEmpty() ? !platform.startsWith("xcb") : !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {true, {}};
    if (x.isEmpty())
        return {};
    // Qt's X11 plugin aborts the process where no server answers (a DISPLAY
    // left over from ssh or sudo), so the program asks first.
    DisplayCheck check;
    check.asked.reset(xcb_connect(x.constData(), nullptr));
    check.found = xcb_connection_has_error(check.asked.get()) == 0;
    if (!check.found)
        check.unreachable = QString::fromLocal8Bit(x);
    return check;
}

// What --port1 and --port2 made ports 1 and 2 stand for, by port number.
using PortChoices = std::map<qint16, QString>;

// Answers --help and --version, refuses what is not an option of the program,
// a check file with a mistake and a start without a display; the status to
// end with, or none to open the window with `choices`, offering `offered`.
std::optional<int> answerCommandLine(QCoreApplication &app, const DisplayCheck &display,
                                     const ClosedStreams &closed, PortChoices &choices, QString &checkPath,
                                     std::vector<CheckStep> &offered)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main",
        "Opens a window in which to send command lines to a device on a serial port and "
        "read its answers. sample-program-send does the same from a script."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const std::map<qint16, QCommandLineOption> portOptions{
        {1,
         QCommandLineOption(QStringLiteral("port1"),
                            QCoreApplication::translate("main",
                                                        "Serial Port 1 is WHAT: a device path or "
                                                        "rfc2217://HOST:PORT."),
                            QStringLiteral("WHAT"))},
        {2,
         QCommandLineOption(QStringLiteral("port2"),
                            QCoreApplication::translate("main",
                                                        "Serial Port 2 is WHAT: a device path or "
                                                        "rfc2217://HOST:PORT."),
                            QStringLiteral("WHAT"))},
    };
    for (const auto &[number, option] : portOptions)
        parser.addOption(option);
    const QCommandLineOption commands(
        QStringLiteral("commands"),
        QCoreApplication::translate("main",
                                    "The device's check FILE: its commands, with their descriptions, are "
                                    "offered as one types in the entry, and the check window opens with it."),
        QStringLiteral("FILE"));
    parser.addOption(commands);
    const QString name = QCoreApplication::applicationName();

    const bool parsed = parser.parse(QCoreApplication::arguments());
    QString error = parsed ? QString() : parser.errorText();
    if (parsed && !parser.positionalArguments().isEmpty()) {
        error = QCoreApplication::translate("main", "No arguments are taken, only options: \"%1\".")
                    .arg(parser.positionalArguments().first());
    }
    for (const auto &[number, option] : portOptions) {
        if (!error.isEmpty() || !parser.isSet(option))
            continue;
        QString refused;
        if (const std::optional<QString> target = portTarget(parser.value(option), refused))
            choices[number] = *target;
        else
            error = QStringLiteral("--%1: %2").arg(option.names().constFirst(), refused);
    }
    if (!error.isEmpty()) {
        // The usage line alone: the options are one --help away.
        const QString usage = parser.helpText().section(QLatin1Char('\n'), 0, 0);
        print(stderr,
              QStringLiteral("%1: %2\n%3\n").arg(name, error, usage)
                  + QCoreApplication::translate("main", "Try \"%1 --help\" for more.\n").arg(name));
        return EX_USAGE;
    }
    if (parser.isSet(commands) && !parser.isSet(help) && !parser.isSet(version)) {
        const CheckFile file = CheckFile::read(parser.value(commands));
        if (!file.errors.empty()) {
            print(stderr, file.errorReport(parser.value(commands)));
            return file.errors.front().line == 0 ? EX_NOINPUT : EX_DATAERR;
        }
        checkPath = parser.value(commands);
        offered = file.steps;
    }
    // Qt's own options too, as Qt lists them; it exits when done.
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(app);
    if (parser.isSet(help))
        return answer(parser.helpText(), closed);
    if (parser.isSet(version))
        return answer(QStringLiteral("%1 %2\n").arg(name, QCoreApplication::applicationVersion()), closed);
    if (!display.unreachable.isEmpty()) {
        print(stderr,
              QCoreApplication::translate("main",
                                          "%1: the display %2 cannot be reached: no X server answers "
                                          "there, or it refused this program.\n")
                  .arg(name, display.unreachable));
        return 1;
    }
    if (!display.found) {
        print(stderr,
              QCoreApplication::translate("main",
                                          "%1: no display to open the window on: "
                                          "neither DISPLAY nor WAYLAND_DISPLAY is set.\n")
                  .arg(name));
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    const ClosedStreams closed = reopenClosedStreams();
    // Before QApplication, which starts threads.
    TerminationSignals stop;
    // --help and --version need no display: without one, a plain application
    // answers them. QApplication takes Qt's own options (-platform, ...) out of
    // the arguments before they are read.
    DisplayCheck display = findDisplay(argc, argv);
    const std::unique_ptr<QCoreApplication> app = display.found
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    display.asked.reset();
    QCoreApplication::setApplicationName(QStringLiteral("sample-program"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SAMPLE_PROGRAM_VERSION));
    const Translators translators(*app);
    PortChoices choices;
    QString checkPath;
    std::vector<CheckStep> offered;
    if (const std::optional<int> status =
            answerCommandLine(*app, display, closed, choices, checkPath, offered))
        return *status;

    // Wayland compositors match the window to sample-program.desktop (and so to
    // its icon) by this name, whatever the executable is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("sample-program"));
    SampleForm form;
    for (const auto &[number, what] : choices)
        form.standFor(number, what);
    if (!checkPath.isEmpty())
        form.useCheckFile(checkPath, offered);
    // A logout or Ctrl+C during an exchange must not leave the port's lock behind.
    stop.onSignal(&form, [&form](int signal) {
        form.abandonExchange();
        TerminationSignals::endWith(signal);
    });
    form.show();
    return QCoreApplication::exec();
}
