/*
 * Holds form fields or query parameters in a std::map, one value per key, so every output lists
 * keys in byte order rather than insertion order. query_string and hidden_inputs write the pairs
 * out as percent-encoded query text or HTML hidden inputs, and parse reads query text back in. A
 * value left empty is written as the bare key, and parse turns a bare key back into an empty
 * value, so such pairs survive a round trip.
 */
#include "kest/net/http/form.h"

#include "kest/codec/hex.h"

namespace kest::net::http {

kest::string form::get(const kest::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? kest::string() : it->second;
}

kest::string form::query_string() const {
    const kest::string keep;
    kest::string out;
    for (const auto& [key, value] : fields_) {
        if (!out.empty())
            out += '&';
        out += key.url_encode(keep);
        // "key" alone is written for an empty value; parse reads it back as key with an empty
        // value.
        if (!value.empty()) {
            out += '=';
            out += value.url_encode(keep);
        }
    }
    return out;
}

kest::string form::hidden_inputs(const kest::string& prefix, const kest::string& suffix) const {
    kest::string out;
    for (const auto& [key, value] : fields_) {
        out += prefix;
        out += "<input type=\"hidden\" name=\"";
        out += key.html_escape();
        // As in query_string, an empty value leaves out the value attribute and keeps only the
        // name.
        if (!value.empty()) {
            out += "\" value=\"";
            out += value.html_escape();
        }
        out += "\" />";
        out += suffix;
    }
    return out;
}

void form::parse(const kest::string& text) {
    // Earlier content is discarded even when the text holds no pairs.
    fields_.clear();
    kest::string key;
    kest::string value;
    bool in_value = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (n > 0 && text[0] == '?')
        i = 1;
    // A '+' is kept as a literal character here; only %XX escapes are decoded.
    for (; i < n && text[i] != '#'; ++i) {
        const char c = text[i];
        kest::string& part = in_value ? value : key;
        // Pairs ending at '&' are stored even with an empty key, so "=x&b=1" stores "" → "x". Only
        // the final pair needs a non-empty key.
        if (c == '&') {
            // "&amp;" left in a query by HTML escaping separates like '&'.
            if (text.compare(i, 5, "&amp;") == 0)
                i += 4;
            fields_.insert_or_assign(key, value);
            key.clear();
            value.clear();
            in_value = false;
        } else if (c == '=' && !in_value) {
            in_value = true;
        } else if (c == '%' && i + 2 < n && kest::hex_digit_value(text[i + 1]) != 255 &&
                   kest::hex_digit_value(text[i + 2]) != 255) {
            // "%41" becomes 4*16+1 = 65, the byte 'A'.
            part += static_cast<char>(kest::hex_digit_value(text[i + 1]) * 16 +
                                      kest::hex_digit_value(text[i + 2]));
            i += 2;
        } else {
            part += c;
        }
    }
    // A trailing pair with an empty key is dropped, and so is empty input.
    if (!key.empty())
        fields_.insert_or_assign(key, value);
}

} // namespace kest::net::http
