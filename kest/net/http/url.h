#pragma once
// kest::net::http::url: a URL taken apart into its parts, decoded on the way
// in and percent-encoded on the way out. Any text parses into some URL.

#include "kest/net/http/form.h"
#include "kest/string/istring.h"
#include "kest/string/string.h"

#include <cstdint>

namespace kest::net::http {

class url {
public:
    url() = default;
    explicit url(const kest::string& text) { parse(text); }
    explicit url(const char* text) : url(kest::string(text)) {}

    // An absolute URL (with "scheme://") replaces this one; any other text is
    // resolved against it as a relative reference.
    url& operator=(const kest::string& text);
    url& operator=(const char* text) { return *this = kest::string(text); }

    void parse(const kest::string& text);
    void resolve(const kest::string& reference);

    kest::istring scheme() const { return scheme_; }
    kest::string user() const { return user_; }
    kest::string password() const { return password_; }
    kest::istring host() const { return host_; }
    kest::string fragment() const { return fragment_; }
    // The host as a cookie domain sees it: a dotless host gets ".local".
    kest::istring effective_host() const;
    // The port given, else the scheme's default (0 when unknown).
    std::uint16_t port() const;
    kest::string path(bool leading_slash = true) const;
    const form& query() const noexcept { return query_; }
    form& query() noexcept { return query_; }
    kest::string query_string() const { return query_.query_string(); }

    void set_scheme(const kest::string& text);
    void set_user(const kest::string& text) { user_ = text; }
    void set_password(const kest::string& text) { password_ = text; }
    void set_host(const kest::string& text);
    void set_port(const kest::string& text);
    void set_path(const kest::string& text);
    void set_fragment(const kest::string& text);
    void merge_path(const kest::string& relative);
    void set_query(const form& query) { query_ = query; }
    void set_query(const kest::string& text) { query_.parse(text); }
    void set_userinfo(const kest::string& text);
    void set_host_port(const kest::string& text);
    void set_authority(const kest::string& text);
    void set_target(const kest::string& text);

    kest::string userinfo() const;
    kest::string request_target(bool leading_slash = true) const;
    kest::string port_text() const;
    kest::string host_port() const;
    kest::string authority() const;
    kest::string str() const;

    friend bool operator==(const url&, const url&) = default;

private:
    void set_path_and_query(const kest::string& text, bool merge);

    std::uint16_t port_ = 0;
    kest::istring scheme_;
    kest::string user_;
    kest::string password_;
    kest::istring host_;
    kest::string path_ = "/";
    kest::string fragment_;
    form query_;
};

} // namespace kest::net::http
