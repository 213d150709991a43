#pragma once
// One set of conversion rules for result columns and user-function arguments.

#include "kest/sql/raw_data.h"
#include "kest/string/string.h"

#include <cstdint>
#include <string>
#include <type_traits>

struct sqlite3_stmt;
struct sqlite3_value;

namespace kest::sql::kest_private {

// A column of the current row of a statement.
struct column_source {
    sqlite3_stmt* stmt;
    int value_int(std::uint32_t index) const noexcept;
    std::int64_t value_int64(std::uint32_t index) const noexcept;
    double value_double(std::uint32_t index) const noexcept;
    const char* value_text(std::uint32_t index) const noexcept;
    int value_bytes(std::uint32_t index) const noexcept;
    const void* value_blob(std::uint32_t index) const noexcept;
};

// An argument of a user-defined SQL function call.
struct argument_source {
    sqlite3_value** values;
    int value_int(std::uint32_t index) const noexcept;
    std::int64_t value_int64(std::uint32_t index) const noexcept;
    double value_double(std::uint32_t index) const noexcept;
    const char* value_text(std::uint32_t index) const noexcept;
    int value_bytes(std::uint32_t index) const noexcept;
    const void* value_blob(std::uint32_t index) const noexcept;
};

template <typename T>
inline constexpr bool unsupported_value_type = false;

// Integers by width: up to 32 bits from the 32-bit call (the low bits kept), 64 bits from the
// 64-bit call; char is the first byte of the text.
template <typename T, typename Source>
T convert_value(const Source& source, std::uint32_t index) {
    if constexpr (std::is_same_v<T, bool>) {
        return source.value_int(index) != 0;
    } else if constexpr (std::is_same_v<T, char>) {
        const char* text = source.value_text(index);
        return text != nullptr ? text[0] : '\0'; // NULL has no text
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) <= sizeof(std::int32_t)) {
            return static_cast<T>(source.value_int(index));
        } else {
            return static_cast<T>(source.value_int64(index));
        }
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return static_cast<T>(source.value_double(index));
    } else if constexpr (std::is_same_v<T, const char*>) {
        return source.value_text(index);
    } else if constexpr (std::is_same_v<T, kest::string> || std::is_same_v<T, std::string>) {
        const int size = source.value_bytes(index); // the count first, then the text
        const char* text = source.value_text(index);
        if (text == nullptr || size <= 0) {
            return T();
        }
        return T(text, static_cast<std::size_t>(size));
    } else if constexpr (std::is_same_v<T, raw_data>) {
        const int size = source.value_bytes(index);
        return raw_data{source.value_blob(index), size};
    } else {
        static_assert(unsupported_value_type<T>, "no SQL conversion for this type");
    }
}

} // namespace kest::sql::kest_private
