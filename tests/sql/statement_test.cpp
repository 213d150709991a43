/*
 * Tests prepared statements through kest::sql::read: binding each C++ type, preparing and binding
 * at the edges, and the size guard in bind_text. It also covers reading columns by index and name,
 * the errors after the last row or once the database is closed, and read::select with temporary
 * arguments. read::select prepares, binds its extra arguments in order and steps once. A read
 * built directly is only prepared and waits for bind and step. Misuse raises a
 * kest::sql::exception whose code, text and query are checked with expect_sql_error.
 */
#include "kest/sql/sql.h"
#include "kest/sql/state.h"
#include "sql_test_support.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>

namespace {

using kest::sql::connection;
using kest::sql::read;
using sql_test::expect_sql_error;

connection memory_db() {
    return connection(":memory:", kest::sql::open_read_write_create);
}

// A query that binds one parameter by hand and reports how SQLite stored it.
struct stored {
    std::string type;
    std::string quoted;
};

template <typename T>
stored bind_and_look(connection& db, const T& value) {
    // bind returns 0 on success. One step reaches the single row, whose two columns are typeof and
    // quote of the bound value.
    read q(db, "SELECT typeof(?1), quote(?1);");
    EXPECT_EQ(q.bind(1, value), 0);
    EXPECT_TRUE(q.step());
    return {q.column<kest::string>(0), q.column<kest::string>(1)};
}

TEST(SqlStatement, BindingByType) {
    connection db = memory_db();
    const unsigned char blob_bytes[] = {0x01, 0x00, 0xAB};
    const std::string with_zero("a\0b", 3);
    struct row {
        const char* name;
        std::function<stored()> bind;
        const char* type;
        const char* quoted;
    };
    // char binds as a one-letter text, while signed and unsigned char bind as integers. Unsigned
    // 32-bit values are stored as signed 32-bit ones, so 4294967295u gives -1 and 2147483648u
    // gives -2147483648. 64-bit unsigned values wrap the same way: the maximum gives -1 and 2^63
    // gives the lowest 64-bit value. quote doubles the apostrophe in it's.
    const row rows[] = {
        {"bool", [&] { return bind_and_look(db, true); }, "integer", "1"},
        {"char", [&] { return bind_and_look(db, 'A'); }, "text", "'A'"},
        {"signed char", [&] { return bind_and_look(db, static_cast<signed char>(-1)); }, "integer",
         "-1"},
        {"unsigned char", [&] { return bind_and_look(db, static_cast<unsigned char>(255)); },
         "integer", "255"},
        {"short", [&] { return bind_and_look(db, static_cast<short>(-32768)); }, "integer",
         "-32768"},
        {"unsigned short", [&] { return bind_and_look(db, static_cast<unsigned short>(65535)); },
         "integer", "65535"},
        {"int", [&] { return bind_and_look(db, INT_MIN); }, "integer", "-2147483648"},
        {"unsigned", [&] { return bind_and_look(db, 4294967295u); }, "integer", "-1"},
        {"unsigned 2^31", [&] { return bind_and_look(db, 2147483648u); }, "integer", "-2147483648"},
        {"long", [&] { return bind_and_look(db, 1099511627776L); }, "integer", "1099511627776"},
        {"unsigned long", [&] { return bind_and_look(db, 18446744073709551615UL); }, "integer",
         "-1"},
        {"long long", [&] { return bind_and_look(db, LLONG_MIN); }, "integer",
         "-9223372036854775808"},
        {"unsigned long long 2^63", [&] { return bind_and_look(db, 9223372036854775808ULL); },
         "integer", "-9223372036854775808"},
        {"float", [&] { return bind_and_look(db, 1.5f); }, "real", "1.5"},
        {"double", [&] { return bind_and_look(db, -0.25); }, "real", "-0.25"},
        {"C string", [&] { return bind_and_look(db, "it's"); }, "text", "'it''s'"},
        {"kest::string", [&] { return bind_and_look(db, kest::string("x")); }, "text", "'x'"},
        {"std::string", [&] { return bind_and_look(db, std::string("yz")); }, "text", "'yz'"},
        {"raw_data",
         [&] {
             return bind_and_look(db, kest::sql::raw_data{blob_bytes, 3});
         },
         "blob", "X'0100AB'"},
        {"null", [&] { return bind_and_look(db, nullptr); }, "null", "NULL"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const stored s = r.bind();
        EXPECT_EQ(s.type, r.type);
        EXPECT_EQ(s.quoted, r.quoted);
    }
    // Texts keep their embedded zero bytes.
    auto q = read::select(db, "SELECT length(CAST(? AS BLOB));", with_zero);
    EXPECT_EQ(q.column<int>(0), 3);
}

TEST(SqlStatement, PreparingAndBindingEdges) {
    connection db = memory_db();
    // A misspelt keyword: a domain error carrying SQLite's text and the SQL text.
    try {
        // The syntax error raises std::domain_error, with SQLite's message as what() and the
        // statement text as query().
        read bad(db, "SELEKT 1;");
        ADD_FAILURE();
    } catch (const std::domain_error& error) {
        const auto& sql = dynamic_cast<const kest::sql::exception&>(error);
        EXPECT_EQ(sql.code(), 1);
        EXPECT_EQ(sql.query(), "SELEKT 1;");
        EXPECT_EQ(std::string(error.what()), "near \"SELEKT\": syntax error");
    }
    // Only the first statement of a text is prepared.
    kest::sql::write::execute(db, "CREATE TABLE t(a); CREATE TABLE u(a);");
    // execute ran only CREATE TABLE t, so u does not exist and preparing a query on it fails with
    // code 1.
    expect_sql_error([&] { read q(db, "SELECT * FROM u;"); }, 1, "no such table: u",
                     "SELECT * FROM u;");

    // Empty text prepares no statement, so the read is not open and has no parameters.
    read empty(db, "");
    EXPECT_FALSE(empty.is_open());
    EXPECT_EQ(empty.parameter_count(), 0);

    read q(db, "SELECT ?1, ?2;");
    EXPECT_EQ(q.parameter_count(), 2);
    // Parameter indexes run from 1 to parameter_count, so 0 and 3 are out of range. bind returns
    // code 25 for them instead of raising.
    EXPECT_EQ(q.bind(0, 1), 25);
    EXPECT_EQ(q.bind(3, 1), 25);
    EXPECT_EQ(q.bind(1, 7), 0);
    EXPECT_EQ(q.bind(2, 8), 0);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.column<int>(0), 7);
    q.reset(); // keeps nothing bound
    ASSERT_TRUE(q.step());
    // Both columns report type 5, the NULL type, because the earlier bindings are gone.
    EXPECT_EQ(q.column_type(0), 5);
    EXPECT_EQ(q.column_type(1), 5);
}

TEST(SqlStatement, TextsOfTwoGibibytesAndMoreNeverWrap) {
    connection db = memory_db();
    sqlite3_stmt* stmt = nullptr;
    // db.data()->db is the raw sqlite3 handle. The statement is prepared with it directly so
    // bind_text can be called without the wrapper.
    ASSERT_EQ(sqlite3_prepare_v2(db.data()->db, "SELECT length(?);", -1, &stmt, nullptr), 0);
    // Untouched, never-committed pages: the sizes are real, the memory costs nothing.
    const std::size_t mapped = (std::size_t{1} << 32) + 4096;
    // Read-only anonymous pages mapped with MAP_NORESERVE reserve address space without committing
    // memory. That lets lengths past 4 GiB point at real addresses.
    void* pages =
        mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const auto* text = static_cast<const char*>(pages);
    // 2^31 would be negative as an int, 2^32 + 3 would wrap to 3: both are too big for SQLite.
    for (const std::size_t size : {std::size_t{1} << 31, (std::size_t{1} << 32) + 3}) {
        SCOPED_TRACE(size);
        // Both oversized lengths are refused with SQLITE_TOOBIG, while three bytes from the same
        // pages bind normally.
        EXPECT_EQ(kest::sql::kest_private::bind_text(stmt, 1, text, size, false), SQLITE_TOOBIG);
    }
    EXPECT_EQ(kest::sql::kest_private::bind_text(stmt, 1, text, 3, false), SQLITE_OK);
    munmap(pages, mapped);
    sqlite3_finalize(stmt);
}

TEST(SqlRead, ColumnsByIndexAndName) {
    connection db = memory_db();
    auto q = read::select(db, "SELECT 1 AS a, 2 AS a, NULL AS n, 300 AS big, 'hi' AS id, "
                              "X'00FF' AS b, 2.5 AS r;");
    ASSERT_TRUE(q.has_row());
    EXPECT_EQ(q.column<int>("a"), 1); // the leftmost of two columns named a
    EXPECT_EQ(q.column_index("a"), 0u);
    EXPECT_EQ(q.column_name(1), "a");
    // A NULL column reads as an empty kest::string, a null const char*, 0 and the zero character.
    EXPECT_EQ(q.column<kest::string>("n"), "");
    EXPECT_EQ(q.column<const char*>("n"), nullptr);
    EXPECT_EQ(q.column<int>("n"), 0);
    EXPECT_EQ(q.column<char>("n"), '\0');
    // 300 read as std::uint8_t keeps the low byte, 300 - 256 = 44. std::int16_t holds it whole,
    // and as text it is "300".
    EXPECT_EQ(q.column<std::uint8_t>("big"), 44);
    EXPECT_EQ(q.column<std::int16_t>("big"), 300);
    EXPECT_EQ(q.column<kest::string>("big"), "300");
    EXPECT_EQ(q.column<char>("id"), 'h');
    EXPECT_STREQ(q.column<const char*>("id"), "hi");
    EXPECT_EQ(q.column<double>("r"), 2.5);
    EXPECT_EQ(q.column<float>("r"), 2.5f);
    EXPECT_TRUE(q.column<bool>("a"));
    // The blob comes back as a pointer and a size. Its second byte is 0xFF.
    const auto blob = q.column<kest::sql::raw_data>("b");
    ASSERT_EQ(blob.size, 2);
    EXPECT_EQ(static_cast<const unsigned char*>(blob.data)[1], 0xFF);
    // Type numbers match those of function parameters: 4 for the blob column, 2 for the real one.
    EXPECT_EQ(q.column_type("b"), 4);
    EXPECT_EQ(q.column_type(6u), 2);
    const std::string query = "SELECT 1 AS a, 2 AS a, NULL AS n, 300 AS big, 'hi' AS id, "
                              "X'00FF' AS b, 2.5 AS r;";
    // "ID" does not find the column named id, so name lookup here tells case apart. An unknown
    // name and an index past the last column raise code 25 with the query text attached.
    expect_sql_error([&] { q.column<int>("ID"); }, 25,
                     "Attempt to access kest::sql::read column data with non existent column "
                     "name: \"ID\"",
                     query);
    expect_sql_error([&] { q.column<int>(7u); }, 25,
                     "Attempt to use kest::sql::read::column<>() with out of range index: 7",
                     query);
    expect_sql_error([&] { q.column_name(7); }, 25,
                     "Attempt to use kest::sql::read::column_name() with out of range index: 7",
                     query);
    // The only row is consumed, so row_advance returns false. Every later row_advance, column or
    // column_type call then raises code 21.
    EXPECT_FALSE(q.row_advance());
    expect_sql_error([&] { q.row_advance(); }, 21,
                     "Attempt to use kest::sql::read::row_advance() after all rows have been "
                     "retrieved.",
                     query);
    expect_sql_error([&] { q.column<int>(0u); }, 21,
                     "Attempt to use kest::sql::read::column<>() after all rows have been "
                     "retrieved.",
                     query);
    expect_sql_error([&] { q.column_type(0u); }, 21,
                     "Attempt to use kest::sql::read::column_type() after all rows have been "
                     "retrieved.",
                     query);
}

TEST(SqlRead, QueryWithNoRows) {
    connection db = memory_db();
    // select has already stepped and found no row, so has_row is false and advancing raises.
    auto q = read::select(db, "SELECT 1 WHERE 0;");
    EXPECT_FALSE(q.has_row());
    expect_sql_error([&] { q.row_advance(); }, 21,
                     "Attempt to use kest::sql::read::row_advance() after all rows have been "
                     "retrieved.",
                     "SELECT 1 WHERE 0;");
    // A read never stepped has no current row either, and reading a column gives the same
    // after-all-rows message.
    read unstepped(db, "SELECT 1;");
    expect_sql_error([&] { unstepped.column<int>(0u); }, 21,
                     "Attempt to use kest::sql::read::column<>() after all rows have been "
                     "retrieved.",
                     "SELECT 1;");
}

TEST(SqlRead, ClosedQueryMatrix) {
    std::optional<connection> db = memory_db();
    auto q = read::select(*db, "SELECT 1 AS a;");
    db.reset(); // the last connection handle: the query is finalized and detached
    const std::string closed = "Attempt to use kest::sql::read after its database has been closed.";
    const std::string missing =
        "Attempt to access kest::sql::read column data with non existent column name: \"x\"";
    struct row {
        const char* name;
        std::function<void()> use;
        int code;
        std::string what;
    };
    // Most calls check for the closed database first. column_type and column_index look the name
    // up first, so a missing name gives code 25, while column<int> with a missing name still
    // reports the closed database. column_name checks its index range even after close. step has
    // no handle to take a message from, so its text is built from the code.
    const row rows[] = {
        {"has_row", [&] { q.has_row(); }, 21, closed},
        {"row_advance", [&] { q.row_advance(); }, 21, closed},
        {"column_type by index", [&] { q.column_type(0u); }, 21, closed},
        {"column_type by name", [&] { q.column_type("a"); }, 21, closed},
        {"column_type by missing name", [&] { q.column_type("x"); }, 25, missing},
        {"column by index", [&] { q.column<int>(0u); }, 21, closed},
        {"column by name", [&] { q.column<int>("a"); }, 21, closed},
        {"column by missing name", [&] { q.column<int>("x"); }, 21, closed},
        {"column_name out of range", [&] { q.column_name(1); }, 25,
         "Attempt to use kest::sql::read::column_name() with out of range index: 1"},
        {"column_index of missing name", [&] { q.column_index("x"); }, 25, missing},
        {"step", [&] { q.step(); }, 21, "Database could not open, code: 21"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_sql_error(r.use, r.code, r.what, ""); // no SQL text after close
    }
    // Column names stay available after close: column_name(0) and column_index("a") still answer.
    EXPECT_FALSE(q.is_open());
    EXPECT_EQ(q.column_name(0), "a");
    EXPECT_EQ(q.column_index("a"), 0u);
}

TEST(SqlRead, SelectBindsCopiesOfTemporaries) {
    connection db = memory_db();
    // Both arguments are temporaries destroyed at the end of this statement. select keeps copies,
    // so rows read later still see the long prefix and the 40-character text. The recursive query
    // yields three rows, with x = 1, 2 and 3.
    auto q = read::select(
        db,
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) "
        "SELECT ?1 || x, length(?2) FROM c;",
        kest::string("a text long enough to live on the heap, "), std::string(40, 'z').c_str());
    std::string seen;
    while (q.has_row()) {
        seen += q.column<kest::string>(0);
        EXPECT_EQ(q.column<int>(1), 40);
        // Advances after each row until has_row turns false.
        q.row_advance();
    }
    EXPECT_EQ(seen, "a text long enough to live on the heap, 1"
                    "a text long enough to live on the heap, 2"
                    "a text long enough to live on the heap, 3");
}

} // namespace
