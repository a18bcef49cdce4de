#pragma once
// The engine's Device on a desktop: the window's size as the screen, SDL's preferred locale as
// the system language (unless one was given on the command line), SDL's clipboard and URL
// opener, and the never-sleep setting as disabling the screen saver. Everything asked of it is
// also recorded by the base class, as the headless device does, so tests can read it.

#include <string>
#include <string_view>

#include "engine/input/device.hpp"

namespace desktop {

class DesktopDevice : public engine::Device {
  public:
    struct Options {
        std::string locale;    // from the command line; empty: the system's
        bool openUrls = true;  // false: addresses are only logged (tests)
    };

    explicit DesktopDevice(const Options& options);

    void setSleepTimeout(int timeout) override;
    void setClipboard(const std::string& text) override;
    std::string clipboard() const override;
    void openUrl(const std::string& url) override;

  private:
    bool openUrls_;
};

// "es-ES.UTF-8", "es_ES@euro" or "ES_es" as "es_ES"; "es" stays "es"; "" when it names no
// language (empty, "C", "POSIX", odd characters).
std::string normalizeLocale(std::string_view locale);
// The first of these that names a language: the command line's, SDL's preferred one, the
// process's; English when none does.
std::string chooseLocale(std::string_view commandLine, std::string_view preferred,
                         std::string_view process);
// SDL's first preferred locale as "ll_CC" or "ll"; "" when SDL knows none.
std::string preferredLocale();

}  // namespace desktop
