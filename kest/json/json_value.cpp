/*
 * Builds and reads JSON values that carry a type tag and a shared pointer to their content. Each
 * make_ function stores its content through one helper. Each as_ accessor goes through payload_as,
 * which throws std::logic_error when the tag differs or the pointer is empty. find is the lookup
 * that answers with nullptr instead of throwing.
 */
#include "kest/json/json_value.h"

#include <stdexcept>
#include <utility>

namespace kest {
namespace {

template <class T>
json_value make(json_type type, T content) {
    json_value value;
    value.payload = std::make_shared<T>(std::move(content));
    value.type = type;
    return value;
}

// The non-const accessors use this too: a writable reference comes back even from a const value,
// because constness does not pass through the shared pointer.
template <class T>
T& payload_as(const json_value& value, json_type wanted, const char* what) {
    if (value.type != wanted || !value.payload)
        throw std::logic_error(std::string("JSON value is not ") + what);
    return *static_cast<T*>(value.payload.get());
}

} // namespace

json_value json_value::make_string(kest::string text) {
    return make(json_type::string, std::move(text));
}
json_value json_value::make_number(long double number) {
    return make(json_type::number, number);
}
json_value json_value::make_object(json_object members) {
    return make(json_type::object, std::move(members));
}
json_value json_value::make_array(json_array elements) {
    return make(json_type::array, std::move(elements));
}
json_value json_value::make_boolean(bool flag) {
    return make(json_type::boolean, flag);
}
json_value json_value::make_integer(std::int64_t number) {
    return make(json_type::integer, number);
}

const kest::string& json_value::as_string() const {
    return payload_as<kest::string>(*this, json_type::string, "a string");
}
long double json_value::as_number() const {
    return payload_as<long double>(*this, json_type::number, "a number");
}
const json_object& json_value::as_object() const {
    return payload_as<json_object>(*this, json_type::object, "an object");
}
json_object& json_value::as_object() {
    return payload_as<json_object>(*this, json_type::object, "an object");
}
const json_array& json_value::as_array() const {
    return payload_as<json_array>(*this, json_type::array, "an array");
}
json_array& json_value::as_array() {
    return payload_as<json_array>(*this, json_type::array, "an array");
}
bool json_value::as_boolean() const {
    return payload_as<bool>(*this, json_type::boolean, "a boolean");
}
std::int64_t json_value::as_integer() const {
    return payload_as<std::int64_t>(*this, json_type::integer, "an integer");
}

// Anything but an object, an object with no payload, or a missing key all give nullptr, so callers
// can probe optional members without catching.
const json_value* json_value::find(std::string_view key) const {
    if (type != json_type::object || !payload)
        return nullptr;
    const auto& members = *static_cast<const json_object*>(payload.get());
    const auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

} // namespace kest
