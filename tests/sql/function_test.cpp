/*
 * Tests user-defined SQL functions registered through connection::create_function. It takes a
 * name, an argument count (-1 for any) and a callable that receives a kest::sql::function for each
 * call. The callable reads arguments through parameter_count, parameter_type and parameter<T>, and
 * sets its result through return_value or error. Anything it throws becomes a SQL error with code
 * 1, except std::bad_alloc, which passes through. single_text reads column 0 as text, and results
 * are compared through quote() so the SQL type shows.
 */
#include "kest/sql/sql.h"
#include "sql_test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using kest::sql::connection;
using kest::sql::function;
using kest::sql::read;
using kest::sql::write;
using sql_test::expect_sql_error;

connection memory_db() {
    return connection(":memory:", kest::sql::open_read_write_create);
}

std::string single_text(connection& db, const std::string& sql) {
    return read::select(db, sql).column<kest::string>(0);
}

TEST(SqlFunction, ArgumentsAndResults) {
    connection db = memory_db();
    db.create_function("describe", -1, [](function& f) {
        std::string out = std::to_string(f.parameter_count());
        for (std::uint32_t i = 0; i < f.parameter_count(); ++i) {
            out += ":" + std::to_string(f.parameter_type(i));
        }
        f.return_value(out);
    });
    // Type numbers follow the arguments in order: integer 1, real 2, text 3, blob 4, NULL 5. That
    // gives "5:1:2:3:4:5".
    EXPECT_EQ(single_text(db, "SELECT describe(1, 2.0, 'x', X'00', NULL);"), "5:1:2:3:4:5");

    db.create_function("args", 4, [](function& f) {
        const auto text = f.parameter<kest::string>(2);
        const auto blob = f.parameter<kest::sql::raw_data>(3);
        f.return_value(std::to_string(f.parameter<std::int64_t>(0)) + "," +
                       std::to_string(f.parameter<std::uint8_t>(0)) + "," +
                       std::to_string(f.parameter<double>(1)) + "," + text + "," +
                       std::to_string(blob.size) + "," + f.parameter<char>(2));
    });
    // 4294967596 is 2^32 + 300, so reading it as std::uint8_t keeps the low byte: 300 - 256 = 44.
    // parameter<char> of a text gives its first character, 'h'.
    EXPECT_EQ(single_text(db, "SELECT args(4294967596, 0.5, 'hey', X'0102');"),
              "4294967596,44,0.500000,hey,2,h");

    db.create_function("null_char", 1,
                       [](function& f) { f.return_value(static_cast<int>(f.parameter<char>(0))); });
    EXPECT_EQ(single_text(db, "SELECT null_char(NULL);"), "0");

    struct result_row {
        const char* name;
        std::function<void(function&)> set;
        const char* quoted;
    };
    const unsigned char bytes[] = {0xDE, 0xAD};
    // A callable that sets nothing returns NULL. 4294967295u comes back as -1, stored as a signed
    // 32-bit value.
    const result_row results[] = {
        {"null", [](function& f) { f.return_value(); }, "NULL"},
        {"none set", [](function&) {}, "NULL"},
        {"bool", [](function& f) { f.return_value(true); }, "1"},
        {"char", [](function& f) { f.return_value('Q'); }, "'Q'"},
        {"unsigned 32", [](function& f) { f.return_value(4294967295u); }, "-1"},
        {"signed 16", [](function& f) { f.return_value(static_cast<short>(-7)); }, "-7"},
        {"64-bit", [](function& f) { f.return_value(1LL << 40); }, "1099511627776"},
        {"double", [](function& f) { f.return_value(0.75); }, "0.75"},
        {"C string", [](function& f) { f.return_value("lit", false); }, "'lit'"},
        {"blob",
         [&](function& f) {
             f.return_value(kest::sql::raw_data{bytes, 2});
         },
         "X'DEAD'"},
    };
    for (const result_row& r : results) {
        SCOPED_TRACE(r.name);
        // Registering under the same name on each pass replaces the previous callable.
        db.create_function("result", 0, r.set);
        EXPECT_EQ(single_text(db, "SELECT quote(result());"), r.quoted);
    }
}

TEST(SqlFunction, ErrorsBecomeSqlErrors) {
    connection db = memory_db();
    db.create_function("fail", 1, [](function& f) {
        const int how = f.parameter<int>(0);
        switch (how) {
        case 0:
            f.error("set by error()");
            return;
        case 1:
            // Index 5 is out of range for a one-argument call, so parameter<int> raises, and the
            // message names the index.
            f.parameter<int>(5);
            return;
        case 2:
            f.return_value(static_cast<const void*>(nullptr));
            return;
        case 3:
            throw std::runtime_error("a standard error");
        case 4:
            throw 42;
        case 5:
            throw std::bad_alloc();
        case 6:
            f.parameter_type(1);
            return;
        default:
            f.error(std::string("from a string"));
            return;
        }
    });
    struct row {
        int how;
        std::string text;
    };
    const row rows[] = {
        {0, "set by error()"},
        {1, "Attempt to use kest::sql::function::parameter<>() with out of range index: 5"},
        {2, "Returning void pointers is illegal. If you wish to return null, use "
            "kest::sql::function::return_value() without parameters. If you wish to return "
            "data, return a kest::sql::raw_data."},
        {3, "a standard error"},
        {4, "Unknown exception in a user-defined SQL function"},
        {6, "Attempt to use kest::sql::function::parameter_type() with out of range index: 1"},
        {7, "from a string"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.how);
        const std::string sql = "SELECT fail(" + std::to_string(r.how) + ");";
        // Each failure reaches the caller of select as a SQL error carrying code 1, the function's
        // text and the query. The bad_alloc case is left out of the table because it surfaces as
        // itself.
        expect_sql_error([&] { read::select(db, sql); }, 1, r.text, sql);
    }
    EXPECT_THROW(read::select(db, "SELECT fail(5);"), std::bad_alloc);

    db.create_function("empty", 0, std::function<void(function&)>());
    // An empty std::function registers, but calling it fails with code 1.
    EXPECT_EQ(sql_test::catch_sql_error([&] { read::select(db, "SELECT empty();"); }).code, 1);
}

TEST(SqlFunction, CallablesLiveAsLongAsSqliteCanCallThem) {
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    std::optional<connection> db = memory_db();
    db->create_function("seven", 0, [token](function& f) { f.return_value(*token); });
    // The lambda holds its own copy of token, so the int outlives this reset and the call still
    // returns 7.
    token.reset();
    EXPECT_EQ(single_text(*db, "SELECT seven();"), "7");

    // Replacing a function frees the callable it replaced.
    auto other = std::make_shared<int>(8);
    std::weak_ptr<int> watch_other = other;
    db->create_function("eight", 0, [other](function& f) { f.return_value(*other); });
    other.reset();
    db->create_function("eight", 0, [](function& f) { f.return_value(9); });
    EXPECT_TRUE(watch_other.expired());

    // An untracked statement keeps SQLite's side open past the connection handle.
    std::optional<write> pending(std::in_place, *db, "SELECT seven();", false);
    db.reset();
    EXPECT_FALSE(watch.expired());
    pending.reset();
    // The callable holding token is released only once the pending statement is destroyed.
    EXPECT_TRUE(watch.expired());
}

TEST(SqlFunction, RegistrationFailureRaises) {
    connection db = memory_db();
    const auto error =
        sql_test::catch_sql_error([&] { db.create_function("too_many", 1000, [](function&) {}); });
    EXPECT_EQ(error.code, 21);
}

} // namespace
