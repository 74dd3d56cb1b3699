#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small wrappers around OpenSSL for secrets: random values, Base64, hashes and password hashing.
namespace quirevo::crypto {

std::string randomBytes(std::size_t count);
std::string randomHex(std::size_t bytes);
// Uniform in [0, bound).
std::uint64_t randomBelow(std::uint64_t bound);
// Text of `length` characters drawn from `alphabet`.
std::string randomText(std::size_t length, std::string_view alphabet);

std::string base64Encode(std::string_view data);
// Strict: nullopt for anything that is not canonical padded Base64.
std::optional<std::string> base64Decode(std::string_view text);

std::string sha256Hex(std::string_view data);

// "pbkdf2-sha256$iterations$salt$hash" with salt and hash in Base64.
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view password, std::string_view stored);
// Password hashes this process has computed so far, to compare what logins cost.
std::uint64_t passwordDerivations();

bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace quirevo::crypto
