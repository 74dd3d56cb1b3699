#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "database.h"
#include "job_options.h"
#include "login_throttle.h"

namespace quirevo::backend {

class Journal;

// The caller of a request, known by its login token.
struct Session {
    std::int64_t userId = 0;
    std::int64_t tokenId = 0;
};

// Users, their login tokens and default job options.
class Accounts final {
public:
    using SessionHandler = std::function<void(const httplib::Request&, httplib::Response&, const Session&)>;

    enum class Refusal { None, NameTaken, Invalid };

    Accounts(Database& db, Journal& journal, LoginThrottle& throttle);

    void registerRoutes(httplib::Server& server);

    // Answers 401 unless the request carries a valid "X-Api-Key".
    httplib::Server::Handler guard(SessionHandler handler);
    std::optional<Session> authenticate(const httplib::Request& req);

    // Creates a user; `card` and `pin` are drawn at random when absent.
    Refusal createUser(const std::string& name, const std::string& password, const std::string& email,
                       std::optional<std::int64_t> card = {}, std::optional<std::int64_t> pin = {},
                       std::int64_t* userId = nullptr);
    std::optional<std::int64_t> findUser(const std::string& name);
    std::optional<std::string> userName(std::int64_t userId);
    JobOptions defaultOptions(std::int64_t userId);

    // Up to 32 printable ASCII characters without blank, "/", ".", ":" or "\"; not all digits, since
    // a number logs in as a card number.
    static bool validName(std::string_view name);
    // Up to 32 characters of UTF-8 without control characters.
    static bool validPassword(std::string_view password);

private:
    using Route = void (Accounts::*)(const httplib::Request&, httplib::Response&);
    using SessionRoute = void (Accounts::*)(const httplib::Request&, httplib::Response&, const Session&);
    httplib::Server::Handler open(Route route);
    httplib::Server::Handler guarded(SessionRoute route);

    // One handler per route.
    void signUp(const httplib::Request& req, httplib::Response& res);
    void logIn(const httplib::Request& req, httplib::Response& res);
    void logOut(const httplib::Request& req, httplib::Response& res, const Session& s);
    void getUser(const httplib::Request& req, httplib::Response& res, const Session& s);
    void putName(const httplib::Request& req, httplib::Response& res, const Session& s);
    void putEmail(const httplib::Request& req, httplib::Response& res, const Session& s);
    void putPassword(const httplib::Request& req, httplib::Response& res, const Session& s);
    void getOptions(const httplib::Request& req, httplib::Response& res, const Session& s);
    void putOptions(const httplib::Request& req, httplib::Response& res, const Session& s);
    void getTokens(const httplib::Request& req, httplib::Response& res, const Session& s);
    void deleteOtherTokens(const httplib::Request& req, httplib::Response& res, const Session& s);
    void deleteToken(const httplib::Request& req, httplib::Response& res, const Session& s);

    struct LoginRow {
        std::int64_t id = 0;
        std::string passwordHash;
        std::int64_t pin = 0;
    };
    std::optional<LoginRow> findLogin(const std::string& login);
    bool secretMatches(const std::optional<LoginRow>& row, const std::string& secret) const;
    std::string createToken(std::int64_t userId, const httplib::Request& req);

    Database& m_db;
    Journal& m_journal;
    LoginThrottle& m_throttle;
    // Checked instead of a password when the login names nobody.
    const std::string m_nobodysHash;
};

} // namespace quirevo::backend
