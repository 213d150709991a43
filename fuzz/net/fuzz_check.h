#pragma once
// Invariant checks for the fuzz targets: a broken one aborts the run.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Only printable ASCII, with the given extra bytes allowed.
inline bool printable(std::string_view text, std::string_view extra = {}) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 || b >= 0x7F) && extra.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// No byte from 0x00 to 0x1F and no 0x7F, except the given ones.
inline bool no_control_bytes(std::string_view text, std::string_view allowed = {}) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 || b == 0x7F) && allowed.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}
