/*
 * Starts the backend from the command line: the arguments fill a ServiceConfig, the admin key is
 * settled from argument, file or environment, and the service is bound and run until it ends or a
 * signal arrives. The signal mask is set before the service is built, because threads take it over
 * when they are created. A waiter thread then collects the signals and stops the service while the
 * main thread sits in run(). Exit code 2 stands for bad arguments or key input, 1 for an exception
 * while the service is set up.
 */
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

#include "service.h"

namespace {

constexpr const char* kAdminKeyVariable = "QUIREVO_BACKEND_ADMIN_KEY";

void usage(std::ostream& out) {
    out << "usage: quirevo_backend --port PORT --data-dir DIR [--admin-key-file FILE | --admin-key KEY]\n"
           "                       [--seed demo] [--processing-delay-ms N] [--quiet] [--max-body-bytes N]\n"
           "                       [--max-header-bytes N] [--max-connections-per-client N]\n"
           "                       [--request-timeout-s N] [--keep-alive-s N] [--threads N]\n"
           "Serves the print service over HTTPS on 127.0.0.1:PORT (0 picks a free port).\n"
           "The admin key may also come from the environment variable "
        << kAdminKeyVariable << ".\n";
}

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

// stoll throws when the text has no leading number or the number overflows; both give false.
// Comparing `used` with the length refuses trailing text such as "80x". `out` may already be
// overwritten when the range test fails, so use it only after true.
bool parseNumber(const std::string& text, long long low, long long high, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= low && out <= high;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Whatever the service or the converters it runs write is for its user alone.
    umask(077);
    quirevo::backend::ServiceConfig config;
    // Marks a missing --port; 0 cannot, because it is a valid request for a free port.
    long long port = -1;
    std::optional<std::string> adminKeyFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i past the value so that the loop does not read it as an option. Call it once
        // per option: a second call would swallow the next argument.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        long long number = 0;
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (arg == "--port") {
            if (!parseNumber(value(), 0, 65535, port)) {
                std::cerr << "--port must be 0 to 65535\n";
                return 2;
            }
        } else if (arg == "--data-dir") {
            config.dataDir = value();
        } else if (arg == "--admin-key") {
            config.adminKey = value();
            if (config.adminKey->empty()) {
                std::cerr << "--admin-key must not be empty\n";
                return 2;
            }
        } else if (arg == "--admin-key-file") {
            adminKeyFile = value();
        } else if (arg == "--seed") {
            if (value() != "demo") {
                std::cerr << "--seed knows only \"demo\"\n";
                return 2;
            }
            config.seedDemo = true;
            config.seedDemoJobs = true;
        } else if (arg == "--processing-delay-ms") {
            if (!parseNumber(value(), 0, 3600000, number)) {
                std::cerr << "--processing-delay-ms must be 0 to 3600000\n";
                return 2;
            }
            config.processingDelay = std::chrono::milliseconds(number);
        } else if (arg == "--max-body-bytes") {
            // The limit needs 1LL, because 2^34 does not fit a 32-bit int.
            if (!parseNumber(value(), 1024, 1LL << 34, number)) {
                std::cerr << "--max-body-bytes must be 1024 to 2^34\n";
                return 2;
            }
            config.maxBodyBytes = static_cast<std::size_t>(number);
        } else if (arg == "--max-header-bytes") {
            if (!parseNumber(value(), 1024, 1 << 20, number)) {
                std::cerr << "--max-header-bytes must be 1024 to 1048576\n";
                return 2;
            }
            config.maxHeaderBytes = static_cast<std::size_t>(number);
        } else if (arg == "--max-connections-per-client") {
            if (!parseNumber(value(), 1, 100000, number)) {
                std::cerr << "--max-connections-per-client must be 1 to 100000\n";
                return 2;
            }
            config.connections.perAddress = static_cast<std::size_t>(number);
        } else if (arg == "--request-timeout-s") {
            if (!parseNumber(value(), 1, 3600, number)) {
                std::cerr << "--request-timeout-s must be 1 to 3600\n";
                return 2;
            }
            config.connections.requestTime = std::chrono::seconds(number);
        } else if (arg == "--keep-alive-s") {
            if (!parseNumber(value(), 1, 3600, number)) {
                std::cerr << "--keep-alive-s must be 1 to 3600\n";
                return 2;
            }
            config.connections.keepAlive = std::chrono::seconds(number);
        } else if (arg == "--threads") {
            if (!parseNumber(value(), 1, 4096, number)) {
                std::cerr << "--threads must be 1 to 4096\n";
                return 2;
            }
            config.connections.threads = static_cast<std::size_t>(number);
        } else if (arg == "--quiet") {
            config.requestLog = {};
        } else {
            std::cerr << "unknown argument " << arg << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    // Checked after the loop, since the options may come in any order.
    if (port < 0 || config.dataDir.empty()) {
        usage(std::cerr);
        return 2;
    }
    // A key on the command line shows in the process list; a file or the environment does not.
    // The variable is dropped either way, so that converters started later do not inherit it.
    const char* fromEnvironment = std::getenv(kAdminKeyVariable);
    // Copied before unsetenv, because the pointer from getenv need not stay valid after it.
    const std::optional<std::string> environmentKey =
        fromEnvironment ? std::optional<std::string>(fromEnvironment) : std::nullopt;
    unsetenv(kAdminKeyVariable);
    // --admin-key and the file exclude each other, while either of them silently wins over the
    // environment variable.
    if (adminKeyFile) {
        if (config.adminKey) {
            std::cerr << "--admin-key and --admin-key-file: give the admin key once\n";
            return 2;
        }
        config.adminKey = readAdminKeyFile(*adminKeyFile);
        if (!config.adminKey) {
            return 2;
        }
    } else if (!config.adminKey && environmentKey) {
        // An empty variable is an error, unlike an unset one, which leaves the config without a
        // key.
        if (environmentKey->empty()) {
            std::cerr << "the admin key in " << kAdminKeyVariable << " must not be empty\n";
            return 2;
        }
        config.adminKey = environmentKey;
    }

    // Signals go to one thread that stops the server; every other thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        quirevo::backend::Service service(config);
        const int actualPort = service.bind(static_cast<int>(port));
        std::atomic<bool> done = false;
        std::thread waiter([&] {
            // The wait ends every 200 ms so that the thread notices `done` when the service ends
            // without a signal.
            const timespec tick{0, 200 * 1000 * 1000};
            while (!done) {
                if (sigtimedwait(&signals, nullptr, &tick) > 0) {
                    std::cerr << "stopping" << std::endl;
                    service.stop();
                    return;
                }
            }
        });
        // Printed after bind(), so it shows the real port even when 0 was asked for; endl flushes
        // it at once to a program reading through a pipe.
        std::cout << "listening on https://127.0.0.1:" << actualPort << std::endl;
        service.run();
        // Must come before join(), or the waiter would keep looping and join() would not return.
        done = true;
        waiter.join();
        // After a signal the waiter has already called stop(), so stop() has to bear a second
        // call.
        service.stop();
    } catch (const std::exception& e) {
        std::cerr << "quirevo_backend: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
