#pragma once
// Where the video service lives and the clock and pause the client uses. The shipped program
// has only the production values; the loopback test build takes its root from the environment.
#include "kest/string/string.h"

#include <cstdint>
#include <functional>

inline constexpr const char* production_api_root = "https://www.googleapis.com";

struct service_environment {
    kest::string api_root = production_api_root; // scheme and host of API and upload requests
    std::function<std::int64_t()> clock;         // epoch seconds; empty: the real clock
    std::function<void(unsigned)> pause;         // seconds between retries; empty: sleep
};

// Defined once per executable: the program's constants, or the loopback test build's.
service_environment default_service_environment();
