/*
 * Returns the current time in seconds from a replaceable clock; an empty override falls back to
 * std::time.
 */
#include "platform/clock.h"

#include <ctime>
#include <utility>

namespace kest::platform {

namespace {

std::function<std::int64_t()>& clock_override() {
    // Function-local, so it is built on first use whatever the order of static initialisation.
    static std::function<std::int64_t()> clock;
    return clock;
}

} // namespace

std::int64_t _time64(std::int64_t* out) {
    const auto& clock = clock_override();
    const std::int64_t now = clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
    if (out != nullptr)
        *out = now;
    return now;
}

void set_clock(std::function<std::int64_t()> clock) {
    clock_override() = std::move(clock);
}

} // namespace kest::platform
