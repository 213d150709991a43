#pragma once
// Hex digits of bytes, the shared digit-value table and thin text-to-integer wrappers.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace kest {

namespace detail {
constexpr std::array<std::uint8_t, 256> make_hex_digit_values() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = 255;
    }
    for (int i = 0; i < 10; ++i) {
        table[static_cast<std::size_t>('0' + i)] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 6; ++i) {
        table[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(10 + i);
        table[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(10 + i);
    }
    return table;
}
} // namespace detail

// 0-15 for 0-9, A-F, a-f; 255 for every other byte.
inline constexpr std::array<std::uint8_t, 256> hex_digit_values = detail::make_hex_digit_values();

inline constexpr char hex_digits_upper[] = "0123456789ABCDEF";
inline constexpr char hex_digits_lower[] = "0123456789abcdef";

// Digit value of a character of any width; only its low 8 bits count.
template <std::integral Char>
constexpr std::uint8_t hex_digit_value(Char c) noexcept {
    return hex_digit_values[static_cast<std::uint8_t>(c)];
}

// The upper-case digit of value & 15.
constexpr char hex_digit_upper(char value) noexcept {
    return hex_digits_upper[static_cast<unsigned char>(value) & 15u];
}

// Two digits per byte, high nibble first, then a NUL: output holds 2 * length + 1 bytes.
void hex_encode_upper(char* output, const void* input, std::size_t length) noexcept;
void hex_encode_lower(char* output, const void* input, std::size_t length) noexcept;

// strtoul/strtoimax-style conversions with a fixed base and no end pointer. Out-of-range
// values saturate to the 32- or 64-bit limits with errno = ERANGE; errno is never cleared.
std::uint32_t parse_u32(const char* text) noexcept;
std::uint64_t parse_u64(const char* text) noexcept;
std::int32_t parse_hex_i32(const char* text) noexcept;
std::int64_t parse_hex_i64(const char* text) noexcept;
std::uint32_t parse_hex_u32(const char* text) noexcept;
std::uint64_t parse_hex_u64(const char* text) noexcept;

} // namespace kest
