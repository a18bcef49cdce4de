/*
 * Splits the device locale into a language code and a country code, and turns the language into an
 * English name. systemLanguage builds on languageCode, while countryCode reads the same locale_
 * independently. localeFromEnvironment stands apart and takes a locale string from the process
 * environment.
 */
#include "engine/input/device.hpp"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

// Language codes to their English names, for the system-language check the game makes.
constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"es", "Spanish"},  {"en", "English"},    {"de", "German"},  {"fr", "French"},
    {"it", "Italian"},  {"pt", "Portuguese"}, {"ca", "Catalan"}, {"eu", "Basque"},
    {"gl", "Galician"}, {"nl", "Dutch"},      {"ru", "Russian"}, {"pl", "Polish"},
    {"ja", "Japanese"}, {"zh", "Chinese"},    {"ko", "Korean"},  {"ar", "Arabic"},
    {"sv", "Swedish"},  {"tr", "Turkish"},    {"el", "Greek"},   {"uk", "Ukrainian"},
};

}  // namespace

std::string Device::languageCode() const {
    std::string code;
    for (char c : locale_) {
        // The first non-letter ends the code, so "es_ES" gives "es". The cast is needed because
        // std::isalpha is undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

std::string Device::countryCode() const {
    auto sep = locale_.find_first_of("_-");
    // A locale without a separator, such as "es", has no country.
    if (sep == std::string::npos) return {};
    std::string code;
    for (std::size_t i = sep + 1; i < locale_.size(); ++i) {
        char c = locale_[i];
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return code;
}

std::string Device::systemLanguage() const {
    std::string code = languageCode();
    for (auto [c, name] : kLanguages)
        if (code == c) return name;
    return "Unknown";
}

std::string localeFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        // "es_ES.UTF-8@euro" -> "es_ES"; "C" and "POSIX" name no language.
        s = s.substr(0, s.find_first_of(".@"));
        // The size test also drops a value like ".UTF-8", which the cut above leaves empty; the
        // next variable is then tried.
        if (s == "C" || s == "POSIX" || s.size() < 2) continue;
        return s;
    }
    return "en_US";
}

}  // namespace engine
