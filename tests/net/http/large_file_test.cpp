#include "platform/large_file.h"
#include "platform/stat64.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace platform = kest::platform;

TEST(LargeFile, PositionsAndSizesBeyondFourGiB) {
    const std::string path = ::testing::TempDir() + "/kest_large_" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    const std::int64_t big = (std::int64_t{5} << 30) + 7; // sparse: no disk is used
    ASSERT_EQ(platform::ftruncate64(fileno(f), big), 0);
    ASSERT_EQ(platform::fseeko64(f, 0, SEEK_END), 0);
    EXPECT_EQ(platform::ftello64(f), big);
    platform::_stat64 status;
    ASSERT_EQ(platform::_fstat64(fileno(f), &status), 0);
    EXPECT_EQ(status.st_size, big);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    ASSERT_EQ(platform::fseeko64(f, -7, SEEK_CUR), 0);
    EXPECT_EQ(platform::ftello64(f), big - 7);
    ASSERT_EQ(platform::ftruncate64(fileno(f), 3), 0);
    ASSERT_EQ(platform::_fstat64(fileno(f), &status), 0);
    EXPECT_EQ(status.st_size, 3);
    std::fclose(f);
    std::remove(path.c_str());

    errno = 0;
    EXPECT_EQ(platform::fseeko64(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(platform::ftello64(nullptr), -1);
    EXPECT_EQ(platform::_fstat64(-1, &status), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
