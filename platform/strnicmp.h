#pragma once
// ASCII case-insensitive comparison in the manner of the Windows C runtime.

#include <cstddef>

namespace kest::platform {

// Compares at most n bytes with A-Z folded to a-z; stops at the first difference
// or at a NUL both texts share. Returns the difference of the folded bytes
// (as unsigned values) where they differ, 0 otherwise.
int _strnicmp(const char* a, const char* b, std::size_t n) noexcept;

} // namespace kest::platform
