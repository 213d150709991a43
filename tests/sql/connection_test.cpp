/*
 * Exercises kest::sql::connection opened with and without create or write access, and checks that
 * a name starting with file: stays a literal file name. It also covers the CRC SQL functions
 * present on each new connection, the list of tracked open statement texts, and the busy timeout.
 * Each test opens its own database, either in memory or in a temp_dir removed afterwards, and
 * single_int reads column 0 of the row that read::select has stepped to.
 */
#include "kest/sql/sql.h"
#include "sql_test_support.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <zlib.h>

namespace {

using sql_test::expect_sql_error;
using sql_test::temp_dir;

std::int64_t single_int(kest::sql::connection& db, const std::string& sql) {
    auto query = kest::sql::read::select(db, sql);
    return query.column<std::int64_t>(0);
}

TEST(SqlConnection, ModesOfOpening) {
    temp_dir dir;
    const std::string path = dir.file("modes.db");

    // Read-write on a missing file fails with SQLite's cannot-open code.
    try {
        kest::sql::connection missing(path, kest::sql::open_read_write);
        ADD_FAILURE() << "opened a missing file";
    } catch (const std::system_error& error) {
        // The thrown object must be both a std::system_error and a kest::sql::exception, which the
        // reference cast checks. Its message adds the text of EPERM, the errno value the
        // cannot-open code maps to.
        const auto& sql = dynamic_cast<const kest::sql::exception&>(error);
        EXPECT_EQ(sql.code(), 14);
        EXPECT_EQ(std::string(error.what()),
                  "unable to open database file: " + std::generic_category().message(EPERM));
    }
    // The failed open does not create the file.
    EXPECT_FALSE(std::filesystem::exists(path));

    {
        kest::sql::connection created(path, kest::sql::open_read_write_create);
        kest::sql::write::execute(created, "CREATE TABLE t(a);");
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    {
        kest::sql::connection existing(path, kest::sql::open_read_write);
        kest::sql::write::execute(existing, "INSERT INTO t VALUES (1);");
    }
    {
        kest::sql::connection read_only(path, kest::sql::open_read_only);
        EXPECT_EQ(single_int(read_only, "SELECT count(*) FROM t;"), 1);
        // A read-only connection still reads, but a write raises an error whose query() is that
        // statement's text.
        const auto error = sql_test::catch_sql_error(
            [&] { kest::sql::write::execute(read_only, "INSERT INTO t VALUES (2);"); });
        EXPECT_EQ(error.code, 8);
        EXPECT_EQ(error.query, "INSERT INTO t VALUES (2);");
    }
    // No access flag: SQLite refuses with its misuse code.
    const auto error = sql_test::catch_sql_error([&] { kest::sql::connection bad(path, 3); });
    EXPECT_EQ(error.code, 21);
}

TEST(SqlConnection, FileColonPathIsAPlainFileName) {
    temp_dir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        // The file: prefix and the query string stay part of a relative file name. The file is
        // created in the temporary directory made current above, and no plain.db appears.
        kest::sql::connection db("file:plain.db?mode=ro", kest::sql::open_read_write_create);
        kest::sql::write::execute(db, "CREATE TABLE t(a);");
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "file:plain.db?mode=ro"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "plain.db"));
}

TEST(SqlConnection, CrcFunctionsExistOnEveryConnection) {
    kest::sql::connection db(":memory:", kest::sql::open_read_write_create);
    // Published check values of the seven CRCs over the nine digits, read as SQLite integers.
    struct check {
        const char* function;
        std::int64_t value;
    };
    // SQLite integers are signed 64-bit, so 32-bit results come back as signed 32-bit values. For
    // example, 0xCBF43926 reads as -873187034 and the 64-bit value reads as -7395533204333446662,
    // as the explicit checks after the loop repeat.
    const check checks[] = {
        {"CRC16", 0xB4C8},
        {"CRC16C", 0x906E},
        {"CRC16D", 0xAEFC},
        {"CRC32", static_cast<std::int32_t>(0xCBF43926u)},
        {"CRC32C", static_cast<std::int32_t>(0xE3069283u)},
        {"CRC32K", 0x2D3DD0AE},
        {"CRC64", static_cast<std::int64_t>(0x995DC9BBDF1939FAull)},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.function);
        const std::string f = c.function;
        EXPECT_EQ(single_int(db, "SELECT " + f + "('123456789');"), c.value);
        // NULL and the empty text both checksum to 0.
        EXPECT_EQ(single_int(db, "SELECT " + f + "(NULL);"), 0);
        EXPECT_EQ(single_int(db, "SELECT " + f + "('');"), 0);
        // A number checksums its text form, a blob its bytes.
        EXPECT_EQ(single_int(db, "SELECT " + f + "(123) = " + f + "('123');"), 1);
        EXPECT_EQ(single_int(db, "SELECT " + f + "(X'313233') = " + f + "('123');"), 1);
        // Each of these functions refuses two arguments with code 1.
        const auto error =
            sql_test::catch_sql_error([&] { single_int(db, "SELECT " + f + "(1, 2);"); });
        EXPECT_EQ(error.code, 1);
    }
    EXPECT_EQ(single_int(db, "SELECT CRC16('123456789');"), 46280);
    EXPECT_EQ(single_int(db, "SELECT CRC32('123456789');"), -873187034);
    EXPECT_EQ(single_int(db, "SELECT CRC64('123456789');"), -7395533204333446662);

    // CRC32 against zlib over text and blob bytes (embedded zero included).
    const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0x80, 0x7F};
    // zlib's crc32 started from 0 is the reference. The blob begins with a zero byte, so a match
    // shows all five bytes were checksummed, not text up to the first zero.
    const auto reference = static_cast<std::int32_t>(crc32(0, bytes, sizeof bytes));
    EXPECT_EQ(single_int(db, "SELECT CRC32(X'00FF10807F');"), reference);
    const auto text =
        static_cast<std::int32_t>(crc32(0, reinterpret_cast<const Bytef*>("hello world"), 11));
    EXPECT_EQ(single_int(db, "SELECT CRC32('hello world');"), text);
}

TEST(SqlConnection, OpenStatementsListsTrackedStatementsOnly) {
    kest::sql::connection db(":memory:", kest::sql::open_read_write_create);
    kest::sql::write::execute(db, "CREATE TABLE t(a);");
    EXPECT_TRUE(db.open_statements().empty());
    {
        kest::sql::read query(db, "SELECT a FROM t;");
        kest::sql::write tracked(db, "DELETE FROM t;");
        // The third argument false leaves this statement out of the list, so only two texts
        // appear. They are sorted because the test does not rely on the list's order.
        kest::sql::write untracked(db, "INSERT INTO t VALUES (1);", false);
        auto texts = db.open_statements();
        ASSERT_EQ(texts.size(), 2u);
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts[0], "DELETE FROM t;");
        EXPECT_EQ(texts[1], "SELECT a FROM t;");
    }
    // Statements drop off the list when they are destroyed at the end of the block.
    EXPECT_TRUE(db.open_statements().empty());
}

TEST(SqlConnection, BusyTimeout) {
    kest::sql::connection db(":memory:", kest::sql::open_read_write_create);
    // Only checks that both a positive and a zero timeout are accepted without an exception.
    EXPECT_NO_THROW(db.busy_timeout(5000));
    EXPECT_NO_THROW(db.busy_timeout(0));
}

} // namespace
