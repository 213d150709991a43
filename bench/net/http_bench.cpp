// Upload and download throughput of the HTTP client against curl(1) to the
// same loopback server in one run, and peak memory of a 1 GiB transfer
// against a 100 MiB one (each in a fresh process).
#include "kest/net/http/client.h"
#include "kest/net/http/headers.h"
#include "loopback_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t mib = 1 << 20;

// Path under TMPDIR, or /tmp if unset, tagged with the process id so parallel runs use different
// files.
std::string temp_file(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/kest_bench_" + std::to_string(getpid()) + "_" + name;
}

// Sparse files: their reads cost the same for both sides and no disk.
void make_file(const std::string& path, std::int64_t size) {
    // ftruncate grows the empty file to size without writing data; any failure aborts the whole
    // benchmark.
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0 || ftruncate(fd, size) != 0)
        std::abort();
    close(fd);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds curl takes; a download goes to a file, as ours does.
double curl_rate(const std::string& args, const std::string& out = "/dev/null") {
    const std::string command = "curl -s --noproxy '*' -o '" + out + "' -w '%{time_total}' " + args;
    std::FILE* p = popen(command.c_str(), "r");
    double t = 0;
    if (std::fscanf(p, "%lf", &t) != 1)
        t = 0;
    pclose(p);
    return t;
}

// Runs one transfer of ours in a child; returns seconds and peak RSS (KiB).
struct run_result {
    double seconds;
    long max_rss_kib;
};

// Forks and times transfer in the child, which sends the seconds and its getrusage peak RSS back
// through a pipe as the raw struct. The parent blocks on the read, aborts if less than a whole
// struct arrives, then reaps the child.
template <class F>
run_result in_child(F transfer) {
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        transfer();
        run_result r{seconds_since(start), 0};
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        r.max_rss_kib = usage.ru_maxrss;
        // _exit skips static destructors and atexit handlers, so the child does not tear down
        // objects it copied from the parent, such as the server.
        if (write(fds[1], &r, sizeof r) != sizeof r)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    run_result r{};
    if (read(fds[0], &r, sizeof r) != sizeof r)
        std::abort();
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // The optional first argument is the big size in MiB; the default of 1024 is 1 GiB.
    const std::int64_t big = (argc > 1 ? std::atoll(argv[1]) : 1024) * mib;
    const std::int64_t small = 100 * mib;
    kest_test::loopback_server server;
    const std::string sink = server.url("/sink");
    const std::string big_file = temp_file("big"), small_file = temp_file("small");
    make_file(big_file, big);
    make_file(small_file, small);
    // Size in GiB for the report; gib * 1024 / seconds gives MiB/s, so 1 GiB in 4 s gives 256.
    const double gib = static_cast<double>(big) / static_cast<double>(1 << 30);

    // Returns a transfer for in_child; file is copied into the closure, while sink is referenced
    // and lives until main returns.
    auto upload = [&](const std::string& file) {
        return [&sink, file] {
            kest::net::http::client c("", "", true, true, false, false);
            kest::net::http::headers h;
            c.put_file(sink, file, h);
            if (c.response_code() != 200)
                std::abort();
        };
    };
    auto download = [&](std::int64_t size) {
        return [&server, size] {
            // Removed before and after each run, so every run writes a new file and leaves none
            // behind; the size check uses the client's own count.
            const std::string out = temp_file("down");
            std::remove(out.c_str());
            kest::net::http::client c("", "", true, true, false, false);
            kest::net::http::headers h;
            c.download(out, server.url("/file/" + std::to_string(size)), h);
            std::remove(out.c_str());
            if (c.downloaded_size() != size)
                std::abort();
        };
    };

    // Warm the page cache and the server once.
    curl_rate("-T " + big_file + " " + sink);
    // The curl upload just before this one is a discarded warm-up; this second run is the one
    // measured.
    const double curl_up = curl_rate("-T " + big_file + " " + sink);
    const run_result ours_up = in_child(upload(big_file));
    const run_result ours_up_small = in_child(upload(small_file));
    const std::string curl_out = temp_file("curl_down");
    const double curl_down = curl_rate(server.url("/file/" + std::to_string(big)), curl_out);
    std::remove(curl_out.c_str());
    const run_result ours_down = in_child(download(big));
    const run_result ours_down_small = in_child(download(small));

    // The ratio is curl time over ours, so a value above 1 means ours is faster.
    std::printf("upload   %.2f GiB: curl -T %.0f MiB/s, put_file %.0f MiB/s, ratio %.2f\n", gib,
                gib * 1024 / curl_up, gib * 1024 / ours_up.seconds, curl_up / ours_up.seconds);
    // Each peak comes from a separate child, so a small difference means memory did not grow with
    // transfer size.
    std::printf("         peak RSS: %ld KiB (1 GiB) vs %ld KiB (100 MiB), difference %ld KiB\n",
                ours_up.max_rss_kib, ours_up_small.max_rss_kib,
                ours_up.max_rss_kib - ours_up_small.max_rss_kib);
    std::printf("download %.2f GiB: curl %.0f MiB/s, download %.0f MiB/s, ratio %.2f\n", gib,
                gib * 1024 / curl_down, gib * 1024 / ours_down.seconds,
                curl_down / ours_down.seconds);
    std::printf("         peak RSS: %ld KiB (1 GiB) vs %ld KiB (100 MiB), difference %ld KiB\n",
                ours_down.max_rss_kib, ours_down_small.max_rss_kib,
                ours_down.max_rss_kib - ours_down_small.max_rss_kib);
    std::remove(big_file.c_str());
    std::remove(small_file.c_str());
    return 0;
}
