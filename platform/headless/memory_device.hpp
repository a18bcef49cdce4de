#pragma once
// The headless device: a screen of a set size, a locale, a clipboard in memory, and addresses
// that are only written down. Tests read back what the game asked of it.

#include <string>
#include <vector>

#include "engine/input/device.hpp"

namespace headless {

class MemoryDevice : public engine::Device, public engine::Clipboard, public engine::UrlOpener {
  public:
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    void setScreenSize(int width, int height);

    void setSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
    int sleepTimeout() const { return sleepTimeout_; }

    std::string locale() const override { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }
    bool hasKeyboard() const override { return keyboard_; }
    void setKeyboard(bool on) { keyboard_ = on; }

    void setText(const std::string& text) override { clipboard_ = text; }
    std::string text() const override { return clipboard_; }

    void open(const std::string& url) override { openedUrls_.push_back(url); }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  private:
    int width_ = 540;
    int height_ = 960;
    int sleepTimeout_ = 0;
    bool keyboard_ = false;
    std::string locale_ = "en_US";
    std::string clipboard_;
    std::vector<std::string> openedUrls_;
};

}  // namespace headless
