// The C runtime and console calls the program stands on.
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/fullpath.h"
#include "platform/integer_text.h"
#include "platform/terminal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <unistd.h>

using namespace kest::platform;

namespace {

// Captures the working directory when constructed and changes back to it when destroyed, so a test
// that changes directory leaves later tests where they started.
struct saved_directory {
    std::filesystem::path path = std::filesystem::current_path();
    ~saved_directory() { std::filesystem::current_path(path); }
};

} // namespace

TEST(Fullpath, FoldsDotsLexicallyAgainstTheWorkingDirectory) {
    saved_directory keep;
    const auto base = std::filesystem::temp_directory_path();
    // Relative inputs are resolved against a known, existing directory. cwd is read back after the
    // change, so the expected strings are spelled the way _fullpath sees the directory.
    std::filesystem::current_path(base);
    const std::string cwd = std::filesystem::current_path().string();
    struct {
        const char* input;
        std::string expected;
    } cases[] = {
        {"clip.mp4", cwd + "/clip.mp4"},
        {"./a/../b//c.mkv", cwd + "/b/c.mkv"},
        {"/x/y/../z", "/x/z"},
        {"/../..", "/"},
        {"/a\\b", "/a\\b"},
        {"missing/dir/file", cwd + "/missing/dir/file"},
    };
    // Each case is folded without touching the file system. "./a/../b//c.mkv" drops the dot,
    // cancels a against .., and merges the double slash, giving cwd/b/c.mkv. ".." above the root
    // stays at "/". A backslash is an ordinary character. A missing directory still resolves.
    for (const auto& c : cases) {
        char buffer[32768];
        ASSERT_EQ(_fullpath(buffer, c.input, sizeof buffer), buffer) << c.input;
        EXPECT_EQ(std::string(buffer), c.expected) << c.input;
    }
}

TEST(Fullpath, FailsWhenTheBufferIsTooSmallAndAllocatesWithoutOne) {
    char small[4];
    // "/abcdef" needs eight bytes with its terminator, more than the four given, so the call
    // returns null. An empty input is refused as well.
    EXPECT_EQ(_fullpath(small, "/abcdef", sizeof small), nullptr);
    EXPECT_EQ(_fullpath(small, "", sizeof small), nullptr);
    // With a null buffer _fullpath allocates the result itself, and the caller releases it with
    // std::free.
    char* allocated = _fullpath(nullptr, "/p/q", 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, "/p/q");
    std::free(allocated);
}

TEST(Chdir, ChangesTheWorkingDirectoryOrFails) {
    saved_directory keep;
    // canonical resolves any symbolic link in the temporary path, because current_path reports the
    // resolved directory after a change.
    const auto base = std::filesystem::canonical(std::filesystem::temp_directory_path());
    EXPECT_EQ(_chdir(base.c_str()), 0);
    EXPECT_EQ(std::filesystem::current_path(), base);
    // A failed change returns -1 and leaves the working directory as it was.
    EXPECT_EQ(_chdir("/no/such/directory/here"), -1);
    EXPECT_EQ(std::filesystem::current_path(), base);
}

TEST(Atoi64, ReadsLikeTheCRuntime) {
    struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"10", 10}, {"  -7", -7}, {"+3x", 3},   {"10abc", 10}, {"abc", 0},
        {"", 0},    {"- 4", 0},   {"0030", 30}, {"\t42", 42},  {"9223372036854775807", INT64_MAX}};
    // Leading blanks are skipped, one sign is taken, and digits are read up to the first other
    // character. So "+3x" gives 3, "- 4" gives 0 because a blank follows the sign, and text
    // without digits gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(_atoi64(c.text), c.value) << c.text;
    // errno is cleared first so that ERANGE can only come from this call. An overflowing value
    // saturates at INT64_MAX, and a negative one at INT64_MIN.
    errno = 0;
    EXPECT_EQ(_atoi64("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(_atoi64("-99999999999999999999"), INT64_MIN);
}

TEST(Clock, FollowsTheSystemUntilSetAndAfterReset) {
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = _time64(nullptr);
    // Two seconds are allowed between the two readings.
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 2);

    // A function passed to set_clock replaces the system time for _time64. _time64 both returns
    // the value and stores it through a non-null pointer, and passing an empty function goes back
    // to the system clock.
    set_clock([] { return std::int64_t{1234567890123}; });
    std::int64_t out = 0;
    EXPECT_EQ(_time64(&out), 1234567890123);
    EXPECT_EQ(out, 1234567890123);
    set_clock({});
    EXPECT_GE(_time64(nullptr), before);
    EXPECT_LT(_time64(nullptr), 1234567890123);
}

TEST(Terminal, TellsAPseudoTerminalFromAPipe) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // A pipe end is not a terminal, so it gives 0, while the slave side of a pseudo-terminal gives
    // 1.
    EXPECT_EQ(_isatty(pipe_ends[0]), 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);

    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(_isatty(slave), 1);
    close(master);
    close(slave);

    EXPECT_EQ(_fileno(stdin), 0);
    // A null stream yields -1 instead of a descriptor.
    EXPECT_EQ(_fileno(nullptr), -1);
}

TEST(Console, ReportsTheDrawnColumnClippedToTheTerminalWidth) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = 50;
    size.ws_row = 20;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);

    CONSOLE_SCREEN_BUFFER_INFO info{};
    // note_console_column records the column last drawn to. GetConsoleScreenBufferInfo reports
    // that column together with the terminal width and clips it to the last column, so 120 on a
    // 50-wide terminal becomes 49.
    note_console_column(30);
    ASSERT_NE(GetConsoleScreenBufferInfo(slave, &info), 0);
    EXPECT_EQ(info.dwCursorPosition.X, 30);
    EXPECT_EQ(info.dwSize.X, 50);
    note_console_column(120);
    ASSERT_NE(GetConsoleScreenBufferInfo(slave, &info), 0);
    EXPECT_EQ(info.dwCursorPosition.X, 49);
    // Set back to 0 so the noted column does not carry into later tests.
    note_console_column(0);

    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // A descriptor with no terminal behind it makes the call fail with 0.
    EXPECT_EQ(GetConsoleScreenBufferInfo(pipe_ends[1], &info), 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    close(master);
    close(slave);

    // Only the output selector maps to descriptor 1. The other value tried gives
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), 1);
    EXPECT_EQ(GetStdHandle(static_cast<DWORD>(-10)), INVALID_HANDLE_VALUE);
}

namespace {

// Runs action with standard output on a fresh pseudo-terminal; returns what it wrote.
template <typename Action>
std::string on_terminal_stdout(const char* term, Action action) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return "openpty failed";
    // Flushing before the swap keeps earlier buffered output off the pseudo-terminal. Flushing
    // after the action pushes all of its output there before stdout is restored.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    // The old TERM is copied because getenv's pointer may not survive setenv or unsetenv. It is
    // restored afterwards, or removed if it was unset.
    const char* old_term = std::getenv("TERM");
    const std::string kept = old_term != nullptr ? old_term : "";
    if (term != nullptr)
        setenv("TERM", term, 1);
    else
        unsetenv("TERM");
    action();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    if (old_term != nullptr)
        setenv("TERM", kept.c_str(), 1);
    else
        unsetenv("TERM");
    // Closing the slave and making the master non-blocking lets the read loop end once the queued
    // output is drained, instead of waiting for more.
    close(slave);
    std::string text;
    char buffer[256];
    fcntl(master, F_SETFL, O_NONBLOCK);
    ssize_t got = 0;
    while ((got = ::read(master, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(master);
    return text;
}

} // namespace

TEST(Console, TitleIsAnOscSequenceOnlyOnARealTerminal) {
    // The escape byte inside the title is dropped, and the title is framed as ESC ] 0 ; ... BEL.
    // When TERM is dumb or unset, nothing is written.
    EXPECT_EQ(on_terminal_stdout("xterm", [] { SetConsoleTitleA("37% 10/27\x1b"); }),
              "\x1b]0;37% 10/27\x07");
    EXPECT_EQ(on_terminal_stdout("dumb", [] { SetConsoleTitleA("37%"); }), "");
    EXPECT_EQ(on_terminal_stdout(nullptr, [] { SetConsoleTitleA("37%"); }), "");
}
