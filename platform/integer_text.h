#pragma once
// Decimal text to a 64-bit integer, the C runtime way.
#include <cstdint>

namespace kest::platform {

// Leading blanks, an optional sign, then digits up to the first other character; 0 when there
// are no digits. A value out of range saturates and sets errno to ERANGE.
std::int64_t _atoi64(const char* text);

} // namespace kest::platform
