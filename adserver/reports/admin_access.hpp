#pragma once
// Who may open the dashboard: whoever knows the maker's password. The server keeps only its
// hash, in crypt(3)'s form ("$y$..." yescrypt, "$6$..." SHA-512 crypt or "$2b$..." bcrypt, as
// `maze-adserver --hash-password` or `openssl passwd -6` write them), given as a setting or a
// file: there is no built-in password, and without a hash the dashboard is off. A login's result
// is compared in constant time.
//
// A session is a random token in an HttpOnly cookie; the database keeps only the token's SHA-256
// and when it expires, so every server knows every session and a copy of the database holds
// nothing that logs anyone in.

#include <cstdint>
#include <string>
#include <string_view>

#include "adserver/storage/database.hpp"
#include "adserver/storage/status.hpp"
#include "engine/core/result.hpp"

namespace adserver {

class AdminPassword {
  public:
    // The hash, checked: the system's crypt must know its method.
    static engine::Result<AdminPassword> fromHash(std::string hash);

    bool matches(std::string_view password) const;

  private:
    explicit AdminPassword(std::string hash) : hash_(std::move(hash)) {}
    std::string hash_;
};

// A yescrypt hash of `password` with a fresh salt; empty when the system cannot make one.
std::string hashPassword(std::string_view password);

// A new session token (64 hex digits) and what the database keeps of one.
std::string newSessionToken();
std::string tokenDigest(std::string_view token);

// Sessions in the database, by token digest; expired ones are dropped as new ones come.
Status storeSession(Database& db, const std::string& digest, std::int64_t expiresMs,
                    std::int64_t nowMs);
engine::Result<bool> sessionValid(Database& db, const std::string& digest, std::int64_t nowMs);
Status dropSession(Database& db, const std::string& digest);

}  // namespace adserver
