/*
 * Wraps OpenSSL for random values, Base64, SHA-256 and salted password hashes. The random helpers
 * all draw from randomBytes, and hashPassword joins a fresh salt and the PBKDF2 result into one
 * text that verifyPassword takes apart and computes again. Failures of the random source or of
 * PBKDF2 throw, while malformed Base64 or a malformed stored hash is reported through the return
 * value. The only shared state is an atomic counter of derivations.
 */
#include "crypto.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace quirevo::crypto {

namespace {

// The count is written into each stored hash, so a new value here applies to new passwords only;
// older hashes are still checked with their own count.
constexpr int kIterations = 60000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::string_view kScheme = "pbkdf2-sha256";

std::atomic<std::uint64_t> g_derivations{0};

// Returns 32 raw bytes, which the callers encode or compare. The counter goes up before the work,
// so a derivation that fails is counted too.
std::string pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    ++g_derivations;
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return out;
}

} // namespace

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    return out;
}

std::string randomHex(std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string raw = randomBytes(bytes);
    std::string out;
    out.reserve(bytes * 2);
    for (const char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        // The high half of the byte comes first: 0x3f becomes "3f".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

std::uint64_t randomBelow(std::uint64_t bound) {
    if (bound == 0) {
        throw std::invalid_argument("empty range");
    }
    // Rejection sampling keeps the distribution uniform.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        std::uint64_t value = 0;
        const std::string raw = randomBytes(sizeof value);
        for (const char c : raw) {
            value = (value << 8) | static_cast<unsigned char>(c);
        }
        // The limit is a multiple of bound, so each remainder is equally likely below it. For
        // bound 10, UINT64_MAX ends in 5 and the limit in 0, and the six highest values are drawn
        // again. At most half of all values are rejected, so the loop ends after a few rounds.
        if (value < limit) {
            return value % bound;
        }
    }
}

std::string randomText(std::size_t length, std::string_view alphabet) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // An empty alphabet makes randomBelow throw, unless length is 0 and nothing is drawn.
        out.push_back(alphabet[randomBelow(alphabet.size())]);
    }
    return out;
}

std::string base64Encode(std::string_view data) {
    // Four characters for every started group of three bytes: a 16-byte salt takes 4 * (18 / 3) =
    // 24. OpenSSL also writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            // Padding may stand only in the last two places; in a text of 8 characters these are
            // indexes 6 and 7.
            if (i + 2 < text.size()) {
                return std::nullopt;
            }
            // Once padding has been seen, another character is refused, so "ab=c" fails at the
            // "c".
            ++padding;
        } else if (!plain || padding > 0) {
            return std::nullopt;
        }
    }
    std::string out(3 * (text.size() / 4), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts padding as zero bytes. "TQ==" yields three bytes, and taking off the
    // two for the padding leaves "M".
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : digest) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

// The salt is new on each call, so the same password gives a different text each time, and two
// hashes can't be compared directly. Base64 has no "$", which keeps the separators unambiguous.
std::string hashPassword(std::string_view password) {
    const std::string salt = randomBytes(kSaltBytes);
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + base64Encode(salt) + "$" +
           base64Encode(pbkdf2(password, salt, kIterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Each round takes the piece before a "$"; the piece after the last one is added below, so
    // three separators give the four parts required.
    for (std::size_t pos; (pos = stored.find('$', start)) != std::string_view::npos; start = pos + 1) {
        parts.push_back(stored.substr(start, pos - start));
    }
    parts.push_back(stored.substr(start));
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    int iterations = 0;
    // std::stoi throws both for text without a number and for a number too large for int; either
    // counts as a failed check.
    try {
        iterations = std::stoi(std::string(parts[1]));
    } catch (const std::exception&) {
        return false;
    }
    const auto salt = base64Decode(parts[2]);
    const auto expected = base64Decode(parts[3]);
    if (!salt || !expected || iterations <= 0) {
        return false;
    }
    return constantTimeEquals(pbkdf2(password, *salt, iterations), *expected);
}

std::uint64_t passwordDerivations() {
    return g_derivations.load();
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Compare digests so that the time depends on neither content nor length.
    unsigned char da[SHA256_DIGEST_LENGTH];
    unsigned char db[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
    SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
    // CRYPTO_memcmp goes through all bytes instead of stopping at the first difference.
    return CRYPTO_memcmp(da, db, sizeof da) == 0 && a.size() == b.size();
}

} // namespace quirevo::crypto
