#include "platform/sdk/locale_device_bridge.hpp"

#include <utility>

#include "engine/core/runtime.hpp"
#include "engine/input/device.hpp"

namespace sdk {
namespace {

// The languages the engine knows by name (engine/input/device.cpp), each as it names itself.
constexpr std::pair<std::string_view, std::string_view> kAutonyms[] = {
    {"es", "español"},  {"en", "English"},    {"de", "Deutsch"},  {"fr", "français"},
    {"it", "italiano"}, {"pt", "português"},  {"ca", "català"},   {"eu", "euskara"},
    {"gl", "galego"},   {"nl", "Nederlands"}, {"ru", "русский"},  {"pl", "polski"},
    {"ja", "日本語"},   {"zh", "中文"},       {"ko", "한국어"},   {"ar", "العربية"},
    {"sv", "svenska"},  {"tr", "Türkçe"},     {"el", "Ελληνικά"}, {"uk", "українська"},
};

const engine::Device& device() {
    if (!engine::Runtime::exists()) throw BridgeError("no device: the runtime is not running");
    return engine::Runtime::current().device();
}

}  // namespace

std::string displayLanguageName(std::string_view languageCode) {
    for (auto [code, name] : kAutonyms)
        if (code == languageCode) return std::string(name);
    return std::string(languageCode);
}

std::string LocaleDeviceBridge::getCountry() {
    return device().countryCode();
}

std::string LocaleDeviceBridge::getDisplayLanguage() {
    return displayLanguageName(device().languageCode());
}

DeviceBridge& platformDeviceBridge() {
    static LocaleDeviceBridge bridge;
    return bridge;
}

}  // namespace sdk
