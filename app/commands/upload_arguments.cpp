/*
 * Validates the title, tags and category text for upload and update, and turns the category text
 * into its id.
 */
#include "app/commands/commands.h"
#include "app/metadata_rules.h"
#include "platform/integer_text.h"

#include <stdexcept>

std::uint16_t check_upload_arguments(const kest::string& title, const kest::string& tags,
                                     const kest::string& category_id) {
    if (!valid_title(title))
        throw std::runtime_error("Title exceeds 100 characters, or contains < or >");
    if (!valid_tags(tags))
        throw std::runtime_error("Tags exceeds 500 characters, or contains < or >, or one tag is "
                                 "not between 2 and 30 characters in length");
    // Accepted only when _atoi64 reads a number from 0 to 29 whose table entry has a name. For
    // example 10 passes, while 3 and 30 fail.
    const std::int64_t category = kest::platform::_atoi64(category_id.c_str());
    if (category < 0 || category >= static_cast<std::int64_t>(category_count()) ||
        category_name(static_cast<unsigned>(category)) == nullptr)
        throw std::runtime_error("Invalid category");
    return static_cast<std::uint16_t>(category);
}
