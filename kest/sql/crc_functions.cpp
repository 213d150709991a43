#include "kest/sql/crc_functions.h"

#include "kest/codec/crc.h"

#include <cstdint>
#include <sqlite3.h>

namespace kest::sql::kest_private {

namespace {

struct argument_bytes {
    const unsigned char* data;
    std::uint32_t size;
};

// The argument's bytes as text: a number's SQLite text form, a blob's bytes, nothing for NULL.
argument_bytes bytes_of(sqlite3_value** values) {
    const int size = sqlite3_value_bytes(values[0]); // the count first, then the text
    const unsigned char* text = sqlite3_value_text(values[0]);
    if (text == nullptr || size <= 0) {
        return {nullptr, 0};
    }
    return {text, static_cast<std::uint32_t>(size)};
}

template <auto crc>
void crc_result_int(sqlite3_context* context, int, sqlite3_value** values) {
    const argument_bytes in = bytes_of(values);
    // 16-bit values stay positive; 32-bit ones from 2^31 up come out negative.
    sqlite3_result_int(context, static_cast<int>(crc(in.data, in.size)));
}

template <auto crc>
void crc_result_int64(sqlite3_context* context, int, sqlite3_value** values) {
    const argument_bytes in = bytes_of(values);
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(crc(in.data, in.size)));
}

} // namespace

const std::array<crc_sql_function, 7> crc_sql_functions{{
    {"CRC16", &crc_result_int<&kest::crc16_value>},
    {"CRC16C", &crc_result_int<&kest::crc16c_value>},
    {"CRC16D", &crc_result_int<&kest::crc16d_value>},
    {"CRC32", &crc_result_int<&kest::crc32_value>},
    {"CRC32C", &crc_result_int<&kest::crc32c_value>},
    {"CRC32K", &crc_result_int<&kest::crc32k_value>},
    {"CRC64", &crc_result_int64<&kest::crc64_value>},
}};

} // namespace kest::sql::kest_private
