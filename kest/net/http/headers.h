#pragma once
// kest::net::http::headers: header fields keyed by name without regard to
// letter case, with the libcurl list for CURLOPT_HTTPHEADER built once per
// change.

#include "kest/string/istring.h"
#include "kest/string/string.h"

#include <curl/curl.h>
#include <map>
#include <memory>

namespace kest::net::http {

class headers {
public:
    using map_type = std::map<kest::istring, kest::string>;

    bool has(const kest::istring& name) const { return fields_.count(name) != 0; }
    // The value, or an empty text; never adds the name.
    kest::string get(const kest::istring& name) const;
    // A name already present keeps its first spelling; only the value changes.
    void set(const kest::istring& name, const kest::string& value);
    void erase(const kest::istring& name);
    void assign(const map_type& fields);

    // Changes made through the map itself do not mark the set changed.
    map_type& map() noexcept { return fields_; }
    const map_type& map() const noexcept { return fields_; }

    // "Name: value" for each pair with a non-empty name and value, rebuilt
    // after a change; null when no pair qualifies. Pairs holding CR, LF or
    // NUL are left out so that no header can smuggle in another one. Valid
    // until the set changes and the list is rebuilt.
    curl_slist* curl_list();

    // Every pair as "Name: value\r\n", in map order.
    kest::string str() const;

private:
    std::shared_ptr<curl_slist> list_;
    map_type fields_;
    bool changed_ = false;
};

} // namespace kest::net::http
