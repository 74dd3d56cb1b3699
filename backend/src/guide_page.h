#pragma once

#include <httplib.h>

namespace quirevo::backend {

// The guide page that the client opens from its login screen and drawer.
class GuidePage final {
public:
    static void registerRoutes(httplib::Server& server);
};

} // namespace quirevo::backend
