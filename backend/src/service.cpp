#include "service.h"

#include <atomic>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "accounts.h"
#include "admin.h"
#include "certificates.h"
#include "database.h"
#include "demo_seed.h"
#include "document_store.h"
#include "guide_page.h"
#include "http_util.h"
#include "jobs.h"
#include "journal.h"
#include "printers.h"
#include "private_files.h"
#include "tls_server.h"
#include "topup.h"
#include "upload_queue.h"

namespace quirevo::backend {

namespace {

constexpr std::size_t kKeepAliveRequests = 100000;

// Idle keep-alive connections keep their worker waiting for the next request; shutting the sockets
// down ends those waits so that a stop does not hang until the keep-alive timeout.
void shutDownConnections(int port) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            continue;
        }
        int localPort = 0;
        if (local.ss_family == AF_INET) {
            localPort = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
        } else if (local.ss_family == AF_INET6) {
            localPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
        }
        if (localPort == port) {
            shutdown(fd, SHUT_RDWR);
        }
    }
}

std::size_t headerBytes(const httplib::Request& req) {
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers) {
        bytes += name.size() + value.size() + 4;
    }
    return bytes;
}

bool expectsBody(const httplib::Request& req) {
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
}

std::filesystem::path prepared(const std::filesystem::path& dir) {
    private_files::ensureFolder(dir);
    return dir;
}

} // namespace

void logToStandardError(const std::string& line) {
    std::cerr << line + '\n'; // one write: workers log at the same time
}

struct Service::Parts {
    explicit Parts(const ServiceConfig& cfg)
        : config(cfg)
        , certificates(prepared(cfg.dataDir))
        , db(cfg.dataDir / "quirevo-backend.sqlite")
        , documents(cfg.dataDir)
        , journal(db)
        , throttle(cfg.clock, cfg.loginThrottle)
        , accounts(db, journal, throttle)
        , jobs(db, documents)
        , uploads(db, documents, jobs, cfg.processingDelay)
        , printers(db, jobs, journal, documents, cfg.lockTimeout, cfg.clock)
        , topUp(db, journal) {
        certificates.ensure();
        // Clients keep connections open and reuse them; each open connection holds a worker, so the
        // guard bounds how many one address may hold and how long a handshake and request may take.
        guard = std::make_unique<ConnectionGuard>(cfg.clock, cfg.connections);
        server = std::make_unique<TlsServer>(certificates.serverCertificate(), certificates.serverKey(), *guard,
                                             cfg.connections.threads);
        if (!server->is_valid()) {
            throw std::runtime_error("cannot set up TLS with " + certificates.serverCertificate().string());
        }
        if (cfg.seedDemo) {
            DemoSeed::apply(accounts, journal, printers, cfg.seedDemoJobs ? &jobs : nullptr, documents);
        }
        if (cfg.adminKey) {
            admin = std::make_unique<Admin>(*cfg.adminKey, journal, printers, jobs, uploads, accounts);
        }
    }

    void setLimits() {
        server->set_keep_alive_max_count(kKeepAliveRequests);
        server->set_keep_alive_timeout(config.connections.keepAlive.count());
        server->set_read_timeout(config.connections.requestTime.count());
        server->set_write_timeout(60);
        // An answer goes out as two writes (header, then body); with Nagle's algorithm the body waits
        // for the client's delayed acknowledgement of the header, about 40 ms per answer on a kept
        // connection.
        server->set_tcp_nodelay(true);
        server->set_payload_max_length(config.maxBodyBytes);
    }

    // Refuses what the routes must never see; the rest goes on to them.
    httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
        guard->headerRead();
        if (headerBytes(req) > config.maxHeaderBytes) {
            guard->closeAfterAnswer();
            res.set_header("Connection", "close");
            sendError(res, 431, "request header too large");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The library reads a chunked body without any size limit; clients send Content-Length.
        if (req.has_header("Transfer-Encoding")) {
            // Closed after the answer: the unread body must not be taken for the next request.
            guard->closeAfterAnswer();
            res.set_header("Connection", "close");
            sendError(res, 411, "a body needs a Content-Length");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Without Content-Length or Transfer-Encoding a request has no body; the library would
        // otherwise wait for the client to close the connection. The request is the server's own
        // object, handed over as const only.
        if (expectsBody(req) && !req.has_header("Content-Length")) {
            const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void registerRoutes() {
        accounts.registerRoutes(*server);
        uploads.registerRoutes(*server, accounts);
        jobs.registerRoutes(*server, accounts, uploads);
        printers.registerRoutes(*server, accounts);
        journal.registerRoutes(*server, accounts);
        topUp.registerRoutes(*server);
        GuidePage::registerRoutes(*server);
        if (admin) {
            admin->registerRoutes(*server);
        }
    }

    // Answers for a handler's exception and for requests that no route took.
    void setFailureAnswers() {
        server->set_exception_handler(
            [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    std::cerr << "error in " << req.method << " " << req.path << ": " << e.what() << std::endl;
                } catch (...) {
                    std::cerr << "error in " << req.method << " " << req.path << std::endl;
                }
                sendError(res, 500, "internal error");
            });
        server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty()) {
                sendError(res, res.status,
                          res.status == 404   ? "not found"
                          : res.status == 413 ? "body too large"
                                              : "refused");
            }
        });
    }

    ServiceConfig config;
    Certificates certificates;
    Database db;
    DocumentStore documents;
    Journal journal;
    LoginThrottle throttle;
    Accounts accounts;
    Jobs jobs;
    UploadQueue uploads;
    Printers printers;
    TopUp topUp;
    std::unique_ptr<Admin> admin;
    // Before the server: its TLS context and workers call into the guard until they are gone.
    std::unique_ptr<ConnectionGuard> guard;
    std::unique_ptr<TlsServer> server;
    int port = 0;
    std::atomic<bool> stopRequested = false;
    std::atomic<bool> running = false;
};

Service::Service(ServiceConfig config)
    : m_parts(std::make_unique<Parts>(config)) {
    auto& p = *m_parts;
    p.setLimits();
    p.server->set_pre_routing_handler(
        [&p](const httplib::Request& req, httplib::Response& res) { return p.screen(req, res); });
    p.registerRoutes();
    p.setFailureAnswers();
    p.server->set_logger([&p](const httplib::Request& req, const httplib::Response& res) {
        p.guard->answered();
        if (p.config.requestLog) {
            // Path and status only: queries, headers and bodies may hold secrets.
            p.config.requestLog(req.method + " " + req.path + " " + std::to_string(res.status));
        }
    });
}

Service::~Service() {
    stop();
}

int Service::bind(int port) {
    auto& p = *m_parts;
    p.port =
        port == 0 ? p.server->bind_to_any_port("127.0.0.1") : (p.server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (p.port <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    p.server->widenBacklog();
    p.topUp.setPort(p.port);
    p.uploads.start();
    return p.port;
}

void Service::run() {
    auto& p = *m_parts;
    p.running = true;
    if (!p.stopRequested) {
        p.server->listen_after_bind();
    }
    p.running = false;
}

std::size_t Service::openConnections(const std::string& address) {
    return m_parts->guard->openConnections(address);
}

void Service::stop() {
    auto& p = *m_parts;
    p.stopRequested = true;
    // The server ignores stop() until its accept loop runs, so repeat until run() has returned.
    // Requests in flight get a moment to finish before their connections are cut.
    const auto graceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (p.running) {
        p.server->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (std::chrono::steady_clock::now() > graceEnd && p.port > 0) {
            shutDownConnections(p.port);
        }
    }
    p.uploads.stop();
}

} // namespace quirevo::backend
