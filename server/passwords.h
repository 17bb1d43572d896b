#pragma once
// Salted slow password hashes (PBKDF2-HMAC-SHA256) with a cache that keeps repeated requests
// of a logged-in member fast. Only successful verifications are cached.

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zentiro {

class PasswordHasher {
public:
    explicit PasswordHasher(int iterations = 120000);

    // "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
    std::string Hash(std::string_view password) const;
    bool Verify(std::string_view nick, std::string_view password, const std::string& stored);
    // The work of a failed Verify against a hash of this hasher, for a nick that does not
    // exist: its answer then takes as long as a wrong password's.
    void VerifyNothing(std::string_view password) const;

private:
    std::string CacheTag(std::string_view nick, std::string_view password,
                         const std::string& stored) const;

    int iterations_;
    std::array<unsigned char, 32> cacheKey_{};
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> cache_; // nick -> tag
};

std::string RandomHex(std::size_t bytes);
std::string Sha256Hex(std::string_view data);

} // namespace zentiro
