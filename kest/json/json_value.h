#pragma once
// A JSON value: a type tag and a payload shared between copies.

#include "kest/string/string.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string_view>

namespace kest {

enum class json_type : std::int32_t {
    string = 0,
    number = 1,
    object = 2,
    array = 3,
    boolean = 4,
    null = 5,
    integer = 6, // written by the writer only; the parser never makes one
};

// Object keys in byte order (bytes compared as unsigned, a prefix first);
// lookups also take a C string or a view without building a key.
struct json_key_less {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a < b; }
};

class json_value;
using json_object = std::map<kest::string, json_value, json_key_less>;
using json_array = std::deque<json_value>;

class json_value {
public:
    // Empty for null; otherwise the payload of the type the tag names.
    std::shared_ptr<void> payload;
    json_type type = json_type::null;

    json_value() = default; // null

    static json_value make_string(kest::string text);
    static json_value make_number(long double number);
    static json_value make_object(json_object members);
    static json_value make_array(json_array elements);
    static json_value make_boolean(bool flag);
    static json_value make_integer(std::int64_t number);

    bool is_null() const noexcept { return type == json_type::null; }
    bool is_string() const noexcept { return type == json_type::string; }
    bool is_number() const noexcept { return type == json_type::number; }
    bool is_object() const noexcept { return type == json_type::object; }
    bool is_array() const noexcept { return type == json_type::array; }
    bool is_boolean() const noexcept { return type == json_type::boolean; }
    bool is_integer() const noexcept { return type == json_type::integer; }

    // The payload as the type its tag names; std::logic_error for another tag.
    const kest::string& as_string() const;
    long double as_number() const;
    const json_object& as_object() const;
    json_object& as_object();
    const json_array& as_array() const;
    json_array& as_array();
    bool as_boolean() const;
    std::int64_t as_integer() const;

    // The member of an object under key; null when this is no object or the key is absent.
    const json_value* find(std::string_view key) const;
};

} // namespace kest
