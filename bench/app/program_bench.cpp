// digest_file against md5sum and openssl md5 on one file in the page cache, its peak memory,
// the cost of drawing the progress line, and "--list" against the sqlite3 shell.
//
//   app_program_bench [size in MiB, default 1024]
#include "app/file_digest.h"
#include "app/transfer_stats.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pty.h>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process environment, passed unchanged to spawned programs.
extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Wall time in seconds since start, measured on the steady clock.
double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Runs a program with standard output to /dev/null; returns the wall time in seconds.
double run_quietly(const std::vector<std::string>& command, const std::string& directory = ".") {
    // Standard input and output point to /dev/null while standard error stays shared. The working
    // directory changes for the whole process during the run and is restored afterwards, so this
    // must not run alongside other threads that use relative paths.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv needs mutable char pointers, so the strings are copied into texts, which must outlive
    // the spawn.
    std::vector<std::string> texts = command;
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    const auto start = clock_type::now();
    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0]. If the program cannot be started, the benchmark
    // exits with status 1.
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::cerr << "could not run " << command[0] << "\n";
        std::exit(1);
    }
    int status = 0;
    // The child's exit status is not examined, so a failing program still yields a time.
    waitpid(child, &status, 0);
    const double elapsed = seconds_since(start);
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

// Returns the smallest value that action returns over runs calls, or 1e99 when runs is 0.
template <typename Action>
double best_of(int runs, Action action) {
    double best = 1e99;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, action());
    return best;
}

// A field of /proc/self/status in KiB: VmHWM is the peak resident memory so far, RssFile the
// part of it that is program code and other mapped files.
long own_status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    // The number after the first line beginning with "field:" is returned; -1 when no line
    // matches.
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Both values are in KiB; -1 means they could not be read.
struct memory_use {
    long peak = -1;
    long file_backed = -1;
};

// Peak resident memory of a fresh process of this program that digests one file, in KiB.
memory_use child_peak_kib(const std::string& path) {
    // Runs this same binary in --digest-only mode, which prints its own VmHWM and RssFile. Both
    // paths are wrapped in single quotes for the shell.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --digest-only '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return {};
    memory_use use;
    // Both numbers or neither: a partial read resets both to -1.
    if (std::fscanf(child, "%ld %ld", &use.peak, &use.file_backed) != 2)
        use = {};
    pclose(child);
    return use;
}

// Writes mib blocks of 1 MiB filled by a shift-and-xor generator with a fixed seed, so the content
// is the same on every run and not all zeros.
void make_file(const std::string& path, std::size_t mib) {
    std::ofstream out(path, std::ios::binary);
    // 131072 words of 8 bytes make one 1 MiB block.
    std::vector<std::uint64_t> block((1u << 20) / 8);
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (std::size_t m = 0; m < mib; ++m) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(1u << 20));
    }
}

void digest_bench(const std::filesystem::path& folder, std::size_t mib) {
    const std::string path = (folder / "video.bin").string();
    const std::string empty = (folder / "empty.bin").string();
    make_file(path, mib);
    std::ofstream(empty).close();
    // Every timed run then reads from memory rather than from disk.
    run_quietly({"cat", path}); // into the page cache
    const double megabytes = static_cast<double>(mib);
    // digest_file writes its progress line here, so the first timing excludes terminal drawing.
    std::ofstream dev_null("/dev/null");

    const double ours = best_of(3, [&] {
        const auto start = clock_type::now();
        digest_file(kest::string(path), dev_null);
        return seconds_since(start);
    });
    const double md5sum = best_of(3, [&] { return run_quietly({"md5sum", path}); });
    const double openssl = best_of(3, [&] { return run_quietly({"openssl", "md5", path}); });

    // The same digest drawing to a terminal, drained by a reader.
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = 120;
    size.ws_row = 40;
    // Opens a pseudo-terminal of 120 columns by 40 rows. The thread drains master so that writes
    // to the slave never block on a full buffer.
    openpty(&master, &slave, nullptr, nullptr, &size);
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        char buffer[4096];
        // The loop ends on stop, or when read returns 0 or an error.
        while (!stop && read(master, buffer, sizeof buffer) > 0) {
        }
    });
    // A second stream is opened by the slave's name, so digest_file writes to a real terminal.
    std::ofstream terminal(ttyname(slave));
    const double on_terminal = best_of(3, [&] {
        const auto start = clock_type::now();
        digest_file(kest::string(path), terminal);
        return seconds_since(start);
    });
    // The drawing alone: as many redraws as the digest makes (one per block and one at the
    // end of the file), straight to the terminal, without reading anything.
    const std::uint64_t size_bytes = static_cast<std::uint64_t>(mib) << 20;
    // With the default 1024 MiB, the loop below makes 64 updates of 16 MiB and then a final
    // update(0).
    const std::uint64_t block = 16u << 20;
    const double drawing = best_of(3, [&] {
        const auto start = clock_type::now();
        TransferStats stats(size_bytes, terminal);
        for (std::uint64_t done = 0; done < size_bytes; done += block)
            stats.update(std::min(block, size_bytes - done));
        stats.update(0);
        return seconds_since(start);
    });
    // Closing both ends lets the drain thread's read return, and join then waits for that thread.
    stop = true;
    terminal.close();
    close(slave);
    close(master);
    drain.join();

    const memory_use big = child_peak_kib(path);
    // The empty file's run gives the baseline, so the difference is what digesting the large file
    // adds.
    const memory_use none = child_peak_kib(empty);

    std::printf("digest_file of %zu MiB in the page cache (best of 3)\n", mib);
    std::printf("  ours (stdout /dev/null)  %8.3f s  %8.1f MiB/s\n", ours, megabytes / ours);
    std::printf("  ours (stdout terminal)   %8.3f s  %8.1f MiB/s\n", on_terminal,
                megabytes / on_terminal);
    std::printf("  md5sum                   %8.3f s  %8.1f MiB/s\n", md5sum, megabytes / md5sum);
    std::printf("  openssl md5              %8.3f s  %8.1f MiB/s\n", openssl, megabytes / openssl);
    // The ratios divide the other tool's time by ours, so a value above 1 means ours is faster.
    std::printf("  throughput ratio ours/md5sum  %.3f (target >= 1.0)\n", md5sum / ours);
    std::printf("  throughput ratio ours/openssl %.3f (target >= 0.9)\n", openssl / ours);
    std::printf("  terminal vs /dev/null whole run %+.2f%% (noisy on a loaded machine)\n",
                (on_terminal / ours - 1.0) * 100.0);
    std::printf("  progress drawing alone %.6f s = %.4f%% of the digest (target <= 2%%)\n", drawing,
                drawing / ours * 100.0);
    const long difference = big.peak - none.peak;
    // The file-backed difference is program code paged in; the rest of the peak difference is
    // reported as allocated memory.
    const long code = big.file_backed - none.file_backed;
    std::printf("  peak memory %ld KiB, empty file %ld KiB, difference %.2f MiB (target <= 16)\n",
                big.peak, none.peak, static_cast<double>(difference) / 1024.0);
    std::printf("    of which program code paged in %ld KiB, allocated %.2f MiB\n", code,
                static_cast<double>(difference - code) / 1024.0);
}

void list_bench(const std::filesystem::path& folder) {
    const auto db_path = folder / "ferrowind.db";
    {
        // Let the program create its own schema first.
        std::filesystem::create_symlink(FERROWIND_PROGRAM, folder / "ferrowind");
        // The program runs through the symlink in folder, and the inserts below rely on the videos
        // table that this run leaves at db_path.
        run_quietly({(folder / "ferrowind").string(), "--list"});
        sqlite3* db = nullptr;
        sqlite3_open(db_path.c_str(), &db);
        // One transaction wraps all 10,000 inserts, so they commit together.
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO videos(time_created, time_updated, file, size, md5, "
                           "category, title, tags, description, permstr, upurl, ytcode) VALUES"
                           "(1, 1, ?, ?, 'd41d8cd98f00b204e9800998ecf8427e', 22, 'A title', "
                           "'ab,cd', 'A description of some length', 'ap:ea', "
                           "'https://upload.example/session?upload_id=abcdef', ?);",
                           -1, &insert, nullptr);
        // Every third row (i = 0, 3, 6 and so on) gets a NULL ytcode. The others get "vid"
        // followed by i*7919, for example "vid7919" for i = 1.
        for (int i = 0; i < 10000; ++i) {
            const std::string file = "/home/user/videos/holiday-" + std::to_string(i) + ".mp4";
            const std::string code = "vid" + std::to_string(i * 7919);
            // SQLITE_TRANSIENT makes sqlite copy the text, since file and code are destroyed at
            // the end of each iteration.
            sqlite3_bind_text(insert, 1, file.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, 1000000 + i);
            if (i % 3 == 0)
                sqlite3_bind_null(insert, 3);
            else
                sqlite3_bind_text(insert, 3, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // Resetting lets the same prepared statement run again with new bindings.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Best of 7, compared against the sqlite3 shell selecting five columns of the same table.
    const double ours = best_of(7, [&] {
        return run_quietly({(folder / "ferrowind").string(), "--list"});
    });
    const double shell = best_of(7, [&] {
        return run_quietly(
            {"sqlite3", db_path.string(), "SELECT id, file, size, md5, ytcode FROM videos;"});
    });
    std::printf("\"--list\" of 10,000 rows (best of 7, stdout /dev/null)\n");
    std::printf("  ferrowind --list         %8.4f s\n", ours);
    std::printf("  sqlite3 shell SELECT     %8.4f s\n", shell);
    std::printf("  time ratio ours/shell    %.3f (target <= 1.5)\n", ours / shell);
}

} // namespace

int main(int argc, char** argv) {
    // Child mode used by child_peak_kib. It digests the file and prints peak and file-backed KiB
    // on one line, exiting with 1 when the digest's md5 is empty.
    if (argc == 3 && std::string(argv[1]) == "--digest-only") {
        std::ofstream sink("/dev/null");
        const bool ok = !digest_file(kest::string(argv[2]), sink).md5.empty();
        std::printf("%ld %ld\n", own_status_kib("VmHWM"), own_status_kib("RssFile"));
        return ok ? 0 : 1;
    }
    // strtoul turns a non-numeric argument into 0 MiB.
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrowind-bench-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so pattern then holds the created folder's path.
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path folder = pattern;
    digest_bench(folder, mib);
    list_bench(folder);
    // Removes the whole folder at the end, including the files and the symlink.
    std::filesystem::remove_all(folder);
    return 0;
}
