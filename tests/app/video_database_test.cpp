// ferrowind.db: creation, upgrades from older fixtures, and the row operations.
#include "app/video_database.h"
#include "kest/sql/connection.h"
#include "platform/clock.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Direct SQLite access, independent of the code under test.
struct raw_db {
    sqlite3* db = nullptr;
    // Opens the file directly, creating it if absent.
    explicit raw_db(const std::filesystem::path& path) { sqlite3_open(path.c_str(), &db); }
    ~raw_db() { sqlite3_close(db); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        // An ASSERT in this helper returns only from exec on failure, not from the calling test.
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    }
    // Returns column 0 of every row as text, with SQL NULL as the string NULL so a check can tell
    // it from empty text.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }
    // First value, or empty text when the query returns no rows.
    std::string one(const std::string& sql) {
        auto values = column(sql);
        return values.empty() ? "" : values[0];
    }
};

// Oldest schema, without timestamps, metadata or permstr, used as an upgrade fixture.
constexpr const char* version_1_table =
    "CREATE TABLE \"videos\"(\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"file\" TEXT NOT NULL, "
    "\"size\" INTEGER NOT NULL, \"md5\" TEXT NOT NULL, \"upurl\" TEXT NOT NULL, "
    "\"ytcode\" TEXT NULL);";

// Each test gets its own folder and a fixed clock of 1700000000 for row timestamps; folder is
// declared before keep and program, so program can be built from it and the working directory is
// restored before the folder is removed.
class VideoDatabaseTest : public ::testing::Test {
protected:
    temp_folder folder;
    saved_directory keep;
    kest::string program = kest::string((folder / "ferrowind").string());

    void SetUp() override {
        kest::platform::set_clock([] { return std::int64_t{1700000000}; });
    }
    void TearDown() override { kest::platform::set_clock({}); }

    // A size above the 32-bit range and a CRLF description check that both come back unchanged.
    video_record sample(const char* file) {
        video_record record;
        record.file = kest::string(file);
        record.size = 5000000000ull;
        record.md5 = kest::string("0123456789abcdef0123456789abcdef");
        record.category = 22;
        record.title = kest::string("A title");
        record.tags = kest::string("ab,cd");
        record.description = kest::string("Line\r\nLine");
        record.permstr = kest::string("au:ed");
        record.upurl = kest::string("https://upload.example/session?id=1");
        return record;
    }
};

} // namespace

TEST_F(VideoDatabaseTest, NewDatabaseInTheProgramDirectory) {
    // Starting from the root shows that opening moves the working directory to the program's
    // folder and creates the database there at user_version 3 with these 13 columns in order.
    std::filesystem::current_path("/");
    {
        kest::sql::connection db = open_video_db(program);
        EXPECT_EQ(std::filesystem::current_path(), folder.path);
    }
    raw_db check(folder / "ferrowind.db");
    EXPECT_EQ(check.one("PRAGMA user_version;"), "3");
    EXPECT_EQ(check.column("SELECT name FROM pragma_table_info('videos');"),
              (std::vector<std::string>{"id", "time_created", "time_updated", "file", "size", "md5",
                                        "category", "title", "tags", "description", "permstr",
                                        "upurl", "ytcode"}));
}

TEST_F(VideoDatabaseTest, ProgramPathWithoutSeparatorStaysInTheWorkingDirectory) {
    std::filesystem::current_path(folder.path);
    { kest::sql::connection db = open_video_db(kest::string("ferrowind")); }
    EXPECT_TRUE(std::filesystem::exists(folder / "ferrowind.db"));
    EXPECT_THROW(open_video_db(kest::string("/no/such/dir/ferrowind")), std::runtime_error);
}

TEST_F(VideoDatabaseTest, UpgradesFromVersionOneAndTwo) {
    {
        // The fixture connection closes at the end of its block, before the code under test opens
        // the file.
        raw_db fixture(folder / "ferrowind.db");
        fixture.exec(version_1_table);
        fixture.exec("INSERT INTO videos(file, size, md5, upurl, ytcode) VALUES"
                     "('/v/a.mp4', 10, 'aa', 'https://u/1', 'abc'), "
                     "('/v/b.mp4', 20, 'bb', 'https://u/2', NULL);");
        fixture.exec("PRAGMA user_version=1;");
    }
    {
        kest::sql::connection db = open_video_db(program);
        // Rows come back in the order inserted, new columns hold 0 or empty text, and a NULL
        // ytcode reads back as an empty string.
        const auto rows = list_videos(db);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].file, "/v/a.mp4");
        EXPECT_EQ(rows[0].ytcode, "abc");
        EXPECT_EQ(rows[1].ytcode, "");
        EXPECT_EQ(rows[1].category, 0);
        EXPECT_EQ(rows[1].title, "");
        EXPECT_EQ(rows[1].permstr, "");
    }
    raw_db check(folder / "ferrowind.db");
    EXPECT_EQ(check.one("PRAGMA user_version;"), "3");
    // Timestamps and category read as 0, and the four text columns concatenate to nothing, for
    // both rows.
    EXPECT_EQ(check.column("SELECT time_created || ',' || time_updated || ',' || category || ',' "
                           "|| title || tags || description || permstr FROM videos;"),
              (std::vector<std::string>{"0,0,0,", "0,0,0,"}));

    // A version 2 fixture has every column but permstr, so only permstr is added and the old
    // category and title survive.
    temp_folder second;
    {
        raw_db fixture(second / "ferrowind.db");
        fixture.exec(version_1_table);
        for (const char* column :
             {"time_created INTEGER NOT NULL DEFAULT 0", "time_updated INTEGER NOT NULL DEFAULT 0",
              "category INTEGER NOT NULL DEFAULT 0", "title TEXT NOT NULL DEFAULT ''",
              "tags TEXT NOT NULL DEFAULT ''", "description TEXT NOT NULL DEFAULT ''"})
            fixture.exec(std::string("ALTER TABLE videos ADD ") + column + ";");
        fixture.exec("INSERT INTO videos(file, size, md5, upurl, category, title) VALUES"
                     "('/v/c.mp4', 30, 'cc', 'https://u/3', 10, 'Old');");
        fixture.exec("PRAGMA user_version=2;");
    }
    {
        kest::sql::connection db = open_video_db(kest::string((second / "ferrowind").string()));
        // find_video gives nullptr when no row has the ID.
        const video_record_ptr row = find_video(db, 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->category, 10);
        EXPECT_EQ(row->title, "Old");
        EXPECT_EQ(row->permstr, "");
    }
    raw_db check2(second / "ferrowind.db");
    EXPECT_EQ(check2.one("PRAGMA user_version;"), "3");
}

// A user_version above 3 is left alone: no videos table is created and the version stays 7.
TEST_F(VideoDatabaseTest, ANewerSchemaIsLeftAlone) {
    {
        raw_db fixture(folder / "ferrowind.db");
        fixture.exec("CREATE TABLE other(x);");
        fixture.exec("PRAGMA user_version=7;");
    }
    { kest::sql::connection db = open_video_db(program); }
    raw_db check(folder / "ferrowind.db");
    EXPECT_EQ(check.one("PRAGMA user_version;"), "7");
    EXPECT_EQ(check.column("SELECT name FROM sqlite_master WHERE type='table';"),
              (std::vector<std::string>{"other"}));
}

TEST_F(VideoDatabaseTest, SaveFindListAndDelete) {
    kest::sql::connection db = open_video_db(program);
    // On an empty database the list is empty, a lookup gives nullptr, and new IDs start at 1.
    EXPECT_TRUE(list_videos(db).empty());
    EXPECT_EQ(find_video(db, 1), nullptr);

    EXPECT_EQ(save_video(db, sample("/v/one.mp4")), 1u);
    EXPECT_EQ(save_video(db, sample("/v/two.mp4")), 2u);
    video_record_ptr row = find_video(db, 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, 2u);
    EXPECT_EQ(row->file, "/v/two.mp4");
    EXPECT_EQ(row->size, 5000000000ull);
    EXPECT_EQ(row->md5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(row->category, 22);
    EXPECT_EQ(row->description, "Line\r\nLine");
    EXPECT_EQ(row->permstr, "au:ed");
    EXPECT_EQ(row->upurl, "https://upload.example/session?id=1");
    EXPECT_EQ(row->ytcode, "");
    // delete_video_record frees the record and sets the pointer to nullptr.
    delete_video_record(row);
    EXPECT_EQ(row, nullptr);

    set_video_upload_url(db, 1, kest::string("https://upload.example/session?id=9"));
    set_video_code(db, 1, kest::string("dQw4w9WgXcQ"));
    // Both rows get the same video ID, so the delete by video ID below removes both.
    set_video_code(db, 2, kest::string("dQw4w9WgXcQ"));

    // An existing ID rewrites only the metadata columns.
    kest::platform::set_clock([] { return std::int64_t{1800000000}; });
    // The clock at 1800000000 makes time_updated differ from time_created; the file, size and
    // upurl set here are ignored, while the quoted title and empty permstr are stored.
    video_record changed = sample("/elsewhere.mp4");
    changed.id = 1;
    changed.size = 1;
    changed.title = kest::string("New \"quoted\" title");
    changed.permstr = kest::string();
    changed.upurl = kest::string("https://ignored");
    EXPECT_EQ(save_video(db, changed), 1u);
    row = find_video(db, 1);
    EXPECT_EQ(row->file, "/v/one.mp4");
    EXPECT_EQ(row->size, 5000000000ull);
    EXPECT_EQ(row->title, "New \"quoted\" title");
    EXPECT_EQ(row->permstr, "");
    EXPECT_EQ(row->upurl, "https://upload.example/session?id=9");
    EXPECT_EQ(row->ytcode, "dQw4w9WgXcQ");
    {
        // A second, direct connection opens while db stays open and closes at the end of the
        // block.
        raw_db check(folder / "ferrowind.db");
        EXPECT_EQ(check.one("SELECT time_created || ',' || time_updated FROM videos WHERE id=1"),
                  "1700000000,1800000000");
    }

    EXPECT_EQ(save_video(db, sample("/v/three.mp4")), 3u);
    // ID 0 with a video ID takes every row carrying it, and nothing else.
    delete_video(db, 0, kest::string("dQw4w9WgXcQ"));
    // Rows 1 and 2 both carried that video ID, so only row 3 remains.
    const auto rows = list_videos(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 3u);
    // A nonzero ID with an empty video ID deletes just that row.
    delete_video(db, 3, kest::string());
    EXPECT_TRUE(list_videos(db).empty());
    // IDs are never reused.
    EXPECT_EQ(save_video(db, sample("/v/four.mp4")), 4u);
}
