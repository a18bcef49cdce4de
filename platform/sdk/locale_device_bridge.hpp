#pragma once
// The device bridge of the desktop and headless builds. The country and language answers come
// from the locale of the device it is given (--locale ll_CC, else the system's), the same locale
// the game takes its system language from, so the ad layer sees what a phone set to that locale
// would report; reading a locale cannot fail. The device id is what a phone gives an app: an id of
// this machine made for this app alone (systemd's app-specific machine id, derived with a keyed
// hash from the machine id and the app's own UUID), 16 lower-case hex digits, the same on every
// run; the raw machine id never leaves the bridge. Without a readable machine id it fails.

#include <functional>
#include <string>
#include <string_view>

#include "engine/input/device.hpp"
#include "engine/sdk/device_bridge.hpp"

namespace sdk {

class LocaleDeviceBridge : public engine::DeviceBridge {
  public:
    // The machine's id for an app (a 128-bit id as 32 hex digits), or why there is none.
    using AppSpecificId = std::function<engine::Result<std::string>(std::string_view appUuid)>;

    // `device` must outlive the bridge. `machineId` reads the app-specific machine id (systemd's
    // by default; tests give one that fails).
    explicit LocaleDeviceBridge(const engine::Device& device, AppSpecificId machineId = {});

    engine::Result<std::string> getCountry() override;
    engine::Result<std::string> getDisplayLanguage() override;
    engine::Result<std::string> getAndroidId() override;
    engine::Result<std::string> getDefaultLocaleCountry() override;

    // The UUID this app's device id is derived with; a port of another app brings its own.
    static constexpr std::string_view kAppUuid = "6f1d2c8e4b7a4e35a0c95d3b2f8e71a4";

  private:
    const engine::Device& device_;
    AppSpecificId machineId_;
};

// systemd's app-specific id of this machine for `appUuid` (32 hex digits).
engine::Result<std::string> systemdAppSpecificId(std::string_view appUuid);

// A language's name for itself by its two-letter code ("es" -> "español", "ru" -> "русский"),
// as a phone set to that language displays it. A code the table does not know comes back as it
// is, as the platform's locale classes do; "" gives "".
std::string displayLanguageName(std::string_view languageCode);

}  // namespace sdk
