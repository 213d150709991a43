// 100,000 inserts in one transaction and 100,000 point queries on an in-memory database:
// the raw SQLite C API, SQLiteCpp and ours (prepared handles and the variadic front ends).
// Prints each case's time relative to the raw C API (lower is better).

#include "kest/sql/sql.h"
#include "kest/sql/state.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int rows = 100000;
const char* const create_sql = "CREATE TABLE t(id INTEGER PRIMARY KEY, a INTEGER, b TEXT);";
const char* const insert_sql = "INSERT INTO t(a, b) VALUES (?, ?);";
const char* const lookup_sql = "SELECT a FROM t WHERE id = ?;";
const std::string payload = "a short text value";

std::vector<std::int64_t> lookup_ids() {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> pick(1, rows);
    std::vector<std::int64_t> ids(rows);
    for (auto& id : ids) {
        id = pick(random);
    }
    return ids;
}

void fill_raw(sqlite3* db) {
    sqlite3_exec(db, create_sql, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert_sql, -1, &stmt, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, i);
        sqlite3_bind_text(stmt, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            std::abort();
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
}

// ---- inserts ----
// One database per case; between iterations the rows are deleted (not timed), so every
// iteration inserts into pages the database already has and the figures show the layer's
// cost rather than the allocator's.

sqlite3* open_raw() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

void insert_raw(benchmark::State& state) {
    sqlite3* db = open_raw();
    sqlite3_exec(db, create_sql, nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert_sql, -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i) {
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, i);
            sqlite3_bind_text(stmt, 2, payload.data(), static_cast<int>(payload.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                std::abort();
            }
            benchmark::DoNotOptimize(sqlite3_changes(db));
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM t;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

void insert_sqlitecpp(benchmark::State& state) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(create_sql);
    SQLite::Statement insert(db, insert_sql);
    for (auto _ : state) {
        SQLite::Transaction transaction(db);
        for (int i = 0; i < rows; ++i) {
            insert.reset();
            insert.bind(1, static_cast<std::int64_t>(i));
            insert.bindNoCopy(2, payload);
            benchmark::DoNotOptimize(insert.exec());
        }
        transaction.commit();
        state.PauseTiming();
        db.exec("DELETE FROM t;");
        state.ResumeTiming();
    }
}

template <typename Handle, typename Step>
void insert_ours(benchmark::State& state, Step step) {
    kest::sql::connection db(":memory:", kest::sql::open_read_write_create);
    kest::sql::write::execute(db, create_sql);
    Handle insert(db, insert_sql);
    for (auto _ : state) {
        kest::sql::transaction transaction(db);
        for (int i = 0; i < rows; ++i) {
            insert.reset();
            insert.bind(1, static_cast<std::int64_t>(i));
            insert.bind(2, payload);
            benchmark::DoNotOptimize(step(insert));
        }
        transaction.commit();
        state.PauseTiming();
        kest::sql::write::execute(db, "DELETE FROM t;");
        state.ResumeTiming();
    }
}

void insert_ours_write(benchmark::State& state) {
    insert_ours<kest::sql::write>(state, [](kest::sql::write& w) { return w.execute(); });
}

void insert_ours_new_row(benchmark::State& state) {
    insert_ours<kest::sql::new_row>(state, [](kest::sql::new_row& n) { return n.create(); });
}

void insert_ours_front_end(benchmark::State& state) {
    kest::sql::connection db(":memory:", kest::sql::open_read_write_create);
    kest::sql::write::execute(db, create_sql);
    for (auto _ : state) {
        kest::sql::transaction transaction(db);
        for (int i = 0; i < rows; ++i) {
            benchmark::DoNotOptimize(
                kest::sql::new_row::create(db, insert_sql, static_cast<std::int64_t>(i), payload));
        }
        transaction.commit();
        state.PauseTiming();
        kest::sql::write::execute(db, "DELETE FROM t;");
        state.ResumeTiming();
    }
}

// ---- point queries ----

void query_raw(benchmark::State& state) {
    const auto ids = lookup_ids();
    sqlite3* db = open_raw();
    fill_raw(db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, lookup_sql, -1, &stmt, nullptr);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int64_t id : ids) {
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, id);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                sum += sqlite3_column_int64(stmt, 0);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

void query_sqlitecpp(benchmark::State& state) {
    const auto ids = lookup_ids();
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    fill_raw(db.getHandle());
    SQLite::Statement query(db, lookup_sql);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int64_t id : ids) {
            query.reset();
            query.bind(1, id);
            if (query.executeStep()) {
                sum += query.getColumn(0).getInt64();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Our connection over a database filled by the raw API, so that every case reads the same
// pages; only the lookups are measured.
struct filled_connection {
    kest::sql::connection db{":memory:", kest::sql::open_read_write_create};
    filled_connection() { fill_raw(db.data()->db); }
};

void query_ours_read(benchmark::State& state) {
    const auto ids = lookup_ids();
    filled_connection filled;
    kest::sql::read query(filled.db, lookup_sql);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int64_t id : ids) {
            query.reset();
            query.bind(1, id);
            if (query.step()) {
                sum += query.column<std::int64_t>(0);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void query_ours_front_end(benchmark::State& state) {
    const auto ids = lookup_ids();
    filled_connection filled;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int64_t id : ids) {
            auto query = kest::sql::read::select(filled.db, lookup_sql, id);
            if (query.has_row()) {
                sum += query.column<std::int64_t>(0);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(insert_raw)
    ->Name("insert/raw")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(insert_sqlitecpp)
    ->Name("insert/sqlitecpp")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(insert_ours_write)
    ->Name("insert/ours_write")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(insert_ours_new_row)
    ->Name("insert/ours_new_row")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(insert_ours_front_end)
    ->Name("insert/ours_front_end")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(query_raw)
    ->Name("query/raw")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(query_sqlitecpp)
    ->Name("query/sqlitecpp")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(query_ours_read)
    ->Name("query/ours_read")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(query_ours_front_end)
    ->Name("query/ours_front_end")
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

// Prints every case's CPU time per iteration relative to "<case>/raw"; with repetitions, the
// fastest repetitions are compared, as other load on the machine only ever adds time.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                fastest_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Iteration) {
                singles_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<std::pair<std::string, double>> times;
        for (const auto& [name, time] : singles_) {
            const auto best = fastest_.find(name);
            times.emplace_back(name, best != fastest_.end() ? best->second : time);
        }
        std::map<std::string, double> raw;
        for (const auto& [name, time] : times) {
            const auto slash = name.find('/');
            if (name.compare(slash + 1, std::string::npos, "raw") == 0) {
                raw[name.substr(0, slash)] = time;
            }
        }
        std::printf("\n%-28s %12s %12s %8s\n", "case", "CPU ms", "raw C ms", "ratio");
        for (const auto& [name, time] : times) {
            const auto found = raw.find(name.substr(0, name.find('/')));
            if (found != raw.end()) {
                std::printf("%-28s %12.2f %12.2f %8.3f\n", name.c_str(), time, found->second,
                            time / found->second);
            }
        }
    }

private:
    std::map<std::string, double> singles_;
    std::map<std::string, double> fastest_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
