// The shipped program's service: the production host, the real clock. The loopback test build
// links its own definition instead, so the linker never takes this one there.
#include "app/service_environment.h"

service_environment default_service_environment() {
    return {};
}
