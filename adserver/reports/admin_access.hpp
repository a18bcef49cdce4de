#pragma once
// Who may open the dashboard, and what they may do there. Named users live in the database, each
// with a role (a viewer reads; an editor also changes apps, campaigns and their pages) and a
// password hash of its own (`maze-adserver --add-user`). Beside them, the maker's password given
// to the server as a hash (--admin-hash-file) is the built-in user "maker", an editor, as it has
// always been; there is no built-in password, and with neither a hash nor a user the dashboard is
// off. Hashes are crypt(3)'s ("$y$..." yescrypt, "$6$..." SHA-512 crypt or "$2b$..." bcrypt, as
// `maze-adserver --hash-password` or `openssl passwd -6` write them); a login's result is
// compared in constant time.
//
// A session is a random token in an HttpOnly cookie; the database keeps only the token's SHA-256,
// its user and when it expires, so every server knows every session and a copy of the database
// holds nothing that logs anyone in. A session's form token (csrfToken) is derived from its
// token, so every server can check it and no other site's page can know it.

#include <cstdint>
#include <optional>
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

// The built-in user's name: the maker's password given to the server.
inline constexpr std::string_view kBuiltInUser = "maker";

enum class Role { Viewer, Editor };
std::string_view roleName(Role role);
std::optional<Role> parseRole(std::string_view name);

// A user name: 1 to 64 letters, digits, ".", "_" or "-", starting with a letter or digit.
bool isUserName(std::string_view name);

// Users in the database. storeUser adds one or replaces its role and hash (and ends its
// sessions); false in `replaced` for a new one.
Status storeUser(Database& db, std::string_view name, Role role, const std::string& hash,
                 std::int64_t nowMs, bool& replaced);
struct StoredUser {
    Role role = Role::Viewer;
    std::string hash;
};
engine::Result<std::optional<StoredUser>> findUser(Database& db, std::string_view name);
engine::Result<std::int64_t> userCount(Database& db);

// Sessions in the database, by token digest; expired ones are dropped as new ones come.
Status storeSession(Database& db, const std::string& digest, std::string_view user,
                    std::int64_t expiresMs, std::int64_t nowMs);
// The user of a live session and their role now (a user's role may have changed since the
// login); none for an unknown or expired session, or one whose user is gone. The built-in user's
// sessions hold only where `builtInUser` is true (the server has the maker's hash).
struct SessionUser {
    std::string name;
    Role role = Role::Viewer;
};
engine::Result<std::optional<SessionUser>> sessionUser(Database& db, const std::string& digest,
                                                       std::int64_t nowMs, bool builtInUser);
Status dropSession(Database& db, const std::string& digest);

// The form token of the session whose cookie holds `token` (64 hex digits), and whether a form's
// token is it (compared in constant time).
std::string csrfToken(std::string_view token);
bool sameToken(std::string_view a, std::string_view b);

// SHA-256 of `bytes` in hex.
std::string sha256Hex(std::string_view bytes);

}  // namespace adserver
