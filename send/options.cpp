/*
 * Turns the argument list into either a SendOptions to run with or a status and a text to end
 * with. readCommandLine declares the options, parses, answers help and version, then checks values
 * and combinations one after another; the first mistake found returns through usageError, so later
 * checks may rely on the earlier ones. dashedCommand and shellQuoted serve a single error, a
 * command beginning with a dash taken for options, and build a corrected command line to paste.
 */
#include "options.h"

#include "exitstatus.h"
#include "interval.h"
#include "portprofile.h"
#include "porttarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>
#include <optional>

#include <sysexits.h>

namespace {

// The empty options tell the caller to end with the status. The message goes in the last member,
// while help and version fill the one before it.
CommandLine usageError(const QCommandLineParser &parser, const QString &error)
{
    const QString name = QCoreApplication::applicationName();
    // The usage line alone: the options are one --help away.
    const QString usage = parser.helpText().section(QLatin1Char('\n'), 0, 0);
    return {std::nullopt,
            EX_USAGE,
            {},
            QStringLiteral("%1: %2\n%3\n").arg(name, error, usage)
                + CommandLine::tr("Try \"%1 --help\" for more.\n").arg(name)};
}

// A word as a POSIX shell takes it literally.
QString shellQuoted(const QString &word)
{
    // Compiled once, on the first call. The + asks for at least one character, so an empty word
    // does not match and comes out as '' instead of vanishing from the command line. A word such
    // as *IDN? is quoted too, because the shell could expand * and ? to file names.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // Nothing can be escaped inside single quotes, so each quote in the word closes the quoting,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'. The copy is needed because
    // replace() changes the string it is called on.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QLatin1String("'\\''"))
        + QLatin1Char('\'');
}

// Qt reads "-10" as the options -1 and -0: where the first option it did not
// know came from a word with one dash, that word was meant as a command. Says
// so, with the command line that sends it.
std::optional<QString> dashedCommand(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Judges by the first unknown name alone. A name longer than one character came from a word
    // with two dashes, a mistyped long option, and keeps Qt's own message.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty() || unknown.first().size() != 1)
        return std::nullopt;
    // Starts at 1 to pass over the program's name and stops at "--", after which words are
    // commands already.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString &word = arguments.at(i);
        // For "-10" the first unknown name is "1", which the word holds after its dash, so this is
        // the word to blame.
        if (word.startsWith(QLatin1Char('-')) && !word.startsWith(QLatin1String("--"))
            && word.mid(1).contains(unknown.first())) {
            // Puts "--" right before the blamed word and keeps the order of the rest. With --port
            // 1 -10 the word is at i = 3, mid(1, 2) gives "--port 1", and the result is:
            // sample-program-send --port 1 -- -10.
            QStringList fixed{QCoreApplication::applicationName()};
            for (const QString &argument : arguments.mid(1, i - 1))
                fixed << shellQuoted(argument);
            fixed << QStringLiteral("--");
            for (const QString &argument : arguments.mid(i))
                fixed << shellQuoted(argument);
            return CommandLine::tr("\"%1\" is not an option. A COMMAND that begins with a dash needs -- "
                                   "before it: %2")
                .arg(word, fixed.join(QLatin1Char(' ')));
        }
    }
    // No word fits, so the caller falls back on the parser's error text.
    return std::nullopt;
}

} // namespace

// Writes nothing and does not exit: what to print and the status go back in the CommandLine. The
// order of the checks decides which of several mistakes is told.
CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        CommandLine::tr(
            "Sends each COMMAND to the device on a serial port, one exchange each, as the window "
            "sample-program does: the port is opened (%1), the command is written with CR LF, and "
            "the port is closed again. A command beginning with ?:, I: or Q: is a query: after 0.1 s "
            "its reply is written to standard output, byte for byte. A COMMAND \"-\" reads commands "
            "from standard input, one a line. A refused command or a failed exchange is told on "
            "standard error, and no later command is sent.")
            .arg(PortProfile::lineSettings()));
    // Everything after the first COMMAND is a command, even when it begins with a dash.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  CommandLine::tr("Serial port N: /dev/comN when that exists, else "
                                                  "/dev/ttyS(N-1). The default is 2, as the window starts."),
                                  QStringLiteral("N"));
    const QCommandLineOption device(
        QStringLiteral("device"),
        CommandLine::tr("The serial device at PATH, or the network port rfc2217://HOST:PORT, instead of a "
                        "port by number."),
        QStringLiteral("PATH"));
    const QCommandLineOption port1(
        QStringLiteral("port1"),
        CommandLine::tr("Serial port 1 is WHAT: a device path or rfc2217://HOST:PORT."),
        QStringLiteral("WHAT"));
    const QCommandLineOption port2(
        QStringLiteral("port2"),
        CommandLine::tr("Serial port 2 is WHAT: a device path or rfc2217://HOST:PORT."),
        QStringLiteral("WHAT"));
    const QCommandLineOption visible(QStringLiteral("visible"),
                                     CommandLine::tr("Write each reply as the window shows it, every byte "
                                                     "visible, followed by a newline."));
    const QCommandLineOption transcript(
        QStringLiteral("transcript"),
        CommandLine::tr("Write, instead of the replies, one line for every exchange, "
                        "as the window's transcript keeps it: the time, the port, the "
                        "device, the bytes sent and received (each byte that is not "
                        "printable Latin-1 as its code, <0D>) and the reply's timing, "
                        "apart by tabs."));
    // The limits in this text are the constants the value is checked against further down, so help
    // and check cannot drift apart.
    const QCommandLineOption every(
        QStringLiteral("every"),
        CommandLine::tr("Send the commands again every SECONDS (%1 to %2), on a steady beat: "
                        "round N starts N x SECONDS after the first, and a round missed while the "
                        "last one ran is skipped. Until a signal ends it, or --count rounds.")
            .arg(QString::number(std::chrono::duration<double>(repeatinterval::shortest).count()),
                 QString::number(std::chrono::duration<double>(repeatinterval::longest).count())),
        QStringLiteral("SECONDS"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   CommandLine::tr("With --every: N rounds, then end."), QStringLiteral("N"));
    const QCommandLineOption keepGoing(
        QStringLiteral("keep-going"),
        CommandLine::tr("With --every or --check: a failed exchange is told, and the rounds or steps go on; "
                        "the status is the first failure's."));
    const QCommandLineOption check(
        QStringLiteral("check"),
        CommandLine::tr("Run the check FILE instead of COMMANDs: each of its commands one exchange, each "
                        "reply held against what the file expects, the outcome written as TAP. The status "
                        "is 0 when every step holds, 1 when a reply differs."),
        QStringLiteral("FILE"));
    const QCommandLineOption saveCheck(
        QStringLiteral("save-check"),
        CommandLine::tr("Send the COMMANDs and write them to the check FILE, each query expecting the reply "
                        "it got; nothing is written when an exchange fails."),
        QStringLiteral("FILE"));
    parser.addOptions(
        {port, device, port1, port2, visible, transcript, every, count, keepGoing, check, saveCheck});
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 CommandLine::tr("A command line, without its line end; \"-\" for the lines "
                                                 "of standard input. Begin the first with -- when it begins "
                                                 "with a dash."),
                                 QStringLiteral("COMMAND..."));

    // parse() and not process(), which would print the error or help itself and exit, without the
    // exit status table or the hint about dashes. An unknown option is refused here even when
    // --help stands beside it.
    if (!parser.parse(arguments))
        return usageError(parser, dashedCommand(parser, arguments).value_or(parser.errorText()));
    // A plain application has no Qt options worth listing: --help-all is --help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return {std::nullopt, EX_OK, parser.helpText() + QLatin1Char('\n') + exitStatusTable(), {}};
    // Like help, answered before values are checked, so --version works next to a bad --port.
    if (parser.isSet(version)) {
        return {std::nullopt,
                EX_OK,
                QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                              QCoreApplication::applicationVersion()),
                {}};
    }

    SendOptions options;
    if (parser.isSet(port) && parser.isSet(device)) {
        return usageError(parser, CommandLine::tr("--port and --device cannot be given together."));
    }
    if (parser.isSet(port)) {
        // toInt() clears the flag for text that is no number or does not fit an int. The range is
        // checked on the int, before the narrowing to qint16: 40000 parses well but is above 32767
        // and is refused instead of wrapping to a negative port.
        bool number = false;
        const int n = parser.value(port).toInt(&number);
        const int highest = std::numeric_limits<qint16>::max();
        if (!number || n < 1 || n > highest) {
            return usageError(parser,
                              CommandLine::tr("--port takes a port number from 1 to %1, not \"%2\".")
                                  .arg(QString::number(highest), parser.value(port)));
        }
        options.portNumber = qint16(n);
    }
    if (parser.isSet(device)) {
        QString error;
        const std::optional<QString> target = portTarget(parser.value(device), error);
        if (!target)
            return usageError(parser, QStringLiteral("--device: %1").arg(error));
        // Numbers given with --port start at 1, so 0 cannot be mistaken for one of them. The path
        // is what main goes by when it names the port.
        options.portNumber = 0;
        options.devicePath = *target;
    }
    // Pairs of pointers, so that one loop reads each option and writes straight into the matching
    // member of options. An option not given leaves its member as it was, and main skips an empty
    // one.
    for (const auto &[option, what] :
         {std::pair{&port1, &options.port1}, std::pair{&port2, &options.port2}}) {
        if (!parser.isSet(*option))
            continue;
        QString error;
        const std::optional<QString> target = portTarget(parser.value(*option), error);
        if (!target)
            return usageError(parser, QStringLiteral("--%1: %2").arg(option->names().constFirst(), error));
        *what = *target;
    }
    if (parser.isSet(visible) && parser.isSet(transcript)) {
        return usageError(parser, CommandLine::tr("--visible and --transcript cannot be given together."));
    }
    options.visible = parser.isSet(visible);
    options.transcript = parser.isSet(transcript);
    // Taken as typed, with "-" still among them; a check further down looks for it when --every is
    // given.
    options.commands = parser.positionalArguments();
    options.check = parser.value(check);
    options.saveCheck = parser.value(saveCheck);
    if (parser.isSet(check) || parser.isSet(saveCheck)) {
        if (parser.isSet(check) && parser.isSet(saveCheck))
            return usageError(parser, CommandLine::tr("--check and --save-check cannot be given together."));
        // --count and --keep-going are missing here because the chain on --every below deals with
        // them: --count is refused without --every, and --keep-going is allowed with --check but
        // not with --save-check.
        if (parser.isSet(visible) || parser.isSet(transcript) || parser.isSet(every)) {
            return usageError(parser,
                              CommandLine::tr("--check and --save-check write their own output: "
                                              "--visible, --transcript and --every do not go with them."));
        }
        // Applies to --check alone: --save-check records the COMMANDs and so needs them, which the
        // next test sees to.
        if (parser.isSet(check) && !options.commands.isEmpty()) {
            return usageError(parser,
                              CommandLine::tr("--check takes its commands from its FILE, not \"%1\".")
                                  .arg(options.commands.constFirst()));
        }
    }
    if (options.commands.isEmpty() && !parser.isSet(check))
        return usageError(parser, CommandLine::tr("No COMMAND given."));
    // One chain, because --every is what gives --count a meaning and, unless there is a --check,
    // --keep-going too. Each of those branches is reached when --every is absent.
    if (parser.isSet(every)) {
        bool number = false;
        const double seconds = parser.value(every).toDouble(&number);
        const std::chrono::duration<double> shortest = repeatinterval::shortest;
        const std::chrono::duration<double> longest = repeatinterval::longest;
        if (!number || !(seconds >= shortest.count() && seconds <= longest.count())) {
            return usageError(parser,
                              CommandLine::tr("--every takes seconds from %1 to %2, not \"%3\".")
                                  .arg(QString::number(shortest.count()), QString::number(longest.count()),
                                       parser.value(every)));
        }
        // Standard input is used up after one reading, so a second round would have nothing to
        // send.
        if (options.commands.contains(QStringLiteral("-")))
            return usageError(parser, CommandLine::tr("--every cannot repeat standard input (\"-\")."));
        // Rounded and not cut off, since decimal fractions are seldom exact in binary: 1.005 *
        // 1000 comes out just under 1005, and truncation would make it 1004 ms.
        options.every = std::chrono::milliseconds(qRound64(seconds * 1000));
    } else if (parser.isSet(count)) {
        return usageError(parser, CommandLine::tr("--count goes with --every."));
    } else if (parser.isSet(keepGoing) && !parser.isSet(check)) {
        return usageError(parser, CommandLine::tr("--keep-going goes with --every or --check."));
    }
    // --every is certain to be set by now, as the chain above has returned otherwise. Zero, a
    // negative number, text and a number too large for 64 bits are all refused, so a count that
    // gets through is at least one round.
    if (parser.isSet(count)) {
        bool number = false;
        const qint64 n = parser.value(count).toLongLong(&number);
        if (!number || n < 1)
            return usageError(
                parser,
                CommandLine::tr("--count takes a number from 1 up, not \"%1\".").arg(parser.value(count)));
        options.count = n;
    }
    options.keepGoing = parser.isSet(keepGoing);
    // With options present, main goes on to the exchanges and does not look at the status or the
    // texts.
    return {options, EX_OK, {}, {}};
}
