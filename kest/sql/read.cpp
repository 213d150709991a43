/*
 * Implements the read cursor. The constructor prepares the query through statement, then caches
 * every column's name and a name-to-index map in the shared read_data. step() asks SQLite for the
 * next row and records in has_row whether one is current. Typed accessors check that the statement
 * is still prepared, that a row is current and that the index is in range, then read through
 * column_source, which forwards each call to SQLite's column functions with the cursor's
 * statement. Errors go through statement's raise, so they carry the connection's context while
 * attached.
 */
#include "kest/sql/read.h"

#include "kest/sql/connection.h"
#include "kest/sql/state.h"

#include <memory>
#include <sqlite3.h>

namespace kest::sql {

namespace kest_private {

// Each accessor narrows the unsigned index to int for SQLite; read checks it against the cached
// column count or takes it from name_index first.
int column_source::value_int(std::uint32_t index) const noexcept {
    return sqlite3_column_int(stmt, static_cast<int>(index));
}
std::int64_t column_source::value_int64(std::uint32_t index) const noexcept {
    return sqlite3_column_int64(stmt, static_cast<int>(index));
}
double column_source::value_double(std::uint32_t index) const noexcept {
    return sqlite3_column_double(stmt, static_cast<int>(index));
}
// SQLite returns unsigned char text; the pointer stays valid only until the row changes or the
// statement is reset or finalized.
const char* column_source::value_text(std::uint32_t index) const noexcept {
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt, static_cast<int>(index)));
}
int column_source::value_bytes(std::uint32_t index) const noexcept {
    return sqlite3_column_bytes(stmt, static_cast<int>(index));
}
const void* column_source::value_blob(std::uint32_t index) const noexcept {
    return sqlite3_column_blob(stmt, static_cast<int>(index));
}

} // namespace kest_private

namespace {

// The downcast holds because read's constructor always creates a read_data for its statement.
read_data& query_state(const std::shared_ptr<statement_data>& data) {
    return static_cast<read_data&>(*data);
}

} // namespace

// The base constructor prepares and throws on failure, so the caching below runs only after a
// successful prepare.
read::read(connection& conn, const std::string& query)
    : statement(std::make_shared<read_data>(), kest::string(query), conn, true) {
    read_data& s = query_state(data_);
    const int count = sqlite3_column_count(s.stmt);
    s.column_names.resize(static_cast<std::size_t>(count));
    // Example: columns a, b, a give column_names {a, b, a} and name_index {a:0, b:1}, because
    // emplace keeps the first entry.
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(s.stmt, i);
        auto& slot = s.column_names[static_cast<std::size_t>(i)];
        // A null name leaves the slot empty, and that empty name still enters the map.
        if (name != nullptr) {
            slot = name;
        }
        // Of several columns with one name the leftmost wins.
        s.name_index.emplace(slot, static_cast<std::uint32_t>(i));
    }
}

// stmt is null once the statement is finalized, and also when the query held no SQL, since SQLite
// then prepares no statement.
void read::check_open() const {
    if (data_->stmt == nullptr) {
        raise_misuse("Attempt to use kest::sql::read after its database has been closed.",
                     kest::string());
    }
}

void read::check_select_open() const {
    check_open();
}

// has_row is false both before the first step and after the last one, so a read built directly
// refuses row access until step() is called.
void read::check_current(const char* accessor) const {
    check_open();
    if (!query_state(data_).has_row) {
        raise_misuse(kest::string::concat("Attempt to use ", accessor,
                                          " after all rows have been retrieved."),
                     kest::string());
    }
}

// Checks against the cached count, so it needs no open statement; column_name relies on this to
// work after finalize. With 3 columns, index 3 raises SQLITE_RANGE.
void read::check_index(const char* accessor, std::uint32_t index) const {
    if (index >= query_state(data_).column_names.size()) {
        raise(
            SQLITE_RANGE,
            kest::string::concat("Attempt to use ", accessor, " with out of range index: ", index),
            kest::string());
    }
}

kest_private::column_source read::source() const noexcept {
    return kest_private::column_source{data_->stmt};
}

bool read::has_row() const {
    check_open();
    return query_state(data_).has_row;
}

// Requiring a current row means that once step has returned false, advancing raises misuse instead
// of stepping again.
bool read::row_advance() {
    check_current("kest::sql::read::row_advance()");
    return step();
}

bool read::step() {
    // Goes by the connection registration, since stmt can still be set after the statement leaves
    // its connection.
    check_connection_alive();
    read_data& s = query_state(data_);
    const int result = sqlite3_step(s.stmt);
    if (result == SQLITE_ROW) {
        s.has_row = true;
    } else if (result == SQLITE_DONE) {
        s.has_row = false;
    } else {
        // has_row is cleared before raising, so later accessors refuse the row that failed.
        s.has_row = false;
        raise(result, kest::string(), kest::string());
    }
    return s.has_row;
}

int read::column_type(std::uint32_t index) const {
    check_current("kest::sql::read::column_type()");
    check_index("kest::sql::read::column_type()", index);
    return sqlite3_column_type(data_->stmt, static_cast<int>(index));
}

// column_index raises on an unknown name before any row check.
int read::column_type(const kest::string& name) const {
    return column_type(column_index(name));
}

kest::string read::column_name(std::uint32_t index) const {
    check_index("kest::sql::read::column_name()", index);
    return query_state(data_).column_names[index];
}

// The lookup is an exact, case-sensitive match of the stored names.
std::uint32_t read::column_index(const kest::string& name) const {
    const read_data& s = query_state(data_);
    const auto found = s.name_index.find(name);
    if (found == s.name_index.end()) {
        raise(SQLITE_RANGE,
              kest::string::concat(
                  "Attempt to access kest::sql::read column data with non existent column name: \"",
                  name, '"'),
              kest::string());
    }
    // raise never returns, so found is valid here.
    return found->second;
}

} // namespace kest::sql
