#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "service.h"

namespace quirevo::backend {

// Another source of the admin key, read only when the command line names none.
inline constexpr const char* kAdminKeyVariable = "QUIREVO_BACKEND_ADMIN_KEY";

// What the command line asks of the service.
struct BackendOptions {
    ServiceConfig config;
    int port = -1;
    std::optional<std::string> adminKeyFile;
    bool help = false;
};

void printUsage(std::ostream& out);

// Reads the arguments after the program's name; nullopt after telling `err` why not. Reading stops
// at "--help", which needs nothing else.
std::optional<BackendOptions> parseBackendOptions(int argc, char** argv, std::ostream& err);

} // namespace quirevo::backend
