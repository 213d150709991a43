#include "platform/strnicmp.h"

namespace kest::platform {

namespace {
// "C" locale folding only: bytes from 128 up are never letters.
constexpr int fold(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
} // namespace

int _strnicmp(const char* a, const char* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        const int fa = fold(static_cast<unsigned char>(a[i]));
        const int fb = fold(static_cast<unsigned char>(b[i]));
        if (fa != fb)
            return fa - fb;
        if (fa == 0)
            return 0;
    }
    return 0;
}

} // namespace kest::platform
