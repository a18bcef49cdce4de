#pragma once
// Reading locales: "es_ES" names the language "es" and the country "ES". The game's texts and
// the device bridge read the device locale (Device::locale) through these.

#include <string>
#include <string_view>

namespace engine {

// "es-ES.UTF-8", "es_ES@euro" or "ES_es" as "es_ES"; "es" stays "es"; "" when it names no
// language (empty, "C", "POSIX", odd characters).
std::string normalizeLocale(std::string_view locale);

std::string languageCode(std::string_view locale);  // "es_ES" -> "es"
std::string countryCode(std::string_view locale);   // "es_ES" -> "ES"; "" when it names none
// The language named in English, as the engine reports the system language: "Spanish",
// "English", ...; "Unknown" for a language the table does not know.
std::string systemLanguage(std::string_view locale);

// The locale a process on this machine runs in: LC_ALL, then LC_MESSAGES, then LANG; "en_US"
// when none names a language.
std::string localeFromEnvironment();

}  // namespace engine
