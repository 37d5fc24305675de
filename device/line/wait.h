#pragma once

#include <chrono>

// Returns once `wt` seconds have passed, handling the window's events meanwhile.
// A `wt` of 0 (or less) returns at once without handling any event.
void Wait(const float &wt);

// Handles the pending events and sleeps until more arrive, for at most `limit`
// (a little less, near the end of it). Callers loop on their own clock.
void processEventsFor(std::chrono::nanoseconds limit);
