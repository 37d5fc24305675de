#include "run.h"

#include "beat.h"
#include "checkrun.h"
#include "checkwriter.h"
#include "exchangerecord.h"
#include "exitstatus.h"
#include "inputlines.h"
#include "runexchange.h"
#include "sendcomm.h"
#include "serialport.h"
#include "terminationsignals.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopedValueRollback>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sysexits.h>

void tell(const QString &text)
{
    const QByteArray line =
        (QCoreApplication::applicationName() + QLatin1String(": ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

namespace {

// The reply as it came, byte for byte, or as the window shows it, one a line.
QByteArray replyBytes(const QString &reply, bool visible)
{
    return visible ? (visibletext::reply(reply) + QLatin1Char('\n')).toUtf8() : reply.toLatin1();
}

class Exchanges
{
    Q_DECLARE_TR_FUNCTIONS(Exchanges)

public:
    Exchanges(SerialPort &port, const SendOptions &options, const ClosedStreams &closed)
        : m_port(port),
          m_options(options),
          m_closed(closed)
    {}

    // The status to end with now, or EX_OK to go on.
    int send(const QString &command)
    {
        // A plain command runs no event loop: a signal that came during the
        // last one is taken here, before the port opens again.
        QCoreApplication::processEvents();
        const ExchangeOutcome outcome = [&] {
            const QScopedValueRollback underWay(m_underWay, true);
            return runExchange(m_port, m_options.portNumber, command);
        }();
        if (const std::optional<PortError> &failure = outcome.failure) {
            if (m_options.transcript)
                writeOut(transcriptLine(outcome.record).toUtf8(), m_closed);
            // What a query received before its line was lost is its reply.
            else if (!outcome.shown.isEmpty() && m_options.saveCheck.isEmpty())
                writeOut(replyBytes(outcome.shown, m_options.visible), m_closed);
            tell(failure->report());
            return exitStatus(failure->kind());
        }
        if (!m_options.saveCheck.isEmpty()) {
            m_saved << checkLine(command, isQuery(command) ? std::optional(outcome.shown) : std::nullopt);
            return EX_OK;
        }
        QByteArray out;
        if (m_options.transcript)
            out = transcriptLine(outcome.record).toUtf8();
        else if (isQuery(command))
            out = replyBytes(outcome.shown, m_options.visible);
        if (const std::optional<QString> failure = writeOut(out, m_closed)) {
            m_outputLost = true;
            return outputFailed(*failure);
        }
        return EX_OK;
    }

    // Whoever reads the replies has gone: no round can go on.
    bool outputLost() const { return m_outputLost; }
    // With --save-check, each exchange as a check file's line.
    const QStringList &saved() const { return m_saved; }

    // Ends the program as `signal` does, the port closed first. An exchange it
    // cut still gets its transcript line, saying so: the device may have had
    // the command.
    [[noreturn]] void endBy(int signal)
    {
        if (m_underWay && m_options.transcript) {
            const ExchangeRecord &record = m_port.recorder().last();
            // What a query had received by then is its reply.
            if (record.query && record.written() && !record.read) {
                try {
                    m_port.readAll();
                } catch (const PortError &) {
                    // The line was lost: nothing more to read.
                }
            }
            m_port.abandon();
            ExchangeRecord cut = m_port.recorder().last();
            const char *name = sigabbrev_np(signal);
            cut.failure = tr("The program was ended by %1 during the exchange.")
                              .arg(name ? QStringLiteral("SIG%1").arg(QLatin1String(name))
                                        : tr("signal %1").arg(signal));
            cut.failureReason = QString::fromLocal8Bit(strsignal(signal));
            writeOut(transcriptLine(cut).toUtf8(), m_closed);
        }
        m_port.abandon();
        TerminationSignals::endWith(signal);
    }

private:
    SerialPort &m_port;
    const SendOptions &m_options;
    const ClosedStreams &m_closed;
    bool m_outputLost = false;
    bool m_underWay = false; // inside an exchange
    QStringList m_saved;
};

// The commands in rounds on the watch's beat: round n is due `every` x n
// after the first, and a round whose time passed while the last one ran is
// skipped, but for the latest, which starts late.
int runRounds(Exchanges &exchanges, const SendOptions &options)
{
    Beat beat;
    QEventLoop rounds; // signals are taken while it waits
    int status = EX_OK;
    qint64 done = 0;
    const auto round = [&] {
        for (const QString &command : options.commands) {
            const int sent = exchanges.send(command);
            if (sent == EX_OK)
                continue;
            if (!options.keepGoing || exchanges.outputLost())
                return sent;
            if (status == EX_OK)
                status = sent;
        }
        return int(EX_OK);
    };
    QObject::connect(&beat, &Beat::due, &rounds, [&] {
        beat.setBusy(true);
        const int ended = round();
        beat.setBusy(false);
        if (ended != EX_OK)
            status = ended;
        if (ended != EX_OK || (options.count && ++done >= *options.count)) {
            beat.stop();
            rounds.quit();
        }
    });
    beat.start(*options.every);
    rounds.exec();
    QCoreApplication::processEvents();
    return status;
}

} // namespace

std::optional<QString> writeOut(const QByteArray &bytes, const ClosedStreams &closed)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (closed.output)
        return Exchanges::tr("it is closed");
    // A script reading the replies sees each one as its exchange ends. A text
    // longer than the stream's buffer fails in the write, not in the flush.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return std::nullopt;
    // A reader that has gone (a pipe into head) ends the program as SIGPIPE
    // would; the port is closed by then.
    if (errno == EPIPE)
        TerminationSignals::endWith(SIGPIPE);
    return qt_error_string(errno);
}

int outputFailed(const QString &reason)
{
    tell(Exchanges::tr("cannot write to standard output: %1").arg(reason));
    return EX_IOERR;
}

int answer(const CommandLine &commandLine, const ClosedStreams &closed)
{
    std::fputs(commandLine.err.toUtf8().constData(), stderr);
    const std::optional<QString> failure = writeOut(commandLine.out.toUtf8(), closed);
    if (failure)
        return outputFailed(*failure);
    return commandLine.status;
}

int runExchanges(SerialPort &port, const SendOptions &options, InputLines &input, const ClosedStreams &closed,
                 const TerminationSignals &stop)
{
    // Nothing is sent of a run that cannot read all its commands.
    if (closed.input && options.commands.contains(QLatin1String("-"))) {
        tell(Exchanges::tr("cannot read standard input: %1").arg(Exchanges::tr("it is closed")));
        return EX_IOERR;
    }
    // Within a run a port never changes its device unsaid; a new run is the
    // operator's new choice.
    port.setHowToChooseAnew([](qint16 portNumber, const QString &namedNow) {
        if (portNumber < 1)
            return Exchanges::tr("Or name another device with --device.");
        return Exchanges::tr("Or choose another device for it: name one with "
                             "--device, or start a new run, which takes port %1 as "
                             "the system names it then (%2 now).")
            .arg(QString::number(portNumber), namedNow);
    });
    if (!options.check.isEmpty()) {
        // Ctrl+C or a kill during a step must not leave the port's lock behind.
        stop.onSignal(&port, [&port](int signal) {
            port.abandon();
            TerminationSignals::endWith(signal);
        });
        return runCheck(port, options, closed);
    }
    Exchanges exchanges(port, options, closed);
    // Ctrl+C or a kill during an exchange must not leave the port's lock behind.
    stop.onSignal(&port, [&exchanges](int signal) { exchanges.endBy(signal); });
    if (options.every)
        return runRounds(exchanges, options);
    for (const QString &command : options.commands) {
        if (command != QLatin1String("-")) {
            if (const int status = exchanges.send(command))
                return status;
            continue;
        }
        try {
            while (const std::optional<QString> line = input.next()) {
                if (const int status = exchanges.send(*line))
                    return status;
            }
        } catch (const InputLines::TooLong &refusal) {
            tell(refusal.sentence);
            return EX_DATAERR;
        } catch (const InputLines::ReadFailure &failure) {
            tell(Exchanges::tr("cannot read standard input: %1").arg(failure.reason));
            return EX_IOERR;
        }
    }
    // Nor may one that came during the last exchange go unheeded.
    QCoreApplication::processEvents();
    if (!options.saveCheck.isEmpty())
        return writeCheck(options.saveCheck, exchanges.saved(), port.device().label());
    return EX_OK;
}
