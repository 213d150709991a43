#pragma once
// The current time in whole seconds, with a seam that tests can set.
#include <cstdint>
#include <functional>

namespace kest::platform {

// Seconds since 1970-01-01 UTC; also stored through out when it is not null.
std::int64_t _time64(std::int64_t* out);

// Replaces the clock behind _time64; an empty function restores the system clock.
void set_clock(std::function<std::int64_t()> clock);

} // namespace kest::platform
