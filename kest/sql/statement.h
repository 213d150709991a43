#pragma once
// Common handle of prepared statements: preparing, typed binding, reset and error raising.

#include "kest/sql/raw_data.h"
#include "kest/string/string.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

struct sqlite3_stmt;

namespace kest::sql {

class connection;
struct connection_data;
struct statement_data;

namespace kest_private {

// Binds `size` bytes of text; sizes from 2 GiB up go through the 64-bit call.
int bind_text(sqlite3_stmt* stmt, int index, const char* text, std::size_t size,
              bool copy) noexcept;

} // namespace kest_private

class statement {
public:
    bool is_open() const noexcept;
    std::int32_t parameter_count() const noexcept;

    // Resets the statement and clears every binding.
    void reset() noexcept;

    // Binding never throws; it returns SQLite's result code. Parameters count from 1.
    // Integers bind by width: up to 32 bits through the 32-bit call (unsigned values from 2^31
    // up are stored negative), 64 bits through the 64-bit call.
    int bind_null(int index) noexcept;
    int bind(int index, std::nullptr_t) noexcept { return bind_null(index); }
    int bind(int index, bool value) noexcept;
    int bind(int index, char value) noexcept; // a one-character TEXT
    int bind(int index, signed char value) noexcept;
    int bind(int index, unsigned char value) noexcept;
    int bind(int index, short value) noexcept;
    int bind(int index, unsigned short value) noexcept;
    int bind(int index, int value) noexcept;
    int bind(int index, unsigned value) noexcept;
    int bind(int index, long value) noexcept;
    int bind(int index, unsigned long value) noexcept;
    int bind(int index, long long value) noexcept;
    int bind(int index, unsigned long long value) noexcept;
    int bind(int index, float value) noexcept;
    int bind(int index, double value) noexcept;
    // Texts and blobs bound by reference must stay valid until the statement is reset,
    // rebound or finalized; a string passed as a temporary is copied.
    int bind(int index, const char* value) noexcept;
    int bind(int index, const std::string& value) noexcept;
    int bind(int index, std::string&& value) noexcept;
    int bind(int index, const raw_data& value) noexcept;
    // Copying forms: SQLite keeps its own copy of the bytes.
    int bind_copy(int index, const char* value) noexcept;
    int bind_copy(int index, const std::string& value) noexcept;
    int bind_copy(int index, const raw_data& value) noexcept;

    // Raises `code` with this statement's context: SQLite's text for an empty message and the
    // statement's SQL text for an empty query, while attached to its connection.
    [[noreturn]] void raise(std::int32_t code, const kest::string& message,
                            const kest::string& query) const;
    [[noreturn]] void raise_misuse(const kest::string& message, const kest::string& query) const;

    // Leaves `conn` (when the statement belongs to it); the statement itself stays prepared.
    void detach(connection_data* conn) noexcept;
    void finalize() noexcept;

protected:
    statement(std::shared_ptr<statement_data> state, const kest::string& sql, connection& conn,
              bool track);

    statement_data& state() const noexcept { return *data_; }

    // Front-end helpers: the argument count check and binding that raises.
    void check_argument_count(const char* front_end, std::size_t count) const;
    template <typename T>
    void bind_argument(int index, const T& value) {
        if (int result = bind(index, value); result != 0) {
            raise(result, kest::string(), kest::string());
        }
    }
    template <typename T>
    void bind_argument_copy(int index, const T& value) {
        int result;
        if constexpr (std::is_convertible_v<const T&, const char*> ||
                      std::is_convertible_v<const T&, const std::string&> ||
                      std::is_same_v<T, raw_data>) {
            result = bind_copy(index, value);
        } else {
            result = bind(index, value);
        }
        if (result != 0) {
            raise(result, kest::string(), kest::string());
        }
    }
    // Refuses stepping a statement whose connection has closed.
    void check_connection_alive() const;

    std::shared_ptr<statement_data> data_;
};

} // namespace kest::sql
