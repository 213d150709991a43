/*
 * Checks kest::sql::kest_private::throw_error, which turns a SQLite result code, a message and a
 * query text into a thrown object. That object is a kest::sql::exception and also one of the
 * standard exception classes. result_codes gives the class expected for each code and, for system
 * errors, the errno value whose text is appended to the message. kind_of and name_of turn a caught
 * object into a readable class name for comparison. Later tests cover out of memory, where an
 * empty message is taken from, the logic_error bases, and what a sliced copy keeps.
 */
#include "kest/sql/exception.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

enum class kind { domain, runtime, length, logic, invalid_argument, out_of_range, system };

const char* name_of(kind k) {
    switch (k) {
    case kind::domain:
        return "domain_error";
    case kind::runtime:
        return "runtime_error";
    case kind::length:
        return "length_error";
    case kind::logic:
        return "logic_error";
    case kind::invalid_argument:
        return "invalid_argument";
    case kind::out_of_range:
        return "out_of_range";
    case kind::system:
        return "system_error";
    }
    return "?";
}

// The most derived of the standard classes the object is.
kind kind_of(const std::exception& error) {
    if (dynamic_cast<const std::system_error*>(&error))
        return kind::system;
    if (dynamic_cast<const std::domain_error*>(&error))
        return kind::domain;
    if (dynamic_cast<const std::invalid_argument*>(&error))
        return kind::invalid_argument;
    if (dynamic_cast<const std::length_error*>(&error))
        return kind::length;
    if (dynamic_cast<const std::out_of_range*>(&error))
        return kind::out_of_range;
    if (dynamic_cast<const std::logic_error*>(&error))
        return kind::logic;
    return kind::runtime;
}

struct row {
    int code;
    kind thrown;
    int condition; // errno value of a system error, else 0
};

// Unknown codes such as 0, 27, 99, 102, -1 and the extended 261 raise a runtime error. The
// out-of-memory code has no row because it raises std::bad_alloc instead, as a later test shows.
const std::vector<row> result_codes = {
    {1, kind::domain, 0},
    {2, kind::runtime, 0},
    {3, kind::system, EACCES},
    {4, kind::runtime, 0},
    {5, kind::system, EBUSY},
    {6, kind::system, EAGAIN},
    {8, kind::system, EBADF},
    {9, kind::system, EINTR},
    {10, kind::system, EIO},
    {11, kind::system, EILSEQ},
    {12, kind::system, EOPNOTSUPP},
    {13, kind::system, ENOSPC},
    {14, kind::system, EPERM},
    {15, kind::system, EPROTONOSUPPORT},
    {16, kind::system, ENOENT},
    {17, kind::system, ERANGE},
    {18, kind::length, 0},
    {19, kind::logic, 0},
    {20, kind::invalid_argument, 0},
    {21, kind::logic, 0},
    {22, kind::system, ENOSYS},
    {23, kind::system, EACCES},
    {24, kind::system, EILSEQ},
    {25, kind::out_of_range, 0},
    {26, kind::system, EILSEQ},
    {100, kind::runtime, 0},
    {101, kind::runtime, 0},
    {0, kind::runtime, 0},
    {27, kind::runtime, 0},
    {99, kind::runtime, 0},
    {102, kind::runtime, 0},
    {-1, kind::runtime, 0},
    {261, kind::runtime, 0}, // an extended code (SQLITE_BUSY_RECOVERY)
};

TEST(SqlException, EveryResultCodeRaisesItsClassCodeQueryAndText) {
    for (const row& r : result_codes) {
        SCOPED_TRACE("code " + std::to_string(r.code));
        kest::string message("boom");
        const kest::string query("SELECT 1;");
        try {
            // throw_error does not return here. The handler checks class, code, query and text,
            // then continue skips the failure report below.
            kest::sql::kest_private::throw_error(nullptr, r.code, message, query);
        } catch (const std::exception& error) {
            EXPECT_EQ(name_of(kind_of(error)), std::string(name_of(r.thrown)));
            const auto* sql = dynamic_cast<const kest::sql::exception*>(&error);
            ASSERT_NE(sql, nullptr);
            EXPECT_EQ(sql->code(), r.code);
            // A busy database is not the statement's fault: no query.
            EXPECT_EQ(sql->query(), r.code == 5 ? "" : "SELECT 1;");
            std::string expected = "boom";
            // A system error's message is "boom", then ": ", then the standard text of the mapped
            // errno. For the busy code that is "boom: " followed by the EBUSY text.
            if (r.thrown == kind::system) {
                const auto& system = dynamic_cast<const std::system_error&>(error);
                EXPECT_EQ(system.code(), std::error_code(r.condition, std::generic_category()));
                expected += ": " + std::generic_category().message(r.condition);
            }
            EXPECT_EQ(std::string(error.what()), expected);
            // what() reached through either base gives the same text.
            EXPECT_STREQ(sql->what(), error.what());
            continue;
        }
        ADD_FAILURE() << "nothing thrown";
    }
}

// For out of memory the thrown object is a std::bad_alloc, not a kest::sql::exception. So the
// inner handler never runs and the outer one catches it.
TEST(SqlException, OutOfMemoryIsAPlainAllocationFailure) {
    bool caught_as_sql = false;
    bool caught_as_bad_alloc = false;
    try {
        try {
            kest::sql::kest_private::throw_error(nullptr, SQLITE_NOMEM, kest::string(),
                                                 kest::string("SELECT 1;"));
        } catch (const kest::sql::exception&) {
            caught_as_sql = true;
        }
    } catch (const std::bad_alloc&) {
        caught_as_bad_alloc = true;
    }
    EXPECT_FALSE(caught_as_sql);
    EXPECT_TRUE(caught_as_bad_alloc);
}

TEST(SqlException, MessageComesFromTheHandleOnlyWhenEmpty) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_NE(sqlite3_exec(db, "SELEKT 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string sqlite_text = sqlite3_errmsg(db);

    // The message is taken by reference. When empty, throw_error fills it from the handle's last
    // error text, here the syntax error for SELEKT, and that text becomes what(). The second call
    // shows that a non-empty message is kept as given.
    kest::string empty;
    try {
        kest::sql::kest_private::throw_error(db, SQLITE_ERROR, empty, kest::string());
    } catch (const std::domain_error& error) {
        EXPECT_EQ(std::string(error.what()), sqlite_text);
    }
    EXPECT_EQ(empty, sqlite_text); // filled in place

    try {
        kest::sql::kest_private::throw_error(db, SQLITE_ERROR, kest::string("mine"),
                                             kest::string());
    } catch (const std::domain_error& error) {
        EXPECT_STREQ(error.what(), "mine");
    }
    sqlite3_close(db);

    // With no handle and no message, the text is built from the code as "Database could not open,
    // code: 14". The EPERM text follows because this code is a system error.
    try {
        kest::sql::kest_private::throw_error(nullptr, SQLITE_CANTOPEN, kest::string(),
                                             kest::string());
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Database could not open, code: 14: " + std::generic_category().message(EPERM));
    }
}

// Codes 1 and 25 map to domain_error and out_of_range, both of which derive from std::logic_error.
TEST(SqlException, DomainErrorIsALogicErrorAndRangeErrorToo) {
    EXPECT_THROW(kest::sql::kest_private::throw_error(nullptr, 1, kest::string("x"), {}),
                 std::logic_error);
    EXPECT_THROW(kest::sql::kest_private::throw_error(nullptr, 25, kest::string("x"), {}),
                 std::logic_error);
}

TEST(SqlException, CopyTakenByValueIsSlicedButKeepsCodeAndQuery) {
    try {
        kest::sql::kest_private::throw_error(nullptr, SQLITE_CONSTRAINT, kest::string("dup"),
                                             kest::string("INSERT"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
    } catch (kest::sql::exception copy) { // deliberately by value
#pragma GCC diagnostic pop
        EXPECT_STREQ(copy.what(),
                     "Exception sliced. Please catch exceptions via a const reference.");
        EXPECT_EQ(copy.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(copy.query(), "INSERT");
    }
}

} // namespace
