/*
 * Tests saving a cookie jar to a tab-separated text file and loading it back. A fixture gives each
 * test an empty directory of its own. Tests fill a jar with store() and write it with save(), then
 * check the exact bytes or the file mode. They read the file back with load() or the file-taking
 * constructor and compare cookies in iteration order. Failures show up as false returns, and the
 * jar and any existing target are left as they were.
 */
#include "kest/net/http/cookies.h"
#include "test_clock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

using kest::net::http::cookie;
using kest::net::http::cookies;
using kest::net::http::url;

namespace {

// Sets every field that the file layout writes, so a cookie read back from disk can compare equal
// to the stored one.
cookie make(const char* domain, const char* path, const char* name, const char* value,
            std::int64_t expires) {
    cookie c;
    c.set_version(0);
    c.set_expires(expires);
    c.set_secure(false);
    c.set_script_visible(true);
    c.set_domain(kest::istring(domain));
    c.set_path(kest::string(path));
    c.set_name(kest::istring(name));
    c.set_value(kest::string(value));
    return c;
}

std::vector<cookie> all(cookies& jar) {
    std::vector<cookie> out;
    for (auto& c : jar)
        out.push_back(c);
    return out;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CookieFile : public kest_test::CookieClock {
protected:
    void SetUp() override {
        CookieClock::SetUp();
        // The test name keeps tests apart, and remove_all clears files left by an earlier run, so
        // the directory counts below start from zero.
        dir_ = std::filesystem::path(KEST_BINARY_DIR) / "cookie_file_test" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    std::string file(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(CookieFile, WritesTheLayout) {
    cookies jar;
    jar.store(make(".example.com", "/", "sid", "abc", 2000000000));
    cookie hidden = make("www.example.com", "/app", "h", "1", 0);
    hidden.set_script_visible(false);
    hidden.set_secure(true);
    jar.store(hidden);
    cookie rich = make("www.example.com", "/", "r", "2", 2000000000);
    rich.set_version(1);
    rich.set_ports({8080, 80});
    rich.set_comment(kest::string("a note/%"));
    rich.set_comment_url(url("http://example.com/why?x=1"));
    jar.store(rich);
    cookie ported = make("www.example.com", "/", "p", "3", 2000000000);
    ported.set_version(2);
    jar.store(ported);

    ASSERT_TRUE(jar.save(file("all.txt").c_str(), true));
    // Each cookie line holds the domain, TRUE for a dotted domain, the path, the secure flag, the
    // expiry, the name and the value. A cookie that scripts cannot see gets the #HttpOnly_ prefix.
    // Version 1 and 2 cookies are preceded by an extension line with the ports sorted, the comment
    // percent-encoded and quoted, and the comment URL quoted. With no ports the field is 0, and an
    // unset comment URL is "/".
    EXPECT_EQ(read_text(file("all.txt")),
              "#Netscape HTTP cookie File\n\n"
              ".example.com\tTRUE\t/\tFALSE\t2000000000\tsid\tabc\n"
              "#HttpOnly_www.example.com\tFALSE\t/app\tTRUE\t0\th\t1\n"
              "#COOKIE_RFC2109\t80,8080\t\"a%20note%2F%25\"\t\"http://example.com/why?x=1\"\n"
              "www.example.com\tFALSE\t/\tFALSE\t2000000000\tr\t2\n"
              "#COOKIE_RFC2965\t0\t\"\"\t\"/\"\n"
              "www.example.com\tFALSE\t/\tFALSE\t2000000000\tp\t3\n"
              "\n");

    ASSERT_TRUE(jar.save(file("persistent.txt").c_str(), false));
    const std::string persistent = read_text(file("persistent.txt"));
    // With false, h, which was stored with expiry 0, is left out, while sid is written.
    EXPECT_EQ(persistent.find("\th\t"), std::string::npos);
    EXPECT_NE(persistent.find("\tsid\t"), std::string::npos);

    cookies loaded;
    ASSERT_TRUE(loaded.load(file("all.txt").c_str()));
    // Loading yields the same cookies in the same order, extension fields included.
    EXPECT_EQ(all(loaded), all(jar));
    cookies constructed(file("all.txt").c_str());
    EXPECT_EQ(all(constructed), all(jar));
}

// Each save replaces the file: it holds one block, private to the user, and
// a cookie deleted since the last save stays deleted.
TEST_F(CookieFile, SaveReplacesThePreviousFile) {
    cookies jar;
    jar.store(make("example.com", "/", "a", "1", 0));
    jar.store(make("example.com", "/", "b", "2", 0));
    ASSERT_TRUE(jar.save(file("jar.txt").c_str(), true));
    jar.store(make("example.com", "/", "a", "", 0));
    ASSERT_TRUE(jar.save(file("jar.txt").c_str(), true));

    const std::string text = read_text(file("jar.txt"));
    // Only b remains because storing a with an empty value removed it before the second save.
    EXPECT_EQ(text, "#Netscape HTTP cookie File\n\nexample.com\tFALSE\t/\tFALSE\t0\tb\t2\n\n");
    struct stat info {};
    ASSERT_EQ(stat(file("jar.txt").c_str(), &info), 0);
    // Masking keeps only the permission bits, dropping the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    cookies loaded(file("jar.txt").c_str());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.begin()->name(), "b");
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(CookieFile, FailuresAreReported) {
    cookies jar;
    jar.store(make("example.com", "/", "a", "1", 0));
    // A missing parent directory makes save fail; the directory is not created.
    EXPECT_FALSE(jar.save(file("missing/dir/jar.txt").c_str(), true));
    // The target is a directory: the rename fails and the old entry stays.
    std::filesystem::create_directory(file("taken"));
    EXPECT_FALSE(jar.save(file("taken").c_str(), true));
    EXPECT_TRUE(std::filesystem::is_directory(file("taken")));
    // The count of one shows that the failed saves left no stray file beside the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);

    EXPECT_FALSE(jar.load(file("absent.txt").c_str()));
    // A failed load keeps the cookie the jar already held.
    EXPECT_EQ(jar.size(), 1u);
    cookies empty(file("absent.txt").c_str());
    // The constructor reports nothing; a file that cannot be read just yields an empty jar.
    EXPECT_TRUE(empty.empty());
}

// A file of two appended saves with CRLF, comments, empty fields and a last
// line without a line feed.
TEST_F(CookieFile, LegacyAppendedFileLoads) {
    cookies jar;
    ASSERT_TRUE(jar.load(KEST_SOURCE_DIR "/tests/net/http/data/legacy_cookies.txt"));
    const std::vector<cookie> loaded = all(jar);
    // The asserted fields show sid with version 2 but no ports, an empty comment and comment URL
    // "/", and hid with version 0 and not visible to scripts.
    ASSERT_EQ(loaded.size(), 5u);

    const cookie& sid = loaded[0];
    EXPECT_EQ(sid.domain(), ".example.com");
    EXPECT_EQ(sid.value(), "new");
    EXPECT_EQ(sid.expires(), 2000000001);
    EXPECT_EQ(sid.version(), 2);
    EXPECT_TRUE(sid.ports().empty());
    EXPECT_EQ(sid.comment(), "");
    EXPECT_EQ(sid.comment_url().str(), "/");

    EXPECT_EQ(loaded[1].name(), "sess");
    EXPECT_EQ(loaded[1].path(), "/p");
    EXPECT_TRUE(loaded[1].secure());
    EXPECT_EQ(loaded[1].expires(), 0);

    EXPECT_EQ(loaded[2].name(), "hid");
    EXPECT_EQ(loaded[2].domain(), "www.example.com");
    EXPECT_FALSE(loaded[2].script_visible());
    EXPECT_EQ(loaded[2].version(), 0);

    EXPECT_EQ(loaded[3].name(), "after");
    EXPECT_TRUE(loaded[3].ports().empty());
    EXPECT_EQ(loaded[4].name(), "tail");
    EXPECT_EQ(loaded[4].value(), "x");
}

TEST_F(CookieFile, ExtensionFieldsReadBack) {
    {
        // The inner scope closes the stream so the file is complete before load reads it.
        std::ofstream out(file("ext.txt"), std::ios::binary);
        out << "#COOKIE_RFC2109\t80,,0,8080\t\"a%20b\"\t\"https://x.example.com/c\"\n"
            << "x.example.com\tFALSE\t/\tFALSE\t0\tone\t1\n"
            << "#COOKIE_RFC2109\t0\t\"\"\n"
            << "x.example.com\tFALSE\t/\tFALSE\t0\ttwo\t2\n";
    }
    cookies jar;
    ASSERT_TRUE(jar.load(file("ext.txt").c_str()));
    const auto loaded = all(jar);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].version(), 1);
    // The empty entry between the commas adds nothing, so the ports come back as the set {0, 80,
    // 8080}.
    EXPECT_EQ(loaded[0].ports(), (cookie::port_set{0, 80, 8080}));
    // The quoted comment is percent-decoded, so %20 becomes a space.
    EXPECT_EQ(loaded[0].comment(), "a b");
    EXPECT_EQ(loaded[0].comment_url().str(), "https://x.example.com/c");
    // Fewer than four fields: the extension line is ignored.
    EXPECT_EQ(loaded[1].version(), 0);
}

} // namespace
