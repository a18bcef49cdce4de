#pragma once
// The device bridge: the platform calls through which the ad layer learns the device's country,
// the language its screens are shown in and the device's id. On a phone these cross into the
// platform's own classes (on Android through JNI: the current activity, its resources, their
// configuration and its locale; the content resolver and the secure settings; the default
// locale), and any step of that crossing can fail; a failed call answers with the reason, and
// the caller decides what to use instead.
//
// Which bridge a run has is the platform's choice (engine::Platform): the desktop and headless
// builds answer from the device locale (platform/sdk); a phone port brings its own.

#include <string>

#include "engine/core/result.hpp"

namespace engine {

class DeviceBridge {
  public:
    virtual ~DeviceBridge() = default;

    // The locale's country as the platform spells it ("ES"); "" when the locale names none.
    virtual Result<std::string> getCountry() = 0;
    // The locale's language named in the device's own language, which is that same language:
    // "español", "English", "Deutsch", "русский"; "" when the locale names none.
    virtual Result<std::string> getDisplayLanguage() = 0;
    // The device id a phone gives this app ("android_id"): 16 lower-case hex digits, the same on
    // every run of the app and different for every app; never the machine's own id.
    virtual Result<std::string> getAndroidId() = 0;
    // The country of the platform's default locale ("ES"); "" when it names none.
    virtual Result<std::string> getDefaultLocaleCountry() = 0;
};

}  // namespace engine
