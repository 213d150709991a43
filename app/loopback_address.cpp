/*
 * Classifies hosts and URLs by whether they point at this machine. libcurl parses each URL and
 * inet_pton parses literal addresses. is_loopback_url accepts only http or https to a loopback
 * host, and is_secure_or_loopback_url also accepts https to any host.
 */
#include "app/loopback_address.h"

#include <arpa/inet.h>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <netinet/in.h>
#include <string>

namespace {

// valid is set only when both the scheme and the host could be read.
struct url_parts {
    std::string scheme;
    std::string host;
    bool valid = false;
};

// libcurl's own parser decides, so that the host checked is the host contacted.
url_parts split_url(const kest::string& url) {
    url_parts parts;
    // The handle is released by curl_url_cleanup on every return.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return parts;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        parts.scheme = scheme;
        parts.host = host;
        parts.valid = true;
    }
    // curl_free ignores null, so both strings are freed whether or not the gets succeeded.
    curl_free(scheme);
    curl_free(host);
    return parts;
}

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // Folds ASCII letters only, A to Z, so the result does not depend on the locale.
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
            return false;
    }
    return true;
}

} // namespace

bool is_loopback_host(std::string_view host) {
    // Only the exact name matches, so a subdomain of localhost is not treated as loopback.
    if (equals_nocase(host, "localhost"))
        return true;
    // libcurl reports IPv6 hosts in brackets, which inet_pton would reject.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

bool is_loopback_url(const kest::string& url) {
    const url_parts parts = split_url(url);
    return parts.valid &&
           (equals_nocase(parts.scheme, "http") || equals_nocase(parts.scheme, "https")) &&
           is_loopback_host(parts.host);
}

bool is_secure_or_loopback_url(const kest::string& url) {
    const url_parts parts = split_url(url);
    if (!parts.valid)
        return false;
    if (equals_nocase(parts.scheme, "https"))
        return true;
    return equals_nocase(parts.scheme, "http") && is_loopback_host(parts.host);
}
