#include "run.h"

#include "exchangerecord.h"
#include "exitstatus.h"
#include "inputlines.h"
#include "sendcomm.h"
#include "serialport.h"
#include "visibletext.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

#include <sysexits.h>

namespace {

void tell(const QString &text)
{
    const QByteArray line =
        (QCoreApplication::applicationName() + QLatin1String(": ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

bool writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // A script reading the replies sees each one as its exchange ends.
    return std::fflush(stdout) == 0;
}

// The reply as it came, byte for byte, or as the window shows it, one a line.
bool writeReply(const QString &reply, bool visible)
{
    return writeOut(visible ? (visibletext::reply(reply) + QLatin1Char('\n')).toUtf8() : reply.toLatin1());
}

class Exchanges
{
    Q_DECLARE_TR_FUNCTIONS(Exchanges)

public:
    Exchanges(SerialPort &port, const SendOptions &options) : m_port(port), m_options(options) {}

    // The status to end with now, or EX_OK to go on.
    int send(const QString &command)
    {
        // A plain command runs no event loop: a signal that came during the
        // last one is taken here, before the port opens again.
        QCoreApplication::processEvents();
        QString comm = command;
        QString data;
        try {
            SendComm(m_port, m_options.portNumber, comm, data);
        } catch (const PortError &error) {
            if (m_options.transcript)
                writeOut(transcriptLine(m_port.recorder().last()).toUtf8());
            // What a query received before its line was lost is its reply.
            else if (!error.received().isEmpty())
                writeReply(error.received(), m_options.visible);
            tell(error.report());
            return exitStatus(error.kind());
        }
        const bool written = m_options.transcript
            ? writeOut(transcriptLine(m_port.recorder().last()).toUtf8())
            : !isQuery(command) || writeReply(data, m_options.visible);
        if (!written) {
            tell(tr("cannot write to standard output: %1").arg(qt_error_string(errno)));
            return EX_IOERR;
        }
        return EX_OK;
    }

private:
    SerialPort &m_port;
    const SendOptions &m_options;
};

} // namespace

int runExchanges(SerialPort &port, const SendOptions &options, InputLines &input)
{
    Exchanges exchanges(port, options);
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
        } catch (const InputLines::ReadFailure &failure) {
            tell(Exchanges::tr("cannot read standard input: %1").arg(failure.reason));
            return EX_IOERR;
        }
    }
    // Nor may one that came during the last exchange go unheeded.
    QCoreApplication::processEvents();
    return EX_OK;
}
