#include "adserver/reports/admin_access.hpp"

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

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

std::string tokenDigest(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int n = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &n, EVP_sha256(), nullptr) != 1)
        return "";
    return hex(digest.data(), n);
}

Status storeSession(Database& db, const std::string& digest, std::int64_t expiresMs,
                    std::int64_t nowMs) {
    Statement old = db.prepare("DELETE FROM admin_sessions WHERE expires_ms <= ?1;");
    old.bind(1, nowMs);
    if (Status s = old.run(); !s.ok()) return s;
    Statement st =
        db.prepare("INSERT INTO admin_sessions (token_hash, expires_ms) VALUES (?1, ?2);");
    st.bind(1, digest).bind(2, expiresMs);
    return st.run();
}

engine::Result<bool> sessionValid(Database& db, const std::string& digest, std::int64_t nowMs) {
    Statement st =
        db.prepare("SELECT 1 FROM admin_sessions WHERE token_hash = ?1 AND expires_ms > ?2;");
    st.bind(1, digest).bind(2, nowMs);
    const bool found = st.step();
    if (!st.ok()) return engine::Result<bool>::failure(st.error());
    return engine::Result<bool>::success(found);
}

Status dropSession(Database& db, const std::string& digest) {
    Statement st = db.prepare("DELETE FROM admin_sessions WHERE token_hash = ?1;");
    st.bind(1, digest);
    return st.run();
}

}  // namespace adserver
