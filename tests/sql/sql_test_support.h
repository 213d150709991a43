#pragma once
// Helpers shared by the SQL tests: a temporary directory and checks of raised SQL errors.

#include "kest/sql/exception.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace sql_test {

// A fresh directory under the system's temporary directory, removed with the object.
class temp_dir {
public:
    temp_dir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("kest_sql_" + std::to_string(seed()) + "_" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~temp_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct sql_error {
    int code;
    std::string what;
    std::string query;
};

// Runs `action`, which must raise a kest::sql::exception; returns what it carried.
inline sql_error catch_sql_error(const std::function<void()>& action) {
    try {
        action();
    } catch (const kest::sql::exception& error) {
        return {error.code(), error.what(), error.query()};
    }
    ADD_FAILURE() << "no kest::sql::exception was raised";
    return {-1, "", ""};
}

inline void expect_sql_error(const std::function<void()>& action, int code, const std::string& what,
                             const std::string& query) {
    const sql_error error = catch_sql_error(action);
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.what, what);
    EXPECT_EQ(error.query, query);
}

} // namespace sql_test
