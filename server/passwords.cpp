/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password strings of the form
 * "pbkdf2-sha256$iterations$salt$hash" in lowercase hex. Verify first looks for a cached HMAC tag
 * under the nick, computed with a key drawn at random once per hasher. A hit requires the same
 * nick, password and stored string, so changing the password or the stored hash invalidates the
 * entry. Otherwise it parses the stored string, derives again and compares in constant time, and
 * caches only successes. VerifyNothing spends a derivation of equal cost for unknown nicks.
 */
#include "passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace zentiro {

namespace {

// Reaching this many entries empties the whole cache; the next logins then pay a full derivation
// again.
constexpr std::size_t kCacheLimit = 4096;

std::string ToHex(const unsigned char* data, std::size_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // Two lowercase digits per byte, high nibble first: 0xA7 becomes "a7".
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 0x0F];
    }
    return out;
}

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        // Only lowercase is accepted, matching ToHex, so "A7" or an odd length fails the parse and
        // therefore fails verification.
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]);
        const int lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

std::vector<unsigned char> Derive(std::string_view password, const unsigned char* salt,
                                  std::size_t saltSize, int iterations, std::size_t length) {
    // The derived key has exactly length bytes, so Verify can ask for as many bytes as the stored
    // hash holds.
    std::vector<unsigned char> out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                          static_cast<int>(saltSize), iterations, EVP_sha256(),
                          static_cast<int>(length), out.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return ToHex(buf.data(), bytes);
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return ToHex(digest, sizeof digest);
}

PasswordHasher::PasswordHasher(int iterations) : iterations_(iterations) {
    if (RAND_bytes(cacheKey_.data(), static_cast<int>(cacheKey_.size())) != 1)
        throw std::runtime_error("no random bytes");
}

std::string PasswordHasher::Hash(std::string_view password) const {
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw std::runtime_error("no random bytes");
    const auto hash = Derive(password, salt, sizeof salt, iterations_, 32);
    // Default output is "pbkdf2-sha256$120000$" followed by 32 hex digits of salt, "$" and 64 hex
    // digits of hash.
    return "pbkdf2-sha256$" + std::to_string(iterations_) + "$" + ToHex(salt, sizeof salt) + "$" +
           ToHex(hash.data(), hash.size());
}

std::string PasswordHasher::CacheTag(std::string_view nick, std::string_view password,
                                     const std::string& stored) const {
    std::string message;
    // The NUL separators keep the fields apart: nick "ab" with password "c" gives a different
    // message than "a" with "bc".
    message.append(nick).append(1, '\0').append(password).append(1, '\0').append(stored);
    unsigned char tag[EVP_MAX_MD_SIZE];
    unsigned int tagSize = 0;
    HMAC(EVP_sha256(), cacheKey_.data(), static_cast<int>(cacheKey_.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), tag, &tagSize);
    // Wipes the copied password before the buffer is freed.
    OPENSSL_cleanse(message.data(), message.size());
    return std::string(reinterpret_cast<const char*>(tag), tagSize);
}

void PasswordHasher::VerifyNothing(std::string_view password) const {
    // A salt of the usual size; the result is thrown away like a mismatch's.
    const auto unused = Derive(password, cacheKey_.data(), 16, iterations_, 32);
    (void)unused;
}

bool PasswordHasher::Verify(std::string_view nick, std::string_view password,
                            const std::string& stored) {
    const std::string tag = CacheTag(nick, password, stored);
    {
        std::lock_guard lock(mutex_);
        const auto it = cache_.find(std::string(nick));
        if (it != cache_.end() && CRYPTO_memcmp(it->second.data(), tag.data(), tag.size()) == 0 &&
            it->second.size() == tag.size())
            return true;
    }

    // pbkdf2-sha256$iterations$salt$hash
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::size_t d1 = stored.find('$', prefix.size());
    // If the first '$' is missing, d2 is left at npos and the string is rejected.
    const std::size_t d2 = d1 == std::string::npos ? d1 : stored.find('$', d1 + 1);
    if (d2 == std::string::npos)
        return false;
    int iterations = 0;
    try {
        // Non-numeric text throws and is rejected; zero or negative counts are rejected just
        // below.
        iterations = std::stoi(stored.substr(prefix.size(), d1 - prefix.size()));
    } catch (const std::exception&) {
        return false;
    }
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (iterations <= 0 || !FromHex(std::string_view(stored).substr(d1 + 1, d2 - d1 - 1), salt) ||
        !FromHex(std::string_view(stored).substr(d2 + 1), expected) || expected.empty())
        return false;
    const auto actual = Derive(password, salt.data(), salt.size(), iterations, expected.size());
    if (CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) != 0)
        return false;

    // The lock is released between the check and this insert, so two concurrent logins may both
    // derive before either is cached.
    std::lock_guard lock(mutex_);
    if (cache_.size() >= kCacheLimit)
        cache_.clear();
    cache_[std::string(nick)] = tag;
    return true;
}

} // namespace zentiro
