#pragma once
// One line saying what a change changed, for the history: each field that differs with its old
// and new value ("interstitial 1: networks Admob, Unity, Nuestra → Unity, Admob, Nuestra"),
// placements and resources added and removed.

#include <optional>
#include <string>

#include "adserver/console/app_settings.hpp"
#include "adserver/console/campaign_settings.hpp"

namespace adserver {

std::string appChangeSummary(const AppSettings& before, const AppSettings& after);
// `before` none: the campaign was made; `after` none: it was removed.
std::string campaignChangeSummary(const std::optional<CampaignSettings>& before,
                                  const std::optional<CampaignSettings>& after);

}  // namespace adserver
