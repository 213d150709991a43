#include "app/video_database.h"

#include "kest/sql/connection.h"
#include "kest/sql/read.h"
#include "kest/sql/transaction.h"
#include "kest/sql/write.h"
#include "platform/clock.h"
#include "platform/directory.h"

#include <stdexcept>

namespace {

// The full current schema. A new database is created with it and marked version 3 in the same
// transaction.
constexpr const char* create_table_sql = "CREATE TABLE IF NOT EXISTS \"videos\"(\n"
                                         "  \"id\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                         "  \"time_created\" INTEGER NOT NULL,\n"
                                         "  \"time_updated\" INTEGER NOT NULL,\n"
                                         "  \"file\" TEXT NOT NULL,\n"
                                         "  \"size\" INTEGER NOT NULL,\n"
                                         "  \"md5\" TEXT NOT NULL,\n"
                                         "  \"category\" INTEGER NOT NULL,\n"
                                         "  \"title\" TEXT NOT NULL,\n"
                                         "  \"tags\" TEXT NOT NULL,\n"
                                         "  \"description\" TEXT NOT NULL,\n"
                                         "  \"permstr\" TEXT NOT NULL,\n"
                                         "  \"upurl\" TEXT NOT NULL,\n"
                                         "  \"ytcode\" TEXT NULL\n"
                                         ");";

// Each step ends by setting user_version inside its transaction, so a committed step is not run
// again on the next open.
constexpr const char* version_1_to_2_sql[] = {
    "ALTER TABLE \"videos\" ADD \"time_created\" INTEGER NOT NULL DEFAULT 0;",
    "ALTER TABLE \"videos\" ADD \"time_updated\" INTEGER NOT NULL DEFAULT 0;",
    "ALTER TABLE \"videos\" ADD \"category\" INTEGER NOT NULL DEFAULT 0;",
    "ALTER TABLE \"videos\" ADD \"title\" TEXT NOT NULL DEFAULT '';",
    "ALTER TABLE \"videos\" ADD \"tags\" TEXT NOT NULL DEFAULT '';",
    "ALTER TABLE \"videos\" ADD \"description\" TEXT NOT NULL DEFAULT '';",
    "PRAGMA user_version=2;",
};

constexpr const char* version_2_to_3_sql[] = {
    "ALTER TABLE \"videos\" ADD \"permstr\" TEXT NOT NULL DEFAULT '';",
    "PRAGMA user_version=3;",
};

// Epoch seconds from the platform clock, written to time_created and time_updated.
std::int64_t now() {
    return kest::platform::_time64(nullptr);
}

void run(kest::sql::connection& db, const char* sql) {
    kest::sql::write::execute(db, sql);
}

// Every column but "id", which the callers know or read themselves.
void read_columns(kest::sql::read& query, video_record& record) {
    // Columns are read by name, so the order of the SELECT lists does not matter.
    record.file = query.column<kest::string>("file");
    record.size = query.column<std::uint64_t>("size");
    record.md5 = query.column<kest::string>("md5");
    record.category = query.column<std::uint16_t>("category");
    record.title = query.column<kest::string>("title");
    record.tags = query.column<kest::string>("tags");
    record.description = query.column<kest::string>("description");
    record.permstr = query.column<kest::string>("permstr");
    record.upurl = query.column<kest::string>("upurl");
    record.ytcode = query.column<kest::string>("ytcode");
}

} // namespace

kest::sql::connection open_video_db(const kest::string& program_path) {
    const std::size_t separator = program_path.find_last_of("/\\");
    if (separator != std::string::npos) {
        const std::string directory = program_path.std::string::substr(0, separator);
        // A program at the root has an empty directory part: that is the root itself.
        if (kest::platform::_chdir(directory.empty() ? "/" : directory.c_str()) != 0)
            throw std::runtime_error("Could not enter directory containing Ferrowind.");
    }
    kest::sql::connection db("ferrowind.db", 2);
    // A database locked by another connection is waited on instead of failing at once.
    db.busy_timeout(5000);
    run(db, "PRAGMA foreign_keys = ON;");
    upgrade_video_db(db);
    return db;
}

void upgrade_video_db(kest::sql::connection& db) {
    std::int32_t version = 0;
    {
        kest::sql::read query = kest::sql::read::select(db, "PRAGMA user_version;");
        if (!query.has_row())
            return;
        version = query.column<std::int32_t>(0u);
    }
    // The unsigned cast also sends negative versions here; for example, -1 becomes 4294967295.
    if (static_cast<std::uint32_t>(version) > 2)
        return; // a newer or unknown schema is used as it is
    // A fresh database gets the current table in one step and needs no further upgrades.
    if (version == 0) {
        kest::sql::transaction step(db);
        run(db, create_table_sql);
        run(db, kest::string::concat("PRAGMA user_version=", 3, ";").c_str());
        step.commit();
        return;
    }
    // This step commits on its own, so if the next step fails the file is left at version 2, and a
    // later open resumes from there.
    if (version == 1) {
        kest::sql::transaction step(db);
        for (const char* sql : version_1_to_2_sql)
            run(db, sql);
        step.commit();
    }
    // Reached from versions 1 and 2 alike.
    kest::sql::transaction step(db);
    for (const char* sql : version_2_to_3_sql)
        run(db, sql);
    step.commit();
}

void for_each_video(kest::sql::connection& db,
                    const std::function<void(const video_record&)>& visit) {
    // The columns read_columns expects, plus id.
    kest::sql::read query = kest::sql::read::select(
        db, "SELECT \"id\", \"file\", \"size\", \"md5\", \"category\", \"title\", \"tags\", "
            "\"description\", \"permstr\", \"upurl\", \"ytcode\" FROM \"videos\";");
    video_record record;
    while (query.has_row()) {
        record.id = query.column<std::uint64_t>("id");
        read_columns(query, record);
        visit(record);
        query.row_advance();
    }
}

std::deque<video_record> list_videos(kest::sql::connection& db) {
    std::deque<video_record> rows;
    // Each row is copied into the deque, so the returned records outlive the query.
    for_each_video(db, [&rows](const video_record& record) { rows.push_back(record); });
    return rows;
}

video_record_ptr find_video(kest::sql::connection& db, std::uint64_t id) {
    kest::sql::read query = kest::sql::read::select(
        db,
        "SELECT \"file\", \"size\", \"md5\", \"category\", \"title\", \"tags\", \"description\", "
        "\"permstr\", \"upurl\", \"ytcode\" FROM \"videos\" WHERE \"id\"=?;",
        id);
    // An unknown ID gives null rather than an empty record.
    if (!query.has_row())
        return nullptr;
    auto record = std::make_unique<video_record>();
    record->id = id;
    read_columns(query, *record);
    return record;
}

std::uint64_t save_video(kest::sql::connection& db, const video_record& record) {
    const std::int64_t time = now();
    // An existing row keeps its file, size, md5, upload URL and video ID, and only the metadata
    // and time_updated change. An ID with no row changes nothing and is still returned.
    if (record.id != 0) {
        kest::sql::write::execute(db,
                                  "UPDATE \"videos\" SET \"time_updated\"=?, \"category\"=?, "
                                  "\"title\"=?, \"tags\"=?, \"description\"=?, \"permstr\"=? "
                                  "WHERE \"id\"=?",
                                  time, record.category, record.title, record.tags,
                                  record.description, record.permstr, record.id);
        return record.id;
    }
    // A new row gets the same time for created and updated. ytcode is not listed, so it starts as
    // NULL.
    const std::int64_t id = kest::sql::new_row::create(
        db,
        "INSERT INTO \"videos\"(\"time_created\", \"time_updated\", \"file\", \"size\", \"md5\", "
        "\"category\", \"title\", \"tags\", \"description\", \"permstr\", \"upurl\") "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        time, time, record.file, record.size, record.md5, record.category, record.title,
        record.tags, record.description, record.permstr, record.upurl);
    return static_cast<std::uint64_t>(id);
}

void set_video_upload_url(kest::sql::connection& db, std::uint64_t id, const kest::string& url) {
    kest::sql::write::execute(
        db, "UPDATE \"videos\" SET \"time_updated\"=?, \"upurl\"=? WHERE \"id\"=?;", now(), url,
        id);
}

void set_video_code(kest::sql::connection& db, std::uint64_t id, const kest::string& video_id) {
    kest::sql::write::execute(
        db, "UPDATE \"videos\" SET \"time_updated\"=?, \"ytcode\"=? WHERE \"id\"=?;", now(),
        video_id, id);
}

void delete_video(kest::sql::connection& db, std::uint64_t id, const kest::string& video_id) {
    // A row whose ytcode is NULL is matched only by its ID, since comparing NULL with a value is
    // never true in SQL.
    kest::sql::write::execute(db, "DELETE FROM \"videos\" WHERE \"id\"=? OR \"ytcode\"=?", id,
                              video_id);
}

void delete_video_record(video_record_ptr& record) {
    // Frees the record that find_video handed out and leaves the pointer null.
    record.reset();
}
