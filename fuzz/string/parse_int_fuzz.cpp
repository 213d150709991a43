// parse_int must take any text: the end stays inside the text, errno is only ever set to
// ERANGE, and where the text starts (after blanks and a sign) with a non-zero digit of the
// base the result and end equal the C library's.
#include "kest/string/ascii.h"
#include "kest/string/parse_int.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// True only when base is 2 to 36 and, after leading blanks and at most one sign, the next
// character is a digit of the base other than 0; a leading 0 is left out, since strtol takes a 0x
// prefix in base 16.
bool plain_number(const std::string& text, unsigned base) {
    std::size_t i = 0;
    while (i < text.size() && kest::ascii::is_space(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    if (i == text.size() || base < 2 || base > 36) {
        return false;
    }
    const unsigned digit = kest::ascii::digit_value(text[i]);
    return digit != 0 && digit < base;
}

template <class T>
void check(const std::string& text, unsigned base) {
    const char* end = nullptr;
    errno = 0;
    const T value = kest::parse_int<T>(text.c_str(), &end, base);
    const int error = errno;
    // The end pointer must lie within the text, its NUL included, and errno may only be 0 or
    // ERANGE, for every base, 0, 1 and 37 to 39 among them.
    if (end < text.c_str() || end > text.c_str() + text.size() || (error != 0 && error != ERANGE)) {
        std::abort();
    }
    // Unsigned types skip any text with a '-', since strtoull accepts a minus sign and negates its
    // result.
    if (!plain_number(text, base) ||
        (std::is_unsigned_v<T> && text.find('-') != std::string::npos)) {
        return;
    }
    char* c_end = nullptr;
    errno = 0;
    if constexpr (std::is_signed_v<T>) {
        const long long wide = std::strtoll(text.c_str(), &c_end, static_cast<int>(base));
        // The value is out of range for T when strtoll overflows or its result lies outside T;
        // e.g. "200" in base 10 fits long long but not signed char, so parse_int must set ERANGE
        // there.
        const bool out = errno == ERANGE || wide > std::numeric_limits<T>::max() ||
                         wide < std::numeric_limits<T>::min();
        if (out != (error == ERANGE) || (!out && wide != value)) {
            std::abort();
        }
    } else {
        const unsigned long long wide = std::strtoull(text.c_str(), &c_end, static_cast<int>(base));
        const bool out = errno == ERANGE || wide > std::numeric_limits<T>::max();
        if (out != (error == ERANGE) || (!out && wide != value)) {
            std::abort();
        }
    }
    // The end pointers must match as well, for out-of-range texts too.
    if (c_end != end) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // Bases run from 0 to 39, so invalid bases reach parse_int too.
    const unsigned base = data[0] % 40;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    check<signed char>(text, base);
    check<unsigned char>(text, base);
    check<short>(text, base);
    check<unsigned short>(text, base);
    check<int>(text, base);
    check<unsigned>(text, base);
    check<long long>(text, base);
    check<unsigned long long>(text, base);
    return 0;
}
