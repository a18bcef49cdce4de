#pragma once
// What a server may keep of the database between requests: answers that stay good for a bounded
// time (`ttl`), at most `capacity` of them, shared by the request threads. A change made in the
// database reaches every server within `ttl`, so nothing a request needs lives only in one
// process. A zero `ttl` keeps nothing.
//
// When the cache is full, a new entry first drops every expired one, then the one that expires
// soonest: queries that vary without end (made-up countries, languages) cost a database query
// each, never memory.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace adserver {

template <class Value>
class TimedCache {
  public:
    using Clock = std::chrono::steady_clock;

    TimedCache(std::chrono::milliseconds ttl, std::size_t capacity)
        : ttl_(ttl), capacity_(capacity) {}

    // The value stored under `key` while it is fresh, else null.
    std::shared_ptr<const Value> find(std::string_view key, Clock::time_point now = Clock::now()) {
        if (ttl_.count() <= 0) return nullptr;
        std::lock_guard lock(mutex_);
        auto it = entries_.find(std::string(key));
        if (it == entries_.end()) return nullptr;
        if (it->second.expires <= now) {
            entries_.erase(it);
            return nullptr;
        }
        return it->second.value;
    }

    void store(std::string key, std::shared_ptr<const Value> value,
               Clock::time_point now = Clock::now()) {
        if (ttl_.count() <= 0 || capacity_ == 0) return;
        std::lock_guard lock(mutex_);
        if (entries_.size() >= capacity_ && !entries_.contains(key)) makeRoom(now);
        entries_[std::move(key)] = Entry{std::move(value), now + ttl_};
    }

    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    std::size_t size() {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

  private:
    struct Entry {
        std::shared_ptr<const Value> value;
        Clock::time_point expires;
    };

    void makeRoom(Clock::time_point now) {
        std::erase_if(entries_, [now](const auto& e) { return e.second.expires <= now; });
        if (entries_.size() < capacity_) return;
        auto soonest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.expires < soonest->second.expires) soonest = it;
        entries_.erase(soonest);
    }

    const std::chrono::milliseconds ttl_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace adserver
