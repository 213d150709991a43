#pragma once
// Value handle of an open SQLite database; copies share one state, closed with the last copy.

#include "kest/string/string.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace kest::sql {

struct connection_data;
class function;

// Open modes.
inline constexpr std::uint32_t open_read_only = 0;
inline constexpr std::uint32_t open_read_write = 1;
inline constexpr std::uint32_t open_read_write_create = 2;

class connection {
public:
    // Opens `path` (a plain file name, never a URI) and registers the CRC SQL functions.
    connection(const std::string& path, std::uint32_t mode);

    void busy_timeout(std::int32_t milliseconds);

    // Registers a scalar SQL function; -1 arguments means any number.
    void create_function(const std::string& name, std::int32_t argument_count,
                         std::function<void(function&)> callable);

    // The SQL text of every tracked statement, in the order the connection keeps them.
    std::deque<kest::string> open_statements() const;

    connection_data* data() const noexcept { return data_.get(); }

private:
    std::shared_ptr<connection_data> data_;
};

} // namespace kest::sql
