/*
 * Takes the last byte the service holds from a Range value such as "bytes=0-1023" and returns the
 * next offset, 1024, unless that reaches size.
 */
#include "app/resume_offset.h"

#include <cerrno>
#include <limits>

std::optional<std::uint64_t> resume_offset(const kest::string& range, std::uint64_t size) {
    const std::size_t dash = range.rfind('-');
    const kest::string last = dash == kest::string::npos ? range : range.substr(dash + 1);
    const int saved = errno;
    errno = 0;
    const std::uint64_t held_last = last.to_uint64(nullptr, 10);
    // The maximum counts as overflow because adding one would wrap.
    const bool overflow = errno == ERANGE || held_last == std::numeric_limits<std::uint64_t>::max();
    errno = saved;
    if (overflow || held_last + 1 >= size)
        return std::nullopt;
    return held_last + 1;
}
