#pragma once
// JSON text to value. Errors are json_parse_error, deliberately no standard
// exception: a handler for those does not see a malformed text.

#include "kest/json/json_value.h"
#include "kest/string/string.h"

namespace kest {

class json_parse_error {
public:
    // The rest of the input from the error on; it may hold secrets (tokens,
    // client secrets), so it is for inspection only, never for printing.
    kest::string message;
    kest::string rest;

    json_parse_error(const kest::string& message_text, const kest::string& rest_text)
        : message(message_text), rest(rest_text) {}
};

// Arrays and objects nested deeper than this are a parse error.
inline constexpr int json_max_depth = 1000;

json_value json_parse(const kest::string& text);

} // namespace kest
