#pragma once

#include "exchangerecord.h"
#include "porterror.h"
#include "serialport.h"

#include <QString>

#include <optional>

// What one exchange came to, for whoever shows or writes it.
struct ExchangeOutcome
{
    // What the port's recorder kept of it.
    ExchangeRecord record;
    // The text to show: a query's reply, a command as given, or what a failed
    // query had received before its line was lost.
    QString shown;
    std::optional<PortError> failure;
};

// One exchange of `command` with the device on `portNumber`, by SendComm; its
// failure is in the outcome, not thrown. The port is closed on return.
ExchangeOutcome runExchange(SerialPort &port, qint16 portNumber, const QString &command);
