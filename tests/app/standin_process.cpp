#include "standin_process.h"

#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// libcurl write callback that appends each chunk to the string given as write data; returning the
// full byte count matters, since any other count makes libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

// Unsets them in this process, so the child spawned later with environ inherits none of them.
void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}

standin_process::standin_process(const std::vector<std::string>& extra_arguments) {
    clear_proxy_environment();
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the pipes' inner ends as descriptors 0 and 1 and closes the parent's ends; if
    // it kept the write end of its own input pipe, it would never see end of input.
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::vector<std::string> arguments = {
        KEST_PYTHON, std::string(KEST_SOURCE_DIR) + "/tools/service_standin.py",
        "--exit-on-stdin-eof", "--idle-timeout", "300"};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    // argv points into the strings of arguments, which must outlive the spawn call, and the
    // trailing null ends the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&pid_, KEST_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    // FD_CLOEXEC keeps any process spawned later from inheriting this write end, which would hold
    // the child's input open after the destructor closes it.
    stdin_fd_ = to_child[1];
    ::fcntl(stdin_fd_, F_SETFD, FD_CLOEXEC);
    if (failed != 0)
        throw std::runtime_error("could not start the stand-in");
    // Reading one byte at a time consumes nothing past the first newline; end of output also stops
    // the loop, leaving a partial line that fails the check below.
    std::string line;
    char c = 0;
    while (::read(from_child[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(from_child[0]);
    // rfind at position 0 is a prefix test; a line PORT 54321 gives port 54321.
    if (line.rfind("PORT ", 0) != 0)
        throw std::runtime_error("the stand-in did not report its port: " + line);
    port_ = std::stoi(line.substr(5));
}

// Closing standard input is the stop signal; waitpid then blocks until the child exits, and
// SIGKILL is sent only if waiting fails.
standin_process::~standin_process() {
    ::close(stdin_fd_);
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0)
        ::kill(pid_, SIGKILL);
}

std::string standin_process::root() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string standin_process::credentials() const {
    return nlohmann::json{{"grant_type", "refresh_token"},
                          {"token_uri", root() + "/token"},
                          {"client_id", client_id},
                          {"client_secret", client_secret},
                          {"refresh_token", refresh_token}}
        .dump(2);
}

// NOPROXY bypasses proxies for this request too, and a body is sent only for POST, with its length
// given explicitly. A transport error or any status but 200 throws. A 200 reply is always parsed
// as JSON, even when the caller drops the result.
nlohmann::json standin_process::control(const std::string& name, const std::string& method,
                                        const std::string& body) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    const std::string url = root() + "/_standin/" + name;
    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST") {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        throw std::runtime_error("stand-in control " + name + " failed");
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        throw std::runtime_error("stand-in control " + name + ": " + reply);
    return nlohmann::json::parse(reply);
}

nlohmann::json standin_process::requests() {
    return control("requests", "GET", "");
}
nlohmann::json standin_process::state() {
    return control("state", "GET", "");
}

// Filters the recorded requests by their kind field, giving an empty array when none match.
nlohmann::json standin_process::requests_of(const std::string& kind) {
    nlohmann::json result = nlohmann::json::array();
    for (const auto& record : requests())
        if (record["kind"] == kind)
            result.push_back(record);
    return result;
}

void standin_process::rules(const nlohmann::json& rules) {
    control("rules", "POST", rules.dump());
}
void standin_process::config(const nlohmann::json& values) {
    control("config", "POST", values.dump());
}
void standin_process::release() {
    control("release", "POST", "");
}

// The reply's id field is converted to a string, which throws a JSON type error if it is not one.
std::string standin_process::seed_video(const std::string& title) {
    return control("video", "POST", nlohmann::json{{"title", title}}.dump())["id"];
}

std::string reference_md5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    // Reads in 1 MiB chunks; the last short read is still hashed through gcount, and the loop ends
    // once a read hits end of file.
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    // Each digest byte becomes two hex digits, high nibble first, so 0xA5 gives a5 and a 16-byte
    // MD5 gives 32 characters.
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

void write_random_file(const std::string& path, std::size_t size, unsigned seed) {
    // A fixed seed makes the same size and seed give the same bytes on every run; each byte is the
    // low 8 bits of one generator output.
    std::mt19937 random(seed);
    std::vector<char> data(size);
    for (char& byte : data)
        byte = static_cast<char>(random() & 0xFF);
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
}
