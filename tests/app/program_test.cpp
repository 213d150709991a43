// The program end to end: banner, usage, dispatch, exit statuses, "--list" and "--info".
#include "run_binary.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

// Every output expected below begins with this banner, including usage and error output.
const std::string banner = "Ferrowind v2.1\n\n";

// Compared byte for byte with the program's output, so this text must change together with the
// program's usage text.
const std::string usage = "Usage:\n"
                          "  ferrowind [options] <video> <title> <tags> <category id>\n"
                          "  ferrowind [options] <video> <title> <tags> <category id> < "
                          "<description file>\n"
                          "  ferrowind --continue <continuation id>\n"
                          "  ferrowind --info <continuation id>\n"
                          "  ferrowind --delete <video>\n"
                          "  ferrowind --caption <video> <title> <captions> <language>\n"
                          "  ferrowind --list\n"
                          "\n"
                          "Tags: Use a comma seperated list.\n"
                          "\n"
                          "Categories:\n"
                          "  1) Film & Animation\n"
                          "  2) Autos & Vehicles\n"
                          "  10) Music\n"
                          "  15) Pets & Animals\n"
                          "  17) Sports\n"
                          "  18) Short Movies\n"
                          "  19) Travel & Events\n"
                          "  20) Gaming\n"
                          "  21) Videoblogging\n"
                          "  22) People & Blogs\n"
                          "  23) Comedy\n"
                          "  24) Entertainment\n"
                          "  25) News & Politics\n"
                          "  26) Howto & Style\n"
                          "  27) Education\n"
                          "  28) Science & Technology\n"
                          "  29) Nonprofits & Activism\n"
                          "\n"
                          "Options:\n"
                          "  -update     Update an already uploaded video's metadata.\n"
                          "              When using this option, for video, specify a "
                          "continuation id\n"
                          "              or video URL.\n"
                          "\n"
                          "  -permission <perm options>\n"
                          "              Permission options are passed as a series of letters "
                          "and words\n"
                          "              separated by a by a colon (\":\").\n"
                          "              \n"
                          "              The following permissions are available (*denotes "
                          "default):\n"
                          "              access: *public unlisted restricted\n"
                          "              embed: *allowed denied\n"
                          "              \n"
                          "              They are denoted as follows:\n"
                          "              a[p|u|r]\n"
                          "              e[a|d]\n"
                          "              \n"
                          "              Example: -permission \"au:ed\"\n"
                          "              This would set the movie to unlisted and prevent "
                          "embedding.\n"
                          "\n"
                          "Captions:\n"
                          "  video       A continuation ID or video URL.\n"
                          "  title       The title of the caption track.\n"
                          "  captions    A file containing the captions in a standard subtitle "
                          "format.\n"
                          "  language    A two letter code (eg: en) specifying the language.\n"
                          "  encoding    The character encoding used by the subtitle file (eg: "
                          "UTF-8).\n"
                          "\n";

// Printed by --list before the rows. An empty table prints this line and then a single blank line.
const std::string list_header = "Continuation ID        File        Size        MD5        URL\n";

// Runs text as one or more SQL statements against the file, which sqlite3_open creates if it is
// missing. A failed open ends only this helper through the ASSERT. A failed exec streams SQLite's
// error message.
void sql(const std::filesystem::path& db_path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
}

} // namespace

TEST(Program, NoArgumentsPrintsBannerAndUsage) {
    temp_folder folder;
    const program_run run = run_ferrowind(folder.path, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, banner + usage);
    // Status 2 marks the usage path. It is reached before the database is opened, so no
    // ferrowind.db appears.
    EXPECT_FALSE(std::filesystem::exists(folder / "ferrowind.db"));
}

TEST(Program, CombinationsThatEndInTheUsageText) {
    temp_folder folder;
    // Each case either has the wrong number of words for its form or has no form the program
    // recognizes. They include an option missing its value or followed by an extra word, too few
    // words after -permission and its value, an unknown first word among five, and an option in
    // capitals, which is not matched.
    const std::vector<std::vector<std::string>> cases = {
        {"--list", "extra"},
        {"--info"},
        {"--continue"},
        {"--caption", "v", "t", "c", "en", "extra"},
        {"bogus", "video", "title", "ab", "10"},
        {"-permission", "au", "title", "ab"},
        {"-permission", "au", "video", "title", "ab"},
        {"--LIST"},
        {"a", "b", "c"},
    };
    for (const auto& arguments : cases) {
        const program_run run = run_ferrowind(folder.path, arguments);
        // Several cases share a first word, so the argument count is streamed along with it to
        // tell failures apart.
        EXPECT_EQ(run.status, 2) << arguments[0] << " " << arguments.size();
        EXPECT_EQ(run.output, banner + usage) << arguments[0] << " " << arguments.size();
    }
}

TEST(Program, ArgumentChecksOfTheUploadFormFailWithStatusOne) {
    temp_folder folder;
    // These checks look only at the arguments and exit with status 1, the message following a
    // blank line and "Runtime error: ". A category must be one of the named ids: 0 and 3 fall in
    // gaps, 30 is past the last one, and negative or non-numeric text is refused.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-permission", "ax", "video", "title", "ab", "10"},
         "Unrecognized permission option for (a)ccess: x"},
        {{"-update", "-permission", "au:e", "video", "title", "ab", "10"},
         "Unrecognized permission option: e"},
        {{"video", std::string(101, 't'), "ab", "10"},
         "Title exceeds 100 characters, or contains < or >"},
        {{"video", "a <b>", "ab", "10"}, "Title exceeds 100 characters, or contains < or >"},
        {{"video", "title", "a,bb", "10"},
         "Tags exceeds 500 characters, or contains < or >, or one tag is not between 2 and 30 "
         "characters in length"},
        {{"video", "title", "ab", "0"}, "Invalid category"},
        {{"video", "title", "ab", "3"}, "Invalid category"},
        {{"video", "title", "ab", "30"}, "Invalid category"},
        {{"video", "title", "ab", "-10"}, "Invalid category"},
        {{"video", "title", "ab", "music"}, "Invalid category"},
    };
    for (const auto& [arguments, message] : cases) {
        const program_run run = run_ferrowind(folder.path, arguments);
        EXPECT_EQ(run.status, 1) << message;
        EXPECT_EQ(run.output, banner + "\nRuntime error: " + message + "\n");
    }
    // Nothing was opened or stored on the way.
    EXPECT_FALSE(std::filesystem::exists(folder / "ferrowind.db"));

    // 10 followed by letters is read as 10 and passes the check.
    const program_run accepted = run_ferrowind(folder.path, {"video", "title", "ab", "10abc"});
    // The run still ends with status 1 from a later step, so the test checks only that the
    // category message is absent.
    EXPECT_EQ(accepted.status, 1);
    EXPECT_EQ(accepted.output.find("Invalid category"), std::string::npos);
}

TEST(Program, ServiceCommandsFailCleanlyWithStatusOne) {
    temp_folder folder;
    // Each of these commands is well formed, so it must fail with status 1 and a runtime error
    // rather than the usage text. "--lookup" is accepted even though the usage text does not list
    // it.
    const std::vector<std::vector<std::string>> cases = {
        {"--continue", "1"},
        {"--delete", "7"},
        {"--lookup", "7"},
        {"--caption", "7", "t", "c.srt", "en"},
        {"-update", "7", "title", "ab", "10"},
    };
    for (const auto& arguments : cases) {
        const program_run run = run_ferrowind(folder.path, arguments);
        EXPECT_EQ(run.status, 1) << arguments[0];
        // Only the prefix is fixed, because the text after it differs per command; rfind at
        // position 0 tests for that prefix.
        EXPECT_EQ(run.output.rfind(banner + "\nRuntime error: ", 0), 0u) << run.output;
    }
}

TEST(Program, ListOfAnEmptyAndAFilledTable) {
    temp_folder folder;
    program_run run = run_ferrowind(folder.path, {"--list"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, banner + list_header + "\n");
    // The first --list creates ferrowind.db with an empty videos table, so rows can then be
    // inserted directly with SQLite.
    ASSERT_TRUE(std::filesystem::exists(folder / "ferrowind.db"));

    // Row 1 has a size above the 32-bit range and a video code. Row 2 has a NULL ytcode and empty
    // tags, description and permstr. Their continuation IDs are the row ids 1 and 2, given in
    // insert order.
    sql(folder / "ferrowind.db",
        "INSERT INTO videos(time_created, time_updated, file, size, md5, category, title, tags, "
        "description, permstr, upurl, ytcode) VALUES "
        "(1, 1, '/videos/one two.mp4', 5000000000, '0123456789abcdef0123456789abcdef', 10, "
        "'One', 'ab,cd', 'First', 'au:ed', 'https://up/1', 'dQw4w9WgXcQ'),"
        "(2, 2, '/videos/b.mkv', 12, 'ffffffffffffffffffffffffffffffff', 22, 'Two', '', '', "
        "'', 'https://up/2', NULL);");
    run = run_ferrowind(folder.path, {"--list"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, banner + list_header +
                              "1 /videos/one two.mp4 5000000000 0123456789abcdef0123456789abcdef "
                              "http://youtu.be/dQw4w9WgXcQ\n"
                              "2 /videos/b.mkv 12 ffffffffffffffffffffffffffffffff "
                              "--Incomplete--\n\n");

    // --info shows the category by name (10 gives Music) and prints the size 5000000000 unchanged.
    run = run_ferrowind(folder.path, {"--info", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, banner + "Continuation ID: 1\n"
                                   "          Title: One\n"
                                   "           Tags: ab,cd\n"
                                   "       Category: Music\n"
                                   "    Description: First\n"
                                   "    Permissions: au:ed\n"
                                   "           File: /videos/one two.mp4\n"
                                   "           Size: 5000000000\n"
                                   "            MD5: 0123456789abcdef0123456789abcdef\n"
                                   "            URL: http://youtu.be/dQw4w9WgXcQ\n\n");

    // Empty stored values print as empty fields, and the NULL ytcode again reads --Incomplete--.
    run = run_ferrowind(folder.path, {"--info", "2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("    Permissions: \n"), std::string::npos);
    EXPECT_NE(run.output.find("            URL: --Incomplete--\n\n"), std::string::npos);

    // An id past the last row, non-numeric text and 0 all report the same not-found error with
    // status 1.
    for (const char* missing : {"3", "abc", "0"}) {
        run = run_ferrowind(folder.path, {"--info", missing});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, banner + "\nRuntime error: Continuation ID not found.\n");
    }
}

TEST(Program, InfoOfARowUpgradedFromVersionOne) {
    temp_folder folder;
    // The table holds only the first-version columns and user_version is 1. --info must still
    // succeed and print the columns that table lacks (title, tags, category, description,
    // permissions) as empty fields.
    sql(folder / "ferrowind.db",
        "CREATE TABLE \"videos\"(\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"file\" TEXT NOT "
        "NULL, \"size\" INTEGER NOT NULL, \"md5\" TEXT NOT NULL, \"upurl\" TEXT NOT NULL, "
        "\"ytcode\" TEXT NULL);"
        "INSERT INTO videos(file, size, md5, upurl, ytcode) VALUES('/old.avi', 3, 'aa', 'u', 'x');"
        "PRAGMA user_version=1;");
    const program_run run = run_ferrowind(folder.path, {"--info", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, banner + "Continuation ID: 1\n"
                                   "          Title: \n"
                                   "           Tags: \n"
                                   "       Category: \n"
                                   "    Description: \n"
                                   "    Permissions: \n"
                                   "           File: /old.avi\n"
                                   "           Size: 3\n"
                                   "            MD5: aa\n"
                                   "            URL: http://youtu.be/x\n\n");
}

TEST(Program, SqlFailuresPrintTheQuery) {
    temp_folder folder;
    // A database with user_version 7 and no videos table ends --list with status 1. The error
    // prints SQLite's message followed by the full SELECT text of the failing query.
    sql(folder / "ferrowind.db", "CREATE TABLE other(x); PRAGMA user_version=7;");
    const program_run run = run_ferrowind(folder.path, {"--list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              banner + "\nRuntime error: no such table: videos\nIn query: \n"
                       "SELECT \"id\", \"file\", \"size\", \"md5\", \"category\", \"title\", "
                       "\"tags\", \"description\", \"permstr\", \"upurl\", \"ytcode\" FROM "
                       "\"videos\";\n");
}
