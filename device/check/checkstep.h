#pragma once

#include "checkfile.h"
#include "porterror.h"
#include "serialport.h"

#include <optional>

// How one step of a check went: its exchange failed, or its reply is or is
// not what the step expects.
struct StepOutcome
{
    // A query's reply as it came, or what a failed one had received; empty
    // for a command.
    QString reply;
    std::optional<QString> mismatch;
    std::optional<PortError> failure;

    bool holds() const { return !mismatch && !failure; }
};

// The step's command as one ordinary exchange on port `portNumber`, every rule
// of an exchange kept (the port is closed again before this returns).
StepOutcome runStep(SerialPort &port, qint16 portNumber, const CheckStep &step);
