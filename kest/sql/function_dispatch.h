#pragma once
// The entry points SQLite calls for user-defined functions.

struct sqlite3_context;
struct sqlite3_value;

namespace kest::sql::kest_private {

// Runs the registered callable with a kest::sql::function; every exception becomes an SQL error.
void dispatch_function(sqlite3_context* context, int count, sqlite3_value** values) noexcept;

// Frees the callable once SQLite can no longer call it.
void destroy_function(void* callable) noexcept;

} // namespace kest::sql::kest_private
