// Operations on a video that is already on the service: metadata, information, delete.
#include "app/metadata_rules.h"
#include "app/youtube_api.h"
#include "app/youtube_exception.h"
#include "kest/json/json_value.h"
#include "kest/json/json_writer.h"

#include <iostream>
#include <string>

namespace {

// Content type of the JSON body sent by update_metadata.
constexpr const char* json_content_type = "application/json; charset=utf-8";

} // namespace

void youtube_api::update_metadata(const kest::string& video_id, const kest::string& title,
                                  const kest::string& description, int category,
                                  const kest::string& tags, const permissions* perms) {
    // The status part is named only when perms is given, which matches the status object added
    // below.
    const kest::string target = url(perms != nullptr ? "/youtube/v3/videos?part=id,snippet,status"
                                                     : "/youtube/v3/videos?part=id,snippet");
    kest::json_array tag_list;
    // Each piece returned by split_tags becomes one JSON string in the tags array.
    for (const kest::string& tag : split_tags(tags))
        tag_list.push_back(kest::json_value::make_string(tag));
    kest::json_object snippet;
    // categoryId is sent as a decimal string, for example 22 becomes "22".
    snippet.emplace("categoryId",
                    kest::json_value::make_string(kest::string(std::to_string(category))));
    snippet.emplace("description", kest::json_value::make_string(description));
    snippet.emplace("tags", kest::json_value::make_array(std::move(tag_list)));
    snippet.emplace("title", kest::json_value::make_string(title));
    kest::json_object resource;
    resource.emplace("id", kest::json_value::make_string(video_id));
    resource.emplace("snippet", kest::json_value::make_object(std::move(snippet)));
    if (perms != nullptr) {
        kest::json_object status;
        status.emplace("embeddable", kest::json_value::make_boolean(perms->embed));
        // privacy_names.at throws std::out_of_range when perms->access lies outside the table.
        status.emplace("privacyStatus", kest::json_value::make_string(privacy_names.at(
                                            static_cast<std::size_t>(perms->access))));
        resource.emplace("status", kest::json_value::make_object(std::move(status)));
    }
    const kest::string body = kest::json_object_to_string(resource);
    // Copies headers on every call, so the retry after a reauthentication carries the new token.
    const auto send = [&] {
        kest::net::http::headers request = headers;
        request.set("Content-Type", json_content_type);
        return http.put(target, body, request);
    };
    kest::string reply = send();
    if (reauthenticate_if_needed())
        reply = send();
    const int status = http.response_code();
    if (status != 200)
        throw youtube_exception(
            youtube_failure::metadata_update, status,
            kest::string::concat("Video Metadata Update failed, ", status, ": ", reply));
}

void youtube_api::video_info(const kest::string& video_id) {
    const kest::string target =
        kest::string::concat(url("/youtube/v3/videos?part=snippet,statistics,status&id="),
                             video_id.url_encode(kest::string()));
    // The shared headers are passed directly. Login replaces their Authorization entry, so the
    // retry uses the new token.
    kest::string reply = http.get(target, headers);
    if (reauthenticate_if_needed())
        reply = http.get(target, headers);
    const int status = http.response_code();
    if (status != 200)
        throw youtube_exception(
            youtube_failure::video_info, status,
            kest::string::concat("Video Information failed, ", status, ": ", reply));
    // The raw JSON reply is printed without parsing.
    std::cout << reply << std::endl;
}

void youtube_api::video_delete(const kest::string& video_id) {
    const kest::string target =
        kest::string::concat(url("/youtube/v3/videos?id="), video_id.url_encode(kest::string()));
    kest::string reply = http.del(target, headers);
    if (reauthenticate_if_needed())
        reply = http.del(target, headers);
    const int status = http.response_code();
    // A video that is already gone counts as deleted.
    if (status == 200 || status == 204 || status == 404 || status == 410)
        return;
    throw youtube_exception(youtube_failure::video_delete, status,
                            kest::string::concat("Video Delete failed, ", status, ": ", reply));
}
