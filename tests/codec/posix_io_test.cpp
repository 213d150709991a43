/*
 * Tests kest's descriptor layer: file_open's mode strings, fd_open and the translation between
 * kest OPEN_* bits and the system's flags, wrapping parked handles into descriptors at or above a
 * minimum, fd_pipe, and fd_control's status-flag, descriptor-flag and duplicate operations. Each
 * test works in its own mkdtemp directory, which TearDown removes. Most tests preset errno to
 * sentinel_errno to show that successful calls leave it alone, and compare /proc/self/fd counts
 * before and after to show that closing a descriptor also releases the handle behind it.
 */
#include "kest/codec/posix_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int sentinel_errno = 12345; // no system error has this number

bool fd_is_open(int fd) {
    // F_GETFD fails on a number that is not open, so this probes without changing anything.
    return ::fcntl(fd, F_GETFD) != -1;
}

// POSIX hands out the lowest free number, so this predicts where the next plain open or pipe
// lands.
int lowest_free_fd() {
    int fd = 0;
    while (fd_is_open(fd)) {
        ++fd;
    }
    return fd;
}

// Counts the entries in /proc/self/fd; only differences between counts taken this way are
// compared.
std::size_t open_fd_count() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

class PosixIo : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, giving each test its own directory.
        char pattern[] = "/tmp/kest_posix_io_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    void write_file(const char* name, const std::string& content) const {
        // The temporary stream is flushed and closed at the end of the statement.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read_file(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

TEST_F(PosixIo, RecordSizeIsMeasuredBeforeMain) {
    EXPECT_EQ(kest::fd_record_size(), sizeof(kest::platform::ioinfo));
}

// What each mode does to an existing file holding "old" and to a missing one: read what is
// there, then write "N" after seeking to the start.
TEST_F(PosixIo, FileOpenModeTable) {
    // reads and writes say whether the stream allows each; after is the existing file's content
    // afterwards; creates says whether the mode makes a missing file.
    struct Case {
        const char* mode;
        bool reads;
        bool writes;
        const char* after; // content of the existing file afterwards
        bool creates;
    } cases[] = {
        {"r", true, false, "old", false},   {"rb", true, false, "old", false},
        {"r+b", true, true, "Nld", false},  {"w", false, true, "N", true},
        {"wb", false, true, "N", true},     {"w+b", true, true, "N", true},
        {"a", false, true, "oldN", true},   {"ab", false, true, "oldN", true},
        {"a+b", true, true, "oldN", true},  {"cb", false, true, "Nld", true},
        {"c", false, true, "Nld", true},    {"c+b", true, true, "Nld", true},
        {"rbq", true, false, "old", false}, // other characters are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each row starts from a fresh "old" file and no "missing" file.
        write_file("existing", "old");
        fs::remove(path("missing"));
        errno = sentinel_errno;
        std::FILE* f = kest::file_open(path("existing").c_str(), c.mode);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(errno, sentinel_errno);
        char buffer[8] = {};
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
        if (c.reads) {
            // Truncating modes, marked by an after of "N", leave nothing to read; the other
            // reading modes read "old" whole.
            EXPECT_EQ(std::string(buffer, got), std::string(c.after) == "N" ? "" : "old");
        } else {
            EXPECT_EQ(got, 0u);
        }
        // The read reached end of file; clearerr resets that flag before the seek and write.
        std::clearerr(f);
        std::fseek(f, 0, SEEK_SET);
        const std::size_t put = std::fwrite("N", 1, 1, f);
        // A refused write may show at fwrite or only when fclose flushes, so both results count.
        EXPECT_EQ(std::fclose(f) == 0 && put == 1, c.writes);
        // Append modes ignore the seek and write at the end ("oldN"), r+ and c modes overwrite the
        // first byte ("Nld"), and truncating modes leave only "N".
        EXPECT_EQ(read_file("existing"), c.after);

        errno = sentinel_errno;
        f = kest::file_open(path("missing").c_str(), c.mode);
        EXPECT_EQ(f != nullptr, c.creates);
        EXPECT_EQ(fs::exists(path("missing")), c.creates);
        if (f != nullptr) {
            EXPECT_EQ(errno, sentinel_errno);
            std::fclose(f);
        } else {
            // Modes that do not create fail with the system's ENOENT.
            EXPECT_EQ(errno, ENOENT);
        }
    }
}

TEST_F(PosixIo, CreateModeKeepsContentAndAppendModeWritesAtTheEnd) {
    write_file("data", "0123456789");
    std::FILE* f = kest::file_open(path("data").c_str(), "cb");
    ASSERT_NE(f, nullptr);
    // The c mode opens without truncating, so the write at offset 4 replaces two bytes in the
    // middle.
    std::fseek(f, 4, SEEK_SET);
    std::fputs("xy", f);
    std::fclose(f);
    EXPECT_EQ(read_file("data"), "0123xy6789");

    f = kest::file_open(path("data").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    // In append mode the seek to 0 does not change where the write lands.
    std::fseek(f, 0, SEEK_SET);
    std::fputs("END", f);
    std::fclose(f);
    EXPECT_EQ(read_file("data"), "0123xy6789END");
}

TEST_F(PosixIo, BadModesAndExclusiveCreateFail) {
    // Empty, unknown, out-of-order and doubled modes all fail with EINVAL before any file is made.
    for (const char* mode : {"", "x", "+", "bc", "rw", "r+a", "wc", "ab+r"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        EXPECT_EQ(kest::file_open(path("never").c_str(), mode), nullptr);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(fs::exists(path("never")));
    }
    write_file("there", "keep");
    errno = 0;
    // x with w fails on an existing file and leaves its content as it was; on a new name the same
    // letters succeed.
    EXPECT_EQ(kest::file_open(path("there").c_str(), "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file("there"), "keep");
    std::FILE* f = kest::file_open(path("new").c_str(), "wxb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(PosixIo, WrappersKeepErrnoOnSuccess) {
    errno = sentinel_errno;
    // The permission check below assumes the process umask leaves the owner read and write bits
    // set.
    const int fd = kest::fd_open(path("f").c_str(), kest::OPEN_RDWR | kest::OPEN_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(errno, sentinel_errno);
    EXPECT_EQ(fs::status(path("f")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const int copy = kest::fd_dup(fd);
    ASSERT_GE(copy, 0);
    // Target for fd_dup2, which makes it refer to fd's file and returns 0 rather than the target
    // number.
    const int target = kest::fd_open_null(kest::OPEN_RDONLY | kest::OPEN_CREAT);
    ASSERT_GE(target, 0);
    EXPECT_EQ(kest::fd_dup2(fd, target), 0);
    EXPECT_EQ(::write(target, "abc", 3), 3); // target now refers to the file
    EXPECT_EQ(kest::fd_close(target), 0);
    EXPECT_EQ(kest::fd_close(copy), 0);
    EXPECT_EQ(kest::fd_close(fd), 0);
    // Every successful call since the preset left errno unchanged.
    EXPECT_EQ(errno, sentinel_errno);
    EXPECT_EQ(read_file("f"), "abc");
    // Failures report their own errno.
    EXPECT_EQ(kest::fd_close(fd), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(kest::fd_open(path("missing/x").c_str(), kest::OPEN_RDONLY, 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PosixIo, TextFlagIsTranslatedNotPassedRaw) {
    // 0x4000 would be O_DIRECT, which the kernel rejects on tmpfs or forces alignment on.
    const int fd = kest::fd_open(path("t").c_str(),
                                 kest::OPEN_WRONLY | kest::OPEN_CREAT | kest::OPEN_TEXT, 0600);
    ASSERT_GE(fd, 0);
    // Finding O_DIRECT here would mean the text bit reached the kernel unchanged.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_DIRECT, 0);
    EXPECT_EQ(::write(fd, "x", 1), 1);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_STATUS_FLAGS, 0),
              kest::OPEN_RDWR | kest::OPEN_TEXT);
    kest::fd_close(fd);
}

TEST_F(PosixIo, HandleWrapLeavesLowerDescriptorsFree) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // park_handle returns a handle number for each pipe end; the read end's handle is wrapped
    // below, and the write end's is written to directly.
    const kest::platform::HANDLE handle = kest::platform::park_handle(ends[0]);
    ends[1] = kest::platform::park_handle(ends[1]);
    const int lowest = lowest_free_fd();
    // The minimum is at least five above the lowest free number and moved past any open ones, so
    // the wrapped descriptor should land exactly on it; was_open records every number below so the
    // test can show none was taken.
    int minimum = lowest + 5;
    while (fd_is_open(minimum)) {
        ++minimum;
    }
    std::vector<bool> was_open;
    for (int below = lowest; below < minimum; ++below) {
        was_open.push_back(fd_is_open(below));
    }
    errno = sentinel_errno;
    const int fd = kest::fd_from_handle_min(handle, kest::OPEN_BINARY, minimum);
    EXPECT_EQ(fd, minimum);
    EXPECT_EQ(errno, sentinel_errno);
    for (int below = lowest; below < minimum; ++below) {
        EXPECT_EQ(fd_is_open(below), was_open[static_cast<std::size_t>(below - lowest)]) << below;
    }
    // The handle stays open alongside the new descriptor until that descriptor is closed.
    EXPECT_TRUE(fd_is_open(static_cast<int>(handle)));
    EXPECT_EQ(::write(ends[1], "z", 1), 1);
    char c = 0;
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'z');
    // The descriptor owns the handle: closing it closes both.
    EXPECT_EQ(kest::fd_close(fd), 0);
    EXPECT_FALSE(fd_is_open(static_cast<int>(handle)));
    ::close(ends[1]);
}

TEST_F(PosixIo, PipeFlagsAndErrors) {
    const std::size_t before = open_fd_count();
    // Preset to 7 so the failing calls can be seen not to write the array.
    int fds[2] = {7, 7};
    // Text with binary, append, and a bit beyond the known flags are each rejected with EINVAL.
    for (std::uint64_t flags : {std::uint64_t{kest::OPEN_TEXT | kest::OPEN_BINARY},
                                std::uint64_t{kest::OPEN_APPEND}, std::uint64_t{1} << 40}) {
        errno = 0;
        EXPECT_EQ(kest::fd_pipe(fds, flags, 0), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    // A negative minimum and a null array also fail.
    EXPECT_EQ(kest::fd_pipe(fds, 0, -1), -1);
    EXPECT_EQ(kest::fd_pipe(nullptr, 0, 0), -1);
    EXPECT_EQ(fds[0], 7); // rejected before anything was created
    EXPECT_EQ(open_fd_count(), before);

    const int minimum = lowest_free_fd() + 3;
    errno = sentinel_errno;
    // Both ends must land at or above the minimum, carry FD_CLOEXEC because of OPEN_NOINHERIT, and
    // report binary mode.
    ASSERT_EQ(kest::fd_pipe(fds, kest::OPEN_NOINHERIT | kest::OPEN_BINARY, minimum), 0);
    EXPECT_EQ(errno, sentinel_errno);
    EXPECT_GE(fds[0], minimum);
    EXPECT_GE(fds[1], minimum);
    EXPECT_EQ(::write(fds[1], "pipe", 4), 4);
    char buffer[4];
    EXPECT_EQ(::read(fds[0], buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "pipe");
    EXPECT_EQ(kest::fd_control(fds[0], kest::FD_CONTROL_GET_FD_FLAGS, 0), kest::OPEN_NOINHERIT);
    EXPECT_NE(::fcntl(fds[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(kest::fd_control(fds[0], kest::FD_CONTROL_GET_STATUS_FLAGS, 0),
              kest::OPEN_RDWR | kest::OPEN_BINARY);
    kest::fd_close(fds[0]);
    kest::fd_close(fds[1]);
    // Closing both ends brings the process back to its starting count, handles included.
    EXPECT_EQ(open_fd_count(), before);

    ASSERT_EQ(kest::fd_pipe(fds, 0, 0), 0); // text by default, inheritable
    EXPECT_EQ(kest::fd_control(fds[1], kest::FD_CONTROL_GET_STATUS_FLAGS, 0),
              kest::OPEN_RDWR | kest::OPEN_TEXT);
    EXPECT_EQ(::fcntl(fds[1], F_GETFD) & FD_CLOEXEC, 0);
    // Streams over the ends release everything when closed.
    std::FILE* reader = kest::platform::_fdopen(fds[0], "r");
    std::FILE* writer = kest::platform::_fdopen(fds[1], "w");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    std::fputs("line\n", writer);
    std::fclose(writer);
    char line[8] = {};
    EXPECT_NE(std::fgets(line, sizeof line, reader), nullptr);
    EXPECT_STREQ(line, "line\n");
    std::fclose(reader);
    EXPECT_EQ(open_fd_count(), before);
}

TEST_F(PosixIo, HandleDuplicationErrors) {
    errno = 0;
    // A negative handle or descriptor fails with EBADF from each entry point, and a null mode with
    // EINVAL.
    EXPECT_EQ(kest::fd_dup_handle(-5, 0, 0), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(kest::fd_from_handle_min(-5, 0, 0), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(kest::fd_control(-1, kest::FD_CONTROL_DUP, 0), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(kest::file_open(path("x").c_str(), nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // A duplicate handle gets its own descriptor; closing it leaves the original alone.
    const int fd = kest::fd_open(path("d").c_str(), kest::OPEN_RDWR | kest::OPEN_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The duplicate must get a number above fd, and closing it must leave fd usable.
    const int copy = kest::fd_dup_handle(kest::platform::_get_osfhandle(fd), fd + 1, 0);
    EXPECT_GT(copy, fd);
    EXPECT_EQ(kest::fd_close(copy), 0);
    EXPECT_EQ(::write(fd, "ok", 2), 2);
    EXPECT_EQ(kest::fd_close(fd), 0);
}

// With the descriptor limit reached the pipe reports the system's reason, not a made-up one.
TEST_F(PosixIo, PipeFailurePassesTheSystemErrorThrough) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The soft limit is set to the lowest free number, so no new descriptor can be made and pipe
    // creation hits EMFILE.
    tight.rlim_cur = static_cast<rlim_t>(lowest_free_fd());
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    int fds[2] = {0, 0};
    errno = 0;
    const int result = kest::fd_pipe(fds, 0, 0);
    // errno is saved, and the limit restored before any assertion can end the test early, because
    // setrlimit may overwrite errno.
    const int error = errno;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, EMFILE);
    // On failure both array slots are set to -1.
    EXPECT_EQ(fds[0], -1);
    EXPECT_EQ(fds[1], -1);
}

TEST_F(PosixIo, ControlStatusAndDescriptorFlags) {
    write_file("log", "start");
    const int fd = kest::fd_open(path("log").c_str(),
                                 kest::OPEN_WRONLY | kest::OPEN_APPEND | kest::OPEN_BINARY, 0);
    ASSERT_GE(fd, 0);
    // Clearing the flags drops 8 from this sum and setting OPEN_APPEND brings it back, so 8 is the
    // append bit while the other bits stay put.
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_STATUS_FLAGS, 0), 2 + 8 + 0x8000);
    // Without append a write lands at the current offset, 0.
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_STATUS_FLAGS, 0), 0);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_STATUS_FLAGS, 0), 2 + 0x8000);
    // The write lands at offset 0 and replaces the 's', giving "Start"; once append is back, "!"
    // goes to the end.
    EXPECT_EQ(::write(fd, "S", 1), 1);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_STATUS_FLAGS, kest::OPEN_APPEND), 0);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_STATUS_FLAGS, 0), 2 + 8 + 0x8000);
    EXPECT_EQ(::write(fd, "!", 1), 1);
    EXPECT_EQ(read_file("log"), "Start!");
    // Text and binary together are refused with EINVAL.
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_STATUS_FLAGS,
                               kest::OPEN_TEXT | kest::OPEN_BINARY),
              -1);
    EXPECT_EQ(errno, EINVAL);

    // Asking for the state the descriptor already has fails without touching errno.
    errno = sentinel_errno;
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_FD_FLAGS, 0), -1);
    EXPECT_EQ(errno, sentinel_errno);
    // Setting OPEN_NOINHERIT sets FD_CLOEXEC and setting 0 clears it, while the status flags
    // checked afterwards stay as they were.
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_FD_FLAGS, kest::OPEN_NOINHERIT), 0);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_FD_FLAGS, 0), kest::OPEN_NOINHERIT);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_FD_FLAGS, kest::OPEN_NOINHERIT), -1);
    EXPECT_EQ(errno, sentinel_errno);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_SET_FD_FLAGS, 0), 0);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_FD_FLAGS, 0), 0);
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_STATUS_FLAGS, 0), 2 + 8 + 0x8000);

    // Duplicates keep text and append; the second kind is not inherited.
    const int minimum = lowest_free_fd() + 4;
    // FD_CONTROL_DUP takes the minimum as its third argument; its copy is inheritable and keeps
    // append, while fd_dup_noinherit's copy has FD_CLOEXEC.
    const int plain = kest::fd_control(fd, kest::FD_CONTROL_DUP, minimum);
    EXPECT_GE(plain, minimum);
    EXPECT_EQ(kest::fd_control(plain, kest::FD_CONTROL_GET_FD_FLAGS, 0), 0);
    EXPECT_EQ(kest::fd_control(plain, kest::FD_CONTROL_GET_STATUS_FLAGS, 0), 2 + 8 + 0x8000);
    const int hidden = kest::fd_dup_noinherit(fd);
    EXPECT_GE(hidden, 0);
    EXPECT_EQ(kest::fd_control(hidden, kest::FD_CONTROL_GET_FD_FLAGS, 0), kest::OPEN_NOINHERIT);
    EXPECT_NE(::fcntl(hidden, F_GETFD) & FD_CLOEXEC, 0);
    // The noinherit copy keeps append too, so '#' lands at the end.
    EXPECT_EQ(::write(hidden, "#", 1), 1);
    EXPECT_EQ(read_file("log"), "Start!#");

    // An operation code fd_control does not know is rejected with EINVAL.
    EXPECT_EQ(kest::fd_control(fd, 6, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    const std::size_t before = open_fd_count();
    kest::fd_close(hidden);
    kest::fd_close(plain);
    kest::fd_close(fd);
    EXPECT_EQ(open_fd_count(), before - 5); // each duplicate's handle went with it
    // After close, fd_control on the old number fails with EBADF.
    EXPECT_EQ(kest::fd_control(fd, kest::FD_CONTROL_GET_FD_FLAGS, 0), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
