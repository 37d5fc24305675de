/*
 * Runs a step's exchange and judges it: a failure is passed on as it is, and only a query that
 * succeeded has its reply compared.
 */
#include "checkstep.h"

#include "runexchange.h"
#include "sendcomm.h"

StepOutcome runStep(SerialPort &port, qint16 portNumber, const CheckStep &step)
{
    ExchangeOutcome exchange = runExchange(port, portNumber, step.command);
    StepOutcome outcome;
    outcome.failure = std::move(exchange.failure);
    if (isQuery(step.command) || outcome.failure)
        outcome.reply = exchange.shown;
    if (!outcome.failure && isQuery(step.command))
        outcome.mismatch = step.expected.mismatch(exchange.shown);
    return outcome;
}
