#pragma once

// The definition of kest::string::concat; included by string.h.

#include "kest/string/string.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace kest::detail {

template <class T>
concept concat_integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                         !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// Anything holding char text that a stream would write as it stands.
template <class T>
concept concat_text = std::is_class_v<T> &&
    (std::is_convertible_v<const T&, std::string_view> || requires {
        typename T::traits_type;
        requires std::is_base_of_v<std::basic_string<char, typename T::traits_type>, T>;
    });

template <class T>
concept char_array = std::is_array_v<T> && std::same_as < std::remove_extent_t<T>,
char > ;

// An upper bound of the piece's length, so the result is allocated once.
template <class T>
std::size_t concat_estimate(const T& value) noexcept {
    if constexpr (std::same_as<T, char>) {
        return 1;
    } else if constexpr (std::same_as<T, bool>) {
        return 5;
    } else if constexpr (concat_integer<T>) {
        return 20;
    } else if constexpr (char_array<T>) {
        return std::extent_v<T>;
    } else if constexpr (std::same_as<T, const char*> || std::same_as<T, char*>) {
        return value != nullptr ? std::char_traits<char>::length(value) : 0;
    } else if constexpr (concat_text<T>) {
        return value.size();
    } else {
        return 0;
    }
}

template <class T>
void concat_piece(std::string& out, const T& value) {
    if constexpr (std::same_as<T, char>) {
        out.push_back(value);
    } else if constexpr (std::same_as<T, bool>) {
        out.append(value ? "true" : "false");
    } else if constexpr (concat_integer<T>) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    } else if constexpr (char_array<T>) {
        // A string literal or a char buffer: up to its first NUL, never past its end.
        const std::size_t length = std::string_view(value, std::extent_v<T>).find('\0');
        out.append(value, length == std::string_view::npos ? std::extent_v<T> : length);
    } else if constexpr (std::same_as<T, const char*>) {
        out.append(checked_text(value));
    } else if constexpr (std::same_as<T, char*>) {
        // A stream only records the failure of a null char*: the piece is empty.
        if (value != nullptr) {
            out.append(value);
        }
    } else if constexpr (concat_text<T>) {
        out.append(value.data(), value.size());
    } else {
        std::ostringstream stream;
        stream.setf(std::ios_base::boolalpha);
        stream << value;
        out.append(stream.str());
    }
}

} // namespace kest::detail

namespace kest {

template <class... Args>
string string::concat(const Args&... args) {
    string result;
    result.reserve((std::size_t{0} + ... + detail::concat_estimate(args)));
    (detail::concat_piece(result.str(), args), ...);
    return result;
}

} // namespace kest
