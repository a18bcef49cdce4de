#pragma once
// A house-ad campaign as the console edits it: what it promotes, whether and when it runs, where
// (countries, languages, the apps' categories it is for), its resources (one page each, of one
// kind, for one platform) and its revision. Read from the database, written over what was there
// (inside the caller's transaction), removed, and as JSON for the history.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

struct ResourceSettings {
    std::string id;
    std::string kind;  // "Banner", "Interstitial", "Nativo" or "Incentivado"
    // "/path": a page of this server; "http...": as written; else a page packaged with the app.
    std::string url;
    std::string platform;

    friend bool operator==(const ResourceSettings&, const ResourceSettings&) = default;
};

struct CampaignSettings {
    std::string id;
    std::int64_t revision = 0;
    std::int64_t promotedApp = 0;  // id_app
    std::string name;
    bool active = true;
    std::string startsOn;                     // "YYYY-MM-DD", or "" for no first day
    std::string endsOn;                       // the last day, or ""
    std::string folder;                       // of its pages, under publi/campanyas/
    std::vector<std::string> countries;       // upper case
    std::vector<std::string> languages;       // lower case
    std::vector<std::string> categories;      // lower case
    std::vector<ResourceSettings> resources;  // in order

    // Everything but the revision.
    friend bool operator==(const CampaignSettings& a, const CampaignSettings& b) {
        return a.id == b.id && a.promotedApp == b.promotedApp && a.name == b.name &&
               a.active == b.active && a.startsOn == b.startsOn && a.endsOn == b.endsOn &&
               a.folder == b.folder && a.countries == b.countries && a.languages == b.languages &&
               a.categories == b.categories && a.resources == b.resources;
    }
};

struct CampaignSummary {
    std::string id;
    std::string name;
    std::int64_t promotedApp = 0;
    bool active = false;
    std::int64_t revision = 0;
    std::int64_t resources = 0;
};
engine::Result<std::vector<CampaignSummary>> listCampaigns(Database& db);

engine::Result<std::optional<CampaignSettings>> loadCampaign(Database& db, const std::string& id);
// Creates the campaign, or replaces the rows of the one there is.
Status writeCampaign(Database& db, const CampaignSettings& campaign);
// Removes the campaign and every row that is its (a history entry undoes its creation so).
Status removeCampaign(Database& db, const std::string& id);
// Which other campaign holds the resource id `resource`, if any (resource ids are unique).
engine::Result<std::optional<std::string>> resourceOwner(Database& db, const std::string& resource,
                                                         const std::string& campaign);

nlohmann::ordered_json campaignJson(const CampaignSettings& campaign);
engine::Result<CampaignSettings> campaignFromJson(const nlohmann::ordered_json& json);

}  // namespace adserver
