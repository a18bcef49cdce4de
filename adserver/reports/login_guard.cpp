/*
 * Limits password guessing in two independent ways that share one mutex. take() runs a token
 * bucket per address, created full and refilled from elapsed time only when that address comes
 * back. admit() and done() keep a count of password hashes under way or queued, so each true from
 * admit() needs one later done().
 */
#include "adserver/reports/login_guard.hpp"

#include <algorithm>
#include <cmath>

namespace adserver {

LoginGuard::LoginGuard(Limits limits) : limits_(limits) {}

std::optional<std::chrono::seconds> LoginGuard::take(const std::string& address,
                                                     Clock::time_point now) {
    // Raising `tries` to at least 1 keeps the division below from dividing by zero.
    const double full = std::max(limits_.tries, 1);
    const double perToken = std::chrono::duration<double>(limits_.per).count() / full;
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(address);
    if (it == buckets_.end()) {
        if (buckets_.size() >= limits_.addresses) makeRoom(now);
        it = buckets_.emplace(address, Bucket{full, now}).first;
    }
    Bucket& b = it->second;
    const double elapsed = std::chrono::duration<double>(now - b.at).count();
    // With 5 tries per 60 seconds a token takes 12 seconds, so 0.25 tokens left means a 9 second
    // wait.
    b.tokens = std::min(full, b.tokens + elapsed / perToken);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return std::nullopt;
    }
    const double wait = (1.0 - b.tokens) * perToken;
    return std::chrono::seconds(std::max<long long>(1, std::llround(std::ceil(wait))));
}

void LoginGuard::makeRoom(Clock::time_point now) {
    // A full bucket says nothing an absent one would not.
    const double full = std::max(limits_.tries, 1);
    const double perToken = std::chrono::duration<double>(limits_.per).count() / full;
    // Refill is worked out here without being stored, as idle buckets still hold their old count.
    std::erase_if(buckets_, [&](const auto& e) {
        return e.second.tokens +
                   std::chrono::duration<double>(now - e.second.at).count() / perToken >=
               full;
    });
    // Still full: many addresses guess at once; forget one of them.
    if (buckets_.size() >= limits_.addresses) buckets_.erase(buckets_.begin());
}

bool LoginGuard::admit() {
    std::lock_guard lock(mutex_);
    if (admitted_ >= limits_.hashing + limits_.waiting) return false;
    ++admitted_;
    return true;
}

void LoginGuard::done() {
    std::lock_guard lock(mutex_);
    // The check stops the unsigned count from wrapping, which would make admit() refuse everyone.
    if (admitted_ > 0) --admitted_;
}

}  // namespace adserver
