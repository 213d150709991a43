/*
 * Turns the colon-separated "-permission" text into a permissions value and back.
 * parse_permissions cuts the text at each colon and passes every non-empty piece to apply_token,
 * which changes one field per two-letter token. Because of that, a later token overrides an
 * earlier one for the same field. format_permissions writes the five-character form.
 */
#include "app/permissions.h"

#include <stdexcept>

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A token is an option letter followed by a value letter, and both are read case-insensitively, so
// "AU" sets access to 1 just as "au" does. Any other length, option or value throws before value
// is touched.
void apply_token(const std::string& token, permissions& value) {
    if (token.size() != 2)
        throw std::runtime_error(kest::string::concat("Unrecognized permission option: ", token));
    const char option = lower(token[0]);
    const char letter = token[1];
    if (option == 'a') {
        switch (lower(letter)) {
        case 'p':
            value.access = 0;
            return;
        case 'u':
            value.access = 1;
            return;
        case 'r':
            value.access = 2;
            return;
        default:
            throw std::runtime_error(
                kest::string::concat("Unrecognized permission option for (a)ccess: ", letter));
        }
    }
    if (option == 'e') {
        switch (lower(letter)) {
        case 'a':
            value.embed = true;
            return;
        case 'd':
            value.embed = false;
            return;
        default:
            throw std::runtime_error(
                kest::string::concat("Unrecognized permission option for (e)mbed: ", letter));
        }
    }
    throw std::runtime_error(kest::string::concat("Unrecognized permission option: ", token));
}

} // namespace

void parse_permissions(const kest::string& text, permissions& value) {
    std::size_t start = 0;
    // The <= lets the run after the last colon be read. An empty text or a trailing colon gives an
    // empty run, which is skipped, so "au::ed:" applies exactly two tokens.
    while (start <= text.size()) {
        std::size_t colon = text.find(':', start);
        if (colon == std::string::npos)
            colon = text.size();
        if (colon > start)
            apply_token(text.std::string::substr(start, colon - start), value);
        start = colon + 1;
    }
}

kest::string format_permissions(const std::optional<permissions>& value) {
    if (!value)
        return kest::string();
    static constexpr char access_letters[] = {'p', 'u', 'r'};
    // An access outside 0..2 is written as public.
    const char access =
        value->access >= 0 && value->access <= 2 ? access_letters[value->access] : 'p';
    kest::string text("a");
    text += access;
    text += ":e";
    text += value->embed ? 'a' : 'd';
    return text;
}
