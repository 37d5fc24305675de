#pragma once

#include "porterror.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <variant>

// Why a command cannot go out whole as one command; the exchange throws it as
// a PortError that names the port.
struct CommandRefusal
{
    PortError::Kind kind;
    QString reason;
    QString sentence;

    Q_DECLARE_TR_FUNCTIONS(CommandRefusal)
};

// The line that carries `command`: its bytes, composed (NFC), then CR LF. Or its
// refusal, when it holds a line break, a character outside Latin-1, or is longer
// than the transmit buffer.
std::variant<QByteArray, CommandRefusal> encode(const QString &command);
