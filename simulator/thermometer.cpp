/*
 * Builds a responder that plays a thermometer over a line protocol, working out the temperature
 * from the clock whenever a line needs it, so no timer runs. The returned lambda carries its own
 * state between lines: the curve's start, its setpoint, when it began and until when to stay
 * silent. Commands are tried in turn, and a line that matches none gets an error reply.
 */
#include "thermometer.h"

#include <cmath>

namespace {

using Reply = SimulatedDevice::Reply;

// At the line's own speed, as a real device answers.
Reply answer(const QByteArray &text)
{
    return Reply(text + "\r\n").pacedAt9600();
}

} // namespace

SimulatedDevice::Responder thermometer(double start, std::chrono::milliseconds settling)
{
    struct State
    {
        double from;
        double setpoint;
        SimulatedDevice::Clock::time_point since = SimulatedDevice::Clock::now();
        SimulatedDevice::Clock::time_point silentUntil{};
    };
    return [state = State{start, start}, settling](const QByteArray &line) mutable {
        // The gap to the setpoint decays exponentially: from 20 towards 30 with a settling of 8 s,
        // 8 s give 30 - 10 * 0.368 = 26.32.
        const auto temperature = [&state, settling] {
            const std::chrono::duration<double> passed = SimulatedDevice::Clock::now() - state.since;
            const std::chrono::duration<double> tau = settling;
            return state.setpoint + (state.from - state.setpoint) * std::exp(-passed / tau);
        };
        // Comes before all commands, so a line received during the silence is dropped, not
        // answered later.
        if (SimulatedDevice::Clock::now() < state.silentUntil)
            return Reply();
        if (line == "I:")
            return answer("THERMO-1 v1.0");
        if (line == "Q:TEMP")
            return answer(QByteArray::number(temperature(), 'f', 2) + " C");
        if (line == "Q:SET")
            return answer(QByteArray::number(state.setpoint, 'f', 1) + " C");
        if (line == "?:")
            return answer("I: Q:TEMP Q:SET SET n PAUSE n");
        if (line.startsWith("SET ")) {
            bool ok = false;
            const double setpoint = line.mid(4).toDouble(&ok);
            if (!ok || !std::isfinite(setpoint))
                return answer("ERR bad number");
            // temperature() still reads the old state here, so the new curve starts at the present
            // temperature without a jump.
            state = State{temperature(), setpoint};
            return answer("OK");
        }
        if (line.startsWith("PAUSE ")) {
            bool ok = false;
            const double seconds = line.mid(6).toDouble(&ok);
            // Negated so that NaN is refused too.
            if (!ok || !(seconds > 0 && seconds <= 60))
                return answer("ERR bad number");
            state.silentUntil = SimulatedDevice::Clock::now()
                + std::chrono::duration_cast<SimulatedDevice::Clock::duration>(
                                    std::chrono::duration<double>(seconds));
            return answer("OK");
        }
        return answer(line.startsWith("Q:") || line.startsWith("I:") || line.startsWith("?:")
                          ? QByteArray("ERR unknown query")
                          : QByteArray("ERR unknown command"));
    };
}
