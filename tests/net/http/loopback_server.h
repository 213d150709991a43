#pragma once
// Starts tools/http_test_server.py on ephemeral loopback ports for one test
// program; the server stops when its standard input closes.

#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kest_test {

class loopback_server {
public:
    explicit loopback_server(bool tls = false) {
        // libcurl honours these; the tests talk to 127.0.0.1 directly.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            throw std::runtime_error("pipe");
        const std::string script = std::string(KEST_SOURCE_DIR) + "/tools/http_test_server.py";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[0]);
            close(to_child[1]);
            close(from_child[0]);
            close(from_child[1]);
            if (tls)
                execlp("python3", "python3", script.c_str(), "--tls", "--lifetime", "600", nullptr);
            else
                execlp("python3", "python3", script.c_str(), "--lifetime", "600", nullptr);
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        input_ = to_child[1];
        std::FILE* ready = fdopen(from_child[0], "r");
        char line[128] = {};
        const bool ok = std::fgets(line, sizeof line, ready) != nullptr &&
                        std::sscanf(line, "PORT %d OTHER %d TLS %d", &port_, &other_, &tls_) == 3;
        std::fclose(ready);
        if (!ok)
            throw std::runtime_error("loopback server did not start");
    }
    ~loopback_server() {
        close(input_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    loopback_server(const loopback_server&) = delete;
    loopback_server& operator=(const loopback_server&) = delete;

    std::string url(const std::string& path) const { return origin() + path; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A second origin (another port) on the same server.
    std::string other_url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(other_) + path;
    }
    std::string tls_url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(tls_) + path;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0, other_ = 0, tls_ = 0;
};

} // namespace kest_test
