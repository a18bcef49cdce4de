#pragma once
// Reading locales: "es_ES" names the language "es" and the country "ES". The game's texts and
// the device bridge read the device locale (Device::locale) through these.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// "es-ES.UTF-8", "es_ES@euro" or "ES_es" as "es_ES"; "es" stays "es"; "" when it names no
// language (empty, "C", "POSIX", odd characters).
std::string normalizeLocale(std::string_view locale);

std::string languageCode(std::string_view locale);  // "es_ES" -> "es"
std::string countryCode(std::string_view locale);   // "es_ES" -> "ES"; "" when it names none

// The system language as the engine reports it, numbered as game engines number it (the game's
// consent popup relies on the numbers): 0 Afrikaans to 39 Vietnamese in the order below, then
// the two written forms of Chinese and Unknown.
enum class SystemLanguage : std::int32_t {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown
};

// The system language of a locale: "es_ES" -> Spanish, "zh_TW" -> ChineseTraditional, a language
// the table does not know -> Unknown.
SystemLanguage systemLanguage(std::string_view locale);
// Its name in English: "Spanish", "ChineseSimplified", "Unknown".
std::string_view systemLanguageName(SystemLanguage language);

// The locale a process on this machine runs in: LC_ALL, then LC_MESSAGES, then LANG; "en_US"
// when none names a language.
std::string localeFromEnvironment();

}  // namespace engine
