/*
 * Turns a stored integer and a device country into one of three consent states. consentAnswer
 * reads the store and turns to consentRequired only when the key is absent. personalisedAds and
 * consentToBeAsked both build on its result, so the ads and the popup follow the same reading.
 */
#include "privacy/consent.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "engine/store/settings_store.hpp"

namespace privacy {
namespace {

constexpr std::string_view kConsentCountries[] = {
    // European Union
    "AT",
    "BE",
    "BG",
    "CY",
    "CZ",
    "DE",
    "DK",
    "EE",
    "ES",
    "FI",
    "FR",
    "GR",
    "HR",
    "HU",
    "IE",
    "IT",
    "LT",
    "LU",
    "LV",
    "MT",
    "NL",
    "PL",
    "PT",
    "RO",
    "SE",
    "SI",
    "SK",
    // the rest of the European Economic Area
    "IS",
    "LI",
    "NO",
    // United Kingdom, Switzerland
    "GB",
    "CH",
};

constexpr const char* kKey = "GDPR_Aceptado";

}  // namespace

bool consentRequired(std::string_view country) {
    if (country.empty()) return true;
    std::string upper(country);
    // The list holds capitals, so "es" must become "ES" to be found. The unsigned char parameter
    // keeps toupper defined for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return std::find(std::begin(kConsentCountries), std::end(kConsentCountries), upper) !=
           std::end(kConsentCountries);
}

Consent consentAnswer(engine::SettingsStore& settings, std::string_view country) {
    // A value no real answer has tells "absent" apart from a stored 0.
    constexpr std::int32_t kAbsent = std::numeric_limits<std::int32_t>::min();
    switch (settings.getInt(kKey, kAbsent)) {
        case kAccepted:
            return Consent::Accepted;
        case kRejected:
            return Consent::Rejected;
        case kAbsent:
            return consentRequired(country) ? Consent::NotAnswered : Consent::Accepted;
        // A stored 0 lands here whatever the country: for "US" it gives NotAnswered, where an
        // absent key gives Accepted.
        default:
            return Consent::NotAnswered;
    }
}

bool personalisedAds(engine::SettingsStore& settings, std::string_view country) {
    return consentAnswer(settings, country) == Consent::Accepted;
}

bool consentToBeAsked(engine::SettingsStore& settings, std::string_view country) {
    // The country test matters for a stored 0, which is NotAnswered even where nobody need be
    // asked.
    return consentRequired(country) && consentAnswer(settings, country) == Consent::NotAnswered;
}

}  // namespace privacy
