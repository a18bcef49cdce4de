#pragma once
// Where users must be asked for consent to personalised ads, and what an answer means for a
// request. One list for every place that decides it (the consent popup, the ad networks' requests,
// the house ads' tracking): the 27 members of the European Union, the other members of the
// European Economic Area (IS, LI, NO), the United Kingdom and Switzerland, by their ISO 3166 codes,
// whose users the ad networks' consent policies cover.
//
// The stored answer is "GDPR_Aceptado": 1 accepted, 2 rejected; 0 (not asked yet) and any other
// value count as not answered. Where consent must be asked, an absent answer counts as not
// answered (the safe side); elsewhere it counts as accepted.
//
// One decision for everyone: AdMob's non-personalised extra, what Unity Ads is told, whether the
// house pages carry the device id and whether the popup asks all come from consentAnswer below,
// with the country the device locale gives (InAnaliticaController::pais), whatever else of the
// device's identity could be read.

#include <cstdint>
#include <string_view>

namespace engine {
class SettingsStore;
}

namespace privacy {

inline constexpr std::int32_t kAccepted = 1;
inline constexpr std::int32_t kRejected = 2;

enum class Consent { Accepted, Rejected, NotAnswered };

// Whether users in `country` (as the device locale gives it, any letter case) must be asked. A
// locale without a country ("") must be asked, to be safe; "00" (the country was not read) need
// not.
bool consentRequired(std::string_view country);

// The answer every network and the popup go by, for a device in `country`.
Consent consentAnswer(engine::SettingsStore& settings, std::string_view country);
// Ads may be personalised (and the device id travel with house-ad events): only when accepted.
bool personalisedAds(engine::SettingsStore& settings, std::string_view country);
// The popup asks by itself: consent must be asked in `country` and no answer is stored.
bool consentToBeAsked(engine::SettingsStore& settings, std::string_view country);

}  // namespace privacy
