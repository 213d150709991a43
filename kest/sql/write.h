#pragma once
// Prepared statements that change rows: write (reports the rows changed) and new_row (reports
// the new row's ID), with their one-call variadic front ends.

#include "kest/sql/connection.h"
#include "kest/sql/statement.h"

#include <cstdint>
#include <string>

namespace kest::sql {

class write : public statement {
public:
    write(connection& conn, const std::string& sql);
    write(connection& conn, const std::string& sql, bool track);

    // One step; the number of rows changed (0 for statements that change none).
    std::uint64_t execute();

    // Prepares (untracked), checks the argument count, binds, steps and finalizes.
    template <typename... Args>
    static std::uint64_t execute(connection& conn, const std::string& sql, const Args&... args);
};

class new_row : public statement {
public:
    new_row(connection& conn, const std::string& sql);
    new_row(connection& conn, const std::string& sql, bool track);

    // One step; the new row's ID, or 0 when no row was inserted.
    std::int64_t create();

    template <typename... Args>
    static std::int64_t create(connection& conn, const std::string& sql, const Args&... args);
};

template <typename... Args>
std::uint64_t write::execute(connection& conn, const std::string& sql, const Args&... args) {
    write handle(conn, sql, false);
    handle.check_argument_count("write::execute", sizeof...(Args));
    handle.reset();
    [[maybe_unused]] int index = 0;
    (handle.bind_argument(++index, args), ...);
    const std::uint64_t changed = handle.execute();
    handle.detach(conn.data());
    return changed;
}

template <typename... Args>
std::int64_t new_row::create(connection& conn, const std::string& sql, const Args&... args) {
    new_row handle(conn, sql, false);
    handle.check_argument_count("new_row::create", sizeof...(Args));
    handle.reset();
    [[maybe_unused]] int index = 0;
    (handle.bind_argument(++index, args), ...);
    const std::int64_t id = handle.create();
    handle.detach(conn.data());
    return id;
}

} // namespace kest::sql
