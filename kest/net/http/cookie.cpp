/*
 * Implements the tests a cookie answers: whether its domain is acceptable, whether it goes with a
 * request URL by domain, path, scheme, port and expiry, and whether another cookie is the same
 * one. domain_valid and is_valid build on domain_acceptable, matches relies on domain_match, and
 * update_from copies a cookie only when same_identity holds.
 */
#include "kest/net/http/cookie.h"

#include "platform/clock.h"

#include <algorithm>
#include <arpa/inet.h>

namespace kest::net::http {

namespace {

kest::istring without_leading_dot(const kest::istring& domain) {
    // Lets ".example.com" and "example.com" compare equal in same_identity.
    return !domain.empty() && domain[0] == '.' ? domain.substr(1) : domain;
}

// A dotted IPv4 address, or a bracketed IPv6 literal (which the URL's
// effective host writes with ".local" after it).
bool is_ip_address(const kest::istring& host) {
    // A bracketed host counts as an address without its contents being checked; anything else must
    // parse as dotted IPv4 through inet_pton.
    if (!host.empty() && host.front() == '[' && (host.back() == ']' || host.ends_with("].local")))
        return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

} // namespace

void cookie::set_value_unquoted(const kest::string& value) {
    // The size test keeps a lone '"' as it is, while '""' becomes an empty value.
    if (value.size() > 1 && value.front() == '"' && value.back() == '"')
        value_ = value.substr(1, value.size() - 2);
    else
        value_ = value;
}

void cookie::set_path_attribute(const kest::string& path) {
    path_ = path.empty() ? kest::string("/") : path.url_decode().normalize_path();
}

bool cookie::domain_acceptable() const {
    const kest::istring& d = domain_;
    if (d.empty())
        return false;
    if (d.size() >= 2 && d.find("..") != kest::istring::npos)
        return false;
    if (d.back() == '.')
        return false;
    const bool numeric =
        std::all_of(d.begin(), d.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    if (numeric && std::count(d.begin(), d.end(), '.') < 3)
        return false;
    if (d.front() == '[' && d.back() == ']')
        return true;
    if (d == ".local" || d == "localhost" || d == ".localhost")
        return true;
    // The search starts at index 1, so ".com" fails because its only dot is the leading one, while
    // "example.com" and ".example.com" pass.
    return d.find('.', 1) != kest::istring::npos;
}

bool cookie::is_expired() const {
    // An expires_ of 0 marks a session cookie, which never counts as expired.
    return expires_ != 0 && expires_ < kest::platform::_time64(nullptr);
}

bool cookie::same_identity(const cookie& other) const {
    return without_leading_dot(domain_) == without_leading_dot(other.domain_) &&
           path_.str() == other.path_.str() && name_ == other.name_;
}

bool cookie::domain_match(const kest::istring& host) const {
    if (host.empty())
        return false;
    if (host == domain_)
        return true;
    if (domain_.empty() || domain_[0] != '.')
        return false;
    const kest::istring bare = domain_.substr(1);
    // An address names one machine: no other host shares its cookies.
    if (is_ip_address(host))
        return host == bare;
    // The suffix includes the leading dot, so ".example.com" covers "a.example.com" but not
    // "badexample.com"; the bare form covers "example.com" itself.
    const bool suffix = host.size() >= domain_.size() &&
                        host.compare(host.size() - domain_.size(), domain_.size(), domain_) == 0;
    return suffix || host == bare;
}

bool cookie::matches(const url& target) const {
    if (!domain_valid() || path_.empty() || path_[0] != '/')
        return false;
    if (expires_ != 0 && kest::platform::_time64(nullptr) > expires_)
        return false;
    if (secure_ && target.scheme() != "https")
        return false;
    if (!ports_.empty() && ports_.count(target.port()) == 0)
        return false;
    if (!domain_match(target.effective_host()))
        return false;
    const kest::string target_path = target.path(true);
    // The request path must begin with the cookie path: a cookie for "/a" goes with "/a/b".
    return target_path.compare(0, path_.size(), path_) == 0 && target_path.size() >= path_.size();
}

bool cookie::matches_live(const url& target) const {
    return matches(target) && !is_expired();
}

bool cookie::update_from(const cookie& other) {
    if (!same_identity(other))
        return false;
    *this = other;
    return true;
}

} // namespace kest::net::http
