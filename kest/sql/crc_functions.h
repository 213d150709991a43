#pragma once
// The CRC SQL functions every connection registers: CRC16 ... CRC64 of one argument's bytes.

#include <array>

struct sqlite3_context;
struct sqlite3_value;

namespace kest::sql::kest_private {

using scalar_function = void (*)(sqlite3_context*, int, sqlite3_value**);

struct crc_sql_function {
    const char* name;
    scalar_function call;
};

// In registration order.
extern const std::array<crc_sql_function, 7> crc_sql_functions;

} // namespace kest::sql::kest_private
