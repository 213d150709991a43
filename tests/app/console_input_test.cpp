// The description from a pipe and a terminal, video arguments and credentials.json.
#include "app/console_input.h"
#include "kest/sql/connection.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exact text read_description prints in terminal mode; piped reads print nothing.
const char* prompt = "\nPlease enter a description. Press Enter/Return thrice when you are done.\n";

// String streams stand in for the console; terminal picks line-by-line mode, and printed, when
// given, receives all output.
std::string describe(const std::string& input, bool terminal, std::string* printed = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    const kest::string text = read_description(in, out, terminal);
    if (printed != nullptr)
        *printed = out.str();
    return text;
}

} // namespace

TEST(ReadDescription, PipedInputIsReadToItsEndAsText) {
    std::string printed;
    EXPECT_EQ(describe("line one\nline two\n", false, &printed), "line one\nline two");
    EXPECT_EQ(printed, "");
    // Piped text: CR-LF becomes LF, blanks around the text are trimmed, and a lone CR inside a
    // line is kept.
    EXPECT_EQ(describe("a\r\nb\r\n", false), "a\nb");
    EXPECT_EQ(describe("  \t padded \n\n", false), "padded");
    EXPECT_EQ(describe("lone\rcarriage", false), "lone\rcarriage");
    EXPECT_EQ(describe("", false), "");
}

TEST(ReadDescription, TerminalLinesEndWithTwoEmptyLines) {
    std::string printed;
    // Terminal mode joins kept lines with CR-LF and stops at the second empty line in a row.
    EXPECT_EQ(describe("one\n\ntwo\n\n\n", true, &printed), "one\r\n\r\ntwo");
    EXPECT_EQ(printed, prompt);
    // Lines after the stop are never read; trailing blanks of a line are trimmed.
    EXPECT_EQ(describe("one  \t\n\n\nnot read\n", true), "one");
    EXPECT_EQ(describe("\n\n\n", true), "");
    // At the end of input every read is an empty line, so the loop still ends.
    EXPECT_EQ(describe("abc", true), "abc");
    EXPECT_EQ(describe("", true), "");
}

TEST(ReadDescription, RuleBreaksAreRefused) {
    // Both a < and 5001 characters throw the same message, while exactly 5000 characters pass.
    for (const std::string& input : {std::string("a < b"), std::string(5001, 'x')}) {
        try {
            describe(input, false);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Description exceeds 5000 characters, or contains < or >");
        }
    }
    EXPECT_EQ(describe(std::string(5000, 'x') + "\n\n", false).size(), 5000u);
}

// The overload without arguments reads standard input. The child therefore gets the
// pseudo-terminal's slave end as stdin and stdout on /dev/null, and it sends back what it read
// through a pipe.
TEST(ReadDescription, StandardInputOnAPseudoTerminal) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int result_pipe[2];
    ASSERT_EQ(pipe(result_pipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        close(result_pipe[0]);
        dup2(slave, STDIN_FILENO);
        std::freopen("/dev/null", "w", stdout);
        std::string text;
        try {
            text = read_description();
        } catch (...) {
            text = "error";
        }
        // _exit ends the child without running exit handlers.
        ssize_t ignored = write(result_pipe[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(slave);
    close(result_pipe[1]);
    const std::string typed = "one\n\ntwo\n\n\n";
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    // Reads until the child's end closes at exit, which is why the parent closed its own write end
    // first.
    while ((got = read(result_pipe[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    waitpid(child, &status, 0);
    close(result_pipe[0]);
    close(master);
    EXPECT_EQ(text, "one\r\n\r\ntwo");
}

namespace {

class ResolveVideoTest : public ::testing::Test {
protected:
    temp_folder folder;
    saved_directory keep;
    // Members build in order, so folder exists before db takes its path.
    kest::sql::connection db = open_video_db(kest::string((folder / "ferrowind").string()));

    void SetUp() override {
        video_record finished;
        finished.file = kest::string("/v/a.mp4");
        finished.upurl = kest::string("https://u/1");
        // ID 1 gets a code, so it counts as finished.
        set_video_code(db, save_video(db, finished), kest::string("Finished123"));
        save_video(db, finished); // ID 2, unfinished
    }

    std::string resolve(const char* argument, video_record_ptr* row = nullptr) {
        kest::string video(argument);
        const kest::string id = resolve_video_id(video, db, row);
        // resolve_video_id also rewrites its argument to the id it returns.
        EXPECT_EQ(video, id);
        return id;
    }

    std::string failure(const char* argument) {
        try {
            resolve(argument);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }
};

} // namespace

TEST_F(ResolveVideoTest, VideoUrls) {
    EXPECT_EQ(resolve("https://youtu.be/dQw4w9WgXcQ?t=10"), "dQw4w9WgXcQ");
    EXPECT_EQ(resolve("http://YOUTU.BE/dQw4w9WgXcQ"), "dQw4w9WgXcQ");
    EXPECT_EQ(resolve("https://www.youtube.com/watch?v=abc123&feature=share"), "abc123");
    // A URL of another host yields an empty id, not an error.
    EXPECT_EQ(resolve("https://example.com/video"), "");
}

TEST_F(ResolveVideoTest, ContinuationIds) {
    video_record_ptr row;
    EXPECT_EQ(resolve("1", &row), "Finished123");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, 1u);
    EXPECT_EQ(row->file, "/v/a.mp4");
    EXPECT_EQ(resolve("1"), "Finished123");

    // ID 2 has no code, so it is refused as unfinished.
    EXPECT_EQ(failure("2"), "Movie upload not complete, continue first.");
    EXPECT_EQ(failure("99"), "Continuation ID not found.");
    EXPECT_EQ(failure("not a number"), "Continuation ID not found.");
    // Host case is ignored above, but an upper-case scheme is not taken as a URL and falls to the
    // ID lookup.
    EXPECT_EQ(failure("HTTPS://youtu.be/dQw4w9WgXcQ"), "Continuation ID not found.");
}

TEST(ReadCredentials, WholeFileOrTheErrorText) {
    temp_folder folder;
    saved_directory keep;
    // Run in an empty folder, since credentials.json is looked up relative to the working
    // directory.
    std::filesystem::current_path(folder.path);
    try {
        read_credentials();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Could not access credentials.json: No such file or directory");
    }
    // The explicit length keeps the embedded NUL and tail; the read must return every byte, CR-LF
    // included.
    const std::string bytes("{\"a\":1}\r\n\0tail", 14);
    folder.write("credentials.json", bytes);
    EXPECT_EQ(read_credentials(), bytes);
}
