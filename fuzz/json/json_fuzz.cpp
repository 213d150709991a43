// Every text the parser accepts, written back, parses to an equal value.
#include "kest/json/json.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The writer puts null for numbers that are not finite.
bool same(const kest::json_value& a, const kest::json_value& b) {
    if (a.type == kest::json_type::number && !std::isfinite(a.as_number()))
        return b.type == kest::json_type::null;
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case kest::json_type::string:
        return a.as_string() == b.as_string();
    case kest::json_type::number:
        return a.as_number() == b.as_number() &&
               std::signbit(a.as_number()) == std::signbit(b.as_number());
    case kest::json_type::boolean:
        return a.as_boolean() == b.as_boolean();
    case kest::json_type::array: {
        const auto &x = a.as_array(), &y = b.as_array();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i]))
                return false;
        return true;
    }
    case kest::json_type::object: {
        const auto &x = a.as_object(), &y = b.as_object();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second))
                return false;
        return true;
    }
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kest::string text(reinterpret_cast<const char*>(data), size);
    kest::json_value value;
    try {
        value = kest::json_parse(text);
    } catch (const kest::json_parse_error&) {
        return 0;
    }
    const kest::string written = kest::json_to_string(value);
    try {
        if (!same(value, kest::json_parse(written)))
            std::abort();
    } catch (const kest::json_parse_error&) {
        std::abort(); // the writer's output must always be valid
    }
    return 0;
}
