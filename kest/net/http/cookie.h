#pragma once
// kest::net::http::cookie: one HTTP cookie with the tests the jar and the
// Set-Cookie parser ask of it.

#include "kest/net/http/url.h"
#include "kest/string/istring.h"
#include "kest/string/string.h"

#include <cstdint>
#include <set>

namespace kest::net::http {

class cookie {
public:
    using port_set = std::set<std::uint16_t>;

    // 0 Netscape, 1 RFC 2109, 2 RFC 2965.
    int version() const noexcept { return version_; }
    void set_version(int version) noexcept { version_ = version; }
    kest::istring name() const { return name_; }
    void set_name(const kest::istring& name) { name_ = name; }
    // An empty value marks a deleted cookie.
    kest::string value() const { return value_; }
    void set_value(const kest::string& value) { value_ = value; }
    // Drops one pair of enclosing double quotes.
    void set_value_unquoted(const kest::string& value);
    // A leading '.' also covers sub-domains.
    kest::istring domain() const { return domain_; }
    void set_domain(const kest::istring& domain) { domain_ = domain; }
    kest::string path() const { return path_; }
    void set_path(const kest::string& path) { path_ = path; }
    // A Path attribute: percent-decoded and normalised; empty gives "/".
    void set_path_attribute(const kest::string& path);
    // Seconds since 1970-01-01 UTC; 0 for a session cookie.
    std::int64_t expires() const noexcept { return expires_; }
    void set_expires(std::int64_t expires) noexcept { expires_ = expires; }
    bool secure() const noexcept { return secure_; }
    void set_secure(bool secure) noexcept { secure_ = secure; }
    // False for an HttpOnly cookie.
    bool script_visible() const noexcept { return script_visible_; }
    void set_script_visible(bool visible) noexcept { script_visible_ = visible; }
    kest::string comment() const { return comment_; }
    void set_comment(const kest::string& comment) { comment_ = comment; }
    url comment_url() const { return comment_url_; }
    void set_comment_url(const url& comment_url) { comment_url_ = comment_url; }
    // Empty: any port.
    const port_set& ports() const noexcept { return ports_; }
    void set_ports(const port_set& ports) { ports_ = ports; }

    bool domain_acceptable() const;
    bool domain_valid() const { return domain_.size() > 3 && domain_acceptable(); }
    bool is_valid() const { return domain_valid() && !path_.empty() && path_[0] == '/'; }
    bool is_expired() const;
    // Same domain (leading dot aside) and name ignoring case, same path exactly.
    bool same_identity(const cookie& other) const;
    bool domain_match(const kest::istring& host) const;
    // Whether the cookie goes with a request for the URL.
    bool matches(const url& target) const;
    // matches(), and still not expired when the clock is read again.
    bool matches_live(const url& target) const;
    // Takes over every field of the same cookie; false, and no change, otherwise.
    bool update_from(const cookie& other);

    friend bool operator==(const cookie&, const cookie&) = default;

private:
    int version_ = 0;
    std::int64_t expires_ = 0;
    kest::istring domain_;
    kest::istring name_;
    kest::string path_;
    kest::string value_;
    bool secure_ = false;
    bool script_visible_ = true;
    kest::string comment_;
    url comment_url_;
    port_set ports_;
};

} // namespace kest::net::http
