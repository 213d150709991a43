#pragma once
// libcurl's verbose trace with secrets kept out: the values of credential and
// cookie headers are replaced by a marker and body data is never printed.

#include <cstddef>
#include <cstdio>
#include <curl/curl.h>
#include <string>
#include <string_view>

namespace kest::net::http {

inline constexpr std::string_view trace_redacted = "[redacted]";

// The trace text for one libcurl debug event (empty for body and TLS data).
std::string trace_text(curl_infotype kind, std::string_view data);

// CURLOPT_DEBUGFUNCTION: writes trace_text to standard error.
int trace_callback(CURL* handle, curl_infotype kind, char* data, std::size_t size, void* user);

} // namespace kest::net::http
