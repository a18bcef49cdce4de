#include "adserver/reports/admin_access.hpp"

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>

#include "adserver/storage/transaction.hpp"

namespace adserver {
namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

// crypt's answer for `password` under the method and salt of `setting`; empty on failure (crypt
// answers a string that starts with "*" then).
std::string crypted(std::string_view password, const std::string& setting) {
    crypt_data data{};
    const std::string text(password);
    const char* out = ::crypt_rn(text.c_str(), setting.c_str(), &data, sizeof data);
    if (!out || out[0] == '*') return "";
    return out;
}

}  // namespace

engine::Result<AdminPassword> AdminPassword::fromHash(std::string hash) {
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r' || hash.back() == ' '))
        hash.pop_back();
    if (hash.size() < 13 || hash.front() != '$' || crypted("probe", hash).empty())
        return engine::Result<AdminPassword>::failure(
            "the dashboard's password hash is not one this system's crypt reads (make one with "
            "maze-adserver --hash-password)");
    return engine::Result<AdminPassword>::success(AdminPassword(std::move(hash)));
}

bool AdminPassword::matches(std::string_view password) const {
    const std::string got = crypted(password, hash_);
    // Same method and salt, so the same length whatever the password: only the bytes differ,
    // and all of them are compared.
    if (got.size() != hash_.size()) return false;
    return CRYPTO_memcmp(got.data(), hash_.data(), got.size()) == 0;
}

std::string hashPassword(std::string_view password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!::crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting)) return "";
    return crypted(password, setting);
}

std::string newSessionToken() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) return "";
    return hex(bytes.data(), bytes.size());
}

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int n = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &n, EVP_sha256(), nullptr) != 1)
        return "";
    return hex(digest.data(), n);
}

std::string tokenDigest(std::string_view token) {
    return sha256Hex(token);
}

std::string csrfToken(std::string_view token) {
    // Not the session's digest (which the database keeps): what a page shows of a session never
    // names the session in the database, nor the other way round.
    return sha256Hex("form token of " + std::string(token));
}

bool sameToken(std::string_view a, std::string_view b) {
    return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view roleName(Role role) {
    return role == Role::Editor ? "editor" : "viewer";
}

std::optional<Role> parseRole(std::string_view name) {
    if (name == "editor") return Role::Editor;
    if (name == "viewer") return Role::Viewer;
    return std::nullopt;
}

bool isUserName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!alnum(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
}

Status storeUser(Database& db, std::string_view name, Role role, const std::string& hash,
                 std::int64_t nowMs, bool& replaced) {
    auto found = findUser(db, name);
    if (!found.ok()) return Status::failure(found.error());
    replaced = found.value().has_value();
    auto tx = Transaction::begin(db);
    if (!tx.ok()) return Status::failure(tx.error());
    Statement write = db.prepare(
        replaced ? "UPDATE admin_users SET role = ?2, password_hash = ?3 WHERE name = ?1;"
                 : "INSERT INTO admin_users (name, role, password_hash, created_ms) "
                   "VALUES (?1, ?2, ?3, ?4);");
    write.bind(1, name).bind(2, roleName(role)).bind(3, hash);
    if (!replaced) write.bind(4, nowMs);
    if (Status s = write.run(); !s.ok()) return s;
    // A new password ends what the old one opened.
    Statement sessions = db.prepare("DELETE FROM admin_sessions WHERE user_name = ?1;");
    sessions.bind(1, name);
    if (Status s = sessions.run(); !s.ok()) return s;
    return tx.value().commit();
}

engine::Result<std::optional<StoredUser>> findUser(Database& db, std::string_view name) {
    using Found = engine::Result<std::optional<StoredUser>>;
    Statement st = db.prepare("SELECT role, password_hash FROM admin_users WHERE name = ?1;");
    st.bind(1, name);
    std::optional<StoredUser> user;
    if (st.step()) user = StoredUser{parseRole(st.text(0)).value_or(Role::Viewer), st.text(1)};
    if (!st.ok()) return Found::failure(st.error());
    return Found::success(std::move(user));
}

engine::Result<std::int64_t> userCount(Database& db) {
    Statement st = db.prepare("SELECT count(*) FROM admin_users;");
    const std::int64_t n = st.step() ? st.integer(0) : 0;
    if (!st.ok()) return engine::Result<std::int64_t>::failure(st.error());
    return engine::Result<std::int64_t>::success(n);
}

Status storeSession(Database& db, const std::string& digest, std::string_view user,
                    std::int64_t expiresMs, std::int64_t nowMs) {
    Statement old = db.prepare("DELETE FROM admin_sessions WHERE expires_ms <= ?1;");
    old.bind(1, nowMs);
    if (Status s = old.run(); !s.ok()) return s;
    Statement st = db.prepare(
        "INSERT INTO admin_sessions (token_hash, expires_ms, user_name) VALUES (?1, ?2, ?3);");
    st.bind(1, digest).bind(2, expiresMs).bind(3, user);
    return st.run();
}

engine::Result<std::optional<SessionUser>> sessionUser(Database& db, const std::string& digest,
                                                       std::int64_t nowMs, bool builtInUser) {
    using Found = engine::Result<std::optional<SessionUser>>;
    Statement st = db.prepare(
        "SELECT s.user_name, u.role FROM admin_sessions s "
        "LEFT JOIN admin_users u ON u.name = s.user_name "
        "WHERE s.token_hash = ?1 AND s.expires_ms > ?2;");
    st.bind(1, digest).bind(2, nowMs);
    std::optional<SessionUser> user;
    if (st.step()) {
        const std::string name = st.text(0);
        if (name == kBuiltInUser) {
            if (builtInUser) user = SessionUser{name, Role::Editor};
        } else if (auto role = parseRole(st.text(1))) {
            user = SessionUser{name, *role};
        }
    }
    if (!st.ok()) return Found::failure(st.error());
    return Found::success(std::move(user));
}

Status dropSession(Database& db, const std::string& digest) {
    Statement st = db.prepare("DELETE FROM admin_sessions WHERE token_hash = ?1;");
    st.bind(1, digest);
    return st.run();
}

}  // namespace adserver
