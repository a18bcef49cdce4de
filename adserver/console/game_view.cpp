/*
 * Builds the document an app would be answered with, passes that same text to the game's readers,
 * and sorts what comes out into refusals and notes. A failed Result means the document could not
 * be made; a document the game would reject is still a success, with the reasons in `refusals`, so
 * callers must look there too. Both views read through the `db` they are given and leave ending
 * its transaction to the caller.
 */
#include "adserver/console/game_view.hpp"

#include <strings.h>

#include <algorithm>
#include <array>

#include "adserver/app_configuration.hpp"
#include "adserver/static_files.hpp"
#include "engine/net/url_policy.hpp"

namespace adserver {

namespace {

// Sizes are compared first because strncasecmp looks only at the first n bytes: "unity" matches
// "Unity", while "Unity2" would match on its first five letters alone.
bool gameNetwork(std::string_view key) {
    for (std::string_view n : kGameNetworks)
        if (n.size() == key.size() && ::strncasecmp(n.data(), key.data(), n.size()) == 0)
            return true;
    return false;
}

std::string gameNetworkList() {
    std::string out;
    for (std::string_view n : kGameNetworks) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

std::string quotedText(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

engine::Result<AppView> appView(Database& db, const AppSettings& app) {
    auto answer = appConfigurationAnswer(db, app.id);
    if (!answer.ok()) return engine::Result<AppView>::failure(answer.error());
    // The call worked but holds no answer: there is no such app, which is a failure here and not a
    // refusal.
    if (!answer.value())
        return engine::Result<AppView>::failure("no app " + std::to_string(app.id));
    AppView view;
    view.answer = std::move(*answer.value());
    view.read = ads::readConfigurationBody(view.answer);
    // Nothing usable was read, so the placement checks are skipped and this is the only refusal.
    if (!view.read.ok()) {
        view.refusals.push_back("The game's reader ends its configuration step (no ads at all): " +
                                view.read.failure);
        return engine::Result<AppView>::success(std::move(view));
    }
    // The first pass over tables as long as the release's: a placement past them ends the step.
    std::array<std::vector<std::optional<ads::StringList>>, 4> tables;
    // A negative slot count is taken as 0; converted straight to size_t, -1 would become a huge
    // length.
    for (std::size_t k = 0; k < tables.size(); ++k)
        tables[k].resize(std::size_t(std::max<std::int64_t>(app.slots[k], 0)));
    // Only the reason is wanted: the filled tables are dropped when the function returns.
    if (auto why = ads::assignWaterfalls(view.read.ubicaciones,
                                         {&tables[0], &tables[1], &tables[2], &tables[3]}))
        view.refusals.push_back(
            "The game's first pass ends its configuration step (no ads at "
            "all): " +
            *why);
    for (const ads::InUbicacion& u : view.read.ubicaciones) {
        const std::string where = "Placement " + quotedText(u.id.value_or(""));
        std::size_t named = 0;
        if (u.orden) {
            for (const auto& key : *u.orden) {
                // Null and empty keys are passed over without counting, so a waterfall made only
                // of them ends up as having no network.
                if (!key || key->empty()) continue;
                // Counted before the name is checked: a waterfall with one unknown network gets
                // the refusal for that name and not a second one for being empty.
                ++named;
                if (!gameNetwork(*key))
                    view.refusals.push_back(where + ": network " + quotedText(*key) +
                                            " is none of the game's (" + gameNetworkList() + ")");
            }
        }
        // Also reached when the placement has no `orden` at all.
        if (named == 0) view.refusals.push_back(where + ": no network in its waterfall");
    }
    // Both levels are tested, so a value that is absent and one that is present but holds nothing
    // give the same note.
    if (!view.read.categories || !*view.read.categories)
        view.notes.push_back(
            "No categories: the app's house-ad network asks for no campaigns and shows only the "
            "default pages.");
    // The note gives 60 s when the document carries no fixed gap.
    if (!view.read.tiempos_entre_inters || !*view.read.tiempos_entre_inters)
        view.notes.push_back("No stepped gaps: interstitials are paced by the fixed gap of " +
                             std::to_string(view.read.tiempoEntreInterstitials.value_or(60)) +
                             " s from the first.");
    return engine::Result<AppView>::success(std::move(view));
}

engine::Result<CampaignView> campaignView(Database& db, const CampaignSettings& campaign,
                                          const CampaignRequest& request, std::string_view pageBase,
                                          const std::filesystem::path& staticRoot) {
    CampaignView view;
    view.request = request;
    auto list = campaignsFor(db, request, pageBase);
    if (!list.ok()) return engine::Result<CampaignView>::failure(list.error());
    view.answer = documentText(list.value());
    // Looked up in the finished document and not worked out from the settings, so whatever
    // campaignsFor filters on is already counted.
    for (const auto& entry : list.value())
        if (entry.value("_id", "") == campaign.id) view.offered = true;
    ads::CatalogueRead read = ads::readCatalogueBody(view.answer);
    view.catalogue = std::move(read.catalogue);
    if (view.catalogue) {
        // The document can hold other campaigns too, so the one that stops the reader need not be
        // `campaign`. Positions are told from 1: an empty entry at index 0 is campaign 1. Only the
        // first is reported, since the reader gets no further.
        for (std::size_t i = 0; i < view.catalogue->size(); ++i)
            if (!(*view.catalogue)[i]) {
                view.refusals.push_back("The game's reader stops at campaign " +
                                        std::to_string(i + 1) +
                                        " of the document: it has no resources");
                break;
            }
    }

    // Goes over the resources in the settings, not those in the answer, so they are checked even
    // when this request is not offered the campaign.
    for (const ResourceSettings& r : campaign.resources) {
        const std::string where = "Resource " + quotedText(r.id);
        if (r.url.empty()) {
            view.refusals.push_back(where +
                                    ": no page address (the game shows no page without one)");
            continue;
        }
        if (r.url.starts_with('/')) {
            // With no static folder the path is not looked up and the note is given at once. A
            // missing file is a note, so it adds nothing to the refusals.
            if (staticRoot.empty() || !resolveStaticFile(staticRoot, r.url))
                view.notes.push_back(where + ": " + r.url +
                                     " is no file of this server's static folder: the game would "
                                     "show a page saying it was not found.");
        } else if (r.url.starts_with("http")) {
            // The prefix covers "http" and "https" alike; which addresses may load is left to
            // checkUrl, whose error becomes the reason shown.
            engine::Result<engine::CheckedUrl> check = engine::checkUrl(r.url);
            if (!check.ok())
                view.refusals.push_back(where + ": the game will not load " + r.url + " (" +
                                        check.error() + ")");
        } else {
            view.notes.push_back(where + ": " + quotedText(r.url) +
                                 " names a page packaged with the game, which every release "
                                 "showing it must carry.");
        }
    }
    if (!campaign.active) view.notes.push_back("The campaign is off: no app is offered it.");
    // Left out for a campaign that is off, as the note above already explains why it is not
    // offered.
    if (!view.offered && campaign.active)
        view.notes.push_back("App " + std::to_string(request.appId) + " asking from " +
                             request.pais + " in " + request.idioma +
                             " is not offered this campaign (its targeting, dates, the app "
                             "itself, or no " +
                             request.plataforma + " resource).");
    return engine::Result<CampaignView>::success(std::move(view));
}

}  // namespace adserver
