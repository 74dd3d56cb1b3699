#include "backend_options.h"

#include <ostream>
#include <string_view>

namespace quirevo::backend {

namespace {

bool parseNumber(const std::string& text, long long low, long long high, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= low && out <= high;
    } catch (const std::exception&) {
        return false;
    }
}

struct NumberOption {
    std::string_view name;
    long long low;
    long long high;
    std::string_view range; // as the refusal names it
    void (*apply)(BackendOptions& options, long long value);
};

constexpr NumberOption kNumberOptions[] = {
    {"--port", 0, 65535, "0 to 65535", [](BackendOptions& o, long long n) { o.port = static_cast<int>(n); }},
    {"--processing-delay-ms", 0, 3600000, "0 to 3600000",
     [](BackendOptions& o, long long n) { o.config.processingDelay = std::chrono::milliseconds(n); }},
    {"--max-body-bytes", 1024, 1LL << 34, "1024 to 2^34",
     [](BackendOptions& o, long long n) { o.config.maxBodyBytes = static_cast<std::size_t>(n); }},
    {"--max-header-bytes", 1024, 1 << 20, "1024 to 1048576",
     [](BackendOptions& o, long long n) { o.config.maxHeaderBytes = static_cast<std::size_t>(n); }},
    {"--max-connections-per-client", 1, 100000, "1 to 100000",
     [](BackendOptions& o, long long n) { o.config.connections.perAddress = static_cast<std::size_t>(n); }},
    {"--request-timeout-s", 1, 3600, "1 to 3600",
     [](BackendOptions& o, long long n) { o.config.connections.requestTime = std::chrono::seconds(n); }},
    {"--keep-alive-s", 1, 3600, "1 to 3600",
     [](BackendOptions& o, long long n) { o.config.connections.keepAlive = std::chrono::seconds(n); }},
    {"--threads", 1, 4096, "1 to 4096",
     [](BackendOptions& o, long long n) { o.config.connections.threads = static_cast<std::size_t>(n); }},
};

const NumberOption* numberOption(std::string_view name) {
    for (const NumberOption& option : kNumberOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The option `arg` with its value; false after telling `err` why it does not apply.
bool applyOption(BackendOptions& options, const std::string& arg, const std::string& value, std::ostream& err) {
    if (const NumberOption* number = numberOption(arg)) {
        long long parsed = 0;
        if (!parseNumber(value, number->low, number->high, parsed)) {
            err << arg << " must be " << number->range << "\n";
            return false;
        }
        number->apply(options, parsed);
    } else if (arg == "--data-dir") {
        options.config.dataDir = value;
    } else if (arg == "--admin-key") {
        if (value.empty()) {
            err << "--admin-key must not be empty\n";
            return false;
        }
        options.config.adminKey = value;
    } else if (arg == "--admin-key-file") {
        options.adminKeyFile = value;
    } else if (arg == "--seed") {
        if (value != "demo") {
            err << "--seed knows only \"demo\"\n";
            return false;
        }
        options.config.seedDemo = true;
        options.config.seedDemoJobs = true;
    }
    return true;
}

bool takesValue(std::string_view arg) {
    return numberOption(arg) || arg == "--data-dir" || arg == "--admin-key" || arg == "--admin-key-file" ||
           arg == "--seed";
}

} // namespace

void printUsage(std::ostream& out) {
    out << "usage: quirevo_backend --port PORT --data-dir DIR [--admin-key-file FILE | --admin-key KEY]\n"
           "                       [--seed demo] [--processing-delay-ms N] [--quiet] [--max-body-bytes N]\n"
           "                       [--max-header-bytes N] [--max-connections-per-client N]\n"
           "                       [--request-timeout-s N] [--keep-alive-s N] [--threads N]\n"
           "Serves the print service over HTTPS on 127.0.0.1:PORT (0 picks a free port).\n"
           "The admin key may also come from the environment variable "
        << kAdminKeyVariable << ".\n";
}

std::optional<BackendOptions> parseBackendOptions(int argc, char** argv, std::ostream& err) {
    BackendOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--quiet") {
            options.config.requestLog = {};
        } else if (!takesValue(arg)) {
            err << "unknown argument " << arg << "\n";
            printUsage(err);
            return std::nullopt;
        } else if (i + 1 >= argc) {
            err << arg << " needs a value\n";
            return std::nullopt;
        } else if (!applyOption(options, arg, argv[++i], err)) {
            return std::nullopt;
        }
    }
    if (options.port < 0 || options.config.dataDir.empty()) {
        printUsage(err);
        return std::nullopt;
    }
    return options;
}

} // namespace quirevo::backend
