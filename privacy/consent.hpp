#pragma once
// Where users must be asked for consent to personalised ads, and what an answer means for a
// request. One list for every place that decides it (the consent popup, the ad networks' requests,
// the house ads' tracking): the 27 members of the European Union, the other members of the
// European Economic Area (IS, LI, NO), the United Kingdom and Switzerland, by their ISO 3166 codes,
// whose users the ad networks' consent policies cover.
//
// The stored answer is "GDPR_Aceptado": 1 accepted, 2 rejected, 0 or absent not answered. Where
// consent must be asked, an absent answer counts as not answered (the safe side); elsewhere it
// counts as accepted.

#include <cstdint>
#include <string_view>

namespace engine {
class SettingsStore;
}

namespace privacy {

inline constexpr std::int32_t kAccepted = 1;
inline constexpr std::int32_t kRejected = 2;
inline constexpr std::int32_t kNotAnswered = 0;

// Whether users in `country` (as the device locale gives it, any letter case) must be asked. A
// locale without a country ("") must be asked, to be safe; "00" (the country was not read) need
// not.
bool consentRequired(std::string_view country);

// The answer requests go by: the stored one, or for an absent one kNotAnswered where consent must
// be asked and kAccepted elsewhere.
std::int32_t consentAnswer(engine::SettingsStore& settings, std::string_view country);

}  // namespace privacy
