/*
 * Builds the client from a JSON credentials text and keeps it logged in. The constructor checks
 * the refresh-token credentials, configures the HTTP client and calls login. Login trades the
 * refresh token at token_uri for an access token and stores it as the Authorization entry of the
 * shared headers member, which every later request copies. Callers run reauthenticate_if_needed
 * right after a request, and it logs in again when that request got 401 and the last login is
 * older than relogin_after_seconds. The url helper prefixes the environment's api_root, and now
 * reads the environment's clock when one is set.
 */
#include "app/youtube_api.h"

#include "app/loopback_address.h"
#include "app/youtube_exception.h"
#include "kest/json/json_parser.h"
#include "kest/json/json_value.h"
#include "kest/net/http/form.h"
#include "platform/clock.h"

#include <iostream>

namespace {

// Seconds after a login during which a 401 does not trigger another login. With a login at time
// 1000, a 401 at 1900 returns false and a 401 at 1901 logs in.
constexpr std::int64_t relogin_after_seconds = 900;

// The string member of a JSON object, or null when absent or of another type.
const kest::string* string_member(const kest::json_value& object, const char* key) {
    const kest::json_value* member = object.find(key);
    return member != nullptr && member->is_string() ? &member->as_string() : nullptr;
}

// The returned reference points into object and is valid only while that JSON value lives. An
// absent or non-string member throws a credentials failure carrying message.
const kest::string& required_credential(const kest::json_value& object, const char* key,
                                        const char* message) {
    const kest::string* value = string_member(object, key);
    if (value == nullptr)
        throw youtube_exception(youtube_failure::credentials, message);
    return *value;
}

} // namespace

// Throws youtube_exception of kind credentials before any network use when the text is not a JSON
// object or lacks a field. Login runs last, so a constructed object always holds an Authorization
// header from a successful login.
youtube_api::youtube_api(const kest::string& credentials, int ip_version, bool debug,
                         std::int64_t upload_limit, service_environment environment)
    : http(kest::string(), kest::string(), true, true, false, false),
      environment_(std::move(environment)) {
    const kest::json_value value = kest::json_parse(credentials);
    if (!value.is_object())
        throw youtube_exception(youtube_failure::credentials,
                                "Could not find credentials within JSON");
    const kest::string& grant_type =
        required_credential(value, "grant_type", "Credentials missing \"grant_type\"");
    // Only the refresh_token grant is accepted, because login sends exactly that grant.
    if (grant_type != "refresh_token")
        throw youtube_exception(youtube_failure::credentials,
                                "Credentials \"grant_type\" is unrecognized");
    token_uri = required_credential(value, "token_uri", "Credentials missing \"token_uri\"");
    client_id = required_credential(value, "client_id", "Credentials missing \"client_id\"");
    client_secret =
        required_credential(value, "client_secret", "Credentials missing \"client_secret\"");
    refresh_token =
        required_credential(value, "refresh_token", "Credentials missing \"refresh_token\"");
    // The client secret and the refresh token never travel in clear text.
    if (!is_secure_or_loopback_url(token_uri))
        throw youtube_exception(youtube_failure::credentials,
                                "Credentials \"token_uri\" must be an https URL");

    headers.set("User-Agent", "Dovik Ferrowind/2.1 (gzip)");
    // ip_version is cast straight to the client's ip_mode, so callers must pass a value of that
    // enumeration.
    http.set_ip_resolve(static_cast<kest::net::http::ip_mode>(ip_version));
    http.set_verbose(debug);
    // upload_limit caps the send speed of every request made through http, including the data PUTs
    // of uploads.
    http.set_max_send_speed(upload_limit);
    login();
}

void youtube_api::login() {
    // The previous Authorization entry is dropped first, so the token request does not carry the
    // old access token.
    headers.erase("Authorization");
    kest::net::http::form form;
    form.set("grant_type", "refresh_token");
    form.set("client_id", client_id);
    form.set("client_secret", client_secret);
    form.set("refresh_token", refresh_token);
    // The grant is sent as a form-encoded query string in the POST body.
    const kest::string body = form.query_string();
    const kest::string reply = http.post(token_uri, body, headers);
    const int status = http.response_code();
    // Any status other than 200 is a login failure that carries that status and the reply text.
    if (status != 200)
        throw youtube_exception(youtube_failure::login, status,
                                kest::string::concat("Login failed, ", status, ": ", reply));
    const kest::json_value value = kest::json_parse(reply);
    if (!value.is_object())
        throw youtube_exception(youtube_failure::login, "Could not parse access token");
    // A parsed reply that lacks token_type or access_token is reported with kind credentials, not
    // login.
    const kest::string* token_type = string_member(value, "token_type");
    if (token_type == nullptr)
        throw youtube_exception(youtube_failure::credentials,
                                "Could not find for authentication a \"token_type\"");
    const kest::string* access_token = string_member(value, "access_token");
    if (access_token == nullptr)
        throw youtube_exception(youtube_failure::credentials,
                                "Could not find for authentication an \"access_token\"");
    // The header value joins token_type and access_token with a space, for example "Bearer abc"
    // for token_type "Bearer" and access_token "abc".
    headers.set("Authorization", kest::string::concat(*token_type, " ", *access_token));
    // last_login is stamped only after full success, and it gates the next reauthentication.
    last_login = now();
}

bool youtube_api::reauthenticate_if_needed() {
    // This judges the status of whatever request ran last on http, so it must be called directly
    // after the request it checks.
    if (http.response_code() != 401)
        return false;
    // Within relogin_after_seconds of the last login the 401 is left to the caller, so a rejected
    // fresh token does not lead to one login after another.
    if (now() <= last_login + relogin_after_seconds)
        return false;
    if (http.verbose())
        std::cout << "\nReauthenticating..." << std::endl;
    // A login failure propagates as youtube_exception. On success the caller repeats its request
    // once.
    login();
    return true;
}

kest::string youtube_api::url(const char* path) const {
    // api_root is prefixed verbatim, so every path passed here starts with a slash.
    return kest::string::concat(environment_.api_root, path);
}

std::int64_t youtube_api::now() const {
    // An empty clock function falls back to the platform's current time in seconds.
    return environment_.clock ? environment_.clock() : kest::platform::_time64(nullptr);
}
