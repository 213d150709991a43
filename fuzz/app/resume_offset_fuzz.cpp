// The "Range" value of a 308 reply, and session URLs from "Location".
#include "app/loopback_address.h"
#include "app/resume_offset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kest::string text(reinterpret_cast<const char*>(data), size);
    for (const std::uint64_t file_size : {std::uint64_t{0}, std::uint64_t{1000}, UINT64_MAX}) {
        const auto offset = resume_offset(text, file_size);
        if (offset && *offset >= file_size)
            std::abort(); // an offset must leave something to send
    }
    if (text.find('\0') == kest::string::npos)
        (void)is_secure_or_loopback_url(text);
    return 0;
}
