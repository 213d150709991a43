#pragma once
// Transport failure of an HTTP request: libcurl's result code and its text.

#include "kest/string/string.h"

#include <cstdint>
#include <stdexcept>

namespace kest::net::http {

class exception : public std::runtime_error {
public:
    // code is a libcurl result code, or -1 when the client had no libcurl handle.
    exception(std::int32_t code, const kest::string& message)
        : std::runtime_error(message), code_(code) {}

    std::int32_t code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

} // namespace kest::net::http
