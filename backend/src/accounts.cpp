#include "accounts.h"

#include <cctype>
#include <ctime>

#include "crypto.h"
#include "http_util.h"
#include "journal.h"

namespace quirevo::backend {

namespace {

// Counted in bytes for names and in code points for passwords. For names the two agree, because
// validName lets only ASCII through.
constexpr std::size_t kMaxLength = 32;
// Counted in bytes, so an address with non-ASCII characters reaches the limit with fewer
// characters.
constexpr std::size_t kMaxEmailLength = 254;
// 33 bytes give a token of 44 Base64 characters.
constexpr std::size_t kTokenBytes = 33; // a multiple of 3: Base64 without padding

// Unix time in whole seconds; authenticate relies on this resolution to save writes.
std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Number of code points, or nullopt for text that is not UTF-8 or holds control characters.
std::optional<std::size_t> countCharacters(std::string_view text) {
    std::size_t count = 0;
    // Each round consumes one whole sequence. The bytes 61 c3 a9 move i from 0 to 1 to 3 and give
    // a count of 2.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                return std::nullopt;
            }
            len = 1;
        } else if ((c & 0xe0) == 0xc0 && c >= 0xc2) {
            // The lead bytes 0xc0 and 0xc1 are refused because they could only begin an overlong
            // form of an ASCII character.
            len = 2;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
        } else if ((c & 0xf8) == 0xf0 && c <= 0xf4) {
            // Unicode ends at U+10FFFF, whose lead byte is 0xf4, so higher ones are refused.
            len = 4;
        } else {
            return std::nullopt;
        }
        // The last sequence may be cut short; without this test the loop below would read past the
        // end of the text.
        if (i + len > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < len; ++k) {
            // Continuation bytes have the form 10xxxxxx. A new lead byte here means that the
            // sequence broke off early.
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
                return std::nullopt;
            }
        }
        i += len;
        ++count;
    }
    // Empty text yields 0, not nullopt, so a caller that needs at least one character must test
    // for that itself.
    return count;
}

// Empty text counts as not numeric. findLogin depends on this, since std::stoll throws when it is
// given no digits.
bool allDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Checks the encoding, control characters and size, not the form of an address. An empty text
// passes, which is how an account without an e-mail address is stored.
bool validEmail(std::string_view email) {
    const auto length = countCharacters(email);
    return length && email.size() <= kMaxEmailLength;
}

std::string location(const std::string& ip) {
    if (ip.starts_with("127.") || ip == "::1" || ip.starts_with("::ffff:127.") || ip.starts_with("10.") ||
        ip.starts_with("192.168.")) {
        return "Lokales Netzwerk";
    }
    return "Unbekannter Ort";
}

} // namespace

// The hash for unknown logins is made once here from random text. secretMatches can then spend a
// real verification on them without hashing anew at each attempt.
Accounts::Accounts(Database& db, Journal& journal, LoginThrottle& throttle)
    : m_db(db)
    , m_journal(journal)
    , m_throttle(throttle)
    , m_nobodysHash(crypto::hashPassword(crypto::randomHex(16))) {}

bool Accounts::validName(std::string_view name) {
    // Purely numeric names are refused because findLogin would look them up as card numbers, and
    // their owner could not log in by name.
    if (name.empty() || name.size() > kMaxLength || allDigits(name)) {
        return false;
    }
    for (const char c : name) {
        // Works whether char is signed or not: a byte from 0x80 up is negative and caught by the
        // first test, or above '~' and caught by the second. The ban on ':' also matters for
        // login, where the first colon ends the name.
        if (c <= ' ' || c > '~' || c == '/' || c == '.' || c == ':' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Counts code points, so 32 umlauts are accepted although they take 64 bytes. The lower bound is
// needed because countCharacters accepts empty text.
bool Accounts::validPassword(std::string_view password) {
    const auto length = countCharacters(password);
    return length && *length >= 1 && *length <= kMaxLength;
}

Accounts::Refusal Accounts::createUser(const std::string& name, const std::string& password, const std::string& email,
                                       std::optional<std::int64_t> card, std::optional<std::int64_t> pin,
                                       std::int64_t* userId) {
    // Checked before hashing, so that refused input does not cost a password hash.
    if (!validName(name) || !validPassword(password) || !validEmail(email)) {
        return Refusal::Invalid;
    }
    // Hashed ahead of the transaction to keep the deliberately slow work out of it.
    const std::string hash = crypto::hashPassword(password);
    return m_db.transaction([&] {
        // The lookup and the insert share one transaction, so that no other writer can take the
        // name between them.
        if (m_db.queryOne("SELECT 1 FROM users WHERE name = ?", {name})) {
            return Refusal::NameTaken;
        }
        // A card of 0 means the same as no card. A given number that already belongs to someone is
        // replaced by a random one without an error, so a caller that cares must read the card
        // back.
        std::int64_t cardNumber = card.value_or(0);
        while (cardNumber == 0 || m_db.queryOne("SELECT 1 FROM users WHERE card = ?", {cardNumber})) {
            // Draws eight-digit numbers from 10000000 to 99999999 until one is free.
            cardNumber = 10000000 + static_cast<std::int64_t>(crypto::randomBelow(90000000));
        }
        // A drawn PIN lies between 1000 and 9999 and so has four digits without padding. PINs need
        // not be unique, since they are compared within one account.
        const std::int64_t pinNumber = pin.value_or(1000 + static_cast<std::int64_t>(crypto::randomBelow(9000)));
        const auto id =
            m_db.insert("INSERT INTO users(name, password, email, card, pin, options) VALUES(?, ?, ?, ?, ?, ?)",
                        {name, hash, email, cardNumber, pinNumber, JobOptions{}.toJson().dump()});
        // Written on success only; after a refusal the caller's variable keeps its old value.
        if (userId) {
            *userId = id;
        }
        return Refusal::None;
    });
}

std::optional<std::int64_t> Accounts::findUser(const std::string& name) {
    const auto row = m_db.queryOne("SELECT id FROM users WHERE name = ?", {name});
    if (!row) {
        return std::nullopt;
    }
    return asInt(row->at(0));
}

std::optional<std::string> Accounts::userName(std::int64_t userId) {
    const auto row = m_db.queryOne("SELECT name FROM users WHERE id = ?", {userId});
    if (!row) {
        return std::nullopt;
    }
    return asText(row->at(0));
}

// An unknown user gets the built-in defaults rather than an error, so this result cannot tell
// whether the account exists.
JobOptions Accounts::defaultOptions(std::int64_t userId) {
    const auto row = m_db.queryOne("SELECT options FROM users WHERE id = ?", {userId});
    return row ? JobOptions::fromStored(asText(row->at(0))) : JobOptions{};
}

std::optional<Accounts::LoginRow> Accounts::findLogin(const std::string& login) {
    // Names are never all digits, so a number is a card number.
    const auto row = allDigits(login) && login.size() <= 18
                         ? m_db.queryOne("SELECT id, password, pin FROM users WHERE card = ?", {std::stoll(login)})
                         : m_db.queryOne("SELECT id, password, pin FROM users WHERE name = ?", {login});
    // The limit of 18 digits keeps std::stoll in range, as 999999999999999999 still fits 64 bits.
    // Longer numbers take the name query instead. Leading zeros vanish in the conversion, so
    // 0012345678 finds card 12345678.
    if (!row) {
        return std::nullopt;
    }
    return LoginRow{asInt(row->at(0)), asText(row->at(1)), asInt(row->at(2))};
}

bool Accounts::secretMatches(const std::optional<LoginRow>& row, const std::string& secret) const {
    // The same work for a name that exists and one that does not, so that timing does not tell.
    const bool pinMatches = crypto::constantTimeEquals(secret, row ? std::to_string(row->pin) : "");
    // Both results are computed before they are combined. Writing the calls directly into the ||
    // below would skip the slow verification whenever the PIN matches.
    const bool passwordMatches = crypto::verifyPassword(secret, row ? row->passwordHash : m_nobodysHash);
    // The PIN is accepted in place of the password. Testing row first matters: for an unknown
    // login the PIN stands as empty text, which an empty secret would match.
    return row && (pinMatches || passwordMatches);
}

// Returns the plain token, and this is the one moment it is available: the row holds its SHA-256
// hash, from which it cannot be recovered. A fast hash is enough because the token is random and
// long, unlike a password.
std::string Accounts::createToken(std::int64_t userId, const httplib::Request& req) {
    const std::string token = crypto::base64Encode(crypto::randomBytes(kTokenBytes));
    m_db.insert("INSERT INTO tokens(user_id, hash, user_agent, ip, location, created, updated) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)",
                {userId, crypto::sha256Hex(token), req.get_header_value("User-Agent"), req.remote_addr,
                 location(req.remote_addr), now(), now()});
    return token;
}

std::optional<Session> Accounts::authenticate(const httplib::Request& req) {
    const std::string token = req.get_header_value("X-Api-Key");
    // Tokens from createToken have 44 characters; the generous limit just avoids hashing and
    // looking up huge headers.
    if (token.empty() || token.size() > 256) {
        return std::nullopt;
    }
    const auto row =
        m_db.queryOne("SELECT id, user_id, updated FROM tokens WHERE hash = ?", {crypto::sha256Hex(token)});
    if (!row) {
        return std::nullopt;
    }
    const Session session{asInt(row->at(1)), asInt(row->at(0))};
    // Several requests within the same second cause one write instead of one each.
    if (asInt(row->at(2)) != now()) {
        m_db.execute("UPDATE tokens SET updated = ? WHERE id = ?", {now(), session.tokenId});
    }
    return session;
}

// The returned closure owns the handler but keeps a plain pointer to this object, so the Accounts
// object must outlive the server that holds the routes.
httplib::Server::Handler Accounts::guard(SessionHandler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // The session lives on the stack for the length of the call; a handler that needs it later
        // must copy it.
        const auto session = authenticate(req);
        if (!session) {
            return sendError(res, 401, "missing or unknown X-Api-Key");
        }
        handler(req, res, *session);
    };
}

httplib::Server::Handler Accounts::open(Route route) {
    return [this, route](const httplib::Request& req, httplib::Response& res) { (this->*route)(req, res); };
}

httplib::Server::Handler Accounts::guarded(SessionRoute route) {
    return guard([this, route](const httplib::Request& req, httplib::Response& res, const Session& s) {
        (this->*route)(req, res, s);
    });
}

void Accounts::registerRoutes(httplib::Server& server) {
    server.Post("/api/v1/user", open(&Accounts::signUp));
    server.Post("/api/v1/user/tokens", open(&Accounts::logIn));
    server.Post("/api/v1/user/logout", guarded(&Accounts::logOut));
    server.Get("/api/v1/user", guarded(&Accounts::getUser));
    server.Put("/api/v1/user/name", guarded(&Accounts::putName));
    server.Put("/api/v1/user/email", guarded(&Accounts::putEmail));
    server.Put("/api/v1/user/password", guarded(&Accounts::putPassword));
    server.Get("/api/v1/user/options", guarded(&Accounts::getOptions));
    server.Put("/api/v1/user/options", guarded(&Accounts::putOptions));
    server.Get("/api/v1/user/tokens", guarded(&Accounts::getTokens));
    server.Delete("/api/v1/user/tokens", guarded(&Accounts::deleteOtherTokens));
    server.Delete(R"(/api/v1/user/tokens/(\d+))", guarded(&Accounts::deleteToken));
}

void Accounts::signUp(const httplib::Request& req, httplib::Response& res) {
    const auto body = parseJson(req.body);
    if (!body || !body->is_object()) {
        return sendError(res, 400, "the body must be a JSON object");
    }
    const auto name = body->find("name");
    const auto password = body->find("password");
    const auto email = body->find("email");
    if (name == body->end() || !name->is_string() || password == body->end() || !password->is_string() ||
        (email != body->end() && !email->is_string() && !email->is_null())) {
        return sendError(res, 400, "\"name\" and \"password\" must be texts, \"email\" a text when given");
    }
    const std::string mail = email != body->end() && email->is_string() ? email->get<std::string>() : "";
    switch (createUser(name->get<std::string>(), password->get<std::string>(), mail)) {
    case Refusal::NameTaken:
        return sendError(res, 470, "user name taken");
    case Refusal::Invalid:
        return sendError(res, 471, "user name or password with forbidden characters or too long");
    case Refusal::None:
        return sendEmpty(res, 204);
    }
}

void Accounts::logIn(const httplib::Request& req, httplib::Response& res) {
    const std::string header = req.get_header_value("Authorization");
    if (header.size() < 6 || !(header.compare(0, 6, "Basic ") == 0 || header.compare(0, 6, "basic ") == 0)) {
        return sendError(res, 401, "Basic authorization required");
    }
    std::string_view encoded(header);
    encoded.remove_prefix(6);
    while (!encoded.empty() && encoded.front() == ' ') {
        encoded.remove_prefix(1);
    }
    const auto decoded = crypto::base64Decode(encoded);
    const auto colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon == std::string::npos) {
        return sendError(res, 401, "malformed Basic authorization");
    }
    const std::string login = decoded->substr(0, colon);
    const auto row = findLogin(login);
    // Name and card number of one account share a count; unknown logins count like accounts,
    // so the answers do not tell which exist.
    const std::string account = row ? "user " + std::to_string(row->id) : "login " + login;
    auto attempt = m_throttle.begin(account, req.remote_addr);
    if (const auto* wait = std::get_if<std::chrono::seconds>(&attempt)) {
        res.set_header("Retry-After", std::to_string(wait->count()));
        return sendError(res, 429, "too many failed logins, try again later");
    }
    // Already counted as failed: guesses in parallel see it while this one is checked.
    if (!secretMatches(row, decoded->substr(colon + 1))) {
        return sendError(res, 401, "wrong user name or password");
    }
    std::get<LoginThrottle::Attempt>(attempt).succeeded();
    sendJson(res, 200, createToken(row->id, req));
}

void Accounts::logOut(const httplib::Request&, httplib::Response& res, const Session& s) {
    m_db.execute("DELETE FROM tokens WHERE id = ?", {s.tokenId});
    sendEmpty(res, 205);
}

void Accounts::getUser(const httplib::Request&, httplib::Response& res, const Session& s) {
    const auto row = m_db.queryOne("SELECT name, email, id, card, pin FROM users WHERE id = ?", {s.userId});
    if (!row) {
        return sendError(res, 401, "account gone");
    }
    const auto tokens = asInt(m_db.queryOne("SELECT COUNT(*) FROM tokens WHERE user_id = ?", {s.userId})->at(0));
    sendJson(res, 200,
             json{{"name", asText(row->at(0))},
                  {"email", asText(row->at(1))},
                  {"id", asInt(row->at(2))},
                  {"card", asInt(row->at(3))},
                  {"pin", asInt(row->at(4))},
                  {"credit", m_journal.credit(s.userId)},
                  {"tokens", tokens},
                  {"token_id", s.tokenId}});
}

void Accounts::putName(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto body = parseJson(req.body);
    if (!body || !body->is_string()) {
        return sendError(res, 400, "the body must be the new name as a JSON string");
    }
    const std::string name = body->get<std::string>();
    if (!validName(name)) {
        return sendError(res, 471, "user name with forbidden characters or too long");
    }
    const bool taken = m_db.transaction([&] {
        const auto other = m_db.queryOne("SELECT id FROM users WHERE name = ?", {name});
        if (other && asInt(other->at(0)) != s.userId) {
            return true;
        }
        m_db.execute("UPDATE users SET name = ? WHERE id = ?", {name, s.userId});
        return false;
    });
    if (taken) {
        return sendError(res, 470, "user name taken");
    }
    sendEmpty(res, 205);
}

void Accounts::putEmail(const httplib::Request& req, httplib::Response& res, const Session& s) {
    if (!req.has_param("email")) {
        return sendError(res, 400, "query \"email\" missing");
    }
    const std::string email = req.get_param_value("email");
    if (!validEmail(email)) {
        return sendError(res, 400, "invalid e-mail address");
    }
    m_db.execute("UPDATE users SET email = ? WHERE id = ?", {email, s.userId});
    sendEmpty(res, 205);
}

void Accounts::putPassword(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto body = parseJson(req.body);
    const json* change = body && body->is_object() && body->contains("password") ? &body->at("password") : nullptr;
    if (!change || !change->is_object() || !change->contains("old") || !change->contains("new") ||
        !change->at("old").is_string() || !change->at("new").is_string()) {
        return sendError(res, 400, "the body must be {\"password\": {\"old\": text, \"new\": text}}");
    }
    const auto stored = m_db.queryOne("SELECT password FROM users WHERE id = ?", {s.userId});
    if (!stored || !crypto::verifyPassword(change->at("old").get<std::string>(), asText(stored->at(0)))) {
        return sendError(res, 403, "the old password is wrong");
    }
    const std::string fresh = change->at("new").get<std::string>();
    if (!validPassword(fresh)) {
        return sendError(res, 471, "password with forbidden characters or too long");
    }
    // Other devices must log in again with the new password.
    m_db.transaction([&] {
        m_db.execute("UPDATE users SET password = ? WHERE id = ?", {crypto::hashPassword(fresh), s.userId});
        m_db.execute("DELETE FROM tokens WHERE user_id = ? AND id != ?", {s.userId, s.tokenId});
    });
    sendEmpty(res, 204);
}

void Accounts::getOptions(const httplib::Request&, httplib::Response& res, const Session& s) {
    sendJson(res, 200, defaultOptions(s.userId).toJson());
}

void Accounts::putOptions(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto body = parseJson(req.body);
    std::string reason = "the body must be a JSON object of job options";
    const auto options = body ? JobOptions::merged(defaultOptions(s.userId), *body, &reason) : std::nullopt;
    if (!options) {
        return sendError(res, 400, reason);
    }
    m_db.execute("UPDATE users SET options = ? WHERE id = ?", {options->toJson().dump(), s.userId});
    sendEmpty(res, 205);
}

void Accounts::getTokens(const httplib::Request&, httplib::Response& res, const Session& s) {
    json list = json::array();
    for (const auto& row : m_db.query("SELECT id, user_agent, ip, location, created, updated FROM tokens "
                                      "WHERE user_id = ? ORDER BY id",
                                      {s.userId})) {
        list.push_back({{"id", asInt(row[0])},
                        {"user_agent", asText(row[1])},
                        {"ip", asText(row[2])},
                        {"location", asText(row[3])},
                        {"created", asInt(row[4])},
                        {"updated", asInt(row[5])}});
    }
    sendJson(res, 200, list);
}

void Accounts::deleteOtherTokens(const httplib::Request&, httplib::Response& res, const Session& s) {
    m_db.execute("DELETE FROM tokens WHERE user_id = ? AND id != ?", {s.userId, s.tokenId});
    sendEmpty(res, 205);
}

void Accounts::deleteToken(const httplib::Request& req, httplib::Response& res, const Session& s) {
    const auto id = parseId(req.matches[1].str());
    if (!id || m_db.execute("DELETE FROM tokens WHERE id = ? AND user_id = ?", {*id, s.userId}) == 0) {
        return sendError(res, 404, "no such token");
    }
    sendEmpty(res, 205);
}

} // namespace quirevo::backend
