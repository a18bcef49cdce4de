#pragma once
// The device bridge of the desktop and headless builds. Both answers come from the locale of the
// current runtime's device (--locale ll_CC, else LC_ALL / LC_MESSAGES / LANG), the same locale
// the game takes its system language from, so the ad layer sees what a phone set to that locale
// would report.

#include <string>
#include <string_view>

#include "platform/sdk/device_bridge.hpp"

namespace sdk {

class LocaleDeviceBridge : public DeviceBridge {
  public:
    // Both throw BridgeError when no runtime is running (there is no device to ask).
    std::string getCountry() override;
    std::string getDisplayLanguage() override;
};

// A language's name for itself by its two-letter code ("es" -> "español", "ru" -> "русский"),
// as a phone set to that language displays it. A code the table does not know comes back as it
// is, as the platform's locale classes do; "" gives "".
std::string displayLanguageName(std::string_view languageCode);

}  // namespace sdk
