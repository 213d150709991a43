#pragma once
// Where a resumed upload starts, from the "Range" value of the service's 308 reply.
#include "kest/string/string.h"

#include <cstdint>
#include <optional>

// The number after the last '-' (the whole value without one), plus one. None when that leaves
// nothing of a file of size bytes to send, or when the number does not fit 64 bits.
std::optional<std::uint64_t> resume_offset(const kest::string& range, std::uint64_t size);
