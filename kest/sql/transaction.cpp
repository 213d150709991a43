#include "kest/sql/transaction.h"

#include "kest/sql/connection.h"
#include "kest/sql/exception.h"
#include "kest/sql/state.h"

#include <sqlite3.h>

namespace kest::sql {

namespace {

// Runs one transaction-control text; its errors carry SQLite's text and no query.
void run(connection_data& conn, const kest::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int result =
        sqlite3_prepare_v2(conn.db, sql.c_str(), static_cast<int>(sql.size() + 1), &stmt, nullptr);
    if (result != SQLITE_OK) {
        kest_private::throw_error(conn.db, result, kest::string(), kest::string());
    }
    result = sqlite3_step(stmt);
    if (result != SQLITE_DONE) {
        kest::string message = sqlite3_errmsg(conn.db);
        sqlite3_finalize(stmt);
        kest_private::throw_error(conn.db, result, message, kest::string());
    }
    sqlite3_finalize(stmt);
}

kest::string savepoint_sql(const char* verb, std::uint32_t depth) {
    return kest::string::concat(verb, depth, ';');
}

void begin_sql(connection_data& conn, std::uint32_t depth) {
    run(conn, depth == 0 ? kest::string("BEGIN;") : savepoint_sql("SAVEPOINT KEST_", depth));
}

// Finishes every level from `depth` up.
void finish_from(connection_data& conn, std::uint32_t depth) noexcept {
    while (conn.transactions.size() > depth) {
        conn.transactions.back()->conn = nullptr;
        conn.transactions.pop_back();
    }
}

// After a failed statement: when SQLite has ended the transaction by itself, no level has
// anything behind it any more.
void finish_if_transaction_gone(connection_data& conn) noexcept {
    if (sqlite3_get_autocommit(conn.db) != 0) {
        finish_from(conn, 0);
    }
}

// Runs `sql`; on failure, records what SQLite did before the error travels on.
void run_recorded(connection_data& conn, const kest::string& sql) {
    try {
        run(conn, sql);
    } catch (...) {
        finish_if_transaction_gone(conn);
        throw;
    }
}

// The SQL of rollback(); the stack is left to the caller.
void rollback_sql(connection_data& conn, std::uint32_t depth) {
    if (depth == 0) {
        run_recorded(conn, "ROLLBACK;");
        return;
    }
    run_recorded(conn, savepoint_sql("ROLLBACK TO KEST_", depth));
    // Rolling back to a savepoint cancels the savepoints inside it.
    finish_from(conn, depth + 1);
    run_recorded(conn, savepoint_sql("RELEASE KEST_", depth));
}

connection_data& open_level(const std::shared_ptr<transaction_data>& level) {
    if (level->conn == nullptr) {
        kest_private::throw_error(nullptr, SQLITE_MISUSE,
                                  "Attempt to use transaction after its use has finalized.",
                                  kest::string());
    }
    return *level->conn;
}

} // namespace

namespace kest_private {

void rollback_all_levels(connection_data& conn) noexcept {
    if (conn.transactions.empty()) {
        return;
    }
    try {
        run(conn, "ROLLBACK;");
    } catch (...) {
        // The levels end all the same: the connection state they point to goes next.
    }
    finish_from(conn, 0);
}

} // namespace kest_private

transaction_data::~transaction_data() {
    if (conn == nullptr) {
        return;
    }
    connection_data& c = *conn;
    try {
        rollback_sql(c, depth);
    } catch (...) {
        // A quiet rollback reports nothing.
    }
    finish_from(c, depth);
}

transaction::transaction(connection& conn) : data_(std::make_shared<transaction_data>()) {
    connection_data& c = *conn.data();
    const auto depth = static_cast<std::uint32_t>(c.transactions.size());
    begin_sql(c, depth);
    try {
        c.transactions.push_back(data_.get());
    } catch (...) {
        try {
            rollback_sql(c, depth);
        } catch (...) {
        }
        throw;
    }
    data_->conn = &c;
    data_->depth = depth;
}

void transaction::commit() {
    connection_data& c = open_level(data_);
    const std::uint32_t depth = data_->depth;
    run_recorded(c, depth == 0 ? kest::string("COMMIT;") : savepoint_sql("RELEASE KEST_", depth));
    finish_from(c, depth);
}

void transaction::commit_and_continue() {
    connection_data& c = open_level(data_);
    const std::uint32_t depth = data_->depth;
    run_recorded(c, depth == 0 ? kest::string("COMMIT;") : savepoint_sql("RELEASE KEST_", depth));
    // The levels inside are gone; this one has nothing behind it until it begins again.
    finish_from(c, depth + 1);
    try {
        begin_sql(c, depth);
    } catch (...) {
        finish_from(c, depth);
        throw;
    }
}

void transaction::rollback_and_continue() {
    connection_data& c = open_level(data_);
    const std::uint32_t depth = data_->depth;
    if (depth == 0) {
        run_recorded(c, "ROLLBACK;");
        finish_from(c, 1);
        try {
            begin_sql(c, 0);
        } catch (...) {
            finish_from(c, 0);
            throw;
        }
        return;
    }
    // The savepoint stays.
    run_recorded(c, savepoint_sql("ROLLBACK TO KEST_", depth));
    finish_from(c, depth + 1);
}

void transaction::rollback() {
    connection_data& c = open_level(data_);
    const std::uint32_t depth = data_->depth;
    rollback_sql(c, depth);
    finish_from(c, depth);
}

bool transaction::active() const noexcept {
    return data_->conn != nullptr;
}

} // namespace kest::sql
