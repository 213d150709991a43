#pragma once
// Request kinds and the authentication and IP settings of the HTTP client.

#include <cstdint>

namespace kest::net::http {

enum class http_method : std::int32_t {
    head = 0,
    get = 1,
    post = 2,
    del = 3,
    put_file = 4, // the body argument names a file to upload
    put_data = 5, // the body text is sent as the PUT's body
};

// Values as libcurl takes them (CURLAUTH_NONE, CURLAUTH_BASIC, CURLAUTH_DIGEST).
enum class auth_kind : std::int32_t { none = 0, basic = 1, digest = 2 };

// Values as libcurl takes them (CURL_IPRESOLVE_WHATEVER, _V4, _V6).
enum class ip_mode : std::int32_t { any = 0, v4 = 1, v6 = 2 };

} // namespace kest::net::http
