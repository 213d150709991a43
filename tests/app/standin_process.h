#pragma once
// The loopback stand-in of the video service, started for one test on an ephemeral port and
// steered through its control paths. It stops when this object goes (its standard input ends).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

class standin_process {
public:
    explicit standin_process(const std::vector<std::string>& extra_arguments = {});
    ~standin_process();
    standin_process(const standin_process&) = delete;
    standin_process& operator=(const standin_process&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string root() const;
    // A credentials.json text that logs in to this stand-in.
    std::string credentials() const;

    nlohmann::json requests();
    nlohmann::json state();
    // Requests of one kind ("token", "create_video", "status_query", "data", ...).
    nlohmann::json requests_of(const std::string& kind);
    void rules(const nlohmann::json& rules);
    void config(const nlohmann::json& values);
    void release();
    std::string seed_video(const std::string& title = "Seeded");

    nlohmann::json control(const std::string& name, const std::string& method,
                           const std::string& body);

    static constexpr const char* client_id = "standin-client.apps.example";
    static constexpr const char* client_secret = "StandinClientSecret7";
    static constexpr const char* refresh_token = "StandinRefreshToken9";

private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
};

// Proxy variables would send loopback requests elsewhere.
void clear_proxy_environment();

// An independent MD5 (OpenSSL) of a file, as 32 lower-case hex digits.
std::string reference_md5(const std::string& path);

// A file of size pseudo-random bytes.
void write_random_file(const std::string& path, std::size_t size, unsigned seed = 1);
