/*
 * Parses decimal text into 64 bits through strtoll; null text gives 0.
 */
#include "platform/integer_text.h"

#include <cstdlib>

namespace kest::platform {

std::int64_t _atoi64(const char* text) {
    if (text == nullptr)
        return 0;
    return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
}

} // namespace kest::platform
