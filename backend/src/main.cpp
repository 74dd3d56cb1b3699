#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>

#include "backend_options.h"
#include "service.h"

namespace {

using quirevo::backend::kAdminKeyVariable;

// One line, its line end dropped; nullopt after telling why not.
std::optional<std::string> readAdminKeyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string key;
    if (!in || !std::getline(in, key)) {
        std::cerr << "cannot read the admin key from " << path << "\n";
        return std::nullopt;
    }
    // The file is read in binary mode and split at the newline, so a file with CRLF line ends
    // leaves the carriage return on the key.
    if (!key.empty() && key.back() == '\r') {
        key.pop_back();
    }
    std::string rest;
    // One line end after the key is fine, because the second getline then meets the end of the
    // file and fails. If it succeeds there is more text, or an extra blank line, and the file is
    // refused.
    if (key.empty() || std::getline(in, rest)) {
        std::cerr << "the admin key file " << path << " must hold the key on one line\n";
        return std::nullopt;
    }
    return key;
}

// The admin key from the command line, its file or the environment; false after telling why not.
bool takeAdminKey(quirevo::backend::BackendOptions& options) {
    auto& key = options.config.adminKey;
    // A key on the command line shows in the process list; a file or the environment does not.
    // The variable is dropped either way, so that converters started later do not inherit it.
    const char* fromEnvironment = std::getenv(kAdminKeyVariable);
    const std::optional<std::string> environmentKey =
        fromEnvironment ? std::optional<std::string>(fromEnvironment) : std::nullopt;
    unsetenv(kAdminKeyVariable);
    if (options.adminKeyFile) {
        if (key) {
            std::cerr << "--admin-key and --admin-key-file: give the admin key once\n";
            return false;
        }
        key = readAdminKeyFile(*options.adminKeyFile);
        return key.has_value();
    }
    if (!key && environmentKey) {
        if (environmentKey->empty()) {
            std::cerr << "the admin key in " << kAdminKeyVariable << " must not be empty\n";
            return false;
        }
        key = environmentKey;
    }
    return true;
}

// Serves until SIGINT or SIGTERM; the process's exit code.
int serve(const quirevo::backend::ServiceConfig& config, int port) {
    // Signals go to one thread that stops the server; every other thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        quirevo::backend::Service service(config);
        const int actualPort = service.bind(port);
        std::atomic<bool> done = false;
        std::thread waiter([&] {
            const timespec tick{0, 200 * 1000 * 1000};
            while (!done) {
                if (sigtimedwait(&signals, nullptr, &tick) > 0) {
                    std::cerr << "stopping" << std::endl;
                    service.stop();
                    return;
                }
            }
        });
        std::cout << "listening on https://127.0.0.1:" << actualPort << std::endl;
        service.run();
        done = true;
        waiter.join();
        service.stop();
    } catch (const std::exception& e) {
        std::cerr << "quirevo_backend: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever the service or the converters it runs write is for its user alone.
    umask(077);
    auto options = quirevo::backend::parseBackendOptions(argc, argv, std::cerr);
    if (!options) {
        return 2;
    }
    if (options->help) {
        quirevo::backend::printUsage(std::cout);
        return 0;
    }
    if (!takeAdminKey(*options)) {
        return 2;
    }
    return serve(options->config, options->port);
}
