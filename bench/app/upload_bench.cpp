// Uploads through the loopback test build against curl into sessions of the same stand-in:
// throughput of a 1 GiB data PUT, peak memory flat in file size, and the upload limit.
// Durations are the stand-in's own (first byte of the request to its reply), so both sides
// are timed alike and our MD5 pass over the file does not count as upload time.
#include "program_run.h"
#include "standin_process.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Declared here so posix_spawnp can pass the benchmark's own environment to the curl child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// libcurl write callback: appends each body chunk to the std::string given as WRITEDATA and
// reports the whole chunk as taken, since returning less makes libcurl stop the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// What post keeps of a reply: the status code, the full body and the last Location header value
// seen, which stays empty when none came.
struct reply {
    long status = 0;
    std::string body;
    std::string location;
};

// libcurl header callback, called once per header line. Only a line starting exactly with
// "Location: " is kept, and its value runs up to the first CR or LF, so "Location: /u/7\r\n"
// stores "/u/7"; a later Location line overwrites an earlier one.
std::size_t header_line(char* data, std::size_t size, std::size_t count, void* out) {
    std::string line(data, size * count);
    if (line.rfind("Location: ", 0) == 0)
        *static_cast<std::string*>(out) = line.substr(10, line.find_first_of("\r\n") - 10);
    return size * count;
}

// Sends one POST with the given extra headers and waits for the whole reply; each call uses a new
// easy handle, which the unique_ptr releases on return.
reply post(const std::string& url, const std::string& body,
           const std::vector<std::string>& headers) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_slist* list = nullptr;
    for (const std::string& h : headers)
        list = curl_slist_append(list, h.c_str());
    reply result;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    // libcurl does not copy POSTFIELDS, so body must outlive curl_easy_perform; the explicit size
    // keeps libcurl from measuring it with strlen.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, header_line);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &result.location);
    curl_easy_perform(curl.get());
    // The header list is freed only after perform, because libcurl reads it during the transfer.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(list);
    return result;
}

// JSON metadata for the resumable session request, sent with its spacing and line breaks exactly
// as written.
constexpr char video_session_body[] =
    "\n{\n  \"snippet\":\n  {\n    \"title\": \"Todo\",\n    \"description\": \"Todo\"\n  },\n"
    "  \"status\":\n  {\n    \"privacyStatus\": \"private\",\n    \"embeddable\": false,\n"
    "    \"license\": \"youtube\"\n  }\n}\n";

// curl -T of the file into a fresh session of the stand-in; the stand-in's duration of the PUT.
double curl_upload_seconds(standin_process& standin, const std::string& file,
                           const std::string& limit = "") {
    const std::string form =
        std::string("client_id=") + standin_process::client_id +
        "&client_secret=" + standin_process::client_secret +
        "&grant_type=refresh_token&refresh_token=" + standin_process::refresh_token;
    const reply token = post(standin.root() + "/token", form, {});
    const std::string access = json::parse(token.body)["access_token"];
    // Opens a resumable session whose declared length is the file's size on disk; the upload
    // address comes back in the Location header.
    const reply session =
        post(standin.root() + "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status",
             video_session_body,
             {"Authorization: Bearer " + access, "Content-Type: application/json; charset=utf-8",
              "X-Upload-Content-Length: " + std::to_string(fs::file_size(file)),
              "X-Upload-Content-Type: video/mp4"});
    // Anything but 200 leaves no upload address, so curl is never started.
    if (session.status != 200)
        throw std::runtime_error("no session: " + session.body);
    // -T sends the file as a PUT to the session address, and the reply body is discarded into
    // /dev/null.
    std::vector<std::string> arguments = {"curl",      "-s",
                                          "-o",        "/dev/null",
                                          "--noproxy", "*",
                                          "-T",        file,
                                          "-H",        "Authorization: Bearer " + access,
                                          "-H",        "Content-Type: video/mp4"};
    // An empty limit adds no --limit-rate flag; "1000000" caps curl at 1,000,000 bytes per second.
    if (!limit.empty())
        arguments.insert(arguments.end(), {"--limit-rate", limit});
    arguments.push_back(session.location);
    // argv points into the strings of arguments, so they must stay alive and unchanged until
    // posix_spawnp returns; the trailing nullptr ends the list.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("could not start curl");
    int status = 0;
    ::waitpid(pid, &status, 0);
    const json data = standin.requests_of("data").back();
    return data["ended"].get<double>() - data["began"].get<double>();
}

struct our_run {
    double seconds = 0; // the stand-in's duration of our data PUT
    long peak_kib = 0;  // the program's peak resident set
};

// Runs the program once on file. wait4 returns that child's resource use, and ru_maxrss is its
// peak resident set in KiB on Linux. An abnormal or nonzero exit throws before the log is read.
our_run our_upload(standin_process& standin, program_folder& folder, const std::string& file) {
    folder.write("credentials.json", standin.credentials());
    const pid_t pid = folder.start({file, "Bench", "ab", "22"}, "");
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("our upload failed");
    // As for curl, the newest "data" request gives the duration of this run's PUT.
    const json data = standin.requests_of("data").back();
    return {data["ended"].get<double>() - data["began"].get<double>(), usage.ru_maxrss};
}

// Makes a file of exactly size bytes: one 'v' byte is written, then resize_file extends it with
// zeros, which the filesystem may store as a hole, so even 1 GiB costs little disk.
std::string sparse_file(const fs::path& folder, const std::string& name, std::uintmax_t size) {
    const fs::path path = folder / name;
    { std::ofstream(path).put('v'); }
    fs::resize_file(path, size);
    return path.string();
}

void upload_throughput_1gib(benchmark::State& state) {
    clear_proxy_environment();
    standin_process standin;
    program_folder folder("bench_throughput", standin.root());
    // 1ull << 30 is 1,073,741,824 bytes; the small file is 100 MiB (104,857,600 bytes) and is used
    // only for the memory comparison.
    const std::uintmax_t gib = 1ull << 30;
    const std::string big = sparse_file(folder.path(), "big.mp4", gib);
    const std::string small = sparse_file(folder.path(), "small.mp4", 100ull << 20);
    for (auto _ : state) {
        // Alternating rounds, medians: the stand-in is one Python process on a shared machine.
        std::vector<double> ours_seconds;
        std::vector<double> curl_seconds;
        our_run ours;
        // Each round runs ours and then curl back to back, so slow stretches of the machine hit
        // both sides alike.
        for (int round = 0; round < 5; ++round) {
            // Only the last round's run is kept, and its peak is the one reported for 1 GiB.
            ours = our_upload(standin, folder, big);
            ours_seconds.push_back(ours.seconds);
            curl_seconds.push_back(curl_upload_seconds(standin, big));
        }
        std::sort(ours_seconds.begin(), ours_seconds.end());
        std::sort(curl_seconds.begin(), curl_seconds.end());
        // After sorting five values, index 2 is the median; for example, {8.1, 8.3, 8.4, 9.0,
        // 12.5} gives 8.4.
        const double ours_median = ours_seconds[2];
        const double curl = curl_seconds[2];
        // A single run on the 100 MiB file, used only for its peak memory.
        const our_run ours_small = our_upload(standin, folder, small);
        // With UseManualTime the reported time is this median, not wall clock.
        state.SetIterationTime(ours_median);
        // Bytes divided by seconds divided by 2^20: 1 GiB in 8 s gives 128 MiB/s.
        state.counters["ours_MiB_per_s"] = static_cast<double>(gib) / ours_median / (1 << 20);
        state.counters["curl_MiB_per_s"] = static_cast<double>(gib) / curl / (1 << 20);
        // curl time over ours: curl at 10 s and ours at 8 s gives 1.25, and a value above 1 means
        // ours is faster.
        state.counters["ratio_ours_to_curl"] = curl / ours_median;
        state.counters["peak_KiB_1GiB"] = static_cast<double>(ours.peak_kib);
        state.counters["peak_KiB_100MiB"] = static_cast<double>(ours_small.peak_kib);
        // Near zero when peak memory does not grow with file size.
        state.counters["peak_diff_KiB"] = static_cast<double>(ours.peak_kib - ours_small.peak_kib);
    }
}

void upload_limit_10mb(benchmark::State& state) {
    clear_proxy_environment();
    standin_process standin;
    program_folder folder("bench_limit", standin.root());
    // 10,000,000 bytes at 1,000,000 bytes per second takes about 10 s.
    const std::string file = sparse_file(folder.path(), "ten.mp4", 10'000'000);
    // Two empty lines, then 1000000 on the third line, the same figure curl gets as its rate limit
    // below.
    folder.write("settings.txt", "\n\n1000000\n");
    for (auto _ : state) {
        const our_run ours = our_upload(standin, folder, file);
        const double curl = curl_upload_seconds(standin, file, "1000000");
        state.SetIterationTime(ours.seconds);
        state.counters["ours_s"] = ours.seconds;
        state.counters["curl_s"] = curl;
        // Signed deviation from 10 s as a percentage: 10.5 s gives 5, and 9.8 s gives -2.
        state.counters["ours_off_10s_percent"] = (ours.seconds - 10.0) / 10.0 * 100.0;
    }
}

} // namespace

BENCHMARK(upload_throughput_1gib)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(upload_limit_10mb)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
