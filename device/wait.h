#pragma once

#include <chrono>

// Returns once `wt` seconds have passed, handling the window's events meanwhile.
// A `wt` of 0 (or less) returns at once without handling any event.
void Wait(const float &wt);

// Handles the pending events, then sleeps in the event loop until the next event
// arrives or `limit` has passed, whichever comes first.
void processEventsFor(std::chrono::nanoseconds limit);
