/*
 * Stores header fields in a map whose keys compare without regard to letter case. set, erase and
 * assign mark the set changed, and curl_list rebuilds the libcurl list only after such a change,
 * caching it in a shared_ptr that frees it with curl_slist_free_all. str writes every pair,
 * including the ones curl_list leaves out.
 */
#include "kest/net/http/headers.h"

#include <new>

namespace kest::net::http {

namespace {

bool breaks_header_line(const std::string& text) noexcept {
    // The length 3 is needed to keep the NUL; a plain "\r\n\0" literal would stop at the NUL and
    // never look for it.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

} // namespace

kest::string headers::get(const kest::istring& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? kest::string() : it->second;
}

void headers::set(const kest::istring& name, const kest::string& value) {
    // Assigning through the found entry keeps the key's first spelling, which a fresh emplace or
    // insert_or_assign would not replace either way.
    const auto it = fields_.find(name);
    if (it == fields_.end())
        fields_.emplace(name, value);
    else
        it->second = value;
    changed_ = true;
}

void headers::erase(const kest::istring& name) {
    fields_.erase(name);
    changed_ = true;
}

void headers::assign(const map_type& fields) {
    fields_ = fields;
    changed_ = true;
}

curl_slist* headers::curl_list() {
    // When no pair qualified last time, list_ is still null, so the list is rebuilt on every call.
    if (list_ && !changed_)
        return list_.get();
    list_.reset();
    curl_slist* list = nullptr;
    for (const auto& [name, value] : fields_) {
        if (name.empty() || value.empty() || breaks_header_line(name.str()) ||
            breaks_header_line(value))
            continue;
        const std::string line = name.str() + ": " + value.str();
        curl_slist* grown = curl_slist_append(list, line.c_str());
        // curl_slist_append returns null on failure and leaves the old list untouched, so the
        // partial list is freed here before throwing. changed_ stays true, so the next call
        // retries.
        if (grown == nullptr) {
            curl_slist_free_all(list);
            throw std::bad_alloc();
        }
        list = grown;
    }
    if (list != nullptr)
        list_.reset(list, curl_slist_free_all);
    changed_ = false;
    return list;
}

kest::string headers::str() const {
    // Unlike curl_list, this includes empty names and values and lines holding CR, LF or NUL.
    kest::string out;
    for (const auto& [name, value] : fields_) {
        out += name.str();
        out += ": ";
        out += value;
        out += "\r\n";
    }
    return out;
}

} // namespace kest::net::http
