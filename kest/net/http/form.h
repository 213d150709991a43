#pragma once
// kest::net::http::form: form fields or URL query parameters, one value per
// key, keys in byte order, with the query-text and hidden-input codecs.

#include "kest/string/string.h"

#include <cstddef>
#include <map>

namespace kest::net::http {

class form {
public:
    using map_type = std::map<kest::string, kest::string>;

    form() = default;
    explicit form(const kest::string& text) { parse(text); }

    map_type& map() noexcept { return fields_; }
    const map_type& map() const noexcept { return fields_; }

    std::size_t count(const kest::string& key) const { return fields_.count(key); }
    bool empty() const noexcept { return fields_.empty(); }
    // The key's value, or an empty text; never adds the key.
    kest::string get(const kest::string& key) const;
    void set(const kest::string& key, const kest::string& value) {
        fields_.insert_or_assign(key, value);
    }
    void erase(const kest::string& key) { fields_.erase(key); }
    void clear() noexcept { fields_.clear(); }

    // key=value pairs joined by '&', percent-encoded; "=value" left out when
    // the value is empty.
    kest::string query_string() const;
    // One hidden <input> element per pair, each between prefix and suffix.
    kest::string hidden_inputs(const kest::string& prefix, const kest::string& suffix) const;
    // Replaces the content with the pairs of a query text ("?" optional,
    // reading ends at '#').
    void parse(const kest::string& text);

    friend bool operator==(const form&, const form&) = default;

private:
    map_type fields_;
};

} // namespace kest::net::http
