/*
 * Parses locale strings into language and country codes, and maps them to a SystemLanguage and its
 * English name. normalizeLocale is the strict reader: it returns a clean locale or an empty
 * string. languageCode and countryCode are lenient and take the leading letters of their part, so
 * systemLanguage also accepts text that was not normalized. localeFromEnvironment passes its
 * candidates through normalizeLocale and takes the first that survives.
 */
#include "engine/input/locale.hpp"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace engine {
namespace {

// ISO 639 codes (and their older forms a phone may still report) to the engine's numbering.
constexpr std::pair<std::string_view, SystemLanguage> kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},       {"cs", SystemLanguage::Czech},
    {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},       {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
    {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},     {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sh", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

// Indexed by the numeric value of SystemLanguage, so the order must match the enum entry for
// entry: English is 10 there and sits at index 10 here. A name added in one place only would shift
// the later ones.
constexpr std::string_view kNames[] = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};

bool isAlpha(char c) {
    // The cast keeps bytes above 127 from reaching std::isalpha as negative values, which is
    // undefined.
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
    // Cutting the encoding and modifier first lets "C.UTF-8" be caught by the test below. With
    // neither present, find_first_of gives npos and the whole text stays.
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return {};
    std::string language, country;
    std::size_t i = 0;
    while (i < s.size() && isAlpha(s[i])) language += lower(s[i++]);
    // Only two or three letters pass as a language, so "e" and "english" are both refused.
    if (language.size() < 2 || language.size() > 3) return {};
    if (i == s.size()) return language;
    if (s[i] != '_' && s[i] != '-') return {};
    ++i;
    while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) country += upper(s[i++]);
    // The country must reach the end of the text and have two or three characters. Digits count,
    // so "es_419" passes, while "es_" and "es_ES_x" are refused as a whole, not shortened to "es".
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
        // Only letters are taken, so "es_419" yields an empty country.
        if (!isAlpha(c)) break;
        code += upper(c);
    }
    return code;
}

SystemLanguage systemLanguage(std::string_view locale) {
    std::string code = languageCode(locale);
    if (code == "zh") {
        // The written form goes with the region: traditional where it is used, else simplified.
        std::string country = countryCode(locale);
        // A bare "zh" says nothing about the written form, so it stays the general Chinese.
        // "zh_HK" becomes traditional and "zh_CN" simplified.
        if (country.empty()) return SystemLanguage::Chinese;
        bool traditional = country == "TW" || country == "HK" || country == "MO";
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    // The code is already lowercase, so an exact match is enough. Several codes may share a
    // language: "no", "nb" and "nn" all give Norwegian.
    for (auto [c, language] : kCodes)
        if (code == c) return language;
    return SystemLanguage::Unknown;
}

std::string_view systemLanguageName(SystemLanguage language) {
    // A negative value turns into a huge index in this cast, so the single bounds check below
    // covers both ends.
    auto index = static_cast<std::size_t>(language);
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

std::string localeFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // An unset variable gives a null pointer, which must not be made into a string_view. A
        // value that names no language does not end the search: LC_ALL=C with LANG=es_ES.UTF-8
        // gives "es_ES".
        std::string locale = value ? normalizeLocale(value) : std::string();
        if (!locale.empty()) return locale;
    }
    return "en_US";
}

}  // namespace engine
