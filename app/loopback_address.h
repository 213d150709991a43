#pragma once
// Which URLs may carry secrets: https anywhere, plain http only to this machine.
#include "kest/string/string.h"

#include <string_view>

// "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool is_loopback_host(std::string_view host);

// The URL as libcurl reads it has a loopback host (any scheme of http and https).
bool is_loopback_url(const kest::string& url);

// https to any host, or http to a loopback host; nothing else.
bool is_secure_or_loopback_url(const kest::string& url);
