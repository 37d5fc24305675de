#pragma once

#include "exchangerecorder.h"
#include "line.h"
#include "portnaming.h"

#include <functional>
#include <memory>

// Makes the line of one exchange on a network port: the RFC 2217 client, which
// the window programs load from a module of its own when a network port is
// first used, so that their start-up does not load Qt Network.
using NetworkLine = std::function<std::unique_ptr<Line>(qint16 portNumber, const PortDevice &device,
                                                        ExchangeRecorder &recorder)>;

// The module's one entry point; the caller owns the line it makes.
extern "C" using MakeNetworkLine =
    Line * (qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder);
constexpr char makeNetworkLineName[] = "makeNetworkLine";
