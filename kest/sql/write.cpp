#include "kest/sql/write.h"

#include "kest/sql/state.h"

#include <memory>
#include <sqlite3.h>

namespace kest::sql {

namespace {

struct step_outcome {
    bool changed_rows;
    sqlite3* db;
};

// Steps a data-changing statement; refuses one that returns rows before it runs.
step_outcome step_write(statement& handle, statement_data& s, const char* refusal) {
    if (s.owner == nullptr) {
        // Closed connection: SQLite would answer with its misuse code.
        handle.raise(SQLITE_MISUSE, kest::string(), kest::string());
    }
    if (s.stmt == nullptr) {
        // The text held no statement.
        handle.raise(SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE), kest::string());
    }
    if (sqlite3_column_count(s.stmt) > 0) {
        handle.raise_misuse(refusal, kest::string());
    }
    sqlite3* db = s.conn != nullptr ? s.conn->db : s.owner->db;
    // DDL leaves sqlite3_changes() at an earlier statement's count; the total shows
    // whether this statement changed anything at all.
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    const int result = sqlite3_step(s.stmt);
    if (result == SQLITE_ROW) {
        sqlite3_reset(s.stmt);
        handle.raise_misuse(refusal, kest::string());
    }
    if (result != SQLITE_DONE) {
        handle.raise(result, kest::string(), kest::string());
    }
    return {sqlite3_total_changes64(db) != before, db};
}

} // namespace

write::write(connection& conn, const std::string& sql) : write(conn, sql, true) {}

write::write(connection& conn, const std::string& sql, bool track)
    : statement(std::make_shared<write_data>(), kest::string(sql), conn, track) {}

std::uint64_t write::execute() {
    const step_outcome outcome = step_write(
        *this, state(), "kest::sql::write::execute() cannot be used for SELECT operations");
    return outcome.changed_rows ? static_cast<std::uint64_t>(sqlite3_changes64(outcome.db)) : 0;
}

new_row::new_row(connection& conn, const std::string& sql) : new_row(conn, sql, true) {}

new_row::new_row(connection& conn, const std::string& sql, bool track)
    : statement(std::make_shared<write_data>(), kest::string(sql), conn, track) {}

std::int64_t new_row::create() {
    const step_outcome outcome = step_write(
        *this, state(), "kest::sql::new_row::create() cannot be used for SELECT operations");
    if (!outcome.changed_rows || sqlite3_changes64(outcome.db) == 0) {
        return 0;
    }
    return sqlite3_last_insert_rowid(outcome.db);
}

} // namespace kest::sql
