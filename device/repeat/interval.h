#pragma once

#include <chrono>

// How often a watch may repeat, in the window and with --every alike. No
// shorter than a query's exchange can take. At most a day: scripts already
// sample that rarely, and the window gains nothing from a tighter bound.
namespace repeatinterval {

inline constexpr std::chrono::milliseconds shortest{200};
inline constexpr std::chrono::seconds longest{86'400};

} // namespace repeatinterval
