// The console's uploads: a campaign's pages, pictures and scripts into its folder, every file
// checked before any is written, each kept in the history.

#include <chrono>

#include "adserver/console/console.hpp"
#include "adserver/console/console_html.hpp"
#include "adserver/console/creatives.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

// Checked against the number of files in the form before a single one is looked at, and quoted in
// the refusal, so limit and message cannot drift apart.
constexpr std::size_t kMostFilesAtOnce = 8;

}  // namespace

// Works in two passes. The first checks the files and reads what each name holds now; the second
// writes them and records a change for each. A refusal in the first pass leaves the folder
// untouched.
void Console::creativesPost(const std::string& id, const Form& form, const Visitor& visitor,
                            Response& res) {
    // The lock covers the loading alone, so the checks and the file work below do not hold the
    // database.
    auto guard = db_.lock();
    auto campaign = loadCampaign(db_, id);
    guard.unlock();
    if (!campaign.ok()) return failed(res, campaign.error());
    // An id that names no campaign is left to campaignPage to answer; it wants a Request, so it
    // gets an empty one.
    if (!campaign.value()) {
        Request none;
        return campaignPage(id, none, visitor, res);
    }
    const CreativeFolder folder(settings_.staticRoot, campaign.value()->folder);
    const std::vector<FormFile>& files = form.files();
    const std::string rename = form.value("name");

    // One checked file. `bytes` points into the form, which outlives the uploads, so nothing is
    // copied. `before` is what the name held, none for a new file; it serves the history and the
    // way back if recording fails.
    struct Upload {
        std::string name;
        const std::string* bytes;
        std::optional<std::string> before;
    };
    std::vector<Upload> uploads;
    std::vector<std::string> refusals;
    // Refusals about the whole request are gathered together; the loop below then does not start,
    // and otherwise it stops after the first refused file.
    if (files.empty()) refusals.push_back("No file was chosen.");
    if (files.size() > kMostFilesAtOnce)
        refusals.push_back("At most " + std::to_string(kMostFilesAtOnce) + " files at once.");
    if (!rename.empty() && files.size() > 1)
        refusals.push_back("A name to save as is for one file at a time.");
    if (settings_.staticRoot.empty()) refusals.push_back("This server has no static folder.");
    for (const FormFile& f : files) {
        if (!refusals.empty()) break;
        const std::string name = rename.empty() ? f.fileName : rename;
        if (auto why = CreativeFolder::nameRefusal(name)) {
            refusals.push_back(*why);
            continue;
        }
        // The type comes from the name it is saved under: a JPEG renamed to "a.png" is refused.
        if (auto why = CreativeFolder::contentRefusal(name, f.bytes)) {
            refusals.push_back(*why);
            continue;
        }
        // Two files of one name would overwrite each other, and both changes would claim the same
        // state before.
        for (const Upload& u : uploads)
            if (u.name == name) refusals.push_back("\"" + name + "\" is chosen twice.");
        auto before = folder.read(name);
        if (!before.ok()) {
            refusals.push_back(before.error());
            continue;
        }
        uploads.push_back({name, &f.bytes, std::move(before.value())});
    }
    if (!refusals.empty()) {
        Log::warning("adserver: console: " + terminalSafe(visitor.name) + "'s upload to " +
                     terminalSafe(id) + " refused: " + terminalSafe(refusals.front()));
        CampaignPageState state;
        state.campaign = *campaign.value();
        state.formRevision = state.campaign.revision;
        state.notice = html::notice("refused", "Nothing was uploaded:", refusals);
        state.status = 422;
        return answerCampaignPage(state, visitor, res);
    }
    std::string shown;
    // Each file is written and recorded before the next. A failure on the third leaves the first
    // two in place, with their changes.
    for (const Upload& u : uploads) {
        if (Status s = folder.write(u.name, *u.bytes); !s.ok()) return failed(res, s.error());
        Change change;
        change.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        change.user = visitor.name;
        change.subject = "creative";
        // The campaign's id and the file's name, parted by a slash; revertPost splits them at the
        // last one.
        change.subjectId = id + "/" + u.name;
        // A change without a state before means the file was new, and undoing it removes the file.
        if (u.before) change.before = creativeState(u.name, *u.before);
        change.after = creativeState(u.name, *u.bytes);
        change.summary = (u.before ? "replaced " : "uploaded ") + folder.addressOf(u.name) + " (" +
                         std::to_string(u.bytes->size()) + " bytes)";
        guard = db_.lock();
        auto recorded = recordChange(db_, change);
        guard.unlock();
        if (!recorded.ok()) {
            // What the history cannot name is not left on the host.
            if (u.before)
                (void)folder.write(u.name, *u.before);
            else
                (void)folder.remove(u.name);
            return failed(res, recorded.error());
        }
        Log::info("adserver: console: " + terminalSafe(visitor.name) + " " +
                  terminalSafe(change.summary));
        // The first page of the upload is the one to preview: of a.png, index.html and b.html it
        // is index.html.
        if (shown.empty() && u.name.ends_with(".html")) shown = u.name;
    }
    // A 303 makes the browser fetch the campaign's page with a GET, so reloading it does not send
    // the files again.
    res.status = 303;
    res.setHeader("Location", "/admin/campaigns/" + html::pathPart(id) +
                                  "?uploaded=" + std::to_string(uploads.size()) +
                                  (shown.empty() ? "" : "&preview=" + html::pathPart(shown)) +
                                  "#pages");
    res.setHeader("Cache-Control", "no-store");
    res.setContent("", "text/plain; charset=utf-8");
}

}  // namespace adserver
