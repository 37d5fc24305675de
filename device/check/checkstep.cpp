#include "checkstep.h"

#include "sendcomm.h"

StepOutcome runStep(SerialPort &port, qint16 portNumber, const CheckStep &step)
{
    StepOutcome outcome;
    QString comm = step.command;
    QString data;
    try {
        SendComm(port, portNumber, comm, data);
    } catch (const PortError &error) {
        outcome.failure = error;
        return outcome;
    }
    if (isQuery(step.command)) {
        outcome.reply = data;
        outcome.mismatch = step.expected.mismatch(data);
    }
    return outcome;
}
