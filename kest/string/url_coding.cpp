#include "kest/string/url_coding.h"

#include <array>
#include <cstdint>

namespace kest::detail {

namespace {

constexpr std::array<bool, 256> make_unreserved() {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = true;
  for (char c : {'~', '_', '-', '.'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> unreserved = make_unreserved();

constexpr std::array<std::uint8_t, 256> make_hex_values() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = 255;
  for (int c = 0; c < 10; ++c) t[static_cast<std::size_t>('0' + c)] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 6; ++c) {
    t[static_cast<std::size_t>('a' + c)] = static_cast<std::uint8_t>(10 + c);
    t[static_cast<std::size_t>('A' + c)] = static_cast<std::uint8_t>(10 + c);
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> hex_values = make_hex_values();

constexpr char upper_digits[] = "0123456789ABCDEF";

}  // namespace

std::string url_encode(std::string_view text, std::string_view keep, bool ignore_case) {
  std::array<bool, 256> stay = unreserved;
  for (const char k : keep) {
    const auto u = static_cast<unsigned char>(k);
    stay[u] = true;
    if (ignore_case && u >= 'A' && u <= 'Z') stay[u + 32u] = true;
    if (ignore_case && u >= 'a' && u <= 'z') stay[u - 32u] = true;
  }
  // Worst case three characters a byte; written directly, then cut to size.
  std::string out(text.size() * 3, '\0');
  char* w = out.data();
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (stay[u]) {
      *w++ = c;
    } else {
      w[0] = '%';
      w[1] = upper_digits[u >> 4];
      w[2] = upper_digits[u & 15];
      w += 3;
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string url_decode(std::string_view text) {
  std::string out(text.size(), '\0');
  char* w = out.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c != '%') {
      *w++ = c;
      ++i;
      continue;
    }
    if (i + 2 < n) {
      const std::uint8_t hi = hex_values[static_cast<unsigned char>(text[i + 1])];
      const std::uint8_t lo = hex_values[static_cast<unsigned char>(text[i + 2])];
      if (hi != 255 && lo != 255) {
        *w++ = static_cast<char>((hi << 4) | lo);
        i += 3;
        continue;
      }
    }
    ++i;  // a stray '%' is dropped
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

}  // namespace kest::detail
