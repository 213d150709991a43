#include "platform/strnicmp.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using kest::platform::_strnicmp;

int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Strnicmp, FoldsAsciiLettersOnly) {
    EXPECT_EQ(_strnicmp("Content-Length", "content-LENGTH", 14), 0);
    EXPECT_EQ(_strnicmp("abc", "ABD", 2), 0);
    EXPECT_LT(_strnicmp("abc", "ABD", 3), 0);
    // Bytes from 128 up are not letters and compare unsigned.
    EXPECT_NE(_strnicmp("\xC9", "\xE9", 1), 0);
    EXPECT_GT(_strnicmp("\xE9", "z", 1), 0);
    // Folding is to lower case: 'Z' sorts after '[' as 'z' does (strcmp says before).
    EXPECT_GT(_strnicmp("Z", "[", 1), 0);
    EXPECT_GT(_strnicmp("z", "[", 1), 0);
    EXPECT_EQ(_strnicmp("anything", "else", 0), 0);
}

TEST(Strnicmp, AgreesWithStrncasecmpAndStopsAtSharedNul) {
    const char* samples[] = {"", "a", "A", "ab", "aB", "b", "@", "`", "\x80", "\xFF", "Zz["};
    for (const char* a : samples) {
        for (const char* b : samples) {
            EXPECT_EQ(sign(_strnicmp(a, b, 4)), sign(strncasecmp(a, b, 4))) << a << " / " << b;
        }
    }
    EXPECT_EQ(_strnicmp("a\0b", "A\0c", 3), 0);
    EXPECT_EQ(_strnicmp("a", "a\0", 2), 0);
    EXPECT_LT(_strnicmp("a", "ab", 2), 0);
}

} // namespace
