/*
 * Reads the real-time clock as a count of 100-nanosecond ticks, split into two 32-bit halves.
 */
#include "platform/system_time.h"

#include <ctime>

namespace kest::platform {

namespace {
// 100 ns intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t unix_epoch_ticks = 116444736000000000;
} // namespace

void GetSystemTimeAsFileTime(FILETIME* now) noexcept {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // For example, 1 s and 250 ns after the Unix epoch gives unix_epoch_ticks + 10000000 + 2;
    // nanoseconds below 100 are dropped.
    const std::int64_t ticks =
        unix_epoch_ticks + static_cast<std::int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
    const auto bits = static_cast<std::uint64_t>(ticks);
    now->dwLowDateTime = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
    now->dwHighDateTime = static_cast<std::uint32_t>(bits >> 32);
}

} // namespace kest::platform
