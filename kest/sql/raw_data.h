#pragma once

#include <cstdint>

namespace kest::sql {

// The bytes of a BLOB; does not own them.
struct raw_data {
    const void* data = nullptr;
    std::int32_t size = 0;
};

} // namespace kest::sql
