#pragma once
// The shared states behind the SQL handles. Handles own their state through shared pointers;
// statements and transaction levels point at their connection's state without owning it.

#include "kest/string/string.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kest::sql {

struct statement_data;
struct transaction_data;

struct connection_data {
    sqlite3* db = nullptr;
    // Tracked statements: finalized at close and listed by open_statements().
    std::set<statement_data*> statements;
    // Every other statement still alive on this connection (untracked or detached); close
    // only detaches them, so they never reach a freed connection.
    std::set<statement_data*> untracked;
    // Open transaction levels, outermost first.
    std::deque<transaction_data*> transactions;

    connection_data() = default;
    connection_data(const connection_data&) = delete;
    connection_data& operator=(const connection_data&) = delete;
    ~connection_data() { close(); }

    void close() noexcept;
};

struct statement_data {
    sqlite3_stmt* stmt = nullptr;
    connection_data* conn = nullptr;
    std::int32_t parameter_count = 0;
    // The connection that knows this statement, while that connection is open; unlike conn
    // it survives detach().
    connection_data* owner = nullptr;

    statement_data() = default;
    statement_data(const statement_data&) = delete;
    statement_data& operator=(const statement_data&) = delete;
    virtual ~statement_data();

    void finalize() noexcept;
    void leave_owner() noexcept;
};

struct read_data : statement_data {
    std::vector<kest::string> column_names;
    std::unordered_map<std::string, std::uint32_t> name_index;
    bool has_row = false;
};

struct write_data : statement_data {};

struct transaction_data {
    connection_data* conn = nullptr; // null once the level is finished
    std::uint32_t depth = 0;

    transaction_data() = default;
    transaction_data(const transaction_data&) = delete;
    transaction_data& operator=(const transaction_data&) = delete;
    ~transaction_data(); // quiet rollback of a level still open
};

namespace kest_private {

// Rolls the outermost level back ("ROLLBACK;"), ignoring its failure, and finishes every level.
void rollback_all_levels(connection_data& conn) noexcept;

} // namespace kest_private
} // namespace kest::sql
