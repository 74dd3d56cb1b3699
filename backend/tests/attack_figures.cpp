// Figures for backend/README.md: how the stand-in holds up against two attacks, on the real clock.
//   quirevo_backend_attack_figures [RUNS]
// Guessing: 64 wrong PINs for the demo account at once from 8 local addresses; how many reached
// the password check (401) instead of the lock (429).
// Trickling: 300 connections from 12 local addresses send a ClientHello a byte every 2 s from their
// start; how long plain requests beside them wait for their answers (10 s at most).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "raw_tls.h"
#include "service.h"

namespace {

using namespace std::chrono_literals;
using quirevo::backend::Service;
using quirevo::backend::ServiceConfig;
using quirevo::backend::test::PartialHandshake;

class RunningService {
public:
    RunningService() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quirevo-figures-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_dir = pattern;
        ServiceConfig config;
        config.dataDir = m_dir;
        config.seedDemo = true;
        config.requestLog = {};
        m_service = std::make_unique<Service>(config);
        m_port = m_service->bind(0);
        m_thread = std::thread([this] { m_service->run(); });
    }
    ~RunningService() {
        m_service->stop();
        m_thread.join();
        m_service.reset();
        std::filesystem::remove_all(m_dir);
    }
    std::unique_ptr<httplib::SSLClient> client(const std::string& source = {}) const {
        auto client = std::make_unique<httplib::SSLClient>("localhost", m_port);
        client->set_ca_cert_path((m_dir / "ca.pem").string());
        client->enable_server_certificate_verification(true);
        // Ten times what a client should wait; a request not answered by then counts as failed.
        client->set_connection_timeout(10);
        client->set_read_timeout(10);
        if (!source.empty()) {
            client->set_interface(source);
        }
        return client;
    }
    int port() const { return m_port; }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<Service> m_service;
    std::thread m_thread;
    int m_port = 0;
};

void guessing(int run) {
    const RunningService service;
    constexpr int kGuesses = 64;
    std::vector<int> statuses(kGuesses);
    std::latch ready(kGuesses);
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kGuesses; ++i) {
        threads.emplace_back([&, i] {
            auto client = service.client("127.0.0." + std::to_string(1 + i % 8));
            ready.arrive_and_wait();
            const auto res =
                client->Post("/api/v1/user/tokens",
                             {httplib::make_basic_authentication_header("demo", std::to_string(5000 + i))}, "", "");
            statuses[i] = res ? res->status : 0;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "guessing run " << run << ": " << std::count(statuses.begin(), statuses.end(), 401)
              << " checked (401), " << std::count(statuses.begin(), statuses.end(), 429) << " locked (429), "
              << kGuesses - std::count(statuses.begin(), statuses.end(), 401) -
                     std::count(statuses.begin(), statuses.end(), 429)
              << " other, all answered in " << took.count() << " ms" << std::endl;
}

void trickling(int run) {
    const RunningService service;
    std::mutex mutex;
    std::vector<std::unique_ptr<PartialHandshake>> trickling;
    std::atomic<bool> done = false;
    // Each connection gets its next byte within 2 s of its last one, from its start on: well
    // inside the ten seconds that each byte used to buy.
    std::thread trickler([&] {
        while (!done) {
            for (int waited = 0; waited < 20 && !done; ++waited) {
                std::this_thread::sleep_for(100ms);
            }
            const std::lock_guard lock(mutex);
            for (auto& connection : trickling) {
                connection->sendMore(1);
            }
        }
    });
    const auto connectStart = std::chrono::steady_clock::now();
    int connected = 0;
    for (int i = 0; i < 300; ++i) {
        auto connection =
            std::make_unique<PartialHandshake>(service.port(), "127.0.0." + std::to_string(2 + i % 12), 60s);
        connected += connection->sendMore(1) ? 1 : 0;
        const std::lock_guard lock(mutex);
        trickling.push_back(std::move(connection));
    }
    const auto connecting =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - connectStart);
    // Spread over the request time (10 s) that the handshakes have before they are cut off.
    std::vector<long> answers;
    int failed = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto res = service.client()->Get("/api/v1/journal/credit");
        answers.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        failed += res && res->status == 401 ? 0 : 1;
        std::this_thread::sleep_for(1500ms);
    }
    done = true;
    trickler.join();
    std::cout << "trickling run " << run << ": " << connected << " handshakes under way after " << connecting.count()
              << " ms; answers beside them in";
    for (const long ms : answers) {
        std::cout << " " << ms << " ms";
    }
    std::cout << (failed ? ", " + std::to_string(failed) + " failed" : std::string()) << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (int run = 1; run <= runs; ++run) {
        guessing(run);
    }
    for (int run = 1; run <= runs; ++run) {
        trickling(run);
    }
    return 0;
}
