/*
 * Bridges SQLite's C scalar-function callbacks and the std::function callables that
 * connection::create_function registers. SQLite holds each callable as user data, calls
 * dispatch_function for every invocation and destroy_function once when it lets go.
 * dispatch_function wraps the context and argument array in a call_record and a function object on
 * its own stack frame. It then runs the callable and turns any exception into an SQL error result.
 * The return_value overloads map C++ types onto the sqlite3_result_* calls, and argument_source
 * reads arguments for convert_value.
 */
#include "kest/sql/function.h"

#include "kest/sql/exception.h"
#include "kest/sql/function_dispatch.h"

#include <climits>
#include <exception>
#include <functional>
#include <new>
#include <sqlite3.h>

namespace kest::sql {

namespace kest_private {

// These accessors do not check the index; function::parameter checks it first through check_index.
int argument_source::value_int(std::uint32_t index) const noexcept {
    return sqlite3_value_int(values[index]);
}
std::int64_t argument_source::value_int64(std::uint32_t index) const noexcept {
    return sqlite3_value_int64(values[index]);
}
double argument_source::value_double(std::uint32_t index) const noexcept {
    return sqlite3_value_double(values[index]);
}
const char* argument_source::value_text(std::uint32_t index) const noexcept {
    return reinterpret_cast<const char*>(sqlite3_value_text(values[index]));
}
int argument_source::value_bytes(std::uint32_t index) const noexcept {
    return sqlite3_value_bytes(values[index]);
}
const void* argument_source::value_blob(std::uint32_t index) const noexcept {
    return sqlite3_value_blob(values[index]);
}

void dispatch_function(sqlite3_context* context, int count, sqlite3_value** values) noexcept {
    // The call record and the function object live only in this frame, and the function holds a
    // pointer to the record, so neither may be kept beyond the call.
    call_record call{context, values, count};
    function fn(call);
    // Nothing may unwind through SQLite's C frames.
    try {
        // The user data is the heap std::function that create_function released to SQLite.
        auto& callable = *static_cast<std::function<void(function&)>*>(sqlite3_user_data(context));
        callable(fn);
    } catch (const std::bad_alloc&) {
        // Caught first so that memory failure becomes SQLite's out-of-memory error rather than a
        // text message.
        sqlite3_result_error_nomem(context);
    } catch (const kest::sql::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "Unknown exception in a user-defined SQL function", -1);
    }
}

void destroy_function(void* callable) noexcept {
    // SQLite calls this once per registration, including a failed one, which ends the callable's
    // ownership.
    delete static_cast<std::function<void(function&)>*>(callable);
}

} // namespace kest_private

int function::parameter_type(std::uint32_t index) const {
    check_index("kest::sql::function::parameter_type()", index);
    return sqlite3_value_type(call_->values[index]);
}

void function::check_index(const char* accessor, std::uint32_t index) const {
    // A negative count allows no index. Example: with count 2, index 2 fails and throws
    // SQLITE_RANGE, which throw_error maps to std::out_of_range.
    if (call_->count < 0 || index >= static_cast<std::uint32_t>(call_->count)) {
        kest_private::throw_error(
            nullptr, SQLITE_RANGE,
            kest::string::concat("Attempt to use ", accessor, " with out of range index: ", index),
            kest::string());
    }
}

void function::return_value() noexcept {
    sqlite3_result_null(call_->context);
}

void function::return_value(bool value) noexcept {
    sqlite3_result_int(call_->context, value ? 1 : 0);
}

void function::return_value(char value) noexcept {
    // SQLITE_TRANSIENT makes SQLite copy the byte, since value is a parameter that ends with this
    // call.
    sqlite3_result_text(call_->context, &value, 1, SQLITE_TRANSIENT);
}

void function::return_value(signed char value) noexcept {
    sqlite3_result_int(call_->context, value);
}

void function::return_value(unsigned char value) noexcept {
    sqlite3_result_int(call_->context, value);
}

void function::return_value(short value) noexcept {
    sqlite3_result_int(call_->context, value);
}

void function::return_value(unsigned short value) noexcept {
    sqlite3_result_int(call_->context, value);
}

void function::return_value(int value) noexcept {
    sqlite3_result_int(call_->context, value);
}

void function::return_value(unsigned value) noexcept {
    // Values above INT_MAX do not fit in int, and the cast changes them.
    sqlite3_result_int(call_->context, static_cast<int>(value));
}

void function::return_value(long value) noexcept {
    // The width of long is chosen at compile time: where long is wider than int the 64-bit call is
    // used, otherwise the 32-bit one.
    if constexpr (sizeof(long) > sizeof(int)) {
        sqlite3_result_int64(call_->context, value);
    } else {
        sqlite3_result_int(call_->context, static_cast<int>(value));
    }
}

void function::return_value(unsigned long value) noexcept {
    if constexpr (sizeof(unsigned long) > sizeof(unsigned)) {
        sqlite3_result_int64(call_->context, static_cast<sqlite3_int64>(value));
    } else {
        sqlite3_result_int(call_->context, static_cast<int>(value));
    }
}

void function::return_value(long long value) noexcept {
    sqlite3_result_int64(call_->context, value);
}

void function::return_value(unsigned long long value) noexcept {
    sqlite3_result_int64(call_->context, static_cast<sqlite3_int64>(value));
}

void function::return_value(float value) noexcept {
    sqlite3_result_double(call_->context, static_cast<double>(value));
}

void function::return_value(double value) noexcept {
    sqlite3_result_double(call_->context, value);
}

void function::return_value(const char* value, bool copy) noexcept {
    // Length -1 makes SQLite read up to the terminating NUL.
    sqlite3_result_text(call_->context, value, -1, copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
}

void function::return_value(const std::string& value, bool copy) noexcept {
    // The length comes from size(), not from a search for a NUL.
    sqlite3_result_text64(call_->context, value.data(), static_cast<sqlite3_uint64>(value.size()),
                          copy ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
}

void function::return_value(const raw_data& value, bool copy) noexcept {
    // A negative size sets SQLITE_MISUSE as the error result instead of a blob.
    if (value.size < 0) {
        sqlite3_result_error_code(call_->context, SQLITE_MISUSE);
        return;
    }
    sqlite3_result_blob(call_->context, value.data, value.size,
                        copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
}

void function::return_value(const void* value) {
    if (value == nullptr) {
        sqlite3_result_null(call_->context);
    }
    // SQLITE_MISUSE becomes a std::logic_error through throw_error, and inside dispatch_function
    // it reaches SQLite as an error result.
    kest_private::throw_error(
        nullptr, SQLITE_MISUSE,
        "Returning void pointers is illegal. If you wish to return null, use "
        "kest::sql::function::return_value() without parameters. If you wish to return data, "
        "return a kest::sql::raw_data.",
        kest::string());
}

void function::error(const char* text) noexcept {
    sqlite3_result_error(call_->context, text, -1);
}

void function::error(const std::string& text) noexcept {
    // Lengths above INT_MAX cannot be passed as int, so SQLite reads c_str() up to its first NUL
    // instead.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        sqlite3_result_error(call_->context, text.c_str(), -1);
        return;
    }
    sqlite3_result_error(call_->context, text.data(), static_cast<int>(text.size()));
}

} // namespace kest::sql
