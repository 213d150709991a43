// split must take any text: its pieces are non-empty, in order, start with no
// delimiter, and cover every character that is not a separating delimiter.
#include "kest/string/path.h"
#include "kest/string/split.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const char delimiter = static_cast<char>(data[0]);
    const char quote = static_cast<char>(data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const auto pieces = kest::detail::split<std::string>(text, delimiter, quote);
    std::size_t pos = 0;
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece[0] == delimiter)
            std::abort();
        const std::size_t at = text.find(piece, pos);
        if (at == std::string_view::npos)
            std::abort();
        for (std::size_t i = pos; i < at; ++i)
            if (text[i] != delimiter)
                std::abort();
        pos = at + piece.size();
    }
    for (std::size_t i = pos; i < text.size(); ++i)
        if (text[i] != delimiter)
            std::abort();

    // Normalising is idempotent.
    const std::string once = kest::detail::normalize_path(text);
    if (kest::detail::normalize_path(std::string_view(once)) != once)
        std::abort();
    return 0;
}
