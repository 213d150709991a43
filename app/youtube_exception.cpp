/*
 * Stores the failing operation and the HTTP status next to the message; the two-argument form
 * records status 0 for failures that have no reply.
 */
#include "app/youtube_exception.h"

youtube_exception::youtube_exception(int kind, int status, const std::string& message)
    : std::runtime_error(message), kind_(kind), status_(status) {}

youtube_exception::youtube_exception(int kind, const std::string& message)
    : youtube_exception(kind, 0, message) {}
