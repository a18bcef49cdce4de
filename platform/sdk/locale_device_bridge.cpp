/*
 * Answers questions about the device: country and language from its locale, and an id of this
 * machine for this app. The locale is read afresh on each call and nothing is cached. The locale
 * answers are reported as successes; only the id can fail, and that failure comes from the
 * machineId_ function, by default systemdAppSpecificId().
 */
#include "platform/sdk/locale_device_bridge.hpp"

#include <systemd/sd-id128.h>

#include <cstring>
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

// Searches the table from the top: "de" gives "Deutsch", while "fi" has no entry and comes back as
// "fi".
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

namespace sdk {

// An empty function is replaced here, so getAndroidId() can call machineId_ without a check.
LocaleDeviceBridge::LocaleDeviceBridge(const engine::Device& device, AppSpecificId machineId)
    : device_(device), machineId_(machineId ? std::move(machineId) : systemdAppSpecificId) {}

engine::Result<std::string> LocaleDeviceBridge::getAndroidId() {
    engine::Result<std::string> id = machineId_(kAppUuid);
    if (!id.ok()) return id;
    // A phone's id for an app is 64 bits: the first half of the 128-bit one.
    return engine::Result<std::string>::success(id.value().substr(0, 16));
}

engine::Result<std::string> LocaleDeviceBridge::getDefaultLocaleCountry() {
    return engine::Result<std::string>::success(engine::countryCode(device_.locale()));
}

engine::Result<std::string> systemdAppSpecificId(std::string_view appUuid) {
    sd_id128_t app;
    // The copy gives the C call the terminating zero that a string_view does not promise.
    if (sd_id128_from_string(std::string(appUuid).c_str(), &app) < 0)
        return engine::Result<std::string>::failure("the app UUID is not a 128-bit id");
    sd_id128_t id;
    int r = sd_id128_get_machine_app_specific(app, &id);
    // systemd returns errors as negative errno values, so strerror() needs -r.
    if (r < 0)
        return engine::Result<std::string>::failure(std::string("no machine id: ") +
                                                    std::strerror(-r));
    char text[SD_ID128_STRING_MAX];
    // `text` holds 32 digits and a zero, and is copied into the result before it goes out of
    // scope.
    return engine::Result<std::string>::success(sd_id128_to_string(id, text));
}

}  // namespace sdk
