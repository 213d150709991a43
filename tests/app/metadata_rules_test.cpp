// The metadata limits, the category table and the content types.
#include "app/metadata_rules.h"

#include <gtest/gtest.h>
#include <string>

// Lengths are counted in bytes, not characters. 40 copies of the two-byte sequence make 80 bytes
// and pass; 51 copies make 102 bytes and fail the 100-byte limit. Either angle bracket anywhere
// refuses the text, and an empty title is accepted.
TEST(MetadataRules, TitleAndDescriptionLimitsCountBytesAndRefuseAngleBrackets) {
    EXPECT_TRUE(valid_title(kest::string(100, 'a')));
    EXPECT_FALSE(valid_title(kest::string(101, 'a')));
    std::string two_byte;
    for (int i = 0; i < 40; ++i)
        two_byte += "\xc3\xa9";
    EXPECT_TRUE(valid_title(kest::string(two_byte)));
    std::string fifty_one;
    for (int i = 0; i < 51; ++i)
        fifty_one += "\xc3\xa9";
    EXPECT_FALSE(valid_title(kest::string(fifty_one)));
    EXPECT_FALSE(valid_title(kest::string("a<b")));
    EXPECT_FALSE(valid_title(kest::string("a>b")));
    EXPECT_TRUE(valid_title(kest::string("")));

    // The description limit is 5000 bytes, and carriage returns and line feeds inside it are
    // allowed.
    EXPECT_TRUE(valid_description(kest::string(5000, 'd')));
    EXPECT_FALSE(valid_description(kest::string(5001, 'd')));
    EXPECT_FALSE(valid_description(kest::string(">")));
    EXPECT_TRUE(valid_description(kest::string("line one\r\nline two")));
}

// Each tag between commas must be 2 to 30 bytes long. Empty runs such as ",,", "," or an empty
// string pass because they hold no tag. A blank counts toward a tag's length, so "c " is two bytes
// and passes.
TEST(MetadataRules, TagsTable) {
    struct {
        std::string tags;
        bool valid;
    } cases[] = {
        {"a,bb", false},
        {"ab,,cd", true},
        {"", true},
        {",", true},
        {",,,", true},
        {std::string(30, 't'), true},
        {std::string(31, 't'), false},
        {"ab, c", true}, // the blank belongs to the tag
        {"ab,c ", true},
        {"ab,c", false},
        {"ab,<cd", false},
        {"music,live,2024", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valid_tags(kest::string(c.tags)), c.valid) << c.tags;

    // The whole text is limited to 500 bytes. The loop appends 11-byte runs until it reaches 506
    // bytes, which fails, while 50 runs of 10 bytes land exactly on 500 and pass.
    std::string long_text;
    while (long_text.size() < 501)
        long_text += "abcdefghij,";
    EXPECT_FALSE(valid_tags(kest::string(long_text)));
    std::string at_limit;
    for (int i = 0; i < 50; ++i)
        at_limit += "abcdefghi,"; // 500 bytes
    EXPECT_EQ(at_limit.size(), 500u);
    EXPECT_TRUE(valid_tags(kest::string(at_limit)));
}

TEST(MetadataRules, TagSplitKeepsBlanksAndDropsEmptyRuns) {
    // Splitting drops the empty pieces at both ends and between the doubled commas. It keeps the
    // order and leaves the leading blank of " ef" in place.
    const auto tags = split_tags(kest::string(",ab,cd,, ef,"));
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0], "ab");
    EXPECT_EQ(tags[1], "cd");
    EXPECT_EQ(tags[2], " ef");
    EXPECT_TRUE(split_tags(kest::string("")).empty());
}

TEST(MetadataRules, CategoryTable) {
    EXPECT_EQ(category_count(), 30u);
    const std::pair<unsigned, const char*> named[] = {
        {1, "Film & Animation"},
        {2, "Autos & Vehicles"},
        {10, "Music"},
        {15, "Pets & Animals"},
        {17, "Sports"},
        {18, "Short Movies"},
        {19, "Travel & Events"},
        {20, "Gaming"},
        {21, "Videoblogging"},
        {22, "People & Blogs"},
        {23, "Comedy"},
        {24, "Entertainment"},
        {25, "News & Politics"},
        {26, "Howto & Style"},
        {27, "Education"},
        {28, "Science & Technology"},
        {29, "Nonprofits & Activism"},
    };
    // Every id from 0 to 39 is checked, even though category_count() reports 30. The 17 listed ids
    // must return their exact names, and every other id a null pointer. The largest unsigned value
    // covers an id far past the table.
    unsigned named_count = 0;
    for (unsigned id = 0; id < 40; ++id) {
        const char* expected = nullptr;
        for (const auto& [named_id, name] : named)
            if (named_id == id)
                expected = name;
        if (expected == nullptr) {
            EXPECT_EQ(category_name(id), nullptr) << id;
        } else {
            ASSERT_NE(category_name(id), nullptr) << id;
            EXPECT_STREQ(category_name(id), expected);
            ++named_count;
        }
    }
    EXPECT_EQ(named_count, 17u);
    EXPECT_EQ(category_name(static_cast<unsigned>(-1)), nullptr);
}

TEST(MetadataRules, PrivacyWordsAndContentTypes) {
    EXPECT_STREQ(privacy_names[0], "public");
    EXPECT_STREQ(privacy_names[1], "unlisted");
    EXPECT_STREQ(privacy_names[2], "private");

    // Matching is case-sensitive and uses the end of the name. A bare "webm" still maps to
    // video/webm, while ".MP4" and ".mov" fall back to application/octet-stream. A dot inside a
    // directory name, or a trailing dot, gives no type either.
    const std::pair<const char*, const char*> cases[] = {
        {"clip.mp4", "video/mp4"},
        {"clip.mkv", "video/x-matroska"},
        {"clip.avi", "video/x-msvideo"},
        {"clip.ogv", "video/ogg"},
        {"clip.ogm", "video/ogg"},
        {"/home/me/clip.webm", "video/webm"},
        {"webm", "video/webm"},
        {"clip.MP4", "application/octet-stream"},
        {"clip.mov", "application/octet-stream"},
        {"old.dir/clip", "application/octet-stream"},
        {"clip.", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_STREQ(mime_type_for(kest::string(name)), type) << name;
}
