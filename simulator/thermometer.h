#pragma once

#include "simulateddevice.h"

// A thermometer whose temperature settles towards its setpoint, as a heated
// bath does: after "SET n" it closes on n with a time constant of `settling`.
// "Q:TEMP" answers "23.41 C", "Q:SET" the setpoint, "I:" its name; after
// "PAUSE n" it answers nothing for n seconds (at most 60), as a device busy
// with a self-test.
SimulatedDevice::Responder thermometer(double start = 20.0,
                                       std::chrono::milliseconds settling = std::chrono::seconds(8));
