/*
 * Keeps the banners and the stack of open full-screen ads under one mutex, and bumps a change
 * count on each real change. Both kinds draw their ids from one counter that starts at 1, so 0 is
 * free to mean none. Readers poll the count and get copies, never references into the vectors.
 */
#include "platform/sdk/ad_screen.hpp"

#include <algorithm>

namespace sdk {

int AdScreen::showBanner(std::string network, std::string unit) {
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    banners_.push_back({id, std::move(network), std::move(unit)});
    changed();
    return id;
}

void AdScreen::hideBanner(int id) {
    std::lock_guard lock(mutex_);
    if (std::erase_if(banners_, [id](const Banner& b) { return b.id == id; })) changed();
}

std::vector<AdScreen::Banner> AdScreen::banners() const {
    std::lock_guard lock(mutex_);
    return banners_;
}

int AdScreen::open(FullScreen ad, CloseHandler onClose) {
    std::lock_guard lock(mutex_);
    ad.id = nextId_++;
    stack_.push_back({std::move(ad), std::move(onClose)});
    changed();
    return stack_.back().ad.id;
}

void AdScreen::remove(int id) {
    std::lock_guard lock(mutex_);
    if (std::erase_if(stack_, [id](const Open& o) { return o.ad.id == id; })) changed();
}

std::optional<AdScreen::FullScreen> AdScreen::top(double now) const {
    std::lock_guard lock(mutex_);
    if (stack_.empty()) return std::nullopt;
    FullScreen ad = stack_.back().ad;
    // With shownAt 10 and videoSeconds 5, a `now` of 12 gives 3 and a `now` of 20 gives 0.
    ad.secondsLeft = std::max(0.0, ad.shownAt + ad.videoSeconds - now);
    return ad;
}

bool AdScreen::close(double now, std::optional<int> id) {
    CloseHandler handler;
    bool playedToEnd = false;
    {
        std::lock_guard lock(mutex_);
        auto it = id ? std::find_if(stack_.begin(), stack_.end(),
                                    [&](const Open& o) { return o.ad.id == *id; })
                     : (stack_.empty() ? stack_.end() : stack_.end() - 1);
        if (it == stack_.end()) return false;
        playedToEnd = now >= it->ad.shownAt + it->ad.videoSeconds;
        handler = std::move(it->onClose);
        stack_.erase(it);
        changed();
    }
    // The handler runs after the lock is released, because it may take an ad's own lock, which
    // that ad's show() holds while it calls open().
    if (handler) handler(playedToEnd);
    return true;
}

}  // namespace sdk
