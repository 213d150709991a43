#pragma once
// Prepared query with a row cursor and typed column access by index or by name.

#include "kest/sql/statement.h"
#include "kest/sql/value_conversion.h"
#include "kest/string/string.h"

#include <cstdint>
#include <string>

namespace kest::sql {

class connection;

class read : public statement {
public:
    // Prepares the query (always tracked by the connection); makes no step.
    read(connection& conn, const std::string& query);

    // Prepares, checks the argument count, binds copies of the arguments and steps to the
    // first row.
    template <typename... Args>
    static read select(connection& conn, const std::string& query, const Args&... args);

    bool has_row() const;
    bool row_advance();
    bool step();

    int column_type(std::uint32_t index) const;
    int column_type(const kest::string& name) const;
    kest::string column_name(std::uint32_t index) const;
    std::uint32_t column_index(const kest::string& name) const;

    template <typename T>
    T column(std::uint32_t index) const {
        check_current("kest::sql::read::column<>()");
        check_index("kest::sql::read::column<>()", index);
        return kest_private::convert_value<T>(source(), index);
    }
    template <typename T>
    T column(const kest::string& name) const {
        check_current("kest::sql::read::column<>()");
        return kest_private::convert_value<T>(source(), column_index(name));
    }

private:
    void check_open() const;
    void check_current(const char* accessor) const;
    void check_index(const char* accessor, std::uint32_t index) const;
    kest_private::column_source source() const noexcept;
    void check_select_open() const;
};

template <typename... Args>
read read::select(connection& conn, const std::string& query, const Args&... args) {
    read result(conn, query);
    result.check_select_open();
    result.check_argument_count("read::select", sizeof...(Args));
    result.reset();
    [[maybe_unused]] int index = 0;
    // The caller's texts may be temporaries that end before the rows are read: bind copies.
    (result.bind_argument_copy(++index, args), ...);
    result.step();
    return result;
}

} // namespace kest::sql
