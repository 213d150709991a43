// The video service client in-process against the loopback stand-in.
#include "app/resume_offset.h"
#include "app/youtube_api.h"
#include "app/youtube_exception.h"
#include "kest/json/json_parser.h"
#include "kest/net/http/exception.h"
#include "standin_process.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class youtube_api_test : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so concurrent processes and tests
    // never share files; remove_all first clears anything left by an earlier run with the same
    // pid. The 300000-byte video is the size every Content-Range assertion below expects, for
    // example "bytes 100000-299999/300000".
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 ("youtube_api_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        video = (folder / "clip.mp4").string();
        write_random_file(video, 300000);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The clock lambda reads `now` when it is called, so a test moves the client's time by
    // assigning `now` between calls. pause never sleeps: it appends the requested seconds to
    // `pauses`, so backoff sequences are checked without waiting. Both lambdas capture `this`, so
    // the returned values must not outlive the fixture.
    service_environment environment() {
        service_environment values;
        values.api_root = standin.root();
        values.clock = [this] { return now; };
        values.pause = [this](unsigned seconds) { pauses.push_back(seconds); };
        return values;
    }

    // An empty credentials string selects the standin's own valid credentials; tests pass an
    // altered JSON dump to probe validation. Construction already requests a token, which is why
    // token_reply_failures sees connect() itself throw.
    std::unique_ptr<youtube_api> connect(bool debug = false, const std::string& credentials = "") {
        return std::make_unique<youtube_api>(
            kest::string(credentials.empty() ? standin.credentials() : credentials), 0, debug, -1,
            environment());
    }

    // The MD5 recorded for the session at `index` is compared with reference_md5 of the local file
    // to show that resumed uploads reassemble the exact bytes.
    std::string session_md5(std::size_t index = 0) {
        return standin.state()["sessions"][index]["md5"].get<std::string>();
    }

    static std::string header(const json& record, const std::string& name) {
        for (const auto& pair : record["headers"])
            if (pair[0] == name)
                return pair[1];
        return "<none>";
    }

    standin_process standin;
    // Logins happen at 1000; the late-401 test then moves this to 1900 or 1901 to land on each
    // side of the point where the client logs in again.
    std::int64_t now = 1000;
    // Filled only by the pause lambda, in call order; tests clear it before checking a new
    // sequence.
    std::vector<unsigned> pauses;
    fs::path folder;
    std::string video;
};

// Runs f and returns the youtube_exception it throws (kind and status), or nothing.
std::optional<youtube_exception> failure_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const youtube_exception& error) {
        return error;
    }
    // Any other exception type propagates to the caller, which is why parse and transport errors
    // are checked with EXPECT_THROW instead.
    return std::nullopt;
}

// The Range value may carry a "bytes=" prefix and a "0-" start or be a bare end number; the offset
// is that end plus one. For size 300000, "bytes=0-299998" leaves one byte to send at offset
// 299999, while an end of 299999 or more means nothing is left (nullopt). An end whose plus-one
// wraps, or that does not fit in 64 bits, also yields nullopt.
TEST(resume_offset, from_range_values) {
    struct offset_case {
        const char* range;
        std::uint64_t size;
        std::optional<std::uint64_t> offset;
    };
    const std::vector<offset_case> cases = {
        {"bytes=0-999", 300000, 1000},
        {"0-999", 300000, 1000},
        {"999", 300000, 1000},
        {"bytes=0-1048575", 2000000, 1048576},
        {"bytes=0-299998", 300000, 299999},
        {"bytes=0-299999", 300000, std::nullopt},               // the whole file is held
        {"bytes=0-5000000", 300000, std::nullopt},              // more than the file
        {"bytes=0-18446744073709551615", 300000, std::nullopt}, // the offset would wrap
        {"bytes=0-99999999999999999999", 300000, std::nullopt}, // does not fit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resume_offset(c.range, c.size), c.offset) << c.range;
    }
}

// Every request site is checked on both sides of the re-login point. At 900 s after login the
// client keeps its token and reports the 401 as that site's failure kind, sending one request and
// taking no new token. At 901 s it logs in once more, taking one new token, and repeats the
// request. The repeat succeeds, so two requests are sent and there is no error.
TEST_F(youtube_api_test, late_401_logs_in_again_once_at_every_request_site) {
    struct site {
        const char* name;
        const char* kind;
        int failure;
        std::function<void(youtube_api&, const std::string& video_id)> run;
    };
    const std::string caption = (folder / "en.srt").string();
    std::ofstream(caption) << "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
    std::string session;
    const std::vector<site> sites = {
        {"video session", "create_video", youtube_failure::video_create,
         [&](youtube_api& api, const std::string&) { api.create_upload(kest::string(video)); }},
        {"video status query", "status_query", youtube_failure::video_upload,
         [&](youtube_api& api, const std::string&) {
             // Both upload sites call upload, which sends a status query before any data PUT; the
             // rule's kind decides which of the two requests receives the 401.
             api.upload(kest::string(video), kest::string(session), {});
         }},
        {"video data", "data", youtube_failure::video_upload,
         [&](youtube_api& api, const std::string&) {
             api.upload(kest::string(video), kest::string(session), {});
         }},
        {"caption session", "create_caption", youtube_failure::caption_create,
         [&](youtube_api& api, const std::string& id) {
             api.upload_caption(kest::string(id), "English", kest::string(caption), "en", {});
         }},
        {"metadata", "metadata", youtube_failure::metadata_update,
         [&](youtube_api& api, const std::string& id) {
             // Category 22 and tags "ab", with no permissions, so the request has no status part.
             api.update_metadata(kest::string(id), "T", "D", 22, "ab", nullptr);
         }},
        {"information", "info", youtube_failure::video_info,
         [&](youtube_api& api, const std::string& id) { api.video_info(kest::string(id)); }},
        {"delete", "delete", youtube_failure::video_delete,
         [&](youtube_api& api, const std::string& id) { api.video_delete(kest::string(id)); }},
    };
    for (const site& s : sites) {
        // 900 and 901 seconds bracket the point at which the client treats its login as too old.
        for (const std::int64_t late : {900, 901}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(late) + " s");
            now = 1000;
            auto api = connect();
            session = api->create_upload(kest::string(video));
            // Gives the caption, metadata, information and delete sites an existing video; the two
            // upload sites ignore it.
            const std::string id = standin.seed_video();
            // The 901 case sees no error after two requests, which shows that this rule answers
            // only the first matching request.
            standin.rules(json::array(
                {{{"kind", s.kind}, {"reply", {{"status", 401}, {"body", "expired"}}}}}));
            // Both counts are taken after session creation and seeding, so only the calls made by
            // the site under test are measured.
            const std::size_t tokens = standin.state()["tokens"].size();
            const std::size_t before = standin.requests_of(s.kind).size();
            now = 1000 + late;
            ::testing::internal::CaptureStdout();
            const auto error = failure_of([&] { s.run(*api, id); });
            const std::string out = ::testing::internal::GetCapturedStdout();
            // Debug is off here, so a re-login prints no notice; the debug test checks the
            // opposite.
            EXPECT_EQ(out.find("Reauthenticating"), std::string::npos);
            if (late == 900) {
                ASSERT_TRUE(error.has_value());
                EXPECT_EQ(error->status(), 401);
                EXPECT_EQ(error->kind(), s.failure);
                EXPECT_EQ(standin.state()["tokens"].size(), tokens);
                EXPECT_EQ(standin.requests_of(s.kind).size(), before + 1);
            } else {
                EXPECT_FALSE(error.has_value()) << error->what();
                EXPECT_EQ(standin.state()["tokens"].size(), tokens + 1);
                EXPECT_EQ(standin.requests_of(s.kind).size(), before + 2);
                // The re-login happens at the clock's current value, 1000 + 901.
                EXPECT_EQ(api->last_login_time(), 1901);
            }
            // Cleared so the next round's create_upload and seeding are not answered by this rule.
            standin.rules(json::array());
        }
    }
}

// With debug on, a re-login prints its notice to stdout and the trace written to stderr shows an
// Authorization header. Yet neither stream contains the client secret, the refresh token or any
// token the standin issued. Setting now to 1901 puts the info call 901 s after the login at 1000,
// past the re-login point.
TEST_F(youtube_api_test, debug_mode_prints_the_notice_and_no_secret) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto api = connect(true);
    const std::string id = standin.seed_video();
    standin.rules(json::array({{{"kind", "info"}, {"reply", {{"status", 401}}}}}));
    now = 1901;
    api->video_info(kest::string(id));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("\nReauthenticating...\n"), std::string::npos) << out;
    EXPECT_NE(err.find("Authorization"), std::string::npos) << "the trace was on";
    std::vector<std::string> secrets = {standin_process::client_secret,
                                        standin_process::refresh_token};
    // Read after the call, so the list also holds the token issued by the re-login.
    const json tokens = standin.state()["tokens"];
    for (const auto& token : tokens)
        secrets.push_back(token);
    for (const std::string& secret : secrets) {
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
    }
}

// Each case alters one member of otherwise valid credentials. The constructor must throw a
// credentials failure with status 0 and the exact message, and must not send any request. A member
// of the wrong type is reported as missing. grant_type is compared with its case intact. token_uri
// must use https.
TEST_F(youtube_api_test, credentials_are_checked_before_any_request) {
    const json good = json::parse(standin.credentials());
    struct credential_case {
        std::function<void(json&)> change;
        const char* message;
    };
    const std::vector<credential_case> cases = {
        {[](json& c) { c = json::array(); }, "Could not find credentials within JSON"},
        {[](json& c) { c.erase("grant_type"); }, "Credentials missing \"grant_type\""},
        {[](json& c) { c["grant_type"] = 5; }, "Credentials missing \"grant_type\""},
        {[](json& c) { c["grant_type"] = "Refresh_Token"; },
         "Credentials \"grant_type\" is unrecognized"},
        {[](json& c) { c.erase("token_uri"); }, "Credentials missing \"token_uri\""},
        {[](json& c) { c["client_id"] = nullptr; }, "Credentials missing \"client_id\""},
        {[](json& c) { c["client_secret"] = nullptr; }, "Credentials missing \"client_secret\""},
        {[](json& c) { c["refresh_token"] = 7; }, "Credentials missing \"refresh_token\""},
        {[](json& c) { c["token_uri"] = "http://example.com/token"; },
         "Credentials \"token_uri\" must be an https URL"},
    };
    for (const auto& c : cases) {
        json credentials = good;
        c.change(credentials);
        SCOPED_TRACE(credentials.dump());
        const auto error = failure_of([&] { connect(false, credentials.dump()); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), youtube_failure::credentials);
        EXPECT_EQ(error->status(), 0);
        EXPECT_STREQ(error->what(), c.message);
    }
    // Truncated JSON fails inside the JSON parser with its own exception type, before credential
    // checks run.
    EXPECT_THROW(connect(false, "{\"grant_type\":"), kest::json_parse_error);
    // Covers every case above: validation failures never reach the network, not even the token
    // request.
    EXPECT_TRUE(standin.requests().empty());

    // Extra members and their order change nothing.
    json reordered = json::parse(std::string("{\"zz\":1,\"refresh_token\":\"") +
                                 standin_process::refresh_token + "\"}");
    for (const auto& [key, value] : good.items())
        reordered[key] = value;
    EXPECT_NO_THROW(connect(false, reordered.dump()));
}

// The constructor's token request is answered with scripted replies. A non-200 status is a login
// failure carrying that status and body. An empty or non-object 200 body is a login failure with
// status 0. A missing token_type, or an access_token that is not a string, is a credentials
// failure.
TEST_F(youtube_api_test, token_reply_failures) {
    struct reply_case {
        int status;
        const char* body;
        int kind;
        int reported_status;
        const char* message;
    };
    const std::vector<reply_case> cases = {
        {400, "bad grant", youtube_failure::login, 400, "Login failed, 400: bad grant"},
        {200, "", youtube_failure::login, 0, "Could not parse access token"},
        {200, "[]", youtube_failure::login, 0, "Could not parse access token"},
        {200, "{\"access_token\":\"a\"}", youtube_failure::credentials, 0,
         "Could not find for authentication a \"token_type\""},
        {200, "{\"token_type\":\"Bearer\",\"access_token\":5}", youtube_failure::credentials, 0,
         "Could not find for authentication an \"access_token\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        standin.rules(json::array(
            {{{"kind", "token"}, {"reply", {{"status", c.status}, {"body", c.body}}}}}));
        const auto error = failure_of([&] { connect(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->status(), c.reported_status);
        EXPECT_STREQ(error->what(), c.message);
    }
    // Text that is not JSON at all escapes as a parser exception instead of "Could not parse
    // access token".
    standin.rules(
        json::array({{{"kind", "token"}, {"reply", {{"status", 200}, {"body", "not json"}}}}}));
    EXPECT_THROW(connect(), kest::json_parse_error);

    // The stand-in itself refuses a wrong secret.
    json wrong = json::parse(standin.credentials());
    wrong["client_secret"] = "wrong";
    // With no rules, the standin checks the secret itself and answers 401, which is what the error
    // reports.
    standin.rules(json::array());
    const auto refused = failure_of([&] { connect(false, wrong.dump()); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status(), 401);

    // The token form: keys in byte order, and the Authorization that follows from the reply.
    standin.rules(json::array(
        {{{"kind", "token"},
          {"reply",
           {{"status", 200},
            {"body", "{\"access_token\":\"abc\",\"other\":1,\"token_type\":\"Bearer\"}"}}}}}));
    auto api = connect();
    // The request still reaches the standin and is recorded, so its headers can be checked below.
    EXPECT_THROW(api->video_info("x"), youtube_exception); // abc is no live token
    const json records = standin.requests();
    const json token = standin.requests_of("token").back();
    // The form body is URL-encoded with its keys in byte order: client_id, client_secret,
    // grant_type, refresh_token.
    EXPECT_EQ(token["body"],
              std::string("client_id=standin-client.apps.example&client_secret=") +
                  standin_process::client_secret +
                  "&grant_type=refresh_token&refresh_token=" + standin_process::refresh_token);
    EXPECT_EQ(header(records.back(), "Authorization"), "Bearer abc");
    // The client sends a fixed User-Agent string on API requests.
    EXPECT_EQ(header(records.back(), "User-Agent"), "Dovik Ferrowind/2.1 (gzip)");
}

// The standin drops the first data PUT after 100000 bytes. The client then queries the status,
// reads the Range in the configured style (with or without "bytes="), and resumes at 100000 inside
// the same upload call. Because that attempt advanced the position, no pause is taken. Expected
// traffic is two status queries and two data PUTs.
TEST_F(youtube_api_test, upload_resumes_from_the_services_range_in_the_same_run) {
    for (const char* style : {"bytes", "plain"}) {
        SCOPED_TRACE(style);
        // The reset clears the previous style's requests and sessions, so the exact counts of 2
        // hold in each round.
        standin.control("reset", "POST", "");
        standin.config({{"range_style", style}});
        auto api = connect();
        const kest::string session = api->create_upload(kest::string(video));
        standin.rules(json::array({{{"kind", "data"}, {"drop_after", 100000}}}));
        ::testing::internal::CaptureStdout();
        const kest::string id = api->upload(kest::string(video), session, {});
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Printed progress does not end with a newline, so the failure message starts on its own
        // line.
        EXPECT_EQ(out.front(), '\n') << "the transport failure is printed on a line of its own";
        EXPECT_FALSE(id.empty());
        const json data = standin.requests_of("data");
        ASSERT_EQ(data.size(), 2u);
        // The first PUT carries no Content-Range header and sends the whole file from byte 0.
        EXPECT_EQ(header(data[0], "Content-Range"), "<none>") << "no Range: the whole file from 0";
        EXPECT_EQ(header(data[1], "Content-Range"), "bytes 100000-299999/300000");
        EXPECT_EQ(header(data[1], "Content-Type"), "video/mp4");
        const json queries = standin.requests_of("status_query");
        ASSERT_EQ(queries.size(), 2u);
        EXPECT_EQ(header(queries[0], "Content-Range"), "bytes */300000");
        EXPECT_EQ(session_md5(), reference_md5(video));
        EXPECT_TRUE(pauses.empty()) << "the attempt moved the service's position";
    }
}

// The status query is scripted to claim bytes 0-999, so the data PUT starts at 1000. The standin
// actually holds nothing and answers 400, and that single refused PUT ends the upload.
TEST_F(youtube_api_test, resume_offset_from_range_values) {
    // Both spellings of the Range reply resume at byte 1000.
    for (const char* range : {"bytes=0-999", "0-999"}) {
        SCOPED_TRACE(range);
        standin.control("reset", "POST", "");
        auto api = connect();
        const kest::string session = api->create_upload(kest::string(video));
        standin.rules(
            json::array({{{"kind", "status_query"},
                          {"reply", {{"status", 308}, {"headers", {{"Range", range}}}}}}}));
        const auto error = failure_of([&] { api->upload(kest::string(video), session, {}); });
        ASSERT_TRUE(error.has_value()); // the stand-in holds nothing, so it refuses byte 1000
        const json data = standin.requests_of("data");
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(header(data[0], "Content-Range"), "bytes 1000-299999/300000");
        EXPECT_EQ(error->status(), 400);
    }
}

// data_puts is how many data PUTs each case adds. A data PUT answered with 308 fails instead of
// being retried. A Range that covers the whole file, or whose end overflows, leaves nothing to
// send and fails with the 308 status. A 503 status query fails without sending any data.
TEST_F(youtube_api_test, replies_that_end_an_upload) {
    auto api = connect();
    const kest::string session = api->create_upload(kest::string(video));
    struct end_case {
        json rule;
        int status;
        std::size_t data_puts;
    };
    const std::vector<end_case> cases = {
        // A data PUT answered 308 is a failure, not a new attempt.
        {{{"kind", "data"}, {"reply", {{"status", 308}}}}, 308, 1},
        // A Range that covers the whole file leaves nothing to send.
        {{{"kind", "status_query"},
          {"reply", {{"status", 308}, {"headers", {{"Range", "bytes=0-299999"}}}}}},
         308,
         0},
        {{{"kind", "status_query"},
          {"reply", {{"status", 308}, {"headers", {{"Range", "bytes=0-18446744073709551615"}}}}}},
         308,
         0},
        {{{"kind", "status_query"},
          {"reply", {{"status", 308}, {"headers", {{"Range", "bytes=0-99999999999999999999"}}}}}},
         308,
         0},
        {{{"kind", "status_query"}, {"reply", {{"status", 503}, {"body", "busy"}}}}, 503, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule.dump());
        const std::size_t before = standin.requests_of("data").size();
        standin.rules(json::array({c.rule}));
        const auto error = failure_of([&] { api->upload(kest::string(video), session, {}); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), youtube_failure::video_upload);
        EXPECT_EQ(error->status(), c.status);
        // rfind with position 0 checks only that the message starts with the prefix; the reply
        // body follows it.
        EXPECT_EQ(std::string(error->what())
                      .rfind("Video Upload failed, " + std::to_string(c.status) + ": ", 0),
                  0u);
        EXPECT_EQ(standin.requests_of("data").size(), before + c.data_puts);
    }
    // The service already holds everything: its ID, without sending data.
    const std::size_t before = standin.requests_of("data").size();
    // A 201 status-query reply carrying an id is returned as the upload's result.
    standin.rules(json::array({{{"kind", "status_query"},
                                {"reply", {{"status", 201}, {"body", "{\"id\":\"done123\"}"}}}}}));
    EXPECT_EQ(api->upload(kest::string(video), session, {}), "done123");
    EXPECT_EQ(standin.requests_of("data").size(), before);
    // 200 without an "id", and a reply that is no object.
    standin.rules(json::array(
        {{{"kind", "status_query"}, {"reply", {{"status", 200}, {"body", "{\"id\":5}"}}}}}));
    auto error = failure_of([&] { api->upload(kest::string(video), session, {}); });
    ASSERT_TRUE(error.has_value());
    EXPECT_STREQ(error->what(), "Video Upload failed: Video ID not found.");
    standin.rules(
        json::array({{{"kind", "status_query"}, {"reply", {{"status", 200}, {"body", "[1]"}}}}}));
    error = failure_of([&] { api->upload(kest::string(video), session, {}); });
    ASSERT_TRUE(error.has_value());
    EXPECT_STREQ(error->what(),
                 "Video Upload failed: Could not process video response information");
    // A transport failure of the status query itself ends the upload.
    // (libcurl retries a request once on a reused connection that closes without a reply.)
    standin.rules(json::array({{{"kind", "status_query"}, {"drop_after", 0}, {"times", -1}}}));
    EXPECT_THROW(api->upload(kest::string(video), session, {}), kest::net::http::exception);
}

// Every data PUT is dropped at byte 0, so no attempt moves the position. The client makes
// upload_max_stalled_attempts PUTs and then throws the transport exception. The recorded pauses
// double from 1 s and are capped at 30 s.
TEST_F(youtube_api_test, transport_failures_pause_and_give_up_without_progress) {
    auto api = connect();
    const kest::string session = api->create_upload(kest::string(video));
    standin.rules(json::array({{{"kind", "data"}, {"drop_after", 0}, {"times", -1}}}));
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(api->upload(kest::string(video), session, {}), kest::net::http::exception);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(standin.requests_of("data").size(), upload_max_stalled_attempts);
    EXPECT_EQ(pauses, (std::vector<unsigned>{1, 2, 4, 8, 16, 30, 30}));

    // Attempts that each move the position go on without a pause until the file is in.
    pauses.clear();
    // Each dropped PUT still delivers 30000 more bytes, so every attempt makes progress, no pause
    // is taken, and the stalled-attempt limit is not reached.
    standin.rules(json::array({{{"kind", "data"}, {"drop_after", 30000}, {"times", -1}}}));
    ::testing::internal::CaptureStdout();
    const kest::string id = api->upload(kest::string(video), session, {});
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(session_md5(), reference_md5(video));
}

// A session-creation reply with no Location, or with a Location that is not https (http or ftp),
// fails with the matching create kind and status 0.
TEST_F(youtube_api_test, session_replies_without_a_usable_location) {
    auto api = connect();
    const std::string caption = (folder / "en.srt").string();
    std::ofstream(caption) << "caption";
    const std::string id = standin.seed_video();
    const std::vector<json> rules = {
        {{"kind", "create_video"}, {"omit_location", true}},
        {{"kind", "create_video"}, {"location", "http://example.com/upload/session/x"}},
        {{"kind", "create_caption"}, {"omit_location", true}},
        {{"kind", "create_caption"}, {"location", "ftp://127.0.0.1/x"}},
    };
    for (const json& rule : rules) {
        SCOPED_TRACE(rule.dump());
        standin.rules(json::array({rule}));
        const bool is_video = rule["kind"] == "create_video";
        const auto error = failure_of([&] {
            if (is_video)
                api->create_upload(kest::string(video));
            else
                api->upload_caption(kest::string(id), "English", kest::string(caption), "en", {});
        });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(),
                  is_video ? youtube_failure::video_create : youtube_failure::caption_create);
        EXPECT_EQ(error->status(), 0);
    }
    // A stored session URL that is not https is not contacted.
    const std::size_t before = standin.requests().size();
    const auto error =
        failure_of([&] { api->upload(kest::string(video), "http://example.com/s", {}); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), youtube_failure::video_upload);
    EXPECT_EQ(standin.requests().size(), before);
}

// A caption one byte over caption_size_limit is rejected before any request. One of exactly the
// limit is uploaded, and the progress callback's second argument reaches the full size.
TEST_F(youtube_api_test, caption_upload_and_its_size_limit) {
    auto api = connect();
    const std::string id = standin.seed_video();
    const std::string caption = (folder / "big.srt").string();
    { std::ofstream(caption).put('x'); }
    fs::resize_file(caption, caption_size_limit + 1);
    const std::size_t before = standin.requests().size();
    const auto error = failure_of(
        [&] { api->upload_caption(kest::string(id), "English", kest::string(caption), "en", {}); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), youtube_failure::caption_create);
    EXPECT_STREQ(error->what(), "Captions cannot be larger than one hundred megabytes.");
    EXPECT_EQ(standin.requests().size(), before);

    fs::resize_file(caption, caption_size_limit);
    std::uint64_t last_done = 0;
    api->upload_caption(kest::string(id), "English / UK", kest::string(caption), "en",
                        [&](std::uint64_t, std::uint64_t done) { last_done = done; });
    EXPECT_EQ(last_done, caption_size_limit);
    const json created = standin.requests_of("create_caption").back();
    // The creation body has sorted keys and escapes "/" as "\/", and the declared
    // X-Upload-Content-Length is the file size.
    EXPECT_EQ(created["body"],
              "{\"snippet\":{\"language\":\"en\",\"name\":\"English \\/ UK\",\"videoId\":\"" + id +
                  "\"}}");
    EXPECT_EQ(header(created, "X-Upload-Content-Length"), std::to_string(caption_size_limit));
    const json data = standin.requests_of("data").back();
    EXPECT_EQ(header(data, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(standin.state()["captions"].size(), 1u);
}

TEST_F(youtube_api_test, metadata_information_and_delete) {
    auto api = connect();
    const std::string id = standin.seed_video();
    // This permissions value appears in the request as privacyStatus "unlisted" and embeddable
    // false, and it adds status to the part list.
    const permissions unlisted{1, false};
    // Tags are split at commas with empty entries dropped, so "ab,cd,,ef" gives three tags. The
    // category number is sent as a string, and quotes and "/" in the text are escaped.
    api->update_metadata(kest::string(id), "A \"q\"", "d/e", 22, "ab,cd,,ef", &unlisted);
    json record = standin.requests_of("metadata").back();
    EXPECT_EQ(record["target"], "/youtube/v3/videos?part=id,snippet,status");
    EXPECT_EQ(record["body"],
              "{\"id\":\"" + id +
                  "\",\"snippet\":{\"categoryId\":\"22\",\"description\":\"d\\/e\","
                  "\"tags\":[\"ab\",\"cd\",\"ef\"],\"title\":\"A \\\"q\\\"\"},"
                  "\"status\":{\"embeddable\":false,\"privacyStatus\":\"unlisted\"}}");
    EXPECT_EQ(header(record, "Content-Type"), "application/json; charset=utf-8");
    // With no permissions, the part list is id,snippet and no status object is sent; empty tags
    // become [].
    api->update_metadata(kest::string(id), "T", "", 10, "", nullptr);
    record = standin.requests_of("metadata").back();
    EXPECT_EQ(record["target"], "/youtube/v3/videos?part=id,snippet");
    EXPECT_EQ(record["body"], "{\"id\":\"" + id +
                                  "\",\"snippet\":{\"categoryId\":\"10\",\"description\":\"\","
                                  "\"tags\":[],\"title\":\"T\"}}");
    standin.rules(
        json::array({{{"kind", "metadata"}, {"reply", {{"status", 403}, {"body", "no"}}}}}));
    auto error =
        failure_of([&] { api->update_metadata(kest::string(id), "T", "", 10, "", nullptr); });
    ASSERT_TRUE(error.has_value());
    EXPECT_STREQ(error->what(), "Video Metadata Update failed, 403: no");
    standin.rules(json::array());

    ::testing::internal::CaptureStdout();
    // The information call prints the reply body unchanged, followed by a newline.
    api->video_info(kest::string(id));
    const std::string out = ::testing::internal::GetCapturedStdout();
    record = standin.requests_of("info").back();
    EXPECT_EQ(out, record["reply_body"].get<std::string>() + "\n");
    EXPECT_EQ(record["target"], "/youtube/v3/videos?part=snippet,statistics,status&id=" + id);

    ::testing::internal::CaptureStdout();
    api->video_delete(kest::string(id));
    // The second delete gets 404, which is not an error and prints nothing.
    api->video_delete(kest::string(id)); // already gone: 404 counts as deleted
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(standin.requests_of("delete").back()["status"], 404);
    standin.rules(
        json::array({{{"kind", "delete"}, {"reply", {{"status", 403}, {"body", "forbidden"}}}}}));
    // The id is percent-encoded in the query, with the space becoming %20.
    error = failure_of([&] { api->video_delete("a b"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), youtube_failure::video_delete);
    EXPECT_STREQ(error->what(), "Video Delete failed, 403: forbidden");
    EXPECT_EQ(standin.requests_of("delete").back()["target"], "/youtube/v3/videos?id=a%20b");
}

} // namespace
