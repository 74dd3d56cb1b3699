#include "http_util.h"

#include "decimal_number.h"

namespace quirevo::backend {

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Indent -1 gives compact output. The replace handler turns invalid UTF-8, such as a badly
    // encoded file name, into U+FFFD; the default handler would throw here.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(httplib::Response& res, int status, std::string_view message) {
    sendJson(res, status, json{{"error", message}});
}

void sendEmpty(httplib::Response& res, int status) {
    res.status = status;
    res.body.clear();
}

void sendHtml(httplib::Response& res, int status, std::string_view html) {
    res.status = status;
    res.set_content(std::string(html), "text/html; charset=utf-8");
}

std::optional<json> parseJson(std::string_view body) {
    // nlohmann's reader ends the text at a NUL byte and would accept "{}\0junk".
    if (body.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // The false argument turns exceptions off, so a syntax error comes back as a discarded value.
    auto value = json::parse(body, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parseId(std::string_view text) {
    return parseDecimal(text, kMaxId);
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    return std::nullopt;
}

// Escapes both kinds of quote as well, so the result fits in text and in quoted attributes. One
// pass over the input means an added ampersand is not escaped again.
std::string htmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace quirevo::backend
