// url_decode must take any text; encoding then decoding gives the bytes back.
#include "kest/string/url_coding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = kest::detail::url_decode(input);
    if (decoded.size() > input.size())
        std::abort();
    if (kest::detail::url_decode(kest::detail::url_encode(input, "")) != input)
        std::abort();
    // Kept characters other than '%' survive the round trip as well.
    if (kest::detail::url_decode(kest::detail::url_encode(input, "/+=&?")) != input)
        std::abort();
    return 0;
}
