#pragma once
// Facts about the device and the services it offers the game: screen size, the screen sleep
// timeout, the system language and locale, the clipboard and opening addresses. Each platform
// implements it; Device (this base) is the in-memory version the headless runtime uses, and it
// records what the game asked for so tests can read it.

#include <string>
#include <vector>

namespace engine {

class Device {
  public:
    static constexpr int kNeverSleep = -1;

    virtual ~Device() = default;

    virtual int screenWidth() const { return width_; }
    virtual int screenHeight() const { return height_; }
    void setScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

    virtual void setSleepTimeout(int timeout) { sleepTimeout_ = timeout; }
    int sleepTimeout() const { return sleepTimeout_; }

    // The device locale as "ll_CC" (language, country); the system language is its language
    // part, named in English ("Spanish", "English", ...).
    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }
    std::string languageCode() const;    // "es"
    std::string countryCode() const;     // "ES", or "" when the locale names none
    std::string systemLanguage() const;  // "Spanish"

    virtual void setClipboard(const std::string& text) { clipboard_ = text; }
    virtual std::string clipboard() const { return clipboard_; }
    virtual void openUrl(const std::string& url) { openedUrls_.push_back(url); }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  private:
    int width_ = 540;
    int height_ = 960;
    int sleepTimeout_ = 0;
    std::string locale_ = "en_US";
    std::string clipboard_;
    std::vector<std::string> openedUrls_;
};

// The locale a process on this machine runs in: LC_ALL, then LC_MESSAGES, then LANG, reduced to
// "ll_CC" (or "ll"); "en_US" when none names a language.
std::string localeFromEnvironment();

}  // namespace engine
