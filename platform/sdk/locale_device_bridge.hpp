#pragma once
// The device bridge of the desktop and headless builds. Both answers come from the locale of the
// device it is given (--locale ll_CC, else the system's), the same locale the game takes its
// system language from, so the ad layer sees what a phone set to that locale would report.
// Reading a locale cannot fail, so neither answer ever does.

#include <string>
#include <string_view>

#include "engine/input/device.hpp"
#include "engine/sdk/device_bridge.hpp"

namespace sdk {

class LocaleDeviceBridge : public engine::DeviceBridge {
  public:
    // `device` must outlive the bridge.
    explicit LocaleDeviceBridge(const engine::Device& device) : device_(device) {}

    engine::Result<std::string> getCountry() override;
    engine::Result<std::string> getDisplayLanguage() override;

  private:
    const engine::Device& device_;
};

// A language's name for itself by its two-letter code ("es" -> "español", "ru" -> "русский"),
// as a phone set to that language displays it. A code the table does not know comes back as it
// is, as the platform's locale classes do; "" gives "".
std::string displayLanguageName(std::string_view languageCode);

}  // namespace sdk
