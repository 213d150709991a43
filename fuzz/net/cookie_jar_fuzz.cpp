// A URL and Set-Cookie lines into a jar, then its Cookie header, save and
// load: no control byte reaches the header or the file, and the jar loaded
// from the file equals the jar that was saved.

#include "fuzz_check.h"
#include "kest/net/http/cookies.h"
#include "platform/clock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<kest::net::http::cookie> contents(kest::net::http::cookies& jar) {
    std::vector<kest::net::http::cookie> out;
    for (auto& c : jar)
        out.push_back(c);
    return out;
}

// The file keeps a comment URL as its text, which is what identifies it.
bool same(const kest::net::http::cookie& saved, const kest::net::http::cookie& loaded) {
    kest::net::http::cookie expected = saved;
    expected.set_comment_url(kest::net::http::url(saved.comment_url().str()));
    return expected == loaded;
}

const std::string& file_name() {
    // Memory-backed when the machine has it: every run saves and loads a file.
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static const std::string name = dir + "/fuzz_cookie_jar." + std::to_string(getpid()) + ".txt";
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kest::platform::set_clock([] { return std::int64_t{1700000000}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos <= input.size();) {
        const std::size_t end = input.find('\n', pos);
        lines.push_back(input.substr(pos, end == std::string::npos ? end : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    const kest::net::http::url target(kest::string(lines.front()));
    kest::net::http::cookies jar;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.compare(0, 10, "Set-Cookie") != 0)
            line = "Set-Cookie: " + line;
        jar.parse_set_cookie(target, kest::istring(line.c_str()));
    }

    const kest::string header = jar.header(target);
    FUZZ_CHECK(no_control_bytes(header.str()));

    FUZZ_CHECK(jar.save(file_name().c_str(), true));
    std::ifstream in(file_name(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    FUZZ_CHECK(no_control_bytes(text, "\n\t"));

    const std::vector<kest::net::http::cookie> saved = contents(jar);
    kest::net::http::cookies loaded;
    FUZZ_CHECK(loaded.load(file_name().c_str()));
    const std::vector<kest::net::http::cookie> read_back = contents(loaded);
    FUZZ_CHECK(read_back.size() == saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        FUZZ_CHECK(same(saved[i], read_back[i]));
    FUZZ_CHECK(loaded.header(target) == header);
    // libFuzzer may end without running exit handlers: leave no file behind.
    std::remove(file_name().c_str());
    return 0;
}
