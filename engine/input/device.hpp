#pragma once
// What the device tells the game and does for it: the screen's size, the screen sleep timeout
// and the device locale (Device), the clipboard (Clipboard) and opening addresses (UrlOpener).
// Pure interfaces: each backend implements them (platform/headless in memory, platform/desktop
// on SDL), and a runtime reaches them through its engine::Platform.

#include <string>

namespace engine {

class Device {
  public:
    static constexpr int kNeverSleep = -1;

    virtual ~Device() = default;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // kNeverSleep keeps the screen on; any other value gives the system its own timeout back.
    virtual void setSleepTimeout(int timeout) = 0;
    // The device locale as "ll_CC" (language, country) or "ll": the one source of the system
    // language (engine/input/locale.hpp) and of what the device bridge reports.
    virtual std::string locale() const = 0;
    // Whether the player has a keyboard (a computer, a browser), so the help can name its keys.
    virtual bool hasKeyboard() const { return false; }
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Hands the address to the system (a browser, the store); the game goes on at once.
    virtual void open(const std::string& url) = 0;
};

}  // namespace engine
