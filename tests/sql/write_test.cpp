/*
 * Tests the kest::sql statement front ends: write reports changed rows, new_row reports the row id
 * of an insert, and read runs queries. Each fixture test uses an in-memory database whose table
 * has an integer primary key that supplies row ids and a UNIQUE text column that provokes
 * conflicts. The checks cover the one-call and prepared forms, refusal of row-returning SQL,
 * parameter counting and its messages, and constraint failures thrown as std::logic_error. They
 * also cover statements that outlive their connection or are detached from it.
 */
#include "kest/sql/sql.h"
#include "sql_test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

using kest::sql::connection;
using kest::sql::new_row;
using kest::sql::read;
using kest::sql::write;
using sql_test::expect_sql_error;

class SqlWrite : public ::testing::Test {
protected:
    SqlWrite() : db(":memory:", kest::sql::open_read_write_create) {
        // id INTEGER PRIMARY KEY makes id the row id that new_row reports, starting at 1.
        write::execute(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT UNIQUE);");
    }
    int count() { return read::select(db, "SELECT count(*) FROM t;").column<int>(0); }

    connection db;
};

TEST_F(SqlWrite, ChangedRowsAndNewRowIds) {
    EXPECT_EQ(write::execute(db, "PRAGMA foreign_keys = ON;"), 0u);
    EXPECT_EQ(new_row::create(db, "INSERT INTO t(a) VALUES (?);", "x"), 1);
    EXPECT_EQ(new_row::create(db, "INSERT INTO t(a) VALUES (?);", kest::string("y")), 2);
    // An ignored conflict inserts nothing.
    EXPECT_EQ(new_row::create(db, "INSERT OR IGNORE INTO t(a) VALUES (?);", "x"), 0);
    // Both rows, x and y, are changed.
    EXPECT_EQ(write::execute(db, "UPDATE t SET a = a || '!';"), 2u);
    EXPECT_EQ(write::execute(db, "UPDATE t SET a = 'none' WHERE id = ?;", 99), 0u);
    // After DDL the counts are 0, not the last DML statement's.
    EXPECT_EQ(write::execute(db, "CREATE TABLE u(b);"), 0u);
    // create on a statement that inserts no row also reports 0.
    EXPECT_EQ(new_row::create(db, "CREATE INDEX ui ON u(b);"), 0);

    write prepared(db, "INSERT INTO t(a) VALUES (?);");
    new_row inserted(db, "INSERT INTO t(a) VALUES (?);");
    // Each round resets before binding; the three inserts take ids 3 to 5, so the create below
    // gets 6.
    for (int i = 0; i < 3; ++i) {
        prepared.reset();
        ASSERT_EQ(prepared.bind(1, i), 0);
        EXPECT_EQ(prepared.execute(), 1u);
    }
    inserted.reset();
    ASSERT_EQ(inserted.bind(1, "last"), 0);
    EXPECT_EQ(inserted.create(), 6);
    EXPECT_EQ(count(), 6);
}

TEST_F(SqlWrite, StatementsReturningRowsAreRefusedBeforeTheyRun) {
    expect_sql_error([&] { write::execute(db, "SELECT 1;"); }, 21,
                     "kest::sql::write::execute() cannot be used for SELECT operations",
                     "SELECT 1;");
    // RETURNING makes an INSERT return rows, so it is refused with code 21 like a SELECT, and the
    // message names the front end that refused it.
    expect_sql_error([&] { write::execute(db, "INSERT INTO t(a) VALUES ('r') RETURNING id;"); }, 21,
                     "kest::sql::write::execute() cannot be used for SELECT operations",
                     "INSERT INTO t(a) VALUES ('r') RETURNING id;");
    expect_sql_error([&] { new_row::create(db, "INSERT INTO t(a) VALUES ('r') RETURNING id;"); },
                     21, "kest::sql::new_row::create() cannot be used for SELECT operations",
                     "INSERT INTO t(a) VALUES ('r') RETURNING id;");
    // Preparing a row-returning write succeeds; the refusal comes when it is run, as
    // std::logic_error.
    write prepared(db, "DELETE FROM t RETURNING id;");
    write::execute(db, "INSERT INTO t(a) VALUES ('keep');");
    EXPECT_THROW(prepared.execute(), std::logic_error);
    EXPECT_EQ(count(), 1); // nothing was changed by the refused statements
}

TEST_F(SqlWrite, ArgumentCountMessages) {
    write::execute(db, "CREATE TABLE w(x, y, z);");
    const char* sql = "INSERT INTO w VALUES (?, ?, ?);";
    expect_sql_error([&] { write::execute(db, sql, 1, 2); }, 21,
                     "Wrong amount of parameters to kest::sql::write::execute(). Expected 3. "
                     "Recieved: 2.",
                     sql);
    expect_sql_error([&] { new_row::create(db, sql, 1, 2, 3, 4); }, 21,
                     "Wrong amount of parameters to kest::sql::new_row::create(). Expected 3. "
                     "Recieved: 4.",
                     sql);
    // read::select applies the same count check.
    expect_sql_error([&] { read::select(db, "SELECT ?, ?;", 1); }, 21,
                     "Wrong amount of parameters to kest::sql::read::select(). Expected 2. "
                     "Recieved: 1.",
                     "SELECT ?, ?;");
    // Explicit numbers count by the largest index.
    expect_sql_error([&] { read::select(db, "SELECT ?3;", 1); }, 21,
                     "Wrong amount of parameters to kest::sql::read::select(). Expected 3. "
                     "Recieved: 1.",
                     "SELECT ?3;");
    // Empty statement text reports the closed-database message with code 21 and no query.
    expect_sql_error([&] { read::select(db, ""); }, 21,
                     "Attempt to use kest::sql::read after its database has been closed.", "");
    // A failed bind carries SQLite's text and the SQL text.
    const auto error = sql_test::catch_sql_error([&] {
        // Binding the third argument fails, and the error keeps code 21 along with the SQL.
        write::execute(db, "INSERT INTO w VALUES (?, ?, ?);", 1, 2, kest::sql::raw_data{"x", -1});
    });
    EXPECT_EQ(error.code, 21);
    EXPECT_EQ(error.query, sql);
    // Front-end statements are not left on the connection.
    EXPECT_TRUE(db.open_statements().empty());
}

TEST_F(SqlWrite, ConstraintFailureIsALogicErrorWithTheQuery) {
    write::execute(db, "INSERT INTO t(a) VALUES ('x');");
    try {
        write::execute(db, "INSERT INTO t(a) VALUES (?);", "x");
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        const auto& sql = dynamic_cast<const kest::sql::exception&>(error);
        // Code 19, a constraint failure, comes as std::logic_error; what() carries SQLite's
        // message and query() the SQL with its placeholder.
        EXPECT_EQ(sql.code(), 19);
        EXPECT_EQ(sql.query(), "INSERT INTO t(a) VALUES (?);");
        EXPECT_EQ(std::string(error.what()), "UNIQUE constraint failed: t.a");
    }
    EXPECT_EQ(count(), 1);
}

// Statements must never reach a connection that has closed.
TEST(SqlStatementLifetime, StatementsOutlivingTheirConnection) {
    std::optional<connection> db(std::in_place, ":memory:", kest::sql::open_read_write_create);
    write::execute(*db, "CREATE TABLE t(a);");
    write tracked(*db, "INSERT INTO t VALUES (?);");
    // The false argument keeps a statement off the connection's list of open statements; the
    // tracked one stays on it.
    write untracked(*db, "INSERT INTO t VALUES (?);", false);
    new_row untracked_row(*db, "INSERT INTO t VALUES (1);", false);
    read query(*db, "SELECT a FROM t;");
    ASSERT_EQ(untracked.bind(1, 5), 0);
    EXPECT_EQ(untracked.execute(), 1u);
    // Closing the connection finalizes the tracked statement; the untracked ones are cut off but
    // keep their own handle.
    db.reset();

    const std::string closed = "Database could not open, code: 21";
    // Every write on a closed connection fails with code 21 and this message, tracked or not.
    expect_sql_error([&] { tracked.execute(); }, 21, closed, "");
    expect_sql_error([&] { untracked.execute(); }, 21, closed, "");
    expect_sql_error([&] { untracked_row.create(); }, 21, closed, "");
    EXPECT_FALSE(tracked.is_open());
    EXPECT_TRUE(untracked.is_open()); // detached, finalized with its last handle
    untracked.reset();
    // Reset and bind on the detached statement still return 0.
    EXPECT_EQ(untracked.bind(1, 6), 0);
    // A read reports the closed database with its own message.
    expect_sql_error([&] { query.has_row(); }, 21,
                     "Attempt to use kest::sql::read after its database has been closed.", "");
    // The copy shares the statement, so finalizing it closes the original too.
    write copy = untracked;
    copy.finalize();
    EXPECT_FALSE(untracked.is_open());
}

TEST(SqlStatementLifetime, DetachedStatementStillRuns) {
    connection db(":memory:", kest::sql::open_read_write_create);
    write::execute(db, "CREATE TABLE t(a);");
    write w(db, "INSERT INTO t VALUES (1);");
    // Detaching removes the statement from the connection's list, yet it still runs against the
    // open database.
    w.detach(db.data());
    EXPECT_TRUE(db.open_statements().empty());
    EXPECT_EQ(w.execute(), 1u);
    const auto error =
        sql_test::catch_sql_error([&] { write bad(db, "INSERT INTO t VALUES (1, 2);"); });
    EXPECT_EQ(error.code, 1);
}

} // namespace
