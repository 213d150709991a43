// Size and MD5 of a file, checked against OpenSSL's MD5.
#include "app/file_digest.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sstream>
#include <string>

namespace {

std::string openssl_md5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t found = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++found;
    return found;
}

const std::string erase_without_console = "\r" + std::string(79, ' ') + "\r\x1b[2K\r    \r";

} // namespace

TEST(DigestFile, SmallFileReadsOneBlockThenEndOfFile) {
    temp_folder folder;
    folder.write("ten.bin", "0123456789");
    std::ostringstream out;
    const file_digest result = digest_file(kest::string((folder / "ten.bin").string()), out);
    EXPECT_EQ(result.size, 10u);
    EXPECT_EQ(result.md5, openssl_md5("0123456789"));
    // The block holds the whole file, so end of file shows only on a second read of nothing.
    const std::string line = "\r 10/10 [*************************] 100% 0 B/s";
    EXPECT_EQ(out.str(), line + line + erase_without_console);
}

TEST(DigestFile, LargeFileIsReadInBlocksOfSixteenMebibytes) {
    temp_folder folder;
    std::string bytes(40u << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    folder.write("big.bin", bytes);
    std::ostringstream out;
    const file_digest result = digest_file(kest::string((folder / "big.bin").string()), out);
    EXPECT_EQ(result.size, bytes.size());
    EXPECT_EQ(result.md5, openssl_md5(bytes));
    const std::string drawn = out.str();
    EXPECT_EQ(count(drawn, "\r 16777216/41943040 "), 1u);
    EXPECT_EQ(count(drawn, "\r 33554432/41943040 "), 1u);
    EXPECT_EQ(count(drawn, "\r 41943040/41943040 "), 1u);

    // A multiple of the block size ends with one more read of nothing, drawn once more.
    folder.write("exact.bin", bytes.substr(0, 32u << 20));
    std::ostringstream exact;
    EXPECT_EQ(digest_file(kest::string((folder / "exact.bin").string()), exact).md5,
              openssl_md5(bytes.substr(0, 32u << 20)));
    EXPECT_EQ(count(exact.str(), "\r 33554432/33554432 "), 2u);
}

TEST(DigestFile, MissingEmptyAndUnreadableFiles) {
    temp_folder folder;
    std::ostringstream missing;
    const file_digest none = digest_file(kest::string((folder / "nope.mp4").string()), missing);
    EXPECT_EQ(none.size, 0u);
    EXPECT_EQ(none.md5, "");
    EXPECT_EQ(missing.str(), "");

    folder.write("empty.mp4", "");
    std::ostringstream empty;
    const file_digest nothing = digest_file(kest::string((folder / "empty.mp4").string()), empty);
    EXPECT_EQ(nothing.size, 0u);
    EXPECT_EQ(nothing.md5, openssl_md5(""));
    EXPECT_EQ(empty.str(), erase_without_console); // no progress line

    // A directory opens but every read fails: no digest of part of a "file".
    std::ostringstream directory;
    const file_digest failed = digest_file(kest::string(folder.path.string()), directory);
    EXPECT_EQ(failed.size, 0u);
    EXPECT_EQ(failed.md5, "");
}
