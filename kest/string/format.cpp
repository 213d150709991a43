#include "kest/string/format.h"

#include <climits>
#include <cstdio>

namespace kest::detail {

int vformat(std::string& out, const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0 || length == INT_MAX)
        return -1;
    out.assign(static_cast<std::size_t>(length), '\0');
    // The string's own terminator gives the room for the NUL vsnprintf writes.
    const int written =
        std::vsnprintf(out.data(), static_cast<std::size_t>(length) + 1, format, args);
    if (written != length)
        return -1;
    return length;
}

} // namespace kest::detail
