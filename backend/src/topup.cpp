#include "topup.h"

#include <ctime>
#include <regex>

#include "crypto.h"
#include "decimal_number.h"
#include "http_util.h"
#include "journal.h"

namespace quirevo::backend {

namespace {

// Whole euros. The create route's error text spells out both bounds, so the three change together.
constexpr int kMinEuros = 1;
constexpr int kMaxEuros = 999;

// The title is escaped here, in both places it appears. The body goes in as raw HTML, so callers
// escape whatever they put into it.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           htmlEscape(title) +
           "</title>"
           "<style>body{font-family:sans-serif;max-width:32em;margin:2em auto;padding:0 1em}"
           "button{font-size:1.1em;padding:.6em 1.2em;margin:.3em}</style></head><body>"
           "<h1>" +
           htmlEscape(title) + "</h1>" + body + "</body></html>\n";
}

// Matches the whole string: exactly 32 lower-case hex digits, the form the create route gives its
// ids. An id that passes holds no character with a meaning in HTML or in a URL.
bool validPaymentId(const std::string& id) {
    static const std::regex pattern("[0-9a-f]{32}");
    return std::regex_match(id, pattern);
}

} // namespace

TopUp::TopUp(Database& db, Journal& journal)
    : m_db(db)
    , m_journal(journal) {}

// Returns scheme, host and port without a trailing slash; the caller appends a path that starts
// with one.
std::string TopUp::baseAddress(const httplib::Request& req) const {
    // The link must work from where the client came in (localhost or 127.0.0.1), but a forged Host
    // header must not turn it into an address elsewhere.
    static const std::regex hostPattern(R"((localhost|127\.0\.0\.1|\[::1\])(:\d{1,5})?)");
    const std::string host = req.get_header_value("Host");
    // The whole header has to match: "localhost:8443" is kept, while "localhost.example.org" falls
    // through to the loopback address, as does an empty or absent header.
    if (std::regex_match(host, hostPattern)) {
        return "https://" + host;
    }
    // The port is 0 until setPort() has been called, so that has to happen before links are handed
    // out.
    return "https://127.0.0.1:" + std::to_string(m_port.load());
}

// Writes userId and amount only when it returns true; otherwise the caller's values stay as they
// were.
bool TopUp::settle(const std::string& paymentId, const std::string& state, std::int64_t* userId, std::int64_t* amount) {
    return m_db.transaction([&] {
        // An unknown id and a payment settled earlier look the same here: no row, so nothing is
        // changed or booked.
        const auto row =
            m_db.queryOne("SELECT user_id, amount FROM payments WHERE id = ? AND state = 'pending'", {paymentId});
        if (!row) {
            return false;
        }
        m_db.execute("UPDATE payments SET state = ? WHERE id = ?", {state, paymentId});
        *userId = asInt(row->at(0));
        *amount = asInt(row->at(1));
        // A cancelled payment only changes its state. The booking shares the transaction with the
        // state change, so that credit and closed payment belong together.
        if (state == "success") {
            m_journal.book(*userId, *amount, "Aufladung per PayPal: " + Journal::formatMoney(*amount));
        }
        return true;
    });
}

void TopUp::registerRoutes(httplib::Server& server) {
    server.Post(R"(/aufwerter/create/([^/]*))",
                [this](const httplib::Request& req, httplib::Response& res) { createPayment(req, res); });
    server.Get("/aufwerter/pay",
               [this](const httplib::Request& req, httplib::Response& res) { showPayment(req, res); });
    const auto outcome = [this](const std::string& state) {
        return [this, state](const httplib::Request& req, httplib::Response& res) { endPayment(req, res, state); };
    };
    server.Get("/aufwerter/success", outcome("success"));
    server.Post("/aufwerter/success", outcome("success"));
    server.Get("/aufwerter/cancel", outcome("cancelled"));
    server.Post("/aufwerter/cancel", outcome("cancelled"));
}

void TopUp::createPayment(const httplib::Request& req, httplib::Response& res) {
    const auto euros = parseDecimal(req.matches[1].str(), kMaxEuros);
    if (!euros || *euros < kMinEuros) {
        return sendError(res, 400, "the amount must be a whole number of euros from 1 to 999");
    }
    const std::int64_t userId = parseId(req.get_param_value("user_id")).value_or(0);
    if (!m_db.queryOne("SELECT 1 FROM users WHERE id = ?", {userId})) {
        return sendError(res, 400, "unknown user_id");
    }
    const std::string id = crypto::randomHex(16);
    m_db.insert("INSERT INTO payments(id, user_id, amount, state, created) VALUES(?, ?, ?, 'pending', ?)",
                {id, userId, *euros * 100, static_cast<std::int64_t>(std::time(nullptr))});
    sendJson(res, 200, json{{"link", baseAddress(req) + "/aufwerter/pay?payment=" + id}});
}

void TopUp::showPayment(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("payment");
    const auto row =
        validPaymentId(id) ? m_db.queryOne("SELECT amount, state FROM payments WHERE id = ?", {id}) : std::nullopt;
    if (!row) {
        return sendHtml(res, 404, page("Zahlung unbekannt", "<p>Diese Zahlung gibt es nicht.</p>"));
    }
    if (asText(row->at(1)) != "pending") {
        return sendHtml(res, 409, page("Zahlung abgeschlossen", "<p>Diese Zahlung ist bereits abgeschlossen.</p>"));
    }
    const std::string amount = Journal::formatMoney(asInt(row->at(0)));
    sendHtml(
        res, 200,
        page("Guthaben aufladen", "<p>Betrag: <strong>" + htmlEscape(amount) +
                                      "</strong></p>"
                                      "<p>Dies ist die Testkasse des lokalen Dienstes: es fließt kein echtes Geld.</p>"
                                      "<form method=\"post\" action=\"/aufwerter/success?payment=" +
                                      id +
                                      "\" style=\"display:inline\">"
                                      "<button id=\"pay\" type=\"submit\">Jetzt bezahlen</button></form>"
                                      "<form method=\"post\" action=\"/aufwerter/cancel?payment=" +
                                      id +
                                      "\" style=\"display:inline\">"
                                      "<button id=\"cancel\" type=\"submit\">Abbrechen</button></form>"));
}

void TopUp::endPayment(const httplib::Request& req, httplib::Response& res, const std::string& state) {
    const std::string id = req.get_param_value("payment");
    std::int64_t userId = 0;
    std::int64_t amount = 0;
    const bool settled = validPaymentId(id) && settle(id, state, &userId, &amount);
    if (state == "success") {
        return sendHtml(
            res, 200,
            page("Zahlung erfolgreich", settled ? "<p>" + htmlEscape(Journal::formatMoney(amount)) +
                                                      " wurden deinem Guthaben gutgeschrieben.</p>"
                                                : std::string("<p>Diese Zahlung wurde bereits abgeschlossen.</p>")));
    }
    sendHtml(res, 200, page("Zahlung abgebrochen", "<p>Es wurde nichts gebucht.</p>"));
}

} // namespace quirevo::backend
