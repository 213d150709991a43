#include "kest/string/nocase_traits.h"

#include "platform/strnicmp.h"

#include <cstring>

namespace kest {

int nocase_traits::compare(const char* a, const char* b, std::size_t n) noexcept {
    // _strnicmp stops at a shared NUL; carry on past it so every character counts.
    while (n > 0) {
        const int difference = platform::_strnicmp(a, b, n);
        if (difference != 0)
            return difference;
        const void* nul = std::memchr(a, 0, n);
        if (nul == nullptr)
            return 0;
        const std::size_t step = static_cast<std::size_t>(static_cast<const char*>(nul) - a) + 1;
        a += step;
        b += step;
        n -= step;
    }
    return 0;
}

} // namespace kest
