// The Set-Cookie and Set-Cookie2 reader of the cookie jar.

#include "kest/net/http/cookie_date.h"
#include "kest/net/http/cookies.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <libpsl.h>
#include <limits>
#include <map>
#include <vector>

namespace kest::net::http {

namespace {

using attribute_map = std::map<kest::istring, kest::string>;

// The attribute names used below, matched by is_attribute. Every other name in a header line is
// taken as a cookie name.
constexpr std::array<const char*, 11> attribute_names = {
    "Comment", "CommentURL", "Discard", "Domain", "Expires", "HttpOnly",
    "Max-Age", "Path",       "Port",    "Secure", "Version"};

bool is_attribute(const kest::istring& name) {
    return std::any_of(attribute_names.begin(), attribute_names.end(),
                       [&](const char* attribute) { return name == attribute; });
}

// Pieces between delimiters that lie outside double-quoted sections.
template <class Text>
std::vector<Text> cut_outside_quotes(const Text& text, char delimiter) {
    const Text set(1, delimiter);
    std::vector<Text> pieces;
    std::size_t pos = 0;
    for (;;) {
        // The search skips delimiters found inside '"' sections, so a ';' or ',' inside a quoted
        // value does not cut it.
        const std::size_t begin = text.find_first_in_set(set, pos, false, false, '"');
        if (begin == Text::npos)
            break;
        const std::size_t end = text.find_first_in_set(set, begin, true, true, '"');
        // An unterminated last piece runs to the end of the text.
        pieces.push_back(text.substr(begin, end == Text::npos ? Text::npos : end - begin));
        if (end == Text::npos)
            break;
        pos = end;
    }
    return pieces;
}

template <class Text>
Text trimmed(Text text) {
    text.trim();
    return text;
}

bool enclosed_in_quotes(const std::string& text) {
    // A lone '"' (size 1) does not count as quoted.
    return text.size() > 1 && text.front() == '"' && text.back() == '"';
}

kest::string get(const attribute_map& map, const char* name) {
    const auto it = map.find(kest::istring(name));
    return it == map.end() ? kest::string() : it->second;
}

bool has(const attribute_map& map, const char* name) {
    return map.count(kest::istring(name)) != 0;
}

// libpsl's newest list, its built-in one as the fallback.
const psl_ctx_t* suffix_list() {
    static const psl_ctx_t* const list = [] {
        // Loaded once through a function-local static, whose initialisation C++ makes thread-safe.
        // psl_latest(nullptr) picks the newest list libpsl finds on the system.
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return list;
}

// A Domain attribute naming a public suffix (co.uk) would share the cookie
// with every site under it.
bool is_public_suffix(const kest::istring& domain) {
    const psl_ctx_t* list = suffix_list();
    if (list == nullptr)
        return false;
    // The leading dot is removed and the name lower-cased before the lookup, so ".CO.UK" is
    // checked as "co.uk".
    kest::istring bare = !domain.empty() && domain[0] == '.' ? domain.substr(1) : domain;
    bare = bare.to_lower();
    // PSL_TYPE_NO_STAR_RULE turns off libpsl's implicit '*' rule, so a name the list does not hold
    // is not taken as a suffix.
    return psl_is_public_suffix2(list, bare.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) == 1;
}

bool starts_with_digit(const kest::string& text, std::size_t at) {
    return text.size() > at && text[at] >= '0' && text[at] <= '9';
}

attribute_map read_attributes(const kest::istring& rest) {
    attribute_map map;
    for (const kest::istring& raw : cut_outside_quotes(rest, ';')) {
        const kest::istring part = trimmed(raw);
        // Only the first '=' splits, so a cookie value may itself contain '='.
        const std::size_t equals = part.find('=');
        kest::istring name;
        kest::istring value;
        if (equals != kest::istring::npos) {
            name = part.substr(0, equals);
            name.rtrim();
            value = part.substr(equals + 1);
            value.ltrim();
            // Quotes are stripped only from known attributes. A cookie value keeps its quotes for
            // the comma splitting and set_value_unquoted in parse_set_cookie.
            if (enclosed_in_quotes(value.str()) && is_attribute(name))
                value = trimmed(value.substr(1, value.size() - 2));
        } else if (part.starts_with("expires ")) {
            name = kest::istring("expires");
            value = part.substr(8);
            value.ltrim();
        } else {
            // A part without '=' becomes a name with an empty value, as Secure or HttpOnly do.
            name = part;
        }
        // A later duplicate name replaces an earlier one, so two cookies of the same name in one
        // line collapse into the last.
        map.insert_or_assign(name, kest::string(value.str()));
    }
    return map;
}

} // namespace

void cookies::parse_set_cookie(const url& target, const kest::istring& line) {
    kest::istring rest = trimmed(line);
    if (!rest.starts_with("Set-Cookie"))
        return;
    // 10 is the length of "Set-Cookie", so "Set-Cookie2: a=b" leaves "2: a=b".
    rest = rest.substr(10);
    bool version2 = false;
    if (!rest.empty() && rest[0] == '2') {
        version2 = true;
        rest = rest.substr(1);
    }
    rest.ltrim();
    if (rest.empty() || rest[0] != ':')
        return;
    rest = rest.substr(1);
    rest.ltrim();

    const attribute_map map = read_attributes(rest);

    cookie record;
    // Set-Cookie2 means version 2; otherwise any Version attribute means 1, and none means 0.
    record.set_version(version2 ? 2 : has(map, "Version") ? 1 : 0);

    const kest::string domain_attribute = get(map, "Domain");
    const bool domain_given = !domain_attribute.empty() && domain_attribute.is_valid_utf8();
    if (domain_given) {
        kest::istring d(domain_attribute);
        // A domain without an inner dot gets ".local" appended, unless it is "localhost" or
        // "local" with or without a leading dot. The search starts at index 1, so a leading dot
        // does not count as inner.
        if (!(d == ".localhost" || d == "localhost" || d == ".local" || d == "local") &&
            d.find('.', 1) == kest::istring::npos)
            d += ".local";
        if (d[0] != '.' && (record.version() != 0 || std::count(d.begin(), d.end(), '.') <= 1))
            d.insert(0, 1, '.');
        record.set_domain(d);
    } else {
        record.set_domain(target.effective_host());
    }

    const kest::string path_attribute = get(map, "Path");
    if (!path_attribute.empty() && path_attribute.is_valid_utf8()) {
        record.set_path_attribute(path_attribute);
    } else {
        const kest::string request_path = target.path(true);
        const std::size_t last_slash = request_path.rfind('/');
        // For a request path "/a/b/c.html", version 0 keeps "/a/b/c.html", version 1 takes "/a/b",
        // and version 2 takes "/a/b/". With no '/', rfind gives npos and the whole path is kept.
        if (record.version() == 0)
            record.set_path(request_path);
        else if (record.version() == 1)
            record.set_path(request_path.substr(0, last_slash));
        else
            record.set_path(request_path.substr(0, last_slash) + '/');
    }

    const kest::string port_attribute = get(map, "Port");
    if (!port_attribute.empty()) {
        cookie::port_set ports;
        // "80,8080" and "80 8080" both give {80, 8080}. A piece that reads as 0 is not added.
        const kest::string separators(",; :.-_+\t#");
        for (std::size_t pos = 0; pos < port_attribute.size();) {
            const std::size_t begin = port_attribute.find_first_not_of(separators, pos);
            if (begin == kest::string::npos)
                break;
            const std::size_t end = port_attribute.find_first_of(separators, begin);
            const std::uint16_t port =
                port_attribute.substr(begin, end == kest::string::npos ? end : end - begin)
                    .to_ushort(nullptr, 10);
            if (port != 0)
                ports.insert(port);
            pos = end;
        }
        record.set_ports(ports);
    }

    // A past expiry or a Max-Age of 0 or less deletes the stored cookie: the
    // record is checked as a live one and stored with an expiry in the past.
    const std::int64_t now = kest::platform::_time64(nullptr);
    std::int64_t expires = 0;
    bool deleting = false;
    // Discard leaves expires at 0 and ignores both Max-Age and Expires.
    if (!has(map, "Discard")) {
        const kest::string max_age = get(map, "Max-Age");
        const kest::string expires_attribute = get(map, "Expires");
        // Max-Age takes precedence when both it and Expires are present.
        if (!max_age.empty()) {
            const unsigned long long seconds = max_age.to_ullong(nullptr, 10);
            if (seconds != 0) {
                // Clamps instead of overflowing. With now 1000, any seconds above INT64_MAX − 1000
                // gives INT64_MAX.
                constexpr auto latest = std::numeric_limits<std::int64_t>::max();
                expires = seconds > static_cast<unsigned long long>(latest -
                                                                    std::max<std::int64_t>(now, 0))
                              ? latest
                              : now + static_cast<std::int64_t>(seconds);
            } else {
                // Only a value starting with a digit, or with '-' and a digit, deletes. Other text
                // that reads as 0 leaves expires at 0.
                deleting = starts_with_digit(max_age, 0) ||
                           (max_age[0] == '-' && starts_with_digit(max_age, 1));
                if (deleting)
                    expires = now - 1 != 0 ? now - 1 : -1;
            }
        } else if (!expires_attribute.empty()) {
            expires = parse_cookie_date(kest::istring(expires_attribute));
            // A date that reads as 0 neither deletes nor sets an expiry.
            deleting = expires != 0 && expires < now;
        }
    }
    record.set_secure(has(map, "Secure"));
    record.set_script_visible(!has(map, "HttpOnly"));
    record.set_comment(get(map, "Comment"));
    record.set_comment_url(url(get(map, "CommentURL")));

    record.set_expires(deleting ? 0 : expires);
    // A cookie the target URL could not send back, or whose given domain is a public suffix, is
    // dropped. A deletion refused this way removes nothing either.
    if (!record.matches(target))
        return;
    if (domain_given && is_public_suffix(record.domain()))
        return;
    // The real expiry, possibly in the past, is restored only after the checks, so store then sees
    // a dead cookie and deletes the stored one.
    record.set_expires(expires);

    for (const auto& [name, value] : map) {
        if (is_attribute(name))
            continue;
        std::vector<kest::string> pieces = cut_outside_quotes(value, ',');
        // A whole value in quotes whose inner comma pieces all contain '=' is read as several
        // name=value cookies rather than one quoted value.
        if (pieces.size() == 1 && enclosed_in_quotes(value)) {
            const std::vector<kest::string> inner =
                trimmed(value.substr(1, value.size() - 2)).split(',', '"');
            if (inner.empty() || std::all_of(inner.begin(), inner.end(), [](const kest::string& p) {
                    return p.find('=') != kest::string::npos;
                }))
                pieces = inner;
        }
        cookie c = record;
        c.set_name(name);
        // A single piece is the usual case: one cookie of this name with its value unquoted.
        if (pieces.size() <= 1) {
            c.set_value_unquoted(value);
            store(c);
            continue;
        }
        // The first piece is the value of the map's name, and each later piece carries its own
        // name. A piece without '=' gets an empty value, so store treats it as dead.
        c.set_value_unquoted(pieces.front());
        store(c);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const kest::string& piece = pieces[i];
            const std::size_t equals = piece.find('=');
            if (equals == kest::string::npos) {
                c.set_name(kest::istring(trimmed(piece)));
                c.set_value(kest::string());
            } else {
                c.set_name(kest::istring(trimmed(piece.substr(0, equals))));
                c.set_value_unquoted(trimmed(piece.substr(equals + 1)));
            }
            store(c);
        }
    }
}

} // namespace kest::net::http
