#pragma once
// The maker's console: the dashboard's pages where apps, campaigns and campaigns' pages are
// changed, each change checked against what the game accepts and shown as the game will get it
// before it is saved, every change kept in a history from which any one can be undone.
//
//   GET  /admin/apps                     the apps
//   GET  /admin/apps/ID                  an app: its settings (a form for editors), what the game
//                                        gets now, its last changes
//   POST /admin/apps/ID                  action=preview, or move:P:N:up|down (a waterfall's
//                                        network N of placement P one place up or down): the
//                                        draft and what the game will get from it (200, 422 when
//                                        it is refused); action=save: stores a draft exactly as
//                                        it was previewed (303 to the app), 409 with the current
//                                        version when someone saved the app since the form was
//                                        made, 422 with the reason for a refused one
//   GET  /admin/campaigns                the campaigns; POST action=create makes one
//   GET  /admin/campaigns/ID[?preview=F] a campaign, its pages (page F in a sandboxed frame),
//                                        the document and catalogue an app gets
//   POST /admin/campaigns/ID             as for an app
//   POST /admin/campaigns/ID/creatives   files (multipart): pages, pictures, scripts into the
//                                        campaign's folder (creatives.hpp); 422 and nothing
//                                        written when any is refused
//   GET  /admin/history[/N]              every change, newest first; one with its states
//   POST /admin/history/N/revert         undoes change N: what it changed goes back to the state
//                                        before it (409 when that changed again since the page was
//                                        made, 422 when the game would refuse it now)
//
// A save writes the change and its history entry in one transaction; the game's readers read
// the change inside it and a refusal rolls it all back, so the database is as it was. Each app
// and campaign has a revision, which every form carries: the save of a form made before another
// save of the same app or campaign is refused (409), never written over it. After a save this
// server answers the new documents at once (`Settings::changed`); every other server on the same
// database within its cache time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adserver/console/app_settings.hpp"
#include "adserver/console/campaign_settings.hpp"
#include "adserver/console/change_log.hpp"
#include "adserver/console/game_view.hpp"
#include "adserver/reports/admin_pages.hpp"
#include "adserver/storage/time_zone.hpp"

namespace adserver {

class Database;

class Console final : public AdminPages {
  public:
    struct Settings {
        std::filesystem::path staticRoot;  // canonical; empty: no pages can be uploaded
        std::string pageBase;              // the base of page addresses in campaign documents
        TimeZone zone;                     // the maker's days (campaign dates, the history)
        std::function<void()> changed;     // after every saved change
    };
    static constexpr std::size_t kFormLimit = 64 * 1024;
    static constexpr std::size_t kUploadLimit = 4 * 1024 * 1024;

    Console(Database& db, Settings settings);

    bool owns(std::string_view path) const override;
    std::size_t formLimit(std::string_view path) const override;
    void get(const Request& req, const Visitor& visitor, Response& res) override;
    void post(const Request& req, const Form& form, const Visitor& visitor, Response& res) override;

  private:
    // How a save ended.
    struct Saved {
        enum class Outcome { Saved, Conflict, Refused, Failed } outcome = Outcome::Failed;
        std::int64_t revision = 0;         // the new one when saved
        std::vector<std::string> reasons;  // why it was refused, or failed
        std::optional<AppView> appView;    // what the game would have got (refused)
        std::optional<CampaignView> campaignView;
    };
    // An app page: `app` in the form (as stored, or a draft), and what the game gets from it
    // when that has been looked at.
    struct AppPageState {
        AppSettings app;
        std::int64_t formRevision = 0;  // the revision the form was made from
        bool draft = false;
        std::optional<AppView> view;
        std::string previewed;  // the draft's fingerprint, when it may be saved
        std::string notice;     // markup of a notice
        int status = 200;
    };
    struct CampaignPageState {
        CampaignSettings campaign;
        std::int64_t formRevision = 0;
        bool draft = false;
        std::optional<CampaignView> view;
        std::string previewed;
        std::string notice;
        std::string asApp, asCountry, asLanguage;  // the app whose view is shown
        std::string preview;                       // a page of the campaign shown in a frame
        int status = 200;
    };

    void appList(const Visitor& visitor, Response& res);
    void appPage(std::int64_t id, const Request* req, const Visitor& visitor, Response& res);
    void appPost(std::int64_t id, const Form& form, const Visitor& visitor, Response& res);
    void campaignList(const Visitor& visitor, Response& res,
                      const std::vector<std::string>& problems = {});
    void campaignCreate(const Form& form, const Visitor& visitor, Response& res);
    void campaignPage(const std::string& id, const Request& req, const Visitor& visitor,
                      Response& res);
    void campaignPost(const std::string& id, const Form& form, const Visitor& visitor,
                      Response& res);
    void creativesPost(const std::string& id, const Form& form, const Visitor& visitor,
                       Response& res);
    void historyPage(const Visitor& visitor, Response& res);
    void changePage(std::int64_t id, const Visitor& visitor, Response& res);
    void revertPost(std::int64_t id, const Form& form, const Visitor& visitor, Response& res);

    // The app page: `app` in the form (a draft or as stored), the game's view of `shownApp`
    // (the draft's, when previewed), and what the save or preview said.
    struct AppPageState;
    void answerAppPage(const AppPageState& state, const Visitor& visitor, Response& res);
    struct CampaignPageState;
    void answerCampaignPage(const CampaignPageState& state, const Visitor& visitor, Response& res);

    // Writes `app` as the next revision after `expectedRevision`, checked by the game's readers
    // inside the transaction, with its history entry; or says why not.
    Saved saveApp(const AppSettings& app, std::int64_t expectedRevision, const Visitor& visitor,
                  std::optional<std::int64_t> reverts);
    // With `expectedRevision` 0 the campaign is made (a conflict when it exists).
    Saved saveCampaign(const CampaignSettings& campaign, std::int64_t expectedRevision,
                       const Visitor& visitor, std::optional<std::int64_t> reverts,
                       const CampaignRequest& asked);
    // The app whose view of a campaign the page shows: the one the form names, else the first
    // other than the promoted one, asking from the campaign's first country and language.
    engine::Result<CampaignRequest> viewRequest(const CampaignSettings& campaign,
                                                const std::string& asApp,
                                                const std::string& asCountry,
                                                const std::string& asLanguage);

    std::string historyTable(const std::vector<Change>& changes, const Visitor& visitor,
                             bool withSubject);
    void failed(Response& res, const std::string& why);
    std::string today() const;

    Database& db_;
    Settings settings_;
};

}  // namespace adserver
