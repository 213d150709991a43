// settings.txt lines, their echo, and the permissions text.
#include "app/permissions.h"
#include "app/settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

// Each parser takes one line exactly as read; every row pairs an input with its expected value,
// and the input goes into the failure message so a failing row names itself.
TEST(Settings, LineParsersTable) {
    // Any of ipv4, v4 or 4 in mixed case gives 1 and the same forms of 6 give 2; a leading or
    // trailing space, another digit or extra letters give 0, so the whole line must match.
    const std::pair<const char*, std::int32_t> ip[] = {
        {"ipv4", 1}, {"IPv4", 1}, {"V4", 1}, {"4", 1},  {"ipv6", 2}, {"IPV6", 2}, {"v6", 2},
        {"6", 2},    {"ipv5", 0}, {"", 0},   {" 4", 0}, {"4 ", 0},   {"any", 0},  {"ipv4x", 0}};
    for (const auto& [line, value] : ip)
        EXPECT_EQ(parse_ip_setting(kest::string(line)), value) << line;

    // The listed words give true in any letter case shown; anything else, including yes, 1 and on
    // with a leading space, gives false.
    const std::pair<const char*, bool> debug[] = {
        {"debug", true},  {"TRUE", true},    {"d", true},    {"On", true},
        {"enable", true}, {"ENABLED", true}, {"off", false}, {"", false},
        {" on", false},   {"yes", false},    {"1", false}};
    for (const auto& [line, value] : debug)
        EXPECT_EQ(parse_debug_setting(kest::string(line)), value) << line;

    // An empty line gives -1, which the echo shows as Off, while 0 is a real value; only bare
    // digits count, so a sign, space, point or trailing letter gives -1, and a number past the
    // int64 range clamps to INT64_MAX.
    const std::pair<const char*, std::int64_t> limit[] = {{"", -1},
                                                          {"250000", 250000},
                                                          {"0", 0},
                                                          {" 250000", -1},
                                                          {"-5", -1},
                                                          {"1.5", -1},
                                                          {"+7", -1},
                                                          {"12a", -1},
                                                          {"9223372036854775807", INT64_MAX},
                                                          {"99999999999999999999", INT64_MAX}};
    for (const auto& [line, value] : limit)
        EXPECT_EQ(parse_limit_setting(kest::string(line)), value) << line;
}

// Lines are read by position (IP, debug, limit) and anything after the third is ignored; the
// carriage return must be dropped, since the parsers reject any trailing character.
TEST(Settings, FileWithCrLfLinesAndItsEcho) {
    std::istringstream file("IPV6\r\nON\r\n250000\r\nignored\r\n");
    const settings values = parse_settings(file);
    EXPECT_EQ(values.ip_version, 2);
    EXPECT_TRUE(values.debug);
    EXPECT_EQ(values.upload_limit, 250000);

    std::ostringstream wide;
    // The wide echo right-aligns each label in 15 columns and the narrow one in 5, the length of
    // Debug and Limit; a last argument of false drops the Limit line.
    print_settings(wide, values, echo_width::wide, true);
    EXPECT_EQ(wide.str(), "             IP: v6\n          Debug: On\n          Limit: 250000\n");
    std::ostringstream narrow;
    print_settings(narrow, values, echo_width::narrow, true);
    EXPECT_EQ(narrow.str(), "   IP: v6\nDebug: On\nLimit: 250000\n");
    std::ostringstream no_limit;
    print_settings(no_limit, values, echo_width::wide, false);
    EXPECT_EQ(no_limit.str(), "             IP: v6\n          Debug: On\n");
}

TEST(Settings, PresentButUnrecognisedLinesEchoTheirDefaults) {
    // Lines that are present but unrecognised are still echoed, with their defaults shown as Any,
    // Off and Off.
    std::istringstream file("ipv5\nnope\n-1");
    const settings values = parse_settings(file);
    EXPECT_EQ(values.ip_version, 0);
    EXPECT_FALSE(values.debug);
    EXPECT_EQ(values.upload_limit, -1);
    std::ostringstream echo;
    print_settings(echo, values, echo_width::wide, true);
    EXPECT_EQ(echo.str(), "             IP: Any\n          Debug: Off\n          Limit: Off\n");

    // Blank lines are not echoed at all, so a file whose first two lines are empty echoes only its
    // limit.
    std::istringstream sparse("\n\n1000\n");
    std::ostringstream only_limit;
    print_settings(only_limit, parse_settings(sparse), echo_width::narrow, true);
    EXPECT_EQ(only_limit.str(), "Limit: 1000\n");
}

TEST(Settings, MissingFileGivesDefaultsAndNoEcho) {
    temp_folder folder;
    // Declared after the folder, this is destroyed first, so the working directory is restored
    // before the folder is removed; read_settings looks for settings.txt in the working directory.
    saved_directory keep;
    std::filesystem::current_path(folder.path);
    settings values = read_settings();
    EXPECT_EQ(values.ip_version, 0);
    EXPECT_FALSE(values.debug);
    EXPECT_EQ(values.upload_limit, -1);
    std::ostringstream echo;
    print_settings(echo, values, echo_width::wide, true);
    EXPECT_EQ(echo.str(), "");

    folder.write("settings.txt", "v4\r\ndebug");
    values = read_settings();
    EXPECT_EQ(values.ip_version, 1);
    EXPECT_TRUE(values.debug);
    EXPECT_EQ(values.upload_limit, -1);
}

// Tokens split on colons, empty ones are skipped and letters may be in any case; a later token
// overrides an earlier one, as au:ap gives 0 and ea:ed:ea gives true, and a fresh value starts at
// access 0 with embed on.
TEST(Permissions, ParseTable) {
    struct {
        const char* text;
        std::int32_t access;
        bool embed;
    } cases[] = {
        {"au", 1, true},    {"Au", 1, true},        {"aU:ED", 1, false},
        {"au:ap", 0, true}, {"ar:ed", 2, false},    {"", 0, true},
        {":::", 0, true},   {":au::ed:", 1, false}, {"ea:ed:ea", 0, true},
    };
    for (const auto& c : cases) {
        permissions value;
        parse_permissions(kest::string(c.text), value);
        EXPECT_EQ(value.access, c.access) << c.text;
        EXPECT_EQ(value.embed, c.embed) << c.text;
    }
}

// A token starting with a or e whose second letter is unknown names only that letter; a token of
// the wrong length or with an unknown first letter is quoted whole, as aup and a show.
TEST(Permissions, ErrorsNameTheOffendingTokenOrLetter) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"ax", "Unrecognized permission option for (a)ccess: x"},
        {"aX", "Unrecognized permission option for (a)ccess: X"},
        {"ez", "Unrecognized permission option for (e)mbed: z"},
        {"aup", "Unrecognized permission option: aup"},
        {"a", "Unrecognized permission option: a"},
        {"xu", "Unrecognized permission option: xu"},
    };
    for (const auto& c : cases) {
        permissions value;
        try {
            parse_permissions(kest::string(c.text), value);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Tokens before the bad one have been applied.
    permissions value;
    EXPECT_THROW(parse_permissions(kest::string("au:ed:zz"), value), std::runtime_error);
    EXPECT_EQ(value.access, 1);
    EXPECT_FALSE(value.embed);
}

TEST(Permissions, FormatRoundTrips) {
    EXPECT_EQ(format_permissions(std::nullopt), "");
    EXPECT_EQ(format_permissions(permissions{}), "ap:ea");
    EXPECT_EQ(format_permissions(permissions{1, false}), "au:ed");
    EXPECT_EQ(format_permissions(permissions{2, true}), "ar:ea");
    // Formatting writes access then embed as two-letter tokens, so each canonical text parses and
    // formats back to itself.
    for (const char* text : {"ap:ea", "au:ed", "ar:ea", "ap:ed"}) {
        permissions value;
        parse_permissions(kest::string(text), value);
        EXPECT_EQ(format_permissions(value), text);
    }
}
