#pragma once
// printf-style formatting into a buffer of its own, so that an argument that
// points into the string being appended to stays valid while it is read.

#include <cstdarg>
#include <string>

namespace kest::detail {

// Formats by the C99 vsnprintf rules into out (replacing its contents).
// Returns the number of characters, or -1 when formatting fails or the text
// would reach 2,147,483,647 characters (out is then unspecified). The list is
// read twice, the first time through a copy.
int vformat(std::string& out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

} // namespace kest::detail
