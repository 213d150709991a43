/*
 * Turns SQLite result codes into thrown objects that derive both from a standard exception and
 * from kest::sql::exception, so callers can catch either one. throw_error fills in a missing
 * message, picks the standard type from the result code and throws through one of two helpers,
 * each defining a local class for the combination. kest::sql::exception::what() reaches the
 * standard exception's text by a cross-cast, which needs the complete thrown object.
 */
#include "kest/sql/exception.h"

#include <new>
#include <sqlite3.h>
#include <stdexcept>
#include <system_error>

namespace kest::sql {

exception::exception(std::int32_t code, const kest::string& query) : query_(query), code_(code) {}

exception::~exception() = default;

const char* exception::what() const noexcept {
    // The cross-cast to the sibling std::exception base succeeds only when the whole object is one
    // of the combined classes below; a kest::sql::exception copied out of one has no such base.
    if (const auto* standard = dynamic_cast<const std::exception*>(this)) {
        return standard->what();
    }
    return "Exception sliced. Please catch exceptions via a const reference.";
}

namespace kest_private {
namespace {

template <typename E>
[[noreturn]] void throw_exception(std::int32_t code, const kest::string& message,
                                  const kest::string& query) {
    // This is a local class per standard type E, where E's constructor takes the message and the
    // SQL base keeps the code and query.
    class e : public E, public kest::sql::exception {
    public:
        e(std::int32_t c, const kest::string& m, const kest::string& q)
            : E(m), kest::sql::exception(c, q) {}
    };
    throw e(code, message, query);
}

[[noreturn]] void throw_exception(std::errc condition, std::int32_t code,
                                  const kest::string& message, const kest::string& query) {
    // The std::errc value goes into std::system_error with the generic category, so code()
    // compares equal to that condition.
    class e : public std::system_error, public kest::sql::exception {
    public:
        e(std::errc cond, std::int32_t c, const kest::string& m, const kest::string& q)
            : std::system_error(static_cast<int>(cond), std::generic_category(), m),
              kest::sql::exception(c, q) {}
    };
    throw e(condition, code, message, query);
}

} // namespace

void throw_error(sqlite3* db, std::int32_t code, kest::string& message, const kest::string& query) {
    // The lvalue overload fills the message in place, so the caller's string holds the text
    // afterwards.
    if (message.empty()) {
        if (db != nullptr) {
            message = sqlite3_errmsg(db);
        } else {
            message = kest::string::concat("Database could not open, code: ", code);
        }
    }
    // Only the exact values listed match, and any other code falls to the default branch.
    switch (static_cast<std::uint32_t>(code)) {
    case SQLITE_ERROR:
        throw_exception<std::domain_error>(code, message, query);
    case SQLITE_PERM:
        throw_exception(std::errc::permission_denied, code, message, query);
    case SQLITE_BUSY:
        // A busy database is a matter of timing, not of the statement.
        throw_exception(std::errc::device_or_resource_busy, code, message, kest::string());
    case SQLITE_LOCKED:
        throw_exception(std::errc::resource_unavailable_try_again, code, message, query);
    case SQLITE_NOMEM:
        // The result is a plain std::bad_alloc, which carries neither the code, the message nor
        // the query.
        throw std::bad_alloc();
    case SQLITE_READONLY:
        throw_exception(std::errc::bad_file_descriptor, code, message, query);
    case SQLITE_INTERRUPT:
        throw_exception(std::errc::interrupted, code, message, query);
    case SQLITE_IOERR:
        throw_exception(std::errc::io_error, code, message, query);
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_NOTADB:
        throw_exception(std::errc::illegal_byte_sequence, code, message, query);
    case SQLITE_NOTFOUND:
        throw_exception(std::errc::operation_not_supported, code, message, query);
    case SQLITE_FULL:
        throw_exception(std::errc::no_space_on_device, code, message, query);
    case SQLITE_CANTOPEN:
        throw_exception(std::errc::operation_not_permitted, code, message, query);
    case SQLITE_PROTOCOL:
        throw_exception(std::errc::protocol_not_supported, code, message, query);
    case SQLITE_EMPTY:
        throw_exception(std::errc::no_such_file_or_directory, code, message, query);
    case SQLITE_SCHEMA:
        throw_exception(std::errc::result_out_of_range, code, message, query);
    case SQLITE_TOOBIG:
        throw_exception<std::length_error>(code, message, query);
    case SQLITE_CONSTRAINT:
    case SQLITE_MISUSE:
        throw_exception<std::logic_error>(code, message, query);
    case SQLITE_MISMATCH:
        throw_exception<std::invalid_argument>(code, message, query);
    case SQLITE_NOLFS:
        throw_exception(std::errc::function_not_supported, code, message, query);
    case SQLITE_AUTH:
        throw_exception(std::errc::permission_denied, code, message, query);
    case SQLITE_RANGE:
        throw_exception<std::out_of_range>(code, message, query);
    default: // SQLITE_INTERNAL, SQLITE_ABORT, SQLITE_ROW, SQLITE_DONE and anything unknown
        throw_exception<std::runtime_error>(code, message, query);
    }
}

void throw_error(sqlite3* db, std::int32_t code, kest::string&& message,
                 const kest::string& query) {
    // The named rvalue parameter is an lvalue here, so this call resolves to the overload above.
    throw_error(db, code, message, query);
}

} // namespace kest_private
} // namespace kest::sql
