#include "kest/net/http/url.h"

#include <string>

namespace kest::net::http {

namespace {

// Only ASCII letters and digits count, so a scheme such as "svn+ssh" is not recognized and the
// whole text is handled as a relative reference.
bool is_scheme_char(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Position of the "://" that ends a leading scheme, or npos.
std::size_t scheme_end(const kest::string& text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size() && is_scheme_char(text[pos]))
        ++pos;
    if (text.compare(pos, 3, "://") != 0)
        return kest::string::npos;
    return pos;
}

// Decodes first so that percent-escaped letters are lowercased too.
kest::istring lower_decoded(const kest::string& text) {
    return kest::istring(text.url_decode()).to_lower();
}

} // namespace

url& url::operator=(const kest::string& text) {
    if (scheme_end(text) != kest::string::npos)
        parse(text);
    else
        resolve(text);
    return *this;
}

void url::parse(const kest::string& text) {
    const std::size_t pos = scheme_end(text);
    if (pos == kest::string::npos) {
        scheme_.clear();
        set_authority(kest::string());
        set_target(text);
        return;
    }
    scheme_ = lower_decoded(text.substr(0, pos));
    const kest::string rest = text.substr(pos + 3);
    // The authority ends at the first '/', '?' or '#' as it does for libcurl,
    // so a query straight after the host never becomes part of the host.
    const std::size_t end = rest.find_first_of("/?#");
    set_authority(rest.substr(0, end));
    if (end == kest::string::npos)
        set_target(kest::string());
    else if (rest[end] == '/')
        set_target(rest.substr(end + 1));
    else
        set_target(rest.substr(end));
}

// The merge flag makes the path relative to the current one, while scheme and authority stay as
// they are.
void url::resolve(const kest::string& reference) {
    set_path_and_query(reference, true);
}

void url::set_target(const kest::string& text) {
    set_path_and_query(text, false);
}

void url::set_path_and_query(const kest::string& text, bool merge) {
    const std::size_t hash = text.find('#');
    if (hash == kest::string::npos) {
        fragment_.clear();
    } else {
        // Everything after the first '#' is the fragment. One more leading '#' is dropped, so
        // "a##b" keeps "b".
        fragment_ = text.substr(hash + 1).url_decode();
        if (!fragment_.empty() && fragment_[0] == '#')
            fragment_.erase(0, 1);
    }
    const kest::string target = text.substr(0, hash);
    const std::size_t question = target.find('?');
    // The path is decoded on its own; the query text goes to form::parse undecoded.
    const kest::string path_part = target.substr(0, question).url_decode();
    if (merge)
        merge_path(path_part);
    else
        set_path(path_part);
    if (question == kest::string::npos)
        query_.clear();
    else
        query_.parse(target.substr(question + 1));
}

void url::set_authority(const kest::string& text) {
    // The first '@' splits userinfo from host, and without one the userinfo is cleared.
    const std::size_t at = text.find('@');
    if (at == kest::string::npos) {
        set_userinfo(kest::string());
        set_host_port(text);
    } else {
        set_userinfo(text.substr(0, at));
        set_host_port(text.substr(at + 1));
    }
}

void url::set_userinfo(const kest::string& text) {
    const std::size_t colon = text.find(':');
    user_ = text.substr(0, colon).url_decode();
    // Without a ':' the password is empty, so "bob@host" sets only the user.
    password_ = colon == kest::string::npos ? kest::string() : text.substr(colon + 1).url_decode();
}

void url::set_host_port(const kest::string& text) {
    // A bracketed literal keeps its brackets in host_, and the port is read from the text after
    // "]:".
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == kest::string::npos) {
            host_ = lower_decoded(text);
            port_ = 0;
        } else {
            host_ = lower_decoded(text.substr(0, close + 1));
            set_port(text.substr(close + 2));
        }
        return;
    }
    const std::size_t colon = text.find(':');
    host_ = lower_decoded(text.substr(0, colon));
    if (colon == kest::string::npos)
        port_ = 0;
    else
        set_port(text.substr(colon + 1));
}

void url::set_scheme(const kest::string& text) {
    // Unlike parsing, these setters lowercase without percent-decoding.
    scheme_ = kest::istring(text).to_lower();
}

void url::set_host(const kest::string& text) {
    host_ = kest::istring(text).to_lower();
}

void url::set_port(const kest::string& text) {
    port_ = text.to_ushort(nullptr, 10);
}

void url::set_path(const kest::string& text) {
    // A leading '/' is always added before normalize_path, so "a/b" becomes "/a/b".
    if (!text.empty() && text[0] == '/')
        path_ = text.normalize_path();
    else
        path_ = ('/' + text).normalize_path();
}

void url::set_fragment(const kest::string& text) {
    // Only one leading '#' is removed, and the text is not decoded.
    fragment_ = !text.empty() && text[0] == '#' ? text.substr(1) : text;
}

void url::merge_path(const kest::string& relative) {
    if (!relative.empty() && relative[0] == '/') {
        path_ = relative.normalize_path();
        return;
    }
    kest::string merged;
    if (path_.empty()) {
        merged = '/' + relative;
    } else {
        // The last segment is dropped and the reference appended: path "/a/b" with "c" gives "/a/"
        // plus "c", so "/a/c".
        merged = path_.substr(0, path_.rfind('/'));
        merged += '/';
        merged += relative;
    }
    path_ = merged.normalize_path();
}

kest::istring url::effective_host() const {
    // Example: "printer" becomes "printer.local", while "example.org" and "localhost" stay
    // unchanged.
    if (host_.find('.') != kest::istring::npos || host_ == "localhost")
        return host_;
    return host_ + ".local";
}

std::uint16_t url::port() const {
    // A port_ of 0 means none was given.
    if (port_ != 0)
        return port_;
    if (scheme_ == "http")
        return 80;
    if (scheme_ == "https")
        return 443;
    if (scheme_ == "ftp")
        return 21;
    return 0;
}

kest::string url::path(bool leading_slash) const {
    // Without the slash, the first character is dropped, which is the '/' that set_path and
    // merge_path put in front.
    return leading_slash ? path_ : path_.substr(1);
}

kest::string url::userinfo() const {
    // An empty user yields nothing, even when a password is set.
    if (user_.empty())
        return kest::string();
    const kest::string keep;
    kest::string out = user_.url_encode(keep);
    if (!password_.empty()) {
        out += ':';
        out += password_.url_encode(keep);
    }
    return out;
}

kest::string url::request_target(bool leading_slash) const {
    // '/' stays literal so the path keeps its segments, while the fragment has no exempt
    // characters.
    kest::string out = path(leading_slash).url_encode(kest::string("/"));
    if (!query_.empty()) {
        out += '?';
        out += query_.query_string();
    }
    if (!fragment_.empty()) {
        out += '#';
        out += fragment_.url_encode(kest::string());
    }
    return out;
}

kest::string url::port_text() const {
    // This is the stored port only, with no scheme default, so an unset port gives "0".
    return kest::string(std::to_string(port_));
}

kest::string url::host_port() const {
    if (host_.empty())
        return kest::string();
    // Brackets and ':' stay unencoded so an IPv6 literal survives. The port is appended only when
    // it was given explicitly.
    kest::string out(host_.url_encode(kest::istring("[]:")).str());
    if (port_ != 0) {
        out += ':';
        out += port_text();
    }
    return out;
}

kest::string url::authority() const {
    if (host_.empty())
        return kest::string();
    if (user_.empty())
        return host_port();
    return userinfo() + '@' + host_port();
}

kest::string url::str() const {
    kest::string out;
    if (!scheme_.empty() && !host_.empty()) {
        out += scheme_.url_encode(kest::istring()).str();
        out += "://";
        out += authority();
    }
    out += request_target(true);
    return out;
}

} // namespace kest::net::http
