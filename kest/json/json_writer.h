#pragma once
// Compact JSON text of a value: no white space, object members in key order.

#include "kest/json/json_value.h"
#include "kest/string/string.h"

namespace kest {

kest::string json_to_string(const json_value& value);
kest::string json_member_to_string(const json_object::value_type& member);
kest::string json_object_to_string(const json_object& members);
kest::string json_quote_string(const kest::string& text);

} // namespace kest
