#pragma once
// MD5 (RFC 1321): a context engine for any number of independent computations, and one
// process-wide instance for callers that need only one digest at a time.

#include <cstddef>
#include <cstdint>

namespace kest {

struct md5_context {
    std::uint8_t buffer[64];    // bytes of the current, incomplete block
    std::uint32_t state[4];     // A, B, C, D
    std::uint32_t bit_count[2]; // message bits so far: low word, then high word
};

void md5_init(md5_context* context) noexcept;
void md5_update(md5_context* context, const void* data, std::uint32_t length) noexcept;
void md5_update_copy(md5_context* context, const void* data, std::uint32_t length) noexcept;
// Pads and writes the digest; the context must be initialised again before reuse.
void md5_final(std::uint8_t* digest, md5_context* context) noexcept;
void md5_digest(std::uint8_t* digest, const void* data, std::uint32_t length) noexcept;
// Compression of `blocks` consecutive 64-byte blocks into the four state words.
void md5_process_blocks(std::uint32_t* state, const void* data, std::size_t blocks) noexcept;

// The global instance: one computation at a time, from one thread, not re-entrant.
void md5_global_init() noexcept;
void md5_global_update(const void* data, std::uint32_t length) noexcept;
void md5_global_final(std::uint8_t* digest) noexcept;
// Initialises the global state itself: a computation in progress there is lost.
void md5_global_digest(std::uint8_t* digest, const void* data, std::uint32_t length) noexcept;
void md5_global_process_blocks(const void* data, std::size_t blocks) noexcept;

} // namespace kest
