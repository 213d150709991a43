#pragma once
// The context a user-defined SQL function receives: its arguments by index and type, and its
// result or error. It lives only during the call.

#include "kest/sql/raw_data.h"
#include "kest/sql/value_conversion.h"
#include "kest/string/string.h"

#include <cstdint>
#include <string>

struct sqlite3_context;
struct sqlite3_value;

namespace kest::sql {

namespace kest_private {

struct call_record {
    sqlite3_context* context;
    sqlite3_value** values;
    std::int32_t count;
};

} // namespace kest_private

class function {
public:
    explicit function(kest_private::call_record& call) noexcept : call_(&call) {}

    std::uint32_t parameter_count() const noexcept {
        return static_cast<std::uint32_t>(call_->count);
    }
    // SQLite's datatype code: 1 integer, 2 float, 3 text, 4 blob, 5 NULL.
    int parameter_type(std::uint32_t index) const;

    template <typename T>
    T parameter(std::uint32_t index) const {
        check_index("kest::sql::function::parameter<>()", index);
        return kest_private::convert_value<T>(kest_private::argument_source{call_->values}, index);
    }

    void return_value() noexcept; // NULL
    void return_value(bool value) noexcept;
    void return_value(char value) noexcept; // a one-character text
    void return_value(signed char value) noexcept;
    void return_value(unsigned char value) noexcept;
    void return_value(short value) noexcept;
    void return_value(unsigned short value) noexcept;
    void return_value(int value) noexcept;
    void return_value(unsigned value) noexcept;
    void return_value(long value) noexcept;
    void return_value(unsigned long value) noexcept;
    void return_value(long long value) noexcept;
    void return_value(unsigned long long value) noexcept;
    void return_value(float value) noexcept;
    void return_value(double value) noexcept;
    // Without the copy flag the bytes must outlive the statement's use of the result.
    void return_value(const char* value, bool copy = true) noexcept;
    void return_value(const std::string& value, bool copy = true) noexcept;
    void return_value(const raw_data& value, bool copy = true) noexcept;
    // Untyped pointers are refused (code 21); a null one leaves the result NULL.
    [[noreturn]] void return_value(const void* value);

    void error(const char* text) noexcept;
    void error(const std::string& text) noexcept;

private:
    void check_index(const char* accessor, std::uint32_t index) const;

    kest_private::call_record* call_;
};

} // namespace kest::sql
