#pragma once
// The engine's device services on a desktop: the window's size as the screen, SDL's preferred
// locale as the device locale (unless one was given on the command line), SDL's clipboard and
// URL opener, and the never-sleep setting as disabling the screen saver.
//
// A phone hands a store address ("market://details?id=...") to its store app; a desktop has
// none, so the URL opener shows the store's web page for the same app instead.

#include <string>
#include <string_view>

#include "engine/input/device.hpp"

namespace desktop {

class DesktopDevice : public engine::Device, public engine::Clipboard, public engine::UrlOpener {
  public:
    struct Options {
        std::string locale;    // from the command line; empty: the system's
        bool openUrls = true;  // false: addresses are only logged (tests)
    };

    explicit DesktopDevice(const Options& options);

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    bool hasKeyboard() const override { return true; }
    // The platform reports the window's size here.
    void setScreenSize(int width, int height);

    void setSleepTimeout(int timeout) override;
    int sleepTimeout() const { return sleepTimeout_; }

    std::string locale() const override { return locale_; }

    // Without a system clipboard (no video subsystem) the text is kept here instead.
    void setText(const std::string& text) override;
    std::string text() const override;

    void open(const std::string& url) override;

  private:
    int width_ = 540;
    int height_ = 960;
    int sleepTimeout_ = 0;
    std::string locale_;
    std::string clipboard_;
    bool openUrls_;
};

// The store's web site, which answers market addresses on a desktop (the game's share link is on
// the same site: game/flow/build_settings.hpp).
inline constexpr std::string_view kStoreWebSite = "https://play.google.com";

// What the desktop opens for `url`: a store app's address "market://details?QUERY" as the store's
// web page "/store/apps/details?QUERY"; any other address as it is.
std::string desktopAddress(std::string_view url);

// The first of these that names a language: the command line's, SDL's preferred one, the
// process's; English when none does.
std::string chooseLocale(std::string_view commandLine, std::string_view preferred,
                         std::string_view process);
// SDL's first preferred locale as "ll_CC" or "ll"; "" when SDL knows none.
std::string preferredLocale();

}  // namespace desktop
