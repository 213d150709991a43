/*
 * Helpers the HTTP client tests share: a fixed byte pattern to check downloads against, a
 * lower-case hex SHA-256 of a string computed with OpenSSL, per-process temporary file paths with
 * whole-file binary write and read, and a wrapper that parses a JSON echo body once and reads its
 * fields.
 */
#pragma once
// Shared pieces of the HTTP client tests: pattern bytes, files, digests, echo replies.

#include "kest/json/json.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kest_test {

// The test server's pattern: byte i is i % 251.
inline std::string pattern(std::size_t offset, std::size_t length) {
    std::string out(length, '\0');
    // Each byte depends only on its absolute position, so a slice taken from any offset can be
    // checked on its own: pattern(250, 3) yields the bytes 250, 0, 1.
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>((offset + i) % 251);
    return out;
}

inline std::string sha256_hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // For SHA-256 size becomes 32, giving 64 hex characters with the high nibble first, so a byte
    // 0xAB is written as "ab".
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 15]);
    }
    return hex;
}

inline std::string temp_path(const std::string& name) {
    // The process id keeps test processes that run in parallel from sharing a file of the same
    // name.
    return ::testing::TempDir() + "/kest_http_" + std::to_string(getpid()) + "_" + name;
}

inline void write_file(const std::string& path, const std::string& data) {
    // The temporary stream is flushed and closed at the end of the statement, and trunc replaces
    // any earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A field of the /echo route's JSON record.
struct echo_reply {
    kest::json_value record;
    // Every accessor dereferences find() without a check, so the body must be valid JSON that
    // carries each field read; only header() tolerates an absent header name, and it returns an
    // empty string then.
    explicit echo_reply(const kest::string& body) : record(kest::json_parse(body)) {}
    std::string method() const { return record.find("method")->as_string(); }
    std::string body() const { return record.find("body")->as_string(); }
    long double body_length() const { return record.find("body_length")->as_number(); }
    std::string body_sha256() const { return record.find("body_sha256")->as_string(); }
    bool has_header(const char* name) const {
        return record.find("headers")->find(name) != nullptr;
    }
    std::string header(const char* name) const {
        const kest::json_value* v = record.find("headers")->find(name);
        return v ? std::string(v->as_string()) : std::string();
    }
};

} // namespace kest_test
