/*
 * Takes one command through a port: encode, open, write, a pause and read for a query, then close.
 * The recorder begins before encoding, so a refused command is recorded too. A PortError is
 * rethrown once recorded.
 */
#include "sendcomm.h"

#include "wait.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace {
constexpr std::array<QLatin1StringView, 3> queryPrefixes{QLatin1StringView("?:"), QLatin1StringView("I:"),
                                                         QLatin1StringView("Q:")};
constexpr float replyPause = 0.1f;
} // namespace

bool isQuery(const QString &comm)
{
    const QStringView head = QStringView(comm).left(2);
    return std::any_of(queryPrefixes.begin(), queryPrefixes.end(),
                       [head](QLatin1StringView prefix) { return head == prefix; });
}

void SendComm(SerialPort &port, const qint16 &comno, QString &comm, QString &data)
{
    data.clear();
    port.setPortNumber(comno);
    const bool query = isQuery(comm);
    port.recorder().begin(comno, port.device(), comm, query);
    try {
        // Refused before the open: a command that cannot go out whole sends nothing.
        const std::variant<QByteArray, CommandRefusal> line = encode(comm);
        if (const auto *refusal = std::get_if<CommandRefusal>(&line))
            throw port.refused(*refusal);
        port.open();
        // Unwinding runs this before the catch below, so bytes a local line reports as held back
        // reach the recorder before finish.
        const auto closeOnFailure = qScopeGuard([&port] { port.abandon(); });
        port.write(std::get<QByteArray>(line));
        if (query) {
            Wait(replyPause);
            comm = port.readAll();
        }
        port.close();
    } catch (const PortError &error) {
        port.recorder().finish(&error);
        throw;
    }
    port.recorder().finish();
    // Reached only on success: a failed exchange leaves data empty from the clear above.
    data = comm;
}
