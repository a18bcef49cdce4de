#pragma once
// What the simulated ad SDKs have on screen: their banners (320 x 50, bottom centre) and, over
// everything, the full-screen ads they show (a stack: the latest on top). The window draws this
// and hands the player's close button to close(); headless, a simulated user closes each
// full-screen ad a set time after it may be closed (for a rewarded video: once it has played).
// Safe to use from any thread: SDK threads change it, the main thread draws it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class AdScreen {
  public:
    // Called on the thread that closed the ad, with whether a video had played to its end.
    using CloseHandler = std::function<void(bool playedToEnd)>;

    struct Banner {
        int id = 0;
        std::string network;  // "admob", "unity"
        std::string unit;
    };
    struct FullScreen {
        int id = 0;
        std::string network;
        std::string kind;         // "interstitial", "rewarded"
        double shownAt = 0;       // on the SDK clock
        double videoSeconds = 0;  // 0: no video; else it plays this long
        double secondsLeft = 0;   // of the video, when read through top()
    };

    explicit AdScreen(bool simulatedUser = false, double userCloseSeconds = 2)
        : simulatedUser_(simulatedUser), userCloseSeconds_(userCloseSeconds) {}

    int showBanner(std::string network, std::string unit);
    void hideBanner(int id);
    std::vector<Banner> banners() const;

    // A full-screen ad goes up; `onClose` runs when the user closes it (not when its SDK takes it
    // down with remove()).
    int open(FullScreen ad, CloseHandler onClose);
    void remove(int id);
    // The ad on top, its seconds left worked out for `now` (the SDK clock's time).
    std::optional<FullScreen> top(double now) const;
    // The user closes the ad on top (or, with an id, that ad if it is still up); false when
    // there was none. Used by the window's close button, the script's "ad close" and the
    // simulated user.
    bool close(double now, std::optional<int> id = std::nullopt);

    // Counts every change to what is on screen (a banner or full-screen ad up or down), so a
    // view rereads the screen only when it has moved, not every frame.
    std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

    bool simulatedUser() const { return simulatedUser_; }
    // How long after a full-screen ad may be closed the simulated user closes it.
    double userCloseSeconds() const { return userCloseSeconds_; }

  private:
    struct Open {
        FullScreen ad;
        CloseHandler onClose;
    };
    const bool simulatedUser_;
    const double userCloseSeconds_;
    void changed() { changes_.fetch_add(1, std::memory_order_release); }

    mutable std::mutex mutex_;
    std::atomic<std::uint64_t> changes_{0};
    int nextId_ = 1;
    std::vector<Banner> banners_;
    std::vector<Open> stack_;
};

}  // namespace sdk
