// The commands that talk to the service, end to end through the loopback test build.
#include "program_run.h"
#include "standin_process.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One row of the "videos" table, read with SQLite itself.
std::map<std::string, std::string> row_of(const fs::path& folder, int id) {
    // Every column is read back as text, with NULL shown as "<null>" so tests can tell it apart
    // from an empty string. If the read-only open fails, the map is returned empty, and a later
    // at() on it throws.
    std::map<std::string, std::string> row;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / "ferrowind.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return row;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM videos WHERE id = ?", -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, id);
    if (sqlite3_step(statement) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            row[sqlite3_column_name(statement, i)] =
                text != nullptr ? reinterpret_cast<const char*>(text) : "<null>";
        }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return row;
}

// Returns -1 when the count query yields no row.
int row_count(const fs::path& folder) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder / "ferrowind.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM videos", -1, &statement, nullptr);
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string header(const json& record, const std::string& name) {
    for (const auto& pair : record["headers"])
        if (pair[0] == name)
            return pair[1];
    return "<none>";
}

class service_commands_test : public ::testing::Test {
protected:
    service_commands_test()
        : folder(::testing::UnitTest::GetInstance()->current_test_info()->name(), standin.root()) {
        folder.write("credentials.json", standin.credentials());
        video = (folder.path() / "clip.mp4").string();
        write_random_file(video, video_size);
    }

    // Uploads clip.mp4 and returns its video ID.
    std::string upload(const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"clip.mp4", "My title", "ab,cd", "22"});
        const program_result result = folder.run(arguments, "A description\n");
        EXPECT_EQ(result.status, 0) << result.out;
        const std::string marker = "URL: http://youtu.be/";
        const std::size_t at = result.out.rfind(marker);
        if (at == std::string::npos)
            return "";
        return result.out.substr(at + marker.size(),
                                 result.out.find('\n', at) - at - marker.size());
    }

    static constexpr std::size_t video_size = 300000;
    standin_process standin;
    program_folder folder;
    std::string video;
};

TEST_F(service_commands_test, upload_echoes_stores_the_row_and_sends_the_metadata) {
    const program_result result =
        folder.run({"clip.mp4", "My title", "ab,cd", "22"}, "A description\n");
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string md5 = reference_md5(video);
    // The output and the row hold the canonical path of the video, so the test resolves its own
    // path the same way before comparing.
    const std::string path = fs::canonical(video).string();
    EXPECT_TRUE(contains(result.out, "Ferrowind v2.1\n\n"));
    EXPECT_TRUE(
        contains(result.out, "          Title: My title\n           Tags: ab,cd\n"
                             "       Category: People & Blogs\n    Description: A description\n"
                             "           File: " +
                                 path + "\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out, "           Size: 300000\n            MD5: " + md5 + "\n"));
    EXPECT_TRUE(contains(result.out, "Continuation ID: 1\n"));
    const json videos = standin.state()["videos"];
    ASSERT_EQ(videos.size(), 1u);
    const std::string id = videos.begin().key();
    EXPECT_TRUE(contains(result.out, "\n            URL: http://youtu.be/" + id + "\n"))
        << result.out;

    // The stored description loses the trailing newline of the standard input, and an upload
    // without -permission stores an empty permstr.
    const auto row = row_of(folder.path(), 1);
    EXPECT_EQ(row.at("file"), path);
    EXPECT_EQ(row.at("size"), "300000");
    EXPECT_EQ(row.at("md5"), md5);
    EXPECT_EQ(row.at("category"), "22");
    EXPECT_EQ(row.at("title"), "My title");
    EXPECT_EQ(row.at("tags"), "ab,cd");
    EXPECT_EQ(row.at("description"), "A description");
    EXPECT_EQ(row.at("permstr"), "");
    EXPECT_EQ(row.at("ytcode"), id);
    const json created = standin.requests_of("create_video");
    ASSERT_EQ(created.size(), 1u);
    // The stored upload URL is the value of the first reply header of the create_video request.
    EXPECT_EQ(row.at("upurl"), created[0]["reply_headers"][0][1]);
    // The metadata body lists its keys in alphabetical order, and the tags are sent as a JSON
    // array split at the commas.
    EXPECT_EQ(standin.requests_of("metadata").back()["body"],
              "{\"id\":\"" + id +
                  "\",\"snippet\":{\"categoryId\":\"22\",\"description\":\"A description\","
                  "\"tags\":[\"ab\",\"cd\"],\"title\":\"My title\"}}");
    EXPECT_EQ(standin.state()["sessions"][0]["md5"], md5);

    // A finished upload continues to nothing but its URL, without logging in.
    const std::size_t requests = standin.requests().size();
    const program_result again = folder.run({"--continue", "1"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(contains(again.out, "URL: http://youtu.be/" + id + "\n"));
    EXPECT_EQ(standin.requests().size(), requests);
}

TEST_F(service_commands_test, update_by_url_and_by_continuation_id) {
    // An access-only permission string is stored with the default embed part added, so "au"
    // becomes "au:ea".
    const std::string id = upload({"-permission", "au"});
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(row_of(folder.path(), 1).at("permstr"), "au:ea");

    // Updating by URL with -permission adds the status part to the request. Because a URL names no
    // row, the database keeps the uploaded title.
    program_result result =
        folder.run({"-update", "-permission", "au:ed", "http://youtu.be/" + id, "New", "xy", "10"},
                   "New text");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "          Video: http://youtu.be/" + id + "\n"));
    json record = standin.requests_of("metadata").back();
    EXPECT_EQ(record["target"], "/youtube/v3/videos?part=id,snippet,status");
    EXPECT_EQ(record["body"],
              "{\"id\":\"" + id +
                  "\",\"snippet\":{\"categoryId\":\"10\",\"description\":\"New text\","
                  "\"tags\":[\"xy\"],\"title\":\"New\"},"
                  "\"status\":{\"embeddable\":false,\"privacyStatus\":\"unlisted\"}}");
    EXPECT_EQ(row_of(folder.path(), 1).at("title"), "My title")
        << "a URL changes nothing in the database";

    // Updating by continuation id without -permission sends only id and snippet. It overwrites the
    // row's metadata, and permstr becomes empty.
    result = folder.run({"-update", "1", "Newer", "zz,yy", "10"}, "Newer text");
    ASSERT_EQ(result.status, 0) << result.out;
    record = standin.requests_of("metadata").back();
    EXPECT_EQ(record["target"], "/youtube/v3/videos?part=id,snippet");
    const auto row = row_of(folder.path(), 1);
    EXPECT_EQ(row.at("title"), "Newer");
    EXPECT_EQ(row.at("tags"), "zz,yy");
    EXPECT_EQ(row.at("category"), "10");
    EXPECT_EQ(row.at("description"), "Newer text");
    EXPECT_EQ(row.at("permstr"), "");
}

TEST_F(service_commands_test, killed_upload_continues_to_the_same_md5) {
    const std::size_t size = 4 << 20;
    write_random_file(video, size, 7);
    const std::size_t cut = size * 2 / 5;
    standin.rules(json::array({{{"kind", "data"}, {"stall_after", cut}}}));
    const pid_t pid = folder.start({"-permission", "ar:ed", "clip.mp4", "Killed", "ab", "22"}, "");
    bool stalled = false;
    for (int i = 0; i < 400 && !stalled; ++i) {
        stalled = standin.state()["stalled"] == 1;
        if (!stalled)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(stalled);
    ::kill(pid, SIGKILL);
    const program_result killed = folder.finish(pid);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    standin.release();
    // The killed run had already printed its Continuation ID and stored the row. The row's ytcode
    // stays NULL because the upload never finished.
    EXPECT_TRUE(contains(killed.out, "Continuation ID: 1\n"));
    EXPECT_EQ(row_of(folder.path(), 1).at("ytcode"), "<null>");

    standin.rules(json::array());
    // With the rules cleared, --continue resumes from the stored row, and the second data request
    // starts at the cut: "bytes 1677721-4194303/4194304". The metadata comes from the stored
    // "ar:ed", sent as private and not embeddable. "Description" is sent for the empty standard
    // input.
    const program_result result = folder.run({"--continue", "1"});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, " File: " + fs::canonical(video).string() + "\n"));
    EXPECT_TRUE(contains(result.out, "  MD5: " + reference_md5(video) + "\n"));
    EXPECT_TRUE(contains(result.out, "\n  URL: http://youtu.be/"));
    const json data = standin.requests_of("data");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(header(data[1], "Content-Range"), "bytes " + std::to_string(cut) + "-" +
                                                    std::to_string(size - 1) + "/" +
                                                    std::to_string(size));
    EXPECT_EQ(standin.state()["sessions"][0]["md5"], reference_md5(video));
    const json metadata = standin.requests_of("metadata").back();
    EXPECT_TRUE(contains(metadata["body"], "\"description\":\"Description\""));
    EXPECT_TRUE(contains(metadata["body"],
                         "\"status\":{\"embeddable\":false,\"privacyStatus\":\"private\"}"));
    EXPECT_NE(row_of(folder.path(), 1).at("ytcode"), "<null>");
}

TEST_F(service_commands_test, dropped_connection_resumes_in_the_same_run) {
    // The connection drops after 100000 bytes and the same run resumes, so the second data request
    // covers bytes 100000 to 299999 of 300000.
    standin.rules(json::array({{{"kind", "data"}, {"drop_after", 100000}}}));
    const std::string id = upload();
    ASSERT_FALSE(id.empty());
    const json data = standin.requests_of("data");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(header(data[1], "Content-Range"), "bytes 100000-299999/300000");
    EXPECT_EQ(standin.state()["sessions"][0]["md5"], reference_md5(video));
}

TEST_F(service_commands_test, lost_session_opens_a_new_one_at_most_three_times) {
    // One lost session makes the program open a second upload session. The existing row takes the
    // new upload URL instead of a second row being added.
    standin.rules(json::array({{{"kind", "status_query"}, {"lose_session", 404}}}));
    const std::string id = upload();
    ASSERT_FALSE(id.empty());
    const json created = standin.requests_of("create_video");
    ASSERT_EQ(created.size(), 2u);
    const auto row = row_of(folder.path(), 1);
    EXPECT_EQ(row.at("upurl"), created[1]["reply_headers"][0][1]);
    EXPECT_NE(row.at("upurl"), created[0]["reply_headers"][0][1]);
    EXPECT_EQ(row_count(folder.path()), 1);

    // A service that loses every session: three new ones, then the 410 ends the run.
    standin.rules(json::array({{{"kind", "status_query"}, {"lose_session", 410}, {"times", -1}}}));
    const program_result result = folder.run({"clip.mp4", "Lost", "ab", "22"}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "\nRuntime error: Video Upload failed, 410: ")) << result.out;
    // The first upload made two create_video requests. This run adds its own request and three
    // replacements before giving up, six in all.
    EXPECT_EQ(standin.requests_of("create_video").size(), 2u + 1 + 3);
    EXPECT_EQ(row_of(folder.path(), 2).at("ytcode"), "<null>") << "the row stays resumable";
}

TEST_F(service_commands_test, caption_upload_and_its_limit) {
    const std::string id = upload();
    ASSERT_FALSE(id.empty());
    folder.write("en.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    program_result result = folder.run({"--caption", "1", "English", "en.srt", "en"});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "          Title: English\n          Video: http://youtu.be/" +
                                         id + "\n           File: en.srt\n"));
    const json captions = standin.state()["captions"];
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions.begin().value()["snippet"]["videoId"], id);

    { std::ofstream(folder.path() / "big.srt").put('x'); }
    fs::resize_file(folder.path() / "big.srt", 100ull * 1024 * 1024 + 1);
    result = folder.run({"--caption", "http://youtu.be/" + id, "English", "big.srt", "en"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(
        result.out, "\nRuntime error: Captions cannot be larger than one hundred megabytes.\n"));
    // A missing caption file is reported by the path as given, followed by the system error text.
    result = folder.run({"--caption", "1", "English", "missing.srt", "en"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(
        result.out,
        "\nRuntime error: Could not access file \"missing.srt\":No such file or directory\n"));
}

TEST_F(service_commands_test, delete_removes_the_rows_and_lookup_prints_the_reply) {
    const std::string id = upload();
    ASSERT_FALSE(id.empty());
    program_result result = folder.run({"--lookup", "1"});
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string reply = standin.requests_of("info").back()["reply_body"];
    EXPECT_TRUE(
        contains(result.out, "          Video: http://youtu.be/" + id + "\n" + reply + "\n\n"));

    result = folder.run({"--delete", "1"});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(row_count(folder.path()), 0);
    EXPECT_EQ(standin.state()["videos"].size(), 0u);

    // By URL: every row with that video ID goes.
    const std::string second = upload();
    // The watch URL form is accepted as well, and it removes the second upload's row.
    result = folder.run({"--delete", "https://www.youtube.com/watch?v=" + second});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(row_count(folder.path()), 0);

    // A URL without a video ID is refused before any request.
    const std::size_t requests = standin.requests().size();
    result = folder.run({"--delete", "https://www.youtube.com/watch?x=1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "\nRuntime error: The video URL holds no video ID.\n"));
    EXPECT_EQ(standin.requests().size(), requests);
}

TEST_F(service_commands_test, failures_exit_with_status_one) {
    program_result result = folder.run({"missing.mp4", "T", "ab", "22"}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "\nRuntime error: Could not get file contents.\n"));
    EXPECT_TRUE(standin.requests().empty());

    // With a revoked refresh token the login fails with the service's 400, and no row is left in
    // the database.
    json wrong = json::parse(standin.credentials());
    wrong["refresh_token"] = "revoked";
    folder.write("credentials.json", wrong.dump());
    result = folder.run({"clip.mp4", "T", "ab", "22"}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "\nRuntime error: Login failed, 400: ")) << result.out;
    EXPECT_EQ(row_count(folder.path()), 0);

    fs::remove(folder.path() / "credentials.json");
    // Without credentials.json the error names the file, followed by the system error text.
    result = folder.run({"clip.mp4", "T", "ab", "22"}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(
        result.out,
        "\nRuntime error: Could not access credentials.json: No such file or directory\n"));

    // The test build never talks to anything but loopback.
    folder.write("credentials.json", standin.credentials());
    // A second folder points the program at a root that is not loopback. The test build refuses it
    // with status 1.
    program_folder remote("remote_root", "https://www.googleapis.com");
    remote.write("credentials.json", standin.credentials());
    std::ofstream(remote.path() / "clip.mp4") << "data";
    result = remote.run({"clip.mp4", "T", "ab", "22"}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "FERROWIND_SERVICE_ROOT must be a loopback URL"));
}

TEST_F(service_commands_test, debug_mode_shows_no_secret) {
    // The settings lines v4 and debug are echoed as "IP: v4" and "Debug: On", and debug mode
    // writes a trace to standard error.
    folder.write("settings.txt", "v4\ndebug\n");
    const program_result result = folder.run({"clip.mp4", "Debug", "ab", "22"}, "");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "             IP: v4\n          Debug: On\n"));
    EXPECT_FALSE(result.err.empty()) << "the trace is on";
    std::vector<std::string> secrets = {standin_process::client_secret,
                                        standin_process::refresh_token};
    const json tokens = standin.state()["tokens"];
    for (const auto& token : tokens)
        secrets.push_back(token);
    for (const std::string& secret : secrets) {
        EXPECT_FALSE(contains(result.out, secret)) << secret;
        EXPECT_FALSE(contains(result.err, secret)) << secret;
    }
}

} // namespace
