#pragma once
// kest::net::http::cookies: the cookie jar of an HTTP client. Cookies stay in
// the order they were first stored; dead ones (empty value or expired) are
// erased by whatever walk reaches them.

#include "kest/net/http/cookie.h"
#include "kest/net/http/url.h"
#include "kest/string/istring.h"
#include "kest/string/string.h"

#include <cstddef>
#include <list>
#include <map>

namespace kest::net::http {

class cookies {
public:
    using list_type = std::list<cookie>;

    // Walks the live cookies, erasing dead ones on the way.
    class iterator {
    public:
        iterator() = default;
        cookie& operator*() const { return *position_; }
        cookie* operator->() const { return &*position_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            advance();
            return before;
        }
        void advance();
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.position_ == b.position_;
        }

    private:
        friend class cookies;
        iterator(cookies* jar, list_type::iterator position) : jar_(jar), position_(position) {}
        cookies* jar_ = nullptr;
        list_type::iterator position_;
    };

    cookies() = default;
    // Loads the file; a failed load leaves the jar empty and passes the error on.
    explicit cookies(const char* file_name);

    iterator begin();
    iterator end() { return iterator(this, list_.end()); }
    std::size_t size() const noexcept { return list_.size(); }
    bool empty() const noexcept { return list_.empty(); }
    void clear() noexcept { list_.clear(); }

    // Adds the cookie, replaces the stored one of the same identity, or
    // deletes that one when the new cookie is dead. Names beginning with '$',
    // empty names, a domain beginning with '#', and control bytes in name,
    // value, domain or path are refused: they would break the Cookie header
    // or the cookie file.
    void store(const cookie& c);
    // The best live cookie of that name for the URL, or null; the longer
    // domain wins, then the longer path, then the earlier cookie.
    cookie* find(const url& target, const kest::istring& name, bool script_only);
    // One cookie per name for the URL (the later cookie wins a complete tie).
    std::map<kest::istring, cookie*> select(const url& target, bool script_only);
    // The Cookie request header for the URL; empty when no cookie applies.
    kest::string header(const url& target);

    // Reads one Set-Cookie or Set-Cookie2 header line set by a reply for the URL.
    void parse_set_cookie(const url& target, const kest::istring& line);

    // Writes the live cookies (session ones only when asked) to a new file
    // that replaces the old one; false when it could not be written.
    bool save(const char* file_name, bool include_session);
    // Stores the cookies of a cookie file; false when it cannot be opened.
    bool load(const char* file_name);

private:
    // Erases dead cookies from the position on; returns the first live one.
    list_type::iterator sweep(list_type::iterator position);

    list_type list_;
};

} // namespace kest::net::http
