/*
 * Implements the shared statement handle. Construction prepares the SQL on the connection's
 * database and registers the statement_data in one of the connection's two sets; owner records
 * that registration until finalize or leave_owner removes it. Binding forwards to SQLite, choosing
 * the 32- or 64-bit call by type width and a static or transient lifetime by whether the caller's
 * bytes must outlive the call. detach cuts the statement from its connection while keeping it
 * known there until close. raise adds the connection's database handle and the statement's SQL to
 * errors.
 */
#include "kest/sql/statement.h"

#include "kest/sql/connection.h"
#include "kest/sql/exception.h"
#include "kest/sql/state.h"

#include <climits>
#include <sqlite3.h>
#include <utility>

namespace kest::sql {

// Runs when the last handle sharing the state goes, so neither connection set keeps a pointer to a
// destroyed state.
statement_data::~statement_data() {
    finalize();
}

// The state may sit in either set, since detach moves tracked statements to untracked; clearing
// owner makes repeat calls do nothing.
void statement_data::leave_owner() noexcept {
    if (owner != nullptr) {
        owner->statements.erase(this);
        owner->untracked.erase(this);
        owner = nullptr;
    }
}

// Repeat calls are harmless, and clearing conn makes later errors carry no database context.
void statement_data::finalize() noexcept {
    if (stmt != nullptr) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    leave_owner();
    conn = nullptr;
}

// conn is set before preparing so that a failing prepare raises with the connection's database.
statement::statement(std::shared_ptr<statement_data> state, const kest::string& sql,
                     connection& conn, bool track)
    : data_(std::move(state)) {
    statement_data& s = *data_;
    s.conn = conn.data();
    // The terminating zero is counted, as SQLite then need not copy the text.
    const int length =
        sql.size() < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(sql.size() + 1) : -1;
    // Only the first statement of the text is compiled; the tail is discarded, so any further
    // statements are ignored. Example: "SELECT 1" has size 8 and passes length 9; texts of INT_MAX
    // bytes or more pass -1, and SQLite reads up to the first zero.
    const int result = sqlite3_prepare_v2(s.conn->db, sql.c_str(), length, &s.stmt, nullptr);
    if (result != SQLITE_OK) {
        raise(result, kest::string(), sql);
    }
    // SQLite reports the largest parameter index, which check_argument_count compares with the
    // argument count.
    s.parameter_count = sqlite3_bind_parameter_count(s.stmt);
    auto& set = track ? s.conn->statements : s.conn->untracked;
    set.insert(&s);
    // owner is set only after the insert succeeds, so a failed insert leaves owner null and the
    // destructor does not touch the sets.
    s.owner = s.conn;
}

bool statement::is_open() const noexcept {
    return data_->stmt != nullptr;
}

std::int32_t statement::parameter_count() const noexcept {
    return data_->parameter_count;
}

// Clearing the bindings resets every parameter to NULL, so a reused statement keeps no earlier
// values.
void statement::reset() noexcept {
    if (data_->stmt != nullptr) {
        sqlite3_reset(data_->stmt);
        sqlite3_clear_bindings(data_->stmt);
    }
}

int statement::bind_null(int index) noexcept {
    return sqlite3_bind_null(data_->stmt, index);
}

int statement::bind(int index, bool value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, value ? 1 : 0);
}

// value is a local copy that ends with this call, so SQLite must copy the byte.
int statement::bind(int index, char value) noexcept {
    return sqlite3_bind_text(data_->stmt, index, &value, 1, SQLITE_TRANSIENT);
}

int statement::bind(int index, signed char value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, value);
}

int statement::bind(int index, unsigned char value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, value);
}

int statement::bind(int index, short value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, value);
}

int statement::bind(int index, unsigned short value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, value);
}

int statement::bind(int index, int value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, value);
}

// Example: 3000000000 wraps to -1294967296.
int statement::bind(int index, unsigned value) noexcept {
    return sqlite3_bind_int(data_->stmt, index, static_cast<int>(value));
}

// The width test picks the 64-bit call where long is 64 bits and the 32-bit call where it is 32
// bits.
int statement::bind(int index, long value) noexcept {
    if constexpr (sizeof(long) > sizeof(int)) {
        return sqlite3_bind_int64(data_->stmt, index, value);
    } else {
        return sqlite3_bind_int(data_->stmt, index, static_cast<int>(value));
    }
}

int statement::bind(int index, unsigned long value) noexcept {
    if constexpr (sizeof(unsigned long) > sizeof(unsigned)) {
        return sqlite3_bind_int64(data_->stmt, index, static_cast<sqlite3_int64>(value));
    } else {
        return sqlite3_bind_int(data_->stmt, index, static_cast<int>(value));
    }
}

int statement::bind(int index, long long value) noexcept {
    return sqlite3_bind_int64(data_->stmt, index, value);
}

// Values above the int64 range wrap, so 18446744073709551615 is stored as -1.
int statement::bind(int index, unsigned long long value) noexcept {
    return sqlite3_bind_int64(data_->stmt, index, static_cast<sqlite3_int64>(value));
}

int statement::bind(int index, float value) noexcept {
    return sqlite3_bind_double(data_->stmt, index, static_cast<double>(value));
}

int statement::bind(int index, double value) noexcept {
    return sqlite3_bind_double(data_->stmt, index, value);
}

namespace kest_private {

// copy selects SQLITE_TRANSIENT, which makes SQLite copy now; otherwise SQLITE_STATIC keeps the
// caller's pointer.
int bind_text(sqlite3_stmt* stmt, int index, const char* text, std::size_t size,
              bool copy) noexcept {
    const sqlite3_destructor_type lifetime = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    if (size <= static_cast<std::size_t>(INT_MAX)) {
        return sqlite3_bind_text(stmt, index, text, static_cast<int>(size), lifetime);
    }
    // From 2 GiB up the 64-bit call takes the length, so it never wraps.
    return sqlite3_bind_text64(stmt, index, text, static_cast<sqlite3_uint64>(size), lifetime,
                               SQLITE_UTF8);
}

} // namespace kest_private

namespace {

int bind_blob(sqlite3_stmt* stmt, int index, const raw_data& value,
              sqlite3_destructor_type lifetime) {
    if (value.size < 0) {
        return SQLITE_MISUSE; // SQLite leaves a negative blob size undefined
    }
    // A null data pointer binds SQL NULL, since SQLite then ignores the size.
    return sqlite3_bind_blob(stmt, index, value.data, value.size, lifetime);
}

} // namespace

// Length -1 reads up to the first zero byte, and the caller's buffer is kept by pointer.
int statement::bind(int index, const char* value) noexcept {
    return sqlite3_bind_text(data_->stmt, index, value, -1, SQLITE_STATIC);
}

// SQLite keeps value.data(), so the string must not change or die while bound.
int statement::bind(int index, const std::string& value) noexcept {
    return kest_private::bind_text(data_->stmt, index, value.data(), value.size(), false);
}

// The string ends after the call, so its bytes are copied while still alive.
int statement::bind(int index, std::string&& value) noexcept {
    return kest_private::bind_text(data_->stmt, index, value.data(), value.size(), true);
}

int statement::bind(int index, const raw_data& value) noexcept {
    return bind_blob(data_->stmt, index, value, SQLITE_STATIC);
}

int statement::bind_copy(int index, const char* value) noexcept {
    return sqlite3_bind_text(data_->stmt, index, value, -1, SQLITE_TRANSIENT);
}

int statement::bind_copy(int index, const std::string& value) noexcept {
    return kest_private::bind_text(data_->stmt, index, value.data(), value.size(), true);
}

int statement::bind_copy(int index, const raw_data& value) noexcept {
    return bind_blob(data_->stmt, index, value, SQLITE_TRANSIENT);
}

// Example: an empty query falls back to sqlite3_sql's prepared text. After detach or finalize,
// conn is null, so the error carries only the passed texts.
void statement::raise(std::int32_t code, const kest::string& message,
                      const kest::string& query) const {
    kest::string text = message;
    const statement_data& s = *data_;
    if (s.conn != nullptr) {
        kest::string sql = query;
        if (sql.empty() && s.stmt != nullptr) {
            sql = sqlite3_sql(s.stmt);
        }
        kest_private::throw_error(s.conn->db, code, text, sql);
    }
    kest_private::throw_error(nullptr, code, text, query);
}

void statement::raise_misuse(const kest::string& message, const kest::string& query) const {
    raise(SQLITE_MISUSE, message, query);
}

// Calls for another connection, or for a statement already detached, change nothing.
void statement::detach(connection_data* conn) noexcept {
    statement_data& s = *data_;
    if (conn == nullptr || s.conn != conn) {
        return;
    }
    s.conn = nullptr;
    if (s.owner != nullptr && s.stmt != nullptr) {
        // The connection still has to know the statement, so that its close can detach it.
        s.owner->statements.erase(&s);
        try {
            s.owner->untracked.insert(&s);
        } catch (...) {
            s.finalize(); // no memory to remember it: finalize rather than dangle
        }
    } else {
        s.leave_owner();
    }
}

void statement::finalize() noexcept {
    data_->finalize();
}

void statement::check_argument_count(const char* front_end, std::size_t count) const {
    const std::int32_t expected = data_->parameter_count;
    // Example: "SELECT ?1, ?3" has 3 parameters, so select with two arguments raises misuse.
    if (expected < 0 || static_cast<std::size_t>(expected) != count) {
        raise_misuse(kest::string::concat("Wrong amount of parameters to kest::sql::", front_end,
                                          "(). Expected ", expected,
                                          ". Recieved: ", static_cast<unsigned>(count), '.'),
                     kest::string());
    }
}

void statement::check_connection_alive() const {
    // owner is cleared by finalize and leave_owner, and step refuses to reach SQLite from then on.
    if (data_->owner == nullptr) {
        // The connection has closed; SQLite would answer with its misuse code.
        raise(SQLITE_MISUSE, kest::string(), kest::string());
    }
}

} // namespace kest::sql
