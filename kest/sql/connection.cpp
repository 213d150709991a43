#include "kest/sql/connection.h"

#include "kest/sql/crc_functions.h"
#include "kest/sql/exception.h"
#include "kest/sql/function_dispatch.h"
#include "kest/sql/state.h"

#include <memory>
#include <sqlite3.h>
#include <utility>

namespace kest::sql {

namespace {

int open_flags(std::uint32_t mode) {
    switch (mode) {
    case open_read_only:
        return SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READONLY;
    case open_read_write:
        return SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE;
    case open_read_write_create:
        return SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    default:
        return SQLITE_OPEN_NOMUTEX; // no access flag: SQLite refuses it
    }
}

// A name beginning with "file:" is a file of that name, never a URI.
std::string plain_file_name(const std::string& path) {
    if (path.rfind("file:", 0) == 0) {
        return "./" + path;
    }
    return path;
}

} // namespace

void connection_data::close() noexcept {
    if (db == nullptr) {
        return;
    }
    for (statement_data* s : statements) {
        if (s->stmt != nullptr) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
        s->conn = nullptr;
        s->owner = nullptr;
    }
    statements.clear();
    // Statements the connection does not finalize are detached; SQLite keeps the database
    // open for them until they are finalized.
    for (statement_data* s : untracked) {
        s->conn = nullptr;
        s->owner = nullptr;
    }
    untracked.clear();
    kest_private::rollback_all_levels(*this);
    // User-function callables are freed by SQLite through their destroy callback, once nothing
    // can call them any more.
    sqlite3_close_v2(db);
    db = nullptr;
}

connection::connection(const std::string& path, std::uint32_t mode)
    : data_(std::make_shared<connection_data>()) {
    const std::string file = plain_file_name(path);
    int result = sqlite3_open_v2(file.c_str(), &data_->db, open_flags(mode), nullptr);
    if (result != SQLITE_OK) {
        kest_private::throw_error(data_->db, result, kest::string(), kest::string());
    }
    for (const auto& crc : kest_private::crc_sql_functions) {
        result =
            sqlite3_create_function_v2(data_->db, crc.name, 1, SQLITE_ANY | SQLITE_DETERMINISTIC,
                                       nullptr, crc.call, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) {
            kest_private::throw_error(data_->db, result, kest::string(), kest::string());
        }
    }
}

void connection::busy_timeout(std::int32_t milliseconds) {
    const int result = sqlite3_busy_timeout(data_->db, milliseconds);
    if (result != SQLITE_OK) {
        kest_private::throw_error(data_->db, result, kest::string(), kest::string());
    }
}

void connection::create_function(const std::string& name, std::int32_t argument_count,
                                 std::function<void(function&)> callable) {
    auto held = std::make_unique<std::function<void(function&)>>(std::move(callable));
    // SQLite owns the callable from here on, also when the registration fails (it then calls
    // the destroy callback at once).
    const int result = sqlite3_create_function_v2(
        data_->db, name.c_str(), argument_count, SQLITE_ANY, held.release(),
        &kest_private::dispatch_function, nullptr, nullptr, &kest_private::destroy_function);
    if (result != SQLITE_OK) {
        kest_private::throw_error(data_->db, result, kest::string(), kest::string());
    }
}

std::deque<kest::string> connection::open_statements() const {
    std::deque<kest::string> texts;
    for (const statement_data* s : data_->statements) {
        const char* sql = s->stmt != nullptr ? sqlite3_sql(s->stmt) : nullptr;
        texts.emplace_back(sql != nullptr ? kest::string(sql) : kest::string());
    }
    return texts;
}

} // namespace kest::sql
