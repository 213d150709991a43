/*
 * Declares the functions that crc.cpp implements by forwarding each family to its own crc_engine
 * instantiation. Each family offers two styles over one running register. In the value style,
 * start seeds it, update folds in bytes and returns it, and finish turns it into the CRC. In the
 * pointer style, init seeds a caller-owned register and final writes the finished CRC as bytes.
 * digest and value are one-shot shortcuts over a single buffer. Registers must not cross families,
 * since each update uses its own polynomial tables.
 */
#pragma once
// Seven reflected, all-ones CRCs (CRC-16/USB, X-25, CRC16D, CRC-32, CRC-32C, Koopman, CRC-64/XZ),
// each with the same eight operations. A CRC over pieces: start, update per piece, finish.

#include <cstdint>

namespace kest {

// Stores the all-ones starting register in *state; advance it afterwards with crc16_update.
void crc16_init(std::uint16_t* state) noexcept;
// Takes no context, as there is nothing to free, and does nothing.
void crc16_release() noexcept;
void crc16_final(std::uint8_t* output,
                 const std::uint16_t* state) noexcept; // most significant byte first
// output receives 2 bytes, in the same order as crc16_final.
void crc16_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint16_t crc16_start() noexcept;
// Returns the advanced register, not the CRC. Pass it to the next update or to finish, without
// complementing it yourself in between.
std::uint16_t crc16_update(std::uint16_t reg, const void* data, std::uint32_t length) noexcept;
// Equals crc16_value over all bytes fed since start.
std::uint16_t crc16_finish(std::uint16_t reg) noexcept;
std::uint16_t crc16_value(const void* data, std::uint32_t length) noexcept;

void crc16c_init(std::uint16_t* state) noexcept;
void crc16c_release() noexcept;
void crc16c_final(std::uint8_t* output,
                  const std::uint16_t* state) noexcept; // most significant byte first
void crc16c_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint16_t crc16c_start() noexcept;
std::uint16_t crc16c_update(std::uint16_t reg, const void* data, std::uint32_t length) noexcept;
std::uint16_t crc16c_finish(std::uint16_t reg) noexcept;
std::uint16_t crc16c_value(const void* data, std::uint32_t length) noexcept;

void crc16d_init(std::uint16_t* state) noexcept;
void crc16d_release() noexcept;
void crc16d_final(std::uint8_t* output,
                  const std::uint16_t* state) noexcept; // most significant byte first
void crc16d_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint16_t crc16d_start() noexcept;
std::uint16_t crc16d_update(std::uint16_t reg, const void* data, std::uint32_t length) noexcept;
std::uint16_t crc16d_finish(std::uint16_t reg) noexcept;
std::uint16_t crc16d_value(const void* data, std::uint32_t length) noexcept;

// For the 32-bit families, final and digest need a 4-byte output.
void crc32_init(std::uint32_t* state) noexcept;
void crc32_release() noexcept;
void crc32_final(std::uint8_t* output,
                 const std::uint32_t* state) noexcept; // most significant byte first
void crc32_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint32_t crc32_start() noexcept;
std::uint32_t crc32_update(std::uint32_t reg, const void* data, std::uint32_t length) noexcept;
std::uint32_t crc32_finish(std::uint32_t reg) noexcept;
std::uint32_t crc32_value(const void* data, std::uint32_t length) noexcept;

void crc32c_init(std::uint32_t* state) noexcept;
void crc32c_release() noexcept;
void crc32c_final(std::uint8_t* output,
                  const std::uint32_t* state) noexcept; // most significant byte first
void crc32c_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint32_t crc32c_start() noexcept;
std::uint32_t crc32c_update(std::uint32_t reg, const void* data, std::uint32_t length) noexcept;
std::uint32_t crc32c_finish(std::uint32_t reg) noexcept;
std::uint32_t crc32c_value(const void* data, std::uint32_t length) noexcept;

void crc32k_init(std::uint32_t* state) noexcept;
void crc32k_release() noexcept;
void crc32k_final(std::uint8_t* output,
                  const std::uint32_t* state) noexcept; // most significant byte first
void crc32k_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint32_t crc32k_start() noexcept;
std::uint32_t crc32k_update(std::uint32_t reg, const void* data, std::uint32_t length) noexcept;
std::uint32_t crc32k_finish(std::uint32_t reg) noexcept;
std::uint32_t crc32k_value(const void* data, std::uint32_t length) noexcept;

// Here final and digest need 8 bytes of output.
void crc64_init(std::uint64_t* state) noexcept;
void crc64_release() noexcept;
void crc64_final(std::uint8_t* output,
                 const std::uint64_t* state) noexcept; // most significant byte first
void crc64_digest(std::uint8_t* output, const void* data, std::uint32_t length) noexcept;
std::uint64_t crc64_start() noexcept;
std::uint64_t crc64_update(std::uint64_t reg, const void* data, std::uint32_t length) noexcept;
std::uint64_t crc64_finish(std::uint64_t reg) noexcept;
std::uint64_t crc64_value(const void* data, std::uint32_t length) noexcept;

} // namespace kest
