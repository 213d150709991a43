#pragma once
// Runs a Python snippet with the standard library as an independent reference.

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace kest_test {

inline std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Output of `python3 -c script args...`.
inline std::string python_output(const std::string& script,
                                 const std::vector<std::string>& args = {}) {
    std::string command = std::string(KEST_PYTHON) + " -c " + shell_quoted(script);
    for (const auto& arg : args)
        command += " " + shell_quoted(arg);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run python");
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), got);
    if (pclose(pipe) != 0)
        throw std::runtime_error("python reference failed");
    return out;
}

} // namespace kest_test
