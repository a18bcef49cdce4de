#pragma once
// An app as the console edits it: every row its configuration answer is made from (the app's
// own fields, its stepped gaps, its categories, its placements with their waterfalls), how many
// placements of each kind its release has room for, and its revision. Read from the database,
// written back over what was there (inside the caller's transaction), and as JSON for the
// history, where a change keeps the state it replaced and the state it made.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

// The four kinds as the database names them, in the order the configuration lists them.
inline constexpr std::array<std::string_view, 4> kPlacementKinds = {"banner", "interstitial",
                                                                    "incentivado", "nativo"};

struct PlacementSettings {
    std::string kind;         // one of kPlacementKinds
    std::int64_t number = 1;  // counted from 1 within its kind
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string description;
    bool unpaced = false;               // ignorarTiempos
    std::vector<std::string> networks;  // the waterfall, in order

    friend bool operator==(const PlacementSettings&, const PlacementSettings&) = default;
};

struct AppSettings {
    std::int64_t id = 0;
    std::int64_t revision = 0;
    std::string code;  // begins every placement id
    std::string name;
    std::string version;  // the current release
    std::string platform;
    std::int64_t interstitialGap = 60;  // tiempo_entre_inter
    std::vector<std::int64_t> gaps;     // tiempo_entre_inters, in order of use
    std::vector<std::string> categories;
    // Placements of each kind the release has room for, in the order of kPlacementKinds.
    std::array<std::int64_t, 4> slots{1, 1, 1, 1};
    // Grouped by kind in the order of kPlacementKinds, then by number.
    std::vector<PlacementSettings> placements;

    // Everything but the revision, which the history keeps beside it.
    friend bool operator==(const AppSettings& a, const AppSettings& b) {
        return a.id == b.id && a.code == b.code && a.name == b.name && a.version == b.version &&
               a.platform == b.platform && a.interstitialGap == b.interstitialGap &&
               a.gaps == b.gaps && a.categories == b.categories && a.slots == b.slots &&
               a.placements == b.placements;
    }
};

// The index of a kind in kPlacementKinds; none for another text.
std::optional<std::size_t> kindIndex(std::string_view kind);
// Puts placements in the order the configuration lists them.
void sortPlacements(std::vector<PlacementSettings>& placements);

struct AppSummary {
    std::int64_t id = 0;
    std::string name;
    std::int64_t revision = 0;
    std::int64_t placements = 0;
};
engine::Result<std::vector<AppSummary>> listApps(Database& db);

engine::Result<std::optional<AppSettings>> loadApp(Database& db, std::int64_t id);
// Replaces the app's rows with `app` (its revision included). The app must exist.
Status writeApp(Database& db, const AppSettings& app);

nlohmann::ordered_json appJson(const AppSettings& app);
// The state a history entry kept; why it cannot be read back.
engine::Result<AppSettings> appFromJson(const nlohmann::ordered_json& json);

}  // namespace adserver
