/*
 * Joins the scheme, short_link_host and the video ID.
 */
#include "app/short_link.h"

kest::string short_link(const kest::string& video_id) {
    return kest::string::concat("http://", short_link_host, "/", video_id);
}
