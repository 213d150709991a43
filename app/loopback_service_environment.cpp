// The loopback test build's service: its root comes from FERROWIND_SERVICE_ROOT and must be a
// loopback URL, so that this build can never send credentials anywhere else.
#include "app/loopback_address.h"
#include "app/service_environment.h"

#include <cstdlib>
#include <stdexcept>

service_environment default_service_environment() {
    const char* root = std::getenv("FERROWIND_SERVICE_ROOT");
    if (root == nullptr || !is_loopback_url(kest::string(root)))
        throw std::runtime_error(
            "FERROWIND_SERVICE_ROOT must be a loopback URL such as http://127.0.0.1:8080");
    service_environment environment;
    environment.api_root = kest::string(root);
    while (!environment.api_root.empty() && environment.api_root.back() == '/')
        environment.api_root.pop_back();
    return environment;
}
