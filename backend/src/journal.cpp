#include "journal.h"

#include <cctype>

#include "accounts.h"
#include "crypto.h"
#include "http_util.h"

namespace quirevo::backend {

namespace {

// With the 32 signs below, 20 places allow 2^100 different codes. The alphabet must stay free of
// lower-case letters, spaces and dashes, or normalisedCode would change a code and its hash would
// no longer match.
constexpr std::size_t kCodeLength = 20;
// No 0/O or 1/I, so that a code read off paper is typed right.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

std::string formatTimestamp(std::time_t when) {
    std::tm local{};
    // The reentrant variant fills a local struct, as handlers may run on several threads at once.
    // The time is given in the server's local zone, without an offset in the text.
    localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

// Lets a code be typed in groups and in any case: "abcd-ef gh" becomes "ABCDEFGH".
std::string normalisedCode(const std::string& code) {
    std::string out;
    for (const char c : code) {
        if (c == ' ' || c == '-') {
            continue;
        }
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

} // namespace

Journal::Journal(Database& db)
    : m_db(db) {}

std::int64_t Journal::credit(std::int64_t userId) {
    // The aggregate yields one row even for a user without bookings, and COALESCE turns its null
    // sum into 0, so the row can be read without a check.
    return asInt(m_db.queryOne("SELECT COALESCE(SUM(value), 0) FROM journal WHERE user_id = ?", {userId})->at(0));
}

// Positive values raise the credit and negative ones lower it. A zero time stands for now. Nothing
// here checks that the credit covers a negative value; that is up to the caller.
void Journal::book(std::int64_t userId, std::int64_t value, const std::string& description, bool withoutReceipt,
                   std::int64_t adminId, std::time_t when) {
    m_db.insert("INSERT INTO journal(user_id, value, description, without_receipt, admin_id, created) "
                "VALUES(?, ?, ?, ?, ?, ?)",
                {userId, value, description, std::int64_t{withoutReceipt ? 1 : 0}, adminId,
                 static_cast<std::int64_t>(when ? when : std::time(nullptr))});
}

std::string Journal::mintCode(std::int64_t cents) {
    const std::string code = crypto::randomText(kCodeLength, kCodeAlphabet);
    m_db.insert("INSERT INTO codes(hash, value, created) VALUES(?, ?, ?)",
                {crypto::sha256Hex(code), cents, static_cast<std::int64_t>(std::time(nullptr))});
    // This is the only moment the plain code is available, since the table holds just its hash.
    return code;
}

bool Journal::redeem(std::int64_t userId, const std::string& code) {
    const std::string hash = crypto::sha256Hex(normalisedCode(code));
    // Marking the code as used and booking its value belong together: apart, a failure between
    // them could use up a code without credit, or credit it twice.
    return m_db.transaction([&] {
        const auto row = m_db.queryOne("SELECT value FROM codes WHERE hash = ? AND used_by IS NULL", {hash});
        if (!row) {
            // Unknown and already used codes give the same result, so the caller cannot tell them
            // apart.
            return false;
        }
        m_db.execute("UPDATE codes SET used_by = ?, used_at = ? WHERE hash = ?",
                     {userId, static_cast<std::int64_t>(std::time(nullptr)), hash});
        const auto value = asInt(row->at(0));
        book(userId, value, "Aufladung mit Guthabencode: " + formatMoney(value), true);
        return true;
    });
}

std::string Journal::formatMoney(std::int64_t cents) {
    // The sign is taken off first, since -5 / 100 is 0 and would lose it. So -5 becomes "-0.05 €"
    // and 1205 becomes "12.05 €", with the cents padded to two digits.
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2) {
        fraction.insert(0, "0");
    }
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction + " €";
}

void Journal::registerRoutes(httplib::Server& server, Accounts& accounts) {
    server.Get("/api/v1/journal",
               accounts.guard([this](const httplib::Request&, httplib::Response& res, const Session& session) {
                   // Newest first: clients show the head of the list as the latest bookings.
                   json list = json::array();
                   for (const auto& row : m_db.query("SELECT value, description, without_receipt, admin_id, created "
                                                     "FROM journal WHERE user_id = ? ORDER BY created DESC, id DESC",
                                                     {session.userId})) {
                       list.push_back({{"value", asInt(row[0])},
                                       {"description", asText(row[1])},
                                       {"without_receipt", asInt(row[2]) != 0},
                                       {"admin_id", asInt(row[3])},
                                       {"timestamp", formatTimestamp(static_cast<std::time_t>(asInt(row[4])))}});
                   }
                   sendJson(res, 200, list);
               }));

    server.Get("/api/v1/journal/credit",
               accounts.guard([this](const httplib::Request&, httplib::Response& res, const Session& session) {
                   sendJson(res, 200, credit(session.userId));
               }));

    server.Post("/api/v1/journal",
                accounts.guard([this](const httplib::Request& req, httplib::Response& res, const Session& session) {
                    const auto body = parseJson(req.body);
                    if (!body || !body->is_string() || body->get_ref<const std::string&>().size() > 64) {
                        return sendError(res, 400, "the body must be a top-up code as a JSON string");
                    }
                    if (!redeem(session.userId, body->get<std::string>())) {
                        return sendError(res, 400, "unknown or already used top-up code");
                    }
                    sendEmpty(res, 204);
                }));
}

} // namespace quirevo::backend
