/*
 * Writes bytes as hex text and wraps the C text-to-integer conversions so each result saturates to
 * its own 32- or 64-bit range. Every parse calls strtoumax or strtoimax with errno zeroed, puts
 * the caller's errno back, and reports overflow as a flag. The wrapper sets ERANGE only when a
 * limit is hit.
 */
#include "kest/codec/hex.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <limits>

namespace kest {
namespace {

void encode(const char* digits, char* output, const void* input, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(input);
    for (std::size_t i = 0; i < length; ++i) {
        // High nibble first: byte 0xA7 gives 'A' then '7' with the upper digits.
        output[2 * i] = digits[in[i] >> 4];
        output[2 * i + 1] = digits[in[i] & 15];
    }
    output[2 * length] = '\0';
}

bool has_minus_sign(const char* text) {
    // Skips leading whitespace as strtoumax does, so the sign seen here is the one the conversion
    // read.
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return *text == '-';
}

// strtoumax with errno restored unless it reported overflow.
std::uintmax_t to_umax(const char* text, int base, bool& overflow) {
    const int saved = errno;
    // strtoumax sets errno only on failure, so without zeroing first a stale ERANGE would read as
    // overflow.
    errno = 0;
    const std::uintmax_t value = std::strtoumax(text, nullptr, base);
    overflow = errno == ERANGE;
    errno = saved;
    return value;
}

std::intmax_t to_imax(const char* text, int base, bool& overflow) {
    const int saved = errno;
    errno = 0;
    const std::intmax_t value = std::strtoimax(text, nullptr, base);
    overflow = errno == ERANGE;
    errno = saved;
    return value;
}

// strtoul as it behaves with a 32-bit unsigned long: a magnitude above 2^32 - 1 saturates,
// a negative one in range wraps modulo 2^32.
std::uint32_t to_u32(const char* text, int base) {
    bool overflow;
    const std::uintmax_t value = to_umax(text, base, overflow);
    // strtoumax negates a minus-signed value in unsigned arithmetic, and this undoes it. "-5"
    // gives value UINTMAX_MAX - 4 and magnitude 5, which passes the check and returns 2^32 - 5.
    const std::uintmax_t magnitude = has_minus_sign(text) ? std::uintmax_t{0} - value : value;
    if (overflow || magnitude > std::numeric_limits<std::uint32_t>::max()) {
        errno = ERANGE;
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

template <typename T>
T to_unsigned(const char* text, int base) {
    bool overflow;
    const std::uintmax_t value = to_umax(text, base, overflow);
    if (overflow) {
        errno = ERANGE;
    }
    return static_cast<T>(value);
}

template <typename T>
T to_signed(const char* text, int base) {
    bool overflow;
    const std::intmax_t value = to_imax(text, base, overflow);
    if (overflow) {
        errno = ERANGE;
        // strtoimax returns its own limit on overflow, so the sign of value tells which end of T
        // to clamp to.
        return value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    }
    // Catches values that fit intmax_t but not T. Hex "80000000" is 2^31, above the int32 maximum,
    // so the function returns that maximum with ERANGE.
    if (value > std::numeric_limits<T>::max()) {
        errno = ERANGE;
        return std::numeric_limits<T>::max();
    }
    if (value < std::numeric_limits<T>::min()) {
        errno = ERANGE;
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}

} // namespace

void hex_encode_upper(char* output, const void* input, std::size_t length) noexcept {
    encode(hex_digits_upper, output, input, length);
}

void hex_encode_lower(char* output, const void* input, std::size_t length) noexcept {
    encode(hex_digits_lower, output, input, length);
}

std::uint32_t parse_u32(const char* text) noexcept {
    return to_u32(text, 10);
}
std::uint64_t parse_u64(const char* text) noexcept {
    return to_unsigned<std::uint64_t>(text, 10);
}
std::int32_t parse_hex_i32(const char* text) noexcept {
    return to_signed<std::int32_t>(text, 16);
}
std::int64_t parse_hex_i64(const char* text) noexcept {
    return to_signed<std::int64_t>(text, 16);
}
std::uint32_t parse_hex_u32(const char* text) noexcept {
    return to_u32(text, 16);
}
std::uint64_t parse_hex_u64(const char* text) noexcept {
    return to_unsigned<std::uint64_t>(text, 16);
}

} // namespace kest
