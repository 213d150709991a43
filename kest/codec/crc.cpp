/*
 * Binds seven table-driven CRC engines to flat families of free functions, and each function only
 * forwards to its engine. Two styles share one engine. start, update and finish pass the running
 * register by value. init, final and digest keep it behind a caller's pointer and write the
 * finished CRC as bytes. The register is the only state: nothing here owns memory or global data,
 * which is why each release body is empty. A CRC over pieces begins with start or init, feeds
 * every piece through update in order, and ends with one finish or final, since finishing twice
 * complements the value back to the raw register.
 */
#include "kest/codec/crc.h"

#include "kest/codec/crc_engine.h"

namespace kest {
namespace {
// Each template argument is the reflected polynomial that the engine bakes into its sixteen lookup
// tables at compile time. The objects hold no data and serve only as handles for each
// instantiation's static members. A 16-bit engine's tables take 8 KiB, a 32-bit one 16 KiB and the
// 64-bit one 32 KiB.
constexpr crc_engine<std::uint16_t, 0xA001> crc16_engine;
constexpr crc_engine<std::uint16_t, 0x8408> crc16c_engine;
constexpr crc_engine<std::uint16_t, 0x91A0> crc16d_engine;
constexpr crc_engine<std::uint32_t, 0xEDB88320> crc32_engine;
constexpr crc_engine<std::uint32_t, 0x82F63B78> crc32c_engine;
constexpr crc_engine<std::uint32_t, 0xEB31D82E> crc32k_engine;
constexpr crc_engine<std::uint64_t, 0xC96C5795D7870F42> crc64_engine;
} // namespace

// There is no pointer-based update, so the caller advances *state with crc16_update and then hands
// it to crc16_final.
void crc16_init(std::uint16_t* state) noexcept {
    *state = crc16_engine.start();
}
void crc16_release() noexcept {}
// Complements a copy of *state and writes two bytes; the register itself is left unchanged, so
// hashing can continue after a final.
void crc16_final(std::uint8_t* output, const std::uint16_t* state) noexcept {
    crc16_engine.store(output, crc16_engine.finish(*state));
}
// One-shot form, giving the same bytes as init, one update over the whole buffer, then final.
void crc16_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc16_engine.store(output, crc16_engine.value(data, length));
}
std::uint16_t crc16_start() noexcept {
    return crc16_engine.start();
}
// Feeding "ab" in one call, or "a" and then "b", yields the same register, which lets callers
// split input beyond a 32-bit length.
std::uint16_t crc16_update(std::uint16_t reg, const void* data, std::uint32_t length) noexcept {
    return crc16_engine.update(reg, data, length);
}
std::uint16_t crc16_finish(std::uint16_t reg) noexcept {
    return crc16_engine.finish(reg);
}
// Length 0 yields 0, because the all-ones start is complemented straight back.
std::uint16_t crc16_value(const void* data, std::uint32_t length) noexcept {
    return crc16_engine.value(data, length);
}

// Same eight operations as the crc16 family, over a different 16-bit polynomial and its own
// tables.
void crc16c_init(std::uint16_t* state) noexcept {
    *state = crc16c_engine.start();
}
void crc16c_release() noexcept {}
void crc16c_final(std::uint8_t* output, const std::uint16_t* state) noexcept {
    crc16c_engine.store(output, crc16c_engine.finish(*state));
}
void crc16c_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc16c_engine.store(output, crc16c_engine.value(data, length));
}
std::uint16_t crc16c_start() noexcept {
    return crc16c_engine.start();
}
std::uint16_t crc16c_update(std::uint16_t reg, const void* data, std::uint32_t length) noexcept {
    return crc16c_engine.update(reg, data, length);
}
std::uint16_t crc16c_finish(std::uint16_t reg) noexcept {
    return crc16c_engine.finish(reg);
}
std::uint16_t crc16c_value(const void* data, std::uint32_t length) noexcept {
    return crc16c_engine.value(data, length);
}

// Same pattern again, with a third 16-bit polynomial.
void crc16d_init(std::uint16_t* state) noexcept {
    *state = crc16d_engine.start();
}
void crc16d_release() noexcept {}
void crc16d_final(std::uint8_t* output, const std::uint16_t* state) noexcept {
    crc16d_engine.store(output, crc16d_engine.finish(*state));
}
void crc16d_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc16d_engine.store(output, crc16d_engine.value(data, length));
}
std::uint16_t crc16d_start() noexcept {
    return crc16d_engine.start();
}
std::uint16_t crc16d_update(std::uint16_t reg, const void* data, std::uint32_t length) noexcept {
    return crc16d_engine.update(reg, data, length);
}
std::uint16_t crc16d_finish(std::uint16_t reg) noexcept {
    return crc16d_engine.finish(reg);
}
std::uint16_t crc16d_value(const void* data, std::uint32_t length) noexcept {
    return crc16d_engine.value(data, length);
}

// The 32-bit families write four bytes from final and digest.
void crc32_init(std::uint32_t* state) noexcept {
    *state = crc32_engine.start();
}
void crc32_release() noexcept {}
void crc32_final(std::uint8_t* output, const std::uint32_t* state) noexcept {
    crc32_engine.store(output, crc32_engine.finish(*state));
}
void crc32_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc32_engine.store(output, crc32_engine.value(data, length));
}
std::uint32_t crc32_start() noexcept {
    return crc32_engine.start();
}
std::uint32_t crc32_update(std::uint32_t reg, const void* data, std::uint32_t length) noexcept {
    return crc32_engine.update(reg, data, length);
}
std::uint32_t crc32_finish(std::uint32_t reg) noexcept {
    return crc32_engine.finish(reg);
}
std::uint32_t crc32_value(const void* data, std::uint32_t length) noexcept {
    return crc32_engine.value(data, length);
}

void crc32c_init(std::uint32_t* state) noexcept {
    *state = crc32c_engine.start();
}
void crc32c_release() noexcept {}
void crc32c_final(std::uint8_t* output, const std::uint32_t* state) noexcept {
    crc32c_engine.store(output, crc32c_engine.finish(*state));
}
void crc32c_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc32c_engine.store(output, crc32c_engine.value(data, length));
}
std::uint32_t crc32c_start() noexcept {
    return crc32c_engine.start();
}
std::uint32_t crc32c_update(std::uint32_t reg, const void* data, std::uint32_t length) noexcept {
    return crc32c_engine.update(reg, data, length);
}
std::uint32_t crc32c_finish(std::uint32_t reg) noexcept {
    return crc32c_engine.finish(reg);
}
std::uint32_t crc32c_value(const void* data, std::uint32_t length) noexcept {
    return crc32c_engine.value(data, length);
}

void crc32k_init(std::uint32_t* state) noexcept {
    *state = crc32k_engine.start();
}
void crc32k_release() noexcept {}
void crc32k_final(std::uint8_t* output, const std::uint32_t* state) noexcept {
    crc32k_engine.store(output, crc32k_engine.finish(*state));
}
void crc32k_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc32k_engine.store(output, crc32k_engine.value(data, length));
}
std::uint32_t crc32k_start() noexcept {
    return crc32k_engine.start();
}
std::uint32_t crc32k_update(std::uint32_t reg, const void* data, std::uint32_t length) noexcept {
    return crc32k_engine.update(reg, data, length);
}
std::uint32_t crc32k_finish(std::uint32_t reg) noexcept {
    return crc32k_engine.finish(reg);
}
std::uint32_t crc32k_value(const void* data, std::uint32_t length) noexcept {
    return crc32k_engine.value(data, length);
}

// The 64-bit family writes eight bytes, but length is still 32-bit, so longer inputs need repeated
// crc64_update calls.
void crc64_init(std::uint64_t* state) noexcept {
    *state = crc64_engine.start();
}
void crc64_release() noexcept {}
void crc64_final(std::uint8_t* output, const std::uint64_t* state) noexcept {
    crc64_engine.store(output, crc64_engine.finish(*state));
}
void crc64_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept {
    crc64_engine.store(output, crc64_engine.value(data, length));
}
std::uint64_t crc64_start() noexcept {
    return crc64_engine.start();
}
std::uint64_t crc64_update(std::uint64_t reg, const void* data, std::uint32_t length) noexcept {
    return crc64_engine.update(reg, data, length);
}
std::uint64_t crc64_finish(std::uint64_t reg) noexcept {
    return crc64_engine.finish(reg);
}
std::uint64_t crc64_value(const void* data, std::uint32_t length) noexcept {
    return crc64_engine.value(data, length);
}

} // namespace kest
