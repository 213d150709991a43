#pragma once
// The Windows system clock: UTC as 100-nanosecond intervals since 1601-01-01.

#include <cstdint>

namespace kest::platform {

struct FILETIME {
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

void GetSystemTimeAsFileTime(FILETIME* now) noexcept;

// The two halves as one count.
constexpr std::uint64_t file_time_ticks(const FILETIME& t) noexcept {
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

} // namespace kest::platform
