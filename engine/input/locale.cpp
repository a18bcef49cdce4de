#include "engine/input/locale.hpp"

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

bool isAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
char lower(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}
char upper(char c) {
    return char(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

std::string normalizeLocale(std::string_view s) {
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return {};
    std::string language, country;
    std::size_t i = 0;
    while (i < s.size() && isAlpha(s[i])) language += lower(s[i++]);
    if (language.size() < 2 || language.size() > 3) return {};
    if (i == s.size()) return language;
    if (s[i] != '_' && s[i] != '-') return {};
    ++i;
    while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) country += upper(s[i++]);
    if (i != s.size() || country.size() < 2 || country.size() > 3) return {};
    return language + "_" + country;
}

std::string languageCode(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (!isAlpha(c)) break;
        code += lower(c);
    }
    return code;
}

std::string countryCode(std::string_view locale) {
    auto sep = locale.find_first_of("_-");
    if (sep == std::string_view::npos) return {};
    std::string code;
    for (char c : locale.substr(sep + 1)) {
        if (!isAlpha(c)) break;
        code += upper(c);
    }
    return code;
}

std::string systemLanguage(std::string_view locale) {
    std::string code = languageCode(locale);
    for (auto [c, name] : kLanguages)
        if (code == c) return name;
    return "Unknown";
}

std::string localeFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        std::string locale = value ? normalizeLocale(value) : std::string();
        if (!locale.empty()) return locale;
    }
    return "en_US";
}

}  // namespace engine
