/*
 * Runs one exchange and hands back a thrown PortError as part of the result.
 */
#include "runexchange.h"

#include "sendcomm.h"

ExchangeOutcome runExchange(SerialPort &port, qint16 portNumber, const QString &command)
{
    // A query's reply overwrites this copy, not the caller's command.
    QString comm = command;
    ExchangeOutcome outcome;
    try {
        SendComm(port, portNumber, comm, outcome.shown);
    } catch (const PortError &error) {
        outcome.failure = error;
        outcome.shown = error.received();
    }
    outcome.record = port.recorder().last();
    return outcome;
}
