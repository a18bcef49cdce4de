#pragma once
// What a password guesser is allowed: a few tries a minute from one address (a token bucket per
// client address: `tries` at once, one more every `per / tries`), and never more than a few
// password hashes in flight for the whole server, so guessing from many addresses at once costs
// the server a bounded share of its cores and memory (a yescrypt hash takes a few of each) and
// everyone else is still served. The addresses remembered are bounded too.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace adserver {

class LoginGuard {
  public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        int tries = 5;
        std::chrono::seconds per{60};
        std::size_t addresses = 10000;
        // Hashes computed at once, and waiting for a turn; past both a login is refused.
        std::size_t hashing = 2;
        std::size_t waiting = 32;
    };

    explicit LoginGuard(Limits limits);

    // Takes a try for `address`: nothing when it may try now, else how long until it may.
    std::optional<std::chrono::seconds> take(const std::string& address,
                                             Clock::time_point now = Clock::now());

    // A turn for one hash (computing or waiting); false when there are too many already.
    // Every granted turn ends with done().
    bool admit();
    void done();

    const Limits& limits() const { return limits_; }

  private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void makeRoom(Clock::time_point now);  // with mutex_ held

    const Limits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t admitted_ = 0;
};

}  // namespace adserver
