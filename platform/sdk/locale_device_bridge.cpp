#include "platform/sdk/locale_device_bridge.hpp"

#include <utility>

#include "engine/input/locale.hpp"

namespace sdk {
namespace {

// The languages the engine knows by name (engine/input/locale.cpp), each as it names itself.
constexpr std::pair<std::string_view, std::string_view> kAutonyms[] = {
    {"es", "español"},  {"en", "English"},    {"de", "Deutsch"},  {"fr", "français"},
    {"it", "italiano"}, {"pt", "português"},  {"ca", "català"},   {"eu", "euskara"},
    {"gl", "galego"},   {"nl", "Nederlands"}, {"ru", "русский"},  {"pl", "polski"},
    {"ja", "日本語"},   {"zh", "中文"},       {"ko", "한국어"},   {"ar", "العربية"},
    {"sv", "svenska"},  {"tr", "Türkçe"},     {"el", "Ελληνικά"}, {"uk", "українська"},
};

}  // namespace

std::string displayLanguageName(std::string_view languageCode) {
    for (auto [code, name] : kAutonyms)
        if (code == languageCode) return std::string(name);
    return std::string(languageCode);
}

engine::Result<std::string> LocaleDeviceBridge::getCountry() {
    return engine::Result<std::string>::success(engine::countryCode(device_.locale()));
}

engine::Result<std::string> LocaleDeviceBridge::getDisplayLanguage() {
    return engine::Result<std::string>::success(
        displayLanguageName(engine::languageCode(device_.locale())));
}

}  // namespace sdk
