// html_unescape must take any text; escaping then unescaping gives it back.
#include "kest/string/html_escape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const bool ignore_case : {false, true}) {
        // Unescaping may shorten a text but never lengthens it, whatever bytes it holds.
        if (kest::detail::html_unescape(input, ignore_case).size() > input.size())
            std::abort();
        // Every entity the escaper writes must unescape back to its text, with case folding on or
        // off.
        if (kest::detail::html_unescape(kest::detail::html_escape(input), ignore_case) != input)
            std::abort();
    }
    return 0;
}
