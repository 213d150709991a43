#pragma once
// SQL errors: every failure of the SQL layer is thrown as an object that is both a standard
// exception (chosen by the SQLite result code) and a kest::sql::exception.

#include "kest/string/string.h"

#include <cstdint>

struct sqlite3;

namespace kest::sql {

class exception {
public:
    exception(std::int32_t code, const kest::string& query);
    exception(const exception&) = default;
    exception& operator=(const exception&) = default;
    virtual ~exception();

    kest::string query() const { return query_; }
    std::int32_t code() const { return code_; }

    // The standard exception's text when this is a thrown object; a copy taken by value has
    // lost that part and says so.
    virtual const char* what() const noexcept;

private:
    kest::string query_;
    std::int32_t code_;
};

namespace kest_private {

// Raises `code`; an empty `message` is filled in place with SQLite's text for `db`, or with
// "Database could not open, code: N" when there is no handle.
[[noreturn]] void throw_error(sqlite3* db, std::int32_t code, kest::string& message,
                              const kest::string& query);
[[noreturn]] void throw_error(sqlite3* db, std::int32_t code, kest::string&& message,
                              const kest::string& query);

} // namespace kest_private
} // namespace kest::sql
