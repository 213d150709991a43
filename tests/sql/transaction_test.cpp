/*
 * Exercises kest::sql::transaction levels against a SQLite file. The outermost level of a
 * connection opens the real transaction, and each nested level opens a savepoint named KEST_ plus
 * its depth. Each fixture test works on one read-write connection and probes savepoints by rolling
 * back to them. It reads committed rows through a read-only connection opened fresh for each
 * check. The cases cover commit, rollback and their continuing forms, abandoned and copied
 * handles, SQL that ends the transaction behind a level's back, a closing connection, a busy lock,
 * and an authorizer that refuses half of a two-step operation.
 */
#include "kest/sql/sql.h"
#include "kest/sql/state.h"
#include "sql_test_support.h"

#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <system_error>

namespace {

using kest::sql::connection;
using kest::sql::transaction;
using sql_test::expect_sql_error;
using sql_test::temp_dir;

// Every check of a finished level pairs this message with code 21, SQLite's misuse code, and an
// empty query text.
const char* const finalized = "Attempt to use transaction after its use has finalized.";

class SqlTransaction : public ::testing::Test {
protected:
    SqlTransaction() : db(dir.file("t.db"), kest::sql::open_read_write_create) {
        kest::sql::write::execute(db, "CREATE TABLE t(a INTEGER);");
    }

    void insert(int value) { kest::sql::write::execute(db, "INSERT INTO t VALUES (?);", value); }

    // The rows as another connection sees them: only what was committed.
    std::string committed() {
        connection other(dir.file("t.db"), kest::sql::open_read_only);
        return rows(other);
    }
    std::string rows(connection& c) {
        // group_concat gives NULL over no rows, so coalesce turns an empty table into ""; ordering
        // in the subquery makes rows inserted as 2 then 1 read as "1,2".
        auto q = kest::sql::read::select(
            c, "SELECT coalesce(group_concat(a, ','), '') FROM (SELECT a FROM t ORDER BY a);");
        return q.column<kest::string>(0);
    }
    bool savepoint_exists(const std::string& name) {
        // Releasing a savepoint that exists would end it; rolling back to it keeps it.
        try {
            // ROLLBACK TO also undoes every change made after that savepoint, so each probe here
            // runs where nothing was written since the savepoint or where the probe fails anyway.
            kest::sql::write::execute(db, "ROLLBACK TO " + name + ";");
            return true;
        } catch (const kest::sql::exception&) {
            return false;
        }
    }

    temp_dir dir;
    connection db;
};

TEST_F(SqlTransaction, CommitMakesRowsVisible) {
    transaction level(db);
    insert(1);
    EXPECT_EQ(committed(), "");
    level.commit();
    EXPECT_FALSE(level.active());
    EXPECT_EQ(committed(), "1");
    // Each of the four operations on a committed level fails the same way.
    expect_sql_error([&] { level.commit(); }, 21, finalized, "");
    expect_sql_error([&] { level.rollback(); }, 21, finalized, "");
    expect_sql_error([&] { level.commit_and_continue(); }, 21, finalized, "");
    expect_sql_error([&] { level.rollback_and_continue(); }, 21, finalized, "");
}

TEST_F(SqlTransaction, LevelsAreSavepointsNamedByDepth) {
    transaction outer(db);
    transaction middle(db);
    transaction inner(db);
    // Checked innermost first: rolling back to a savepoint cancels the ones inside it.
    EXPECT_FALSE(savepoint_exists("KEST_3"));
    EXPECT_TRUE(savepoint_exists("KEST_2"));
    EXPECT_TRUE(savepoint_exists("KEST_1"));
}

TEST_F(SqlTransaction, CommitOfOutermostFinishesInnerLevels) {
    transaction outer(db);
    insert(1);
    std::optional<transaction> middle(std::in_place, db);
    insert(2);
    std::optional<transaction> inner(std::in_place, db);
    insert(3);
    // Committing the outer level ends the whole transaction, so both nested handles are marked
    // finished.
    outer.commit();
    EXPECT_FALSE(middle->active());
    EXPECT_FALSE(inner->active());
    expect_sql_error([&] { inner->commit(); }, 21, finalized, "");
    inner.reset(); // their release runs no SQL
    middle.reset();
    EXPECT_EQ(committed(), "1,2,3");
}

TEST_F(SqlTransaction, RollbackAtDepthKeepsTheOuterLevel) {
    transaction outer(db);
    insert(1);
    {
        transaction inner(db);
        insert(2);
        transaction innermost(db);
        insert(3);
        // inner is KEST_1 and innermost is KEST_2; rolling back inner undoes rows 2 and 3, removes
        // KEST_1 and so finishes innermost too.
        inner.rollback();
        EXPECT_FALSE(inner.active());
        EXPECT_FALSE(innermost.active());
        EXPECT_FALSE(savepoint_exists("KEST_1"));
    }
    // Leaving the block destroyed the two finished handles without touching the outer transaction.
    EXPECT_TRUE(outer.active());
    EXPECT_EQ(rows(db), "1");
    // A new level at depth 1 reuses the name.
    transaction again(db);
    EXPECT_TRUE(savepoint_exists("KEST_1"));
    insert(4);
    again.commit();
    outer.commit();
    EXPECT_EQ(committed(), "1,4");
}

TEST_F(SqlTransaction, RollbackAndContinue) {
    transaction outer(db);
    insert(1);
    transaction inner(db);
    insert(2);
    inner.rollback_and_continue(); // the savepoint stays
    EXPECT_TRUE(inner.active());
    // Only row 2 was undone; row 1 belongs to the outer level.
    EXPECT_EQ(rows(db), "1");
    insert(3);
    inner.commit(); // releases KEST_1
    EXPECT_FALSE(savepoint_exists("KEST_1"));
    // At depth 0 the continuing rollback drops rows 1 and 3 with the whole transaction and starts
    // a new one under the same handle.
    outer.rollback_and_continue();
    EXPECT_TRUE(outer.active());
    EXPECT_EQ(rows(db), "");
    insert(5);
    outer.commit();
    EXPECT_EQ(committed(), "5");
}

TEST_F(SqlTransaction, CommitAndContinue) {
    std::optional<transaction> outer(std::in_place, db);
    insert(1);
    transaction inner(db);
    insert(2);
    // The commit also ends the nested level, whose savepoint belonged to the committed
    // transaction.
    outer->commit_and_continue();
    EXPECT_TRUE(outer->active());
    EXPECT_FALSE(inner.active());
    EXPECT_EQ(committed(), "1,2");
    insert(3);
    {
        transaction savepoint(db);
        insert(4);
        // The level keeps row 4 and starts over, so the rollback below undoes only row 5.
        savepoint.commit_and_continue();
        insert(5);
        savepoint.rollback();
    }
    outer.reset(); // abandoned: rolled back quietly
    // Rows 3 and 4 went with the abandoned outer transaction; only the earlier commit remains.
    EXPECT_EQ(committed(), "1,2");
    EXPECT_EQ(rows(db), "1,2");
}

TEST_F(SqlTransaction, AbandonedHandlesRollBack) {
    {
        transaction outer(db);
        insert(1);
        {
            transaction inner(db);
            insert(2);
        } // inner rolled back quietly
        EXPECT_EQ(rows(db), "1");
        // Both copies go out of scope here, and row 1 is rolled back with the level they share.
        transaction copy = outer; // copies share the level
    }
    EXPECT_EQ(rows(db), "");
    EXPECT_EQ(committed(), "");
}

TEST_F(SqlTransaction, ReleasingOuterBeforeInnerRollsBackBoth) {
    std::optional<transaction> outer(std::in_place, db);
    insert(1);
    transaction inner(db);
    insert(2);
    // Destroying the outer handle rolls back the transaction and finishes the nested level still
    // in scope.
    outer.reset();
    EXPECT_FALSE(inner.active());
    EXPECT_EQ(rows(db), "");
}

TEST_F(SqlTransaction, TransactionEndedBySqliteItself) {
    {
        transaction level(db);
        insert(1);
        // Raw SQL ends the transaction under the level, which still counts itself open.
        kest::sql::write::execute(db, "ROLLBACK;");
        // The failing quiet "ROLLBACK;" at release is ignored.
    }
    transaction level(db);
    insert(2);
    // The level's own COMMIT then finds no transaction and fails with code 1.
    kest::sql::write::execute(db, "COMMIT;");
    const auto error = sql_test::catch_sql_error([&] { level.commit(); });
    EXPECT_EQ(error.code, 1);
    // Nothing is behind the level any more, so it is not left marked open.
    EXPECT_FALSE(level.active());
    transaction next(db); // depth 0 again: "BEGIN;" works
    insert(3);
    next.commit();
    EXPECT_EQ(committed(), "2,3");
}

// The connection closes at the end of this block while both levels are open, and their handles
// outlive it.
TEST(SqlTransactionClose, ClosingWithLevelsOpenRollsBackAndDetaches) {
    temp_dir dir;
    const std::string path = dir.file("close.db");
    std::optional<transaction> outer;
    std::optional<transaction> inner;
    {
        connection db(path, kest::sql::open_read_write_create);
        kest::sql::write::execute(db, "CREATE TABLE t(a);");
        outer.emplace(db);
        kest::sql::write::execute(db, "INSERT INTO t VALUES (1);");
        inner.emplace(db);
        kest::sql::write::execute(db, "INSERT INTO t VALUES (2);");
    }
    EXPECT_FALSE(outer->active());
    EXPECT_FALSE(inner->active());
    expect_sql_error([&] { inner->commit(); }, 21, finalized, "");
    expect_sql_error([&] { outer->rollback(); }, 21, finalized, "");
    inner.reset();
    outer.reset();
    connection db(path, kest::sql::open_read_only);
    auto q = kest::sql::read::select(db, "SELECT count(*) FROM t;");
    // Neither insert was committed, so the reopened file has no rows.
    EXPECT_EQ(q.column<int>(0), 0);
}

TEST(SqlTransactionBusy, BusyCommitStaysRetryable) {
    temp_dir dir;
    const std::string path = dir.file("busy.db");
    connection writer(path, kest::sql::open_read_write_create);
    kest::sql::write::execute(writer, "CREATE TABLE t(a);");
    kest::sql::write::execute(writer, "INSERT INTO t VALUES (0);");

    connection reader(path, kest::sql::open_read_write);
    // A query stopped on a row keeps its shared lock.
    std::optional<kest::sql::read> pending = kest::sql::read::select(reader, "SELECT a FROM t;");
    ASSERT_TRUE(pending->has_row());

    transaction level(writer);
    kest::sql::write::execute(writer, "INSERT INTO t VALUES (1);");
    try {
        // The writer's COMMIT cannot finish while the reader holds its lock, and fails with code
        // 5.
        level.commit();
        ADD_FAILURE() << "commit did not meet the reader's lock";
    } catch (const std::system_error& error) {
        const auto& sql = dynamic_cast<const kest::sql::exception&>(error);
        EXPECT_EQ(sql.code(), 5);
        // The failing SQL is the level's own COMMIT, which carries no query text.
        EXPECT_EQ(sql.query(), "");
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::device_or_resource_busy));
    }
    // The failed commit leaves the level open, so the commit can be retried once the lock is gone.
    EXPECT_TRUE(level.active());

    pending.reset();
    level.commit();
    EXPECT_FALSE(level.active());
    auto q = kest::sql::read::select(reader, "SELECT count(*) FROM t;");
    // The reader's new query sees the first row and the committed second one.
    EXPECT_EQ(q.column<int>(0), 2);
}

// Reaches the SQLite handle of a connection, for the authorizer that makes SQL fail on cue.
sqlite3* handle_of(connection& db) {
    return db.data()->db;
}

// Authorizer callback that refuses BEGIN of a transaction and RELEASE of a savepoint and allows
// everything else, so an operation built from two statements fails halfway.
int deny_begin(void*, int action, const char* arg1, const char*, const char*, const char*) {
    if (action == SQLITE_TRANSACTION && arg1 != nullptr && std::string(arg1) == "BEGIN") {
        return SQLITE_DENY;
    }
    if (action == SQLITE_SAVEPOINT && arg1 != nullptr && std::string(arg1) == "RELEASE") {
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

TEST_F(SqlTransaction, HalfDoneOperationRecordsWhatHappened) {
    transaction outer(db);
    insert(1);
    transaction inner(db);
    insert(2);
    sqlite3_set_authorizer(handle_of(db), deny_begin, nullptr);

    // ROLLBACK TO works, RELEASE is refused: the savepoint and its level stay.
    const auto rollback_error = sql_test::catch_sql_error([&] { inner.rollback(); });
    // A statement the authorizer denies fails with SQLITE_AUTH, code 23.
    EXPECT_EQ(rollback_error.code, 23);
    EXPECT_TRUE(inner.active());
    EXPECT_EQ(rows(db), "1");

    // COMMIT works, BEGIN is refused: the level has nothing behind it and is finished.
    const auto commit_error = sql_test::catch_sql_error([&] { outer.commit_and_continue(); });
    EXPECT_EQ(commit_error.code, 23);
    EXPECT_FALSE(outer.active());
    EXPECT_FALSE(inner.active());
    // Removing the authorizer lets later statements on db run as usual.
    sqlite3_set_authorizer(handle_of(db), nullptr, nullptr);
    EXPECT_EQ(committed(), "1");
}

} // namespace
