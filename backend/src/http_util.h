#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace quirevo::backend {

using json = nlohmann::ordered_json;

void sendJson(httplib::Response& res, int status, const json& body);
// Refused answers carry a short JSON object {"error": message}.
void sendError(httplib::Response& res, int status, std::string_view message);
void sendEmpty(httplib::Response& res, int status);
void sendHtml(httplib::Response& res, int status, std::string_view html);

std::optional<json> parseJson(std::string_view body);
// Ids have at most 18 digits, so that they always fit an int64.
inline constexpr std::int64_t kMaxId = 999'999'999'999'999'999;
// A decimal id from 0 to kMaxId.
std::optional<std::int64_t> parseId(std::string_view text);
// Query value "true" or "false".
std::optional<bool> parseBool(std::string_view text);

std::string htmlEscape(std::string_view text);

} // namespace quirevo::backend
