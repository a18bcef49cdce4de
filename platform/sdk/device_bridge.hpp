#pragma once
// The device bridge: the platform calls through which the ad layer learns the device's country
// and the language its screens are shown in. On a phone these cross into the platform's own
// classes (on Android through JNI: the current activity, its resources, their configuration and
// its locale), and any step of that crossing can fail; a bridge reports such a failure by
// throwing BridgeError, and the caller decides what to use instead.
//
// Which bridge a build has is chosen when linking: this folder's stand-in answers from the device
// locale the engine already holds (locale_device_bridge.hpp); a phone port links its own.

#include <stdexcept>
#include <string>

namespace sdk {

class BridgeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DeviceBridge {
  public:
    virtual ~DeviceBridge() = default;

    // The locale's country as the platform spells it ("ES"); "" when the locale names none.
    virtual std::string getCountry() = 0;
    // The locale's language named in the device's own language, which is that same language:
    // "español", "English", "Deutsch", "русский"; "" when the locale names none.
    virtual std::string getDisplayLanguage() = 0;
};

// This build's bridge. Stateless and safe to call from any thread.
DeviceBridge& platformDeviceBridge();

}  // namespace sdk
