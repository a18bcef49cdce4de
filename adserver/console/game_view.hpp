#pragma once
// What the game will get from a change, before it is saved. The change is written inside a
// transaction; the document its endpoint will answer is made from the database by the same code
// that answers the game (app_configuration.hpp, campaign_catalogue.hpp); and the game's own
// readers read it (the configuration step's reading and first pass, the catalogue's reading).
// The caller then rolls the transaction back (a preview), or commits it (a save with nothing to
// refuse).
//
// A change is refused, with a line saying what and where, when the game's reader would end its
// configuration step on it (and the run would have no ads at all), when a placement would be
// left without a network, when a waterfall names a network the game has no adapter for, and when
// a campaign's page could not be shown. What works but may surprise is noted instead.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/house/catalogue_reader.hpp"
#include "ads/mediation/config_reader.hpp"
#include "adserver/campaign_catalogue.hpp"
#include "adserver/console/app_settings.hpp"
#include "adserver/console/campaign_settings.hpp"
#include "adserver/storage/database.hpp"

namespace adserver {

// The network keys of the game's adapters (its scene's controladoresRedes), matched as the game
// matches them: without regard to case.
inline constexpr std::string_view kGameNetworks[] = {"Admob", "Unity", "Nuestra"};

struct AppView {
    std::string answer;           // the body the app will get, byte for byte
    ads::ConfigurationRead read;  // that body as the game reads it
    std::vector<std::string> refusals;
    std::vector<std::string> notes;
};

// The app `app.id` as the database holds it now (the draft written into the open transaction).
engine::Result<AppView> appView(Database& db, const AppSettings& app);

struct CampaignView {
    CampaignRequest request;                  // who asked
    std::string answer;                       // the campaign document that app gets, byte for byte
    std::optional<ads::Catalogue> catalogue;  // as the game's reader builds it
    bool offered = false;                     // the campaign is in the document
    std::vector<std::string> refusals;
    std::vector<std::string> notes;
};

// The campaign `campaign` as the database holds it now, as `request` would get it. `pageBase`:
// the base of the server's page addresses; `staticRoot`: its (canonical) static folder, or empty.
engine::Result<CampaignView> campaignView(Database& db, const CampaignSettings& campaign,
                                          const CampaignRequest& request, std::string_view pageBase,
                                          const std::filesystem::path& staticRoot);

}  // namespace adserver
