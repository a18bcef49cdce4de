// The console's campaign pages: the list and a new campaign, a campaign's form with its pages
// and what an app gets of it, previews and saving.

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "ads/mediation/text_rules.hpp"
#include "adserver/base/query_values.hpp"
#include "adserver/console/change_summary.hpp"
#include "adserver/console/console.hpp"
#include "adserver/console/console_html.hpp"
#include "adserver/console/creatives.hpp"
#include "adserver/console/form_values.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/transaction.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

// Renders the campaign pages as HTML and turns posted forms into database writes. A posted form
// becomes a draft, which is written inside a transaction, read back as the game would get it and
// rolled back; the page returned then carries a fingerprint of that draft. A save is tried when
// the posted fingerprint matches the draft posted with it, and goes through saveCampaign, which
// claims the next revision, repeats the checks and records the change in one transaction. The
// Console methods share db_ and its lock: viewRequest expects the caller to hold it, while
// answerCampaignPage, campaignList and saveCampaign take it themselves, so their callers release
// it first.
constexpr std::size_t kMostResources = 64;
// One list feeds both the select boxes and the check in readCampaignForm, so a kind added here is
// offered and accepted together. The spelling is what gets stored.
constexpr std::string_view kResourceKinds[] = {"Banner", "Interstitial", "Nativo", "Incentivado"};

// The "(none)" entry has an empty value, which lets readCampaignForm tell an untouched new row
// from a filled one. Stored rows are drawn without it.
std::vector<std::pair<std::string, std::string>> resourceKindOptions(bool withNone) {
    std::vector<std::pair<std::string, std::string>> options;
    if (withNone) options.emplace_back("", "(none)");
    for (std::string_view k : kResourceKinds) options.emplace_back(std::string(k), std::string(k));
    return options;
}

// Wall-clock time since the epoch, for the history's atMs. The conflict notice divides that value
// by 1000 to get seconds, so the unit must stay milliseconds.
std::int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// What was typed, tidied, together with what is wrong with it. The campaign is filled in even when
// there are problems, so that the form can be shown again; write it to the database only when
// problems is empty.
struct CampaignDraft {
    CampaignSettings campaign;
    std::vector<std::string> problems;
};

// Two characters of a language's own name, as the game sends them ("en", "es", "ру").
bool languageCode(std::string_view s) {
    // The length is counted in characters, not bytes: "ру" is four bytes of UTF-8 but two
    // characters, and passes.
    if (ads::characterCount(s) != 2 || !isStorableText(s)) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        // Plain char may be signed, which would make the bytes of non-ASCII letters negative and
        // fail the comparison with 0x80. Capitals fail the test, so callers lower the text first.
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 0x80 || (c >= 'a' && c <= 'z');
    });
}

// Builds the draft from the posted fields and gathers the problems instead of stopping at the
// first, so that one answer can list them together. The result is normalised: codes have one case,
// lists are sorted and free of duplicates, and rows marked for removal are gone. Drawing that
// draft as a form and posting it unchanged should give the same draft again, which the preview
// fingerprint depends on.
CampaignDraft readCampaignForm(const Form& form, const CampaignSettings& stored,
                               const std::vector<AppSummary>& apps) {
    CampaignDraft d;
    FormValues v;
    CampaignSettings& c = d.campaign;
    // The id, the folder and the revision come from the stored campaign, not from the form, so a
    // posted form cannot rename a campaign or point it at another folder. The revision the form
    // was made from is read separately in campaignPost.
    c.id = stored.id;
    c.folder = stored.folder;
    c.revision = stored.revision;
    c.name = v.text("Name", form.value("name"), 100);
    c.promotedApp = v.number("Promoted app", form.value("app"), -1, INT32_MAX, stored.promotedApp);
    // The app is looked up only while nothing has been refused yet; otherwise a number that could
    // not be read would bring a second, misleading message about a missing app.
    if (v.ok() && std::none_of(apps.begin(), apps.end(),
                               [&](const AppSummary& a) { return a.id == c.promotedApp; }))
        v.problems.push_back("Promoted app: there is no app " + std::to_string(c.promotedApp));
    c.active = form.value("active") == "1";
    c.startsOn = v.day("First day", form.value("starts"));
    c.endsOn = v.day("Last day", form.value("ends"));
    // Days are compared as text, which is right for the YYYY-MM-DD form the fields ask for:
    // "2031-09-30" sorts before "2031-10-01". Equal days pass and make a campaign of one day; an
    // empty day leaves that end open and skips the test.
    if (!c.startsOn.empty() && !c.endsOn.empty() && c.endsOn < c.startsOn)
        v.problems.push_back("Last day: " + c.endsOn + " is before the first, " + c.startsOn);
    // Codes are raised to upper case before the check, so "br" is kept as "BR" while "BRA" is a
    // problem. A repeated code is dropped without a message.
    for (const std::string& country : listItems(form.value("countries"))) {
        const std::string upper = upperAscii(country);
        if (upper.size() != 2 || !std::all_of(upper.begin(), upper.end(),
                                              [](char ch) { return ch >= 'A' && ch <= 'Z'; }))
            v.problems.push_back("Countries: \"" + country.substr(0, 20) +
                                 "\" is not a two-letter ISO code");
        else if (std::find(c.countries.begin(), c.countries.end(), upper) == c.countries.end())
            c.countries.push_back(upper);
    }
    for (const std::string& language : listItems(form.value("languages"))) {
        // Lowering touches ASCII letters alone, so "EN" becomes "en" and is then accepted by
        // languageCode, which takes no capitals.
        const std::string lower = lowerAscii(language);
        if (!languageCode(lower))
            v.problems.push_back("Languages: \"" + language.substr(0, 20) +
                                 "\" is not the two characters the game sends (\"en\", \"es\")");
        else if (std::find(c.languages.begin(), c.languages.end(), lower) == c.languages.end())
            c.languages.push_back(lower);
    }
    // The loop takes each word by value because it is lowered in place before the search for
    // duplicates; "Puzzle" and "puzzle" end up as one category.
    for (std::string category : v.words("Categories", form.value("categories"), 32, 40)) {
        category = lowerAscii(category);
        if (std::find(c.categories.begin(), c.categories.end(), category) == c.categories.end())
            c.categories.push_back(category);
    }
    // Sorting makes the typed order irrelevant: "pt, en" and "en, pt" give the same draft and so
    // the same fingerprint. It also decides which country and language viewRequest falls back to
    // for a draft, since it takes the front of each list.
    std::sort(c.countries.begin(), c.countries.end());
    std::sort(c.languages.begin(), c.languages.end());
    std::sort(c.categories.begin(), c.categories.end());

    // Reads one table row into the draft. A row with mistakes is still added, so the returned form
    // shows what was typed beside the message about it.
    auto readResource = [&](const std::string& prefix, const std::string& where) {
        const std::string kind = form.value(prefix + ".kind");
        // The new row counts as filled once it has a kind or an id. Its platform is no sign of
        // use, because campaignForm fills that in beforehand.
        if (prefix == "new" && kind.empty() && form.value(prefix + ".id").empty()) return;
        // Removal is tested before the fields are checked, so a row with a bad id or kind can
        // still be taken out.
        if (form.value(prefix + ".remove") == "1") return;
        ResourceSettings r;
        r.id = v.word(where + ", id", form.value(prefix + ".id"), 64);
        if (std::find(std::begin(kResourceKinds), std::end(kResourceKinds), kind) ==
            std::end(kResourceKinds))
            v.problems.push_back(where + ": \"" + kind.substr(0, 40) + "\" is no kind");
        r.kind = kind;
        r.url = v.text(where + ", page address", form.value(prefix + ".url"), 1000);
        r.platform = v.word(where + ", platform", form.value(prefix + ".platform"), 40);
        c.resources.push_back(std::move(r));
    };
    // Rows are numbered from r0 without gaps, and the first missing id field ends the reading.
    // Removed rows still arrive with their fields, so they leave no gap here: with r0, r1 and r2
    // posted and r1 marked for removal, the draft holds two resources, and the next page draws
    // them as r0 and r1.
    for (std::size_t i = 0; i < kMostResources; ++i) {
        const std::string prefix = "r" + std::to_string(i);
        if (!form.has(prefix + ".id")) break;
        readResource(prefix, "Resource " + std::to_string(i + 1));
    }
    // The new row is read last and so joins the end of the list. After a preview it comes back as
    // an ordinary numbered row, with a fresh empty one below it.
    readResource("new", "The new resource");
    // Compares each resource with those before it, so a pair is reported once; three rows sharing
    // an id give three messages. Empty ids are passed over, as two blank fields are not a clash of
    // ids.
    for (std::size_t i = 0; i < c.resources.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (!c.resources[i].id.empty() && c.resources[i].id == c.resources[j].id)
                v.problems.push_back("Two resources have the id \"" + c.resources[i].id + "\"");
    d.problems = std::move(v.problems);
    return d;
}

// Ties a preview to the settings it showed and to the revision its form was made from. If a
// setting in the JSON or the form's revision changes after the preview, the hash differs and
// campaignPost previews again instead of saving.
std::string campaignFingerprint(const CampaignSettings& c, std::int64_t formRevision) {
    return sha256Hex(std::to_string(formRevision) + "\n" + campaignJson(c).dump());
}

// The option's value is the bare number, which viewRequest compares as text with the app asked
// for; the name is there for the reader.
std::vector<std::pair<std::string, std::string>> appOptions(const std::vector<AppSummary>& apps) {
    std::vector<std::pair<std::string, std::string>> options;
    for (const AppSummary& a : apps)
        options.emplace_back(std::to_string(a.id), std::to_string(a.id) + ": " + a.name);
    return options;
}

// Draws one row under the field names that readResource looks for: prefix plus ".id", ".kind",
// ".url", ".platform" and ".remove". The two must change together. The row with the prefix "new"
// gets the "(none)" kind and no Remove box, since leaving it blank already drops it.
std::string resourceFields(const ResourceSettings& r, const std::string& prefix) {
    const bool added = prefix == "new";
    std::string out = "<tr" +
                      (added ? std::string(" data-resource=\"new\"")
                             : " data-resource=\"" + htmlEscaped(r.id) + "\"") +
                      "><td>" + html::text(prefix + ".id", r.id, "") + "</td><td>" +
                      html::select(prefix + ".kind", resourceKindOptions(added), r.kind) +
                      "</td><td>" + html::text(prefix + ".url", r.url, "", "class=\"url\"") +
                      "</td><td>" + html::text(prefix + ".platform", r.platform, "") + "</td><td>";
    if (!added) out += html::checkbox(prefix + ".remove", false, "Remove");
    return out + "</td></tr>";
}

// Which app's view of the campaign is shown; in every form of the page.
struct ViewAsk {
    // Kept as text because the values go straight into form fields. They stay empty when the page
    // has no view to take them from.
    std::string app, country, language;
};

// The "as." names are read back both from the posted form and from the page's query, so
// campaignPost and campaignPage must use the same ones.
std::string askFields(const ViewAsk& ask, const std::vector<AppSummary>& apps) {
    return "<fieldset class=\"ask\"><legend>What the game gets: as asked by</legend>"
           "<div class=\"row\">" +
           html::select("as.app", appOptions(apps), ask.app, "App") +
           html::text("as.country", ask.country, "Country") +
           html::text("as.language", ask.language, "Language") + "</div></fieldset>";
}

// Draws the editable form. The fingerprint in previewed does two jobs: it travels in a hidden
// field to be compared on the next post, and when it is empty the Save button is left out. A page
// without an accepted preview therefore offers only Preview.
std::string campaignForm(const CampaignSettings& c, std::int64_t formRevision,
                         const std::string& previewed, const ViewAsk& ask,
                         const std::vector<AppSummary>& apps, const Visitor& visitor) {
    std::string out = "<form class=\"edit\" method=\"post\" action=\"/admin/campaigns/" +
                      html::pathPart(c.id) + "\">" + html::hidden("csrf", visitor.csrf) +
                      html::hidden("revision", std::to_string(formRevision)) +
                      html::hidden("previewed", previewed) +
                      // What Enter in a field does: a preview, never the first arrow's move.
                      html::button("action", "preview", "Preview",
                                   "class=\"default-action\" tabindex=\"-1\" aria-hidden=\"true\"");
    out += "<fieldset><legend>The campaign</legend><div class=\"row\">";
    out += html::text("name", c.name, "Name");
    out += html::select("app", appOptions(apps), std::to_string(c.promotedApp), "Promotes");
    out += html::checkbox("active", c.active, "On");
    out += html::text("starts", c.startsOn, "First day", "placeholder=\"YYYY-MM-DD\"");
    out += html::text("ends", c.endsOn, "Last day", "placeholder=\"YYYY-MM-DD\"");
    out += "</div><div class=\"row\">";
    out += html::text("countries", html::joined(c.countries), "Countries (none: all)");
    out += html::text("languages", html::joined(c.languages), "Languages (none: all)");
    out += html::text("categories", html::joined(c.categories), "App categories (none: all)");
    out +=
        "</div></fieldset><fieldset><legend>Resources: one page each</legend>"
        "<table class=\"resources\"><thead><tr><th>id</th><th>kind</th><th>page address "
        "(/path on this server, https://..., or a page packaged with the game)</th>"
        "<th>platform</th><th></th></tr></thead><tbody>";
    // Numbering restarts from r0 at each drawing, which keeps the sequence without gaps that
    // readCampaignForm relies on.
    for (std::size_t i = 0; i < c.resources.size(); ++i)
        out += resourceFields(c.resources[i], "r" + std::to_string(i));
    ResourceSettings blank;
    // A convenience for the usual case; since the field is never blank to begin with,
    // readCampaignForm ignores it when deciding whether the row was used.
    blank.platform = "Android";
    out += resourceFields(blank, "new");
    out += "</tbody></table></fieldset>" + askFields(ask, apps);
    out += "<p class=\"actions\">" + html::button("action", "preview", "Preview");
    if (!previewed.empty()) out += html::button("action", "save", "Save", "class=\"save\"");
    return out + "</p></form>";
}

// The read-only counterpart of campaignForm, shown to visitors who are not editors. Empty lists
// read "all" and empty days "any", because an empty value sets no limit.
std::string campaignTables(const CampaignSettings& c) {
    auto list = [](const std::vector<std::string>& v) {
        return htmlEscaped(v.empty() ? "all" : html::joined(v));
    };
    std::string out =
        "<dl class=\"settings\"><dt>Name</dt><dd>" + htmlEscaped(c.name) +
        "</dd><dt>Promotes</dt><dd>app " + std::to_string(c.promotedApp) + "</dd><dt>On</dt><dd>" +
        (c.active ? "yes" : "no") + "</dd><dt>Days</dt><dd>" +
        htmlEscaped((c.startsOn.empty() ? "any" : c.startsOn) + " to " +
                    (c.endsOn.empty() ? "any" : c.endsOn)) +
        "</dd><dt>Countries</dt><dd>" + list(c.countries) + "</dd><dt>Languages</dt><dd>" +
        list(c.languages) + "</dd><dt>App categories</dt><dd>" + list(c.categories) +
        "</dd></dl><table class=\"resources\"><thead><tr><th>id</th><th>kind</th>"
        "<th>page address</th><th>platform</th></tr></thead><tbody>";
    for (const ResourceSettings& r : c.resources)
        out += "<tr data-resource=\"" + htmlEscaped(r.id) + "\"><td>" + htmlEscaped(r.id) +
               "</td><td>" + htmlEscaped(r.kind) + "</td><td>" + htmlEscaped(r.url) + "</td><td>" +
               htmlEscaped(r.platform) + "</td></tr>";
    return out + "</tbody></table>";
}

// Shows what one app would get. The draft flag changes the wording only: the same view can
// describe an unsaved draft or what is stored now.
std::string campaignViewSection(const CampaignView& view, bool draft) {
    const CampaignRequest& q = view.request;
    std::string out = "<section id=\"game\"><h2>" +
                      std::string(draft ? "What the game will get" : "What the game gets") +
                      "</h2><p class=\"asked\">App " + std::to_string(q.appId) + " asking from " +
                      htmlEscaped(q.pais) + " in " + htmlEscaped(q.idioma) + " on " +
                      htmlEscaped(q.plataforma) + ", categories " +
                      htmlEscaped(q.categorias.empty() ? "none" : html::joined(q.categorias)) +
                      ", on " + htmlEscaped(q.today) + ":</p>";
    // Refusals are what stops a save; notes are shown beside them but block nothing.
    if (!view.refusals.empty())
        out += html::notice("refused",
                            draft ? "The game would refuse this; it cannot be saved:"
                                  : "The game refuses what is stored now:",
                            view.refusals);
    if (!view.notes.empty()) out += html::notice("note", "Worth knowing:", view.notes);
    out += "<h3>The catalogue the game draws from, as its reader builds it</h3>";
    // Having no catalogue at all is a different state from a catalogue with empty positions, and
    // gets its own sentence in place of a table.
    if (!view.catalogue) {
        out += "<p>No catalogue: every house-ad page of this app is a default page.</p>";
    } else {
        out +=
            "<table class=\"catalogue\"><thead><tr><th>position</th><th>_id</th>"
            "<th>id_app</th><th>banners</th><th>inters</th><th>nativos</th>"
            "<th>incentivados</th></tr></thead><tbody>";
        for (std::size_t i = 0; i < view.catalogue->size(); ++i) {
            const auto& entry = (*view.catalogue)[i];
            // An empty entry still takes a row, because the position in the table is the index in
            // the catalogue; skipping it would make the rows below look misplaced.
            if (!entry) {
                out += "<tr><td>" + std::to_string(i) + "</td><td colspan=\"6\">(empty)</td></tr>";
                continue;
            }
            // A resource without an id is listed as an empty name, not left out, so the number of
            // items still matches the catalogue.
            auto ids = [](const std::vector<ads::InRecurso>& list) {
                std::vector<std::string> names;
                for (const ads::InRecurso& r : list) names.push_back(r.id.value_or(""));
                return htmlEscaped(html::joined(names));
            };
            out += "<tr data-campaign=\"" + htmlEscaped(entry->id.value_or("")) + "\"><td>" +
                   std::to_string(i) + "</td><td>" + htmlEscaped(entry->id.value_or("")) +
                   "</td><td>" + std::to_string(entry->id_app) + "</td><td>" + ids(entry->banners) +
                   "</td><td>" + ids(entry->inters) + "</td><td>" + ids(entry->nativos) +
                   "</td><td>" + ids(entry->incentivados) + "</td></tr>";
        }
        out += "</tbody></table>";
    }
    // The answer is escaped for HTML, so the browser displays its characters as text and does not
    // read markup in them.
    out += "<h3>The answer to /get_campanas_cliente, byte for byte</h3><pre class=\"answer\">" +
           htmlEscaped(view.answer) + "</pre></section>";
    return out;
}

// Lists the campaign's files, frames one of them when asked and offers the upload form to editors.
// It reads the disk and not the database, so it needs no lock on db_.
std::string pagesSection(const CampaignSettings& c, const std::filesystem::path& staticRoot,
                         const std::string& preview, const Visitor& visitor) {
    CreativeFolder folder(staticRoot, c.folder);
    std::string out =
        "<section id=\"pages\"><h2>Pages in publi/campanyas/" + htmlEscaped(c.folder) + "/</h2>";
    auto files = folder.list();
    // An unreadable folder becomes a notice inside this section, and the rest of the page is still
    // drawn.
    if (!files.ok()) {
        out += html::notice("refused", "The folder cannot be read: " + files.error());
    } else if (files.value().empty()) {
        out += "<p>No files yet.</p>";
    } else {
        out +=
            "<table class=\"files\"><thead><tr><th>file</th><th>bytes</th><th></th></tr>"
            "</thead><tbody>";
        for (const auto& f : files.value()) {
            const std::string address = folder.addressOf(f.name);
            // Only names ending in ".html" get a preview link, the same ending that the frame
            // below demands.
            out += "<tr data-file=\"" + htmlEscaped(f.name) + "\"><td><a href=\"" +
                   htmlEscaped(address) + "\">" + htmlEscaped(address) +
                   "</a></td><td class=\"n\">" + std::to_string(f.size) + "</td><td>" +
                   (f.name.ends_with(".html")
                        ? "<a href=\"/admin/campaigns/" + html::pathPart(c.id) +
                              "?preview=" + html::pathPart(f.name) + "#preview\">preview</a>"
                        : std::string()) +
                   "</td></tr>";
        }
        out += "</tbody></table>";
    }
    // The name comes from the page's query, so it must pass the folder's own rule for names before
    // it is made into an address. A refused name, or one of another type, simply leaves the frame
    // out.
    if (!preview.empty() && !CreativeFolder::nameRefusal(preview) && preview.ends_with(".html")) {
        // The page runs its script, but in a frame of its own origin: it cannot reach the
        // console, its cookie or its forms.
        out += "<figure id=\"preview\"><iframe sandbox=\"allow-scripts\" src=\"" +
               htmlEscaped(folder.addressOf(preview)) + "\" title=\"" + htmlEscaped(preview) +
               "\" width=\"360\" height=\"640\"></iframe><figcaption>" + htmlEscaped(preview) +
               " in a sandboxed frame</figcaption></figure>";
    }
    if (visitor.editor()) {
        // The form is multipart because ordinary form encoding would send the file names without
        // their contents. The size limit is shifted right by 20 bits to show whole MiB: 3145728
        // bytes would read as 3.
        out +=
            "<form class=\"upload\" method=\"post\" enctype=\"multipart/form-data\" "
            "action=\"/admin/campaigns/" +
            html::pathPart(c.id) + "/creatives\">" + html::hidden("csrf", visitor.csrf) +
            "<div class=\"row\"><span class=\"field\"><label for=\"f-files\">Files (" +
            htmlEscaped(CreativeFolder::acceptedTypes()) + ", " +
            std::to_string(CreativeFolder::kMostBytes >> 20) +
            " MiB each)</label><input type=\"file\" id=\"f-files\" name=\"files\" multiple>"
            "</span>" +
            html::text("name", "", "Save one file as (optional)") + "</div>" +
            "<p class=\"actions\">" + html::button("action", "upload", "Upload") + "</p></form>";
    }
    return out + "</section>";
}

}  // namespace

// Settles which app, country, language and day the view is worked out for, replacing missing or
// unusable choices with defaults. It reads the database without locking, so the caller must hold
// the lock. It fails only when a query fails; having no apps is not an error.
engine::Result<CampaignRequest> Console::viewRequest(const CampaignSettings& campaign,
                                                     const std::string& asApp,
                                                     const std::string& asCountry,
                                                     const std::string& asLanguage) {
    using Asked = engine::Result<CampaignRequest>;
    auto apps = listApps(db_);
    if (!apps.ok()) return Asked::failure(apps.error());
    CampaignRequest q;
    // Minus one means that no app has been chosen yet. The choice is matched as text, so "7" finds
    // app 7 while "07" or "7x" finds none and falls through to the defaults.
    q.appId = -1;
    for (const AppSummary& a : apps.value())
        if (std::to_string(a.id) == asApp) q.appId = a.id;
    // The default is the first app other than the promoted one. With apps 1, 2 and 3 and a
    // campaign promoting 1, an empty choice gives 2; if app 1 is the only one, the next step takes
    // it after all.
    if (q.appId < 0)
        for (const AppSummary& a : apps.value())
            if (a.id != campaign.promotedApp) {
                q.appId = a.id;
                break;
            }
    if (q.appId < 0 && !apps.value().empty()) q.appId = apps.value().front().id;
    // The text is cut to two bytes before it is judged, so "Brazil" is taken as "BR". Anything
    // shorter falls back to the campaign's first country, or to "US" when it names none.
    const std::string country = upperAscii(asCountry.substr(0, 2));
    q.pais = country.size() == 2          ? country
             : campaign.countries.empty() ? std::string("US")
                                          : campaign.countries.front();
    // Eight bytes are enough for two characters of UTF-8 at four bytes each. Longer words such as
    // "english" are not cut down to a code: they fail languageCode and give the campaign's first
    // language, or "en".
    const std::string language = lowerAscii(asLanguage.substr(0, 8));
    q.idioma = languageCode(language)       ? language
               : campaign.languages.empty() ? std::string("en")
                                            : campaign.languages.front();
    auto app = loadApp(db_, q.appId);
    if (!app.ok()) return Asked::failure(app.error());
    // If the app is not found, the platform and the categories keep the defaults of a new request.
    // saveCampaign takes an empty platform as a sign to skip its check of the view.
    if (app.value()) {
        q.plataforma = app.value()->platform;
        q.categorias = app.value()->categories;
    }
    q.today = today();
    return Asked::success(std::move(q));
}

// Also serves as the answer to a refused creation: when there are problems it lists them above the
// table and answers 422 instead of 200.
void Console::campaignList(const Visitor& visitor, Response& res,
                           const std::vector<std::string>& problems) {
    auto guard = db_.lock();
    auto campaigns = listCampaigns(db_);
    auto apps = listApps(db_);
    // Both lists are read under one lock so that they belong together; the page is then built from
    // these copies without holding up other users of the database.
    guard.unlock();
    if (!campaigns.ok()) return failed(res, campaigns.error());
    if (!apps.ok()) return failed(res, apps.error());
    std::string body = "<main class=\"console\"><h2>Campaigns</h2>";
    if (!problems.empty()) body += html::notice("refused", "The campaign was not made:", problems);
    body +=
        "<table class=\"campaigns\"><thead><tr><th>id</th><th>name</th><th>promotes</th>"
        "<th>on</th><th>resources</th><th>revision</th></tr></thead><tbody>";
    for (const CampaignSummary& c : campaigns.value())
        body += "<tr><td><a href=\"/admin/campaigns/" + html::pathPart(c.id) + "\">" +
                htmlEscaped(c.id) + "</a></td><td>" + htmlEscaped(c.name) + "</td><td>app " +
                std::to_string(c.promotedApp) + "</td><td>" + (c.active ? "yes" : "no") +
                "</td><td>" + std::to_string(c.resources) + "</td><td>" +
                std::to_string(c.revision) + "</td></tr>";
    body += "</tbody></table>";
    if (visitor.editor())
        body += "<form class=\"create\" method=\"post\" action=\"/admin/campaigns\">" +
                html::hidden("csrf", visitor.csrf) +
                "<fieldset><legend>A new campaign</legend><div class=\"row\">" +
                html::text("id", "", "Id (lower case, digits, \"-\")") +
                html::text("name", "", "Name") +
                html::select("app", appOptions(apps.value()), "", "Promotes") +
                "</div></fieldset>" + "<p class=\"actions\">" +
                html::button("action", "create", "Make it") + "</p></form>";
    body += "</main>";
    answerAdminPage(res, problems.empty() ? 200 : 422,
                    adminPage("Ad server: campaigns", &visitor, "campaigns", body));
}

// Makes a campaign from an id, a name and an app; the rest is filled in on its form afterwards.
// Mistakes are gathered and shown on the list page, while a success redirects to the new campaign.
void Console::campaignCreate(const Form& form, const Visitor& visitor, Response& res) {
    FormValues v;
    CampaignSettings c;
    c.id = v.word("Id", form.value("id"), 48);
    // The id is also used as the folder's name below, hence the rules on dots: "spring-sale"
    // passes, while ".spring", "-spring" and "a..b" are refused.
    if (!c.id.empty() && (lowerAscii(c.id) != c.id || c.id.front() == '.' || c.id.front() == '-' ||
                          c.id.find("..") != std::string::npos))
        v.problems.push_back("Id: \"" + c.id +
                             "\" must be lower case and start with a letter or digit");
    c.name = v.text("Name", form.value("name"), 100);
    c.promotedApp = v.number("Promoted app", form.value("app"), -1, INT32_MAX);
    c.folder = c.id;
    c.active = true;
    c.revision = 1;
    auto guard = db_.lock();
    auto apps = listApps(db_);
    // An empty id is not looked up; the success with no campaign in it lets the checks below run
    // the same way in both cases.
    auto existing = c.id.empty() ? engine::Result<std::optional<CampaignSettings>>::success({})
                                 : loadCampaign(db_, c.id);
    guard.unlock();
    if (!apps.ok()) return failed(res, apps.error());
    if (!existing.ok()) return failed(res, existing.error());
    // This early look lets a taken id be reported along with the other mistakes. It does not
    // settle the matter, since the lock has been released by now; saveCampaign looks again inside
    // its transaction.
    if (existing.value()) v.problems.push_back("Id: there is a campaign \"" + c.id + "\" already");
    if (v.ok() && std::none_of(apps.value().begin(), apps.value().end(),
                               [&](const AppSummary& a) { return a.id == c.promotedApp; }))
        v.problems.push_back("Promoted app: there is no app " + std::to_string(c.promotedApp));
    if (!v.ok()) return campaignList(visitor, res, v.problems);
    CampaignRequest asked;
    // Revision 0 tells saveCampaign that the campaign must not exist yet. The request is left at
    // its defaults, with no app chosen for a view.
    Saved saved = saveCampaign(c, 0, visitor, std::nullopt, asked);
    if (saved.outcome == Saved::Outcome::Conflict)
        return campaignList(visitor, res, {"Id: there is a campaign \"" + c.id + "\" already"});
    if (saved.outcome != Saved::Outcome::Saved)
        return saved.outcome == Saved::Outcome::Refused
                   ? campaignList(visitor, res, saved.reasons)
                   : failed(res, saved.reasons.empty() ? "saving failed" : saved.reasons[0]);
    // A 303 makes the browser fetch the campaign's page with GET, so reloading that page does not
    // post the form again.
    res.status = 303;
    res.setHeader("Location", "/admin/campaigns/" + html::pathPart(c.id) + "?saved=1");
    res.setHeader("Cache-Control", "no-store");
    res.setContent("", "text/plain; charset=utf-8");
}

// Answers with the stored campaign, seen as the app named in the query. Nothing was previewed, so
// the state gets no fingerprint and the form has no Save button.
void Console::campaignPage(const std::string& id, const Request& req, const Visitor& visitor,
                           Response& res) {
    const QueryParams query = parseQuery(req.target);
    // A missing key gives an empty string, which viewRequest takes as no choice. Longer values are
    // cut to 100 bytes.
    auto value = [&](const char* key) {
        auto it = query.find(key);
        return it == query.end() ? std::string() : it->second.substr(0, 100);
    };
    auto guard = db_.lock();
    auto campaign = loadCampaign(db_, id);
    if (!campaign.ok()) return failed(res, campaign.error());
    if (!campaign.value()) {
        guard.unlock();
        return answerAdminPage(
            res, 404,
            adminPage("Ad server: no such campaign", &visitor, "campaigns",
                      "<main class=\"console\">" +
                          html::notice("refused", "There is no campaign \"" + id + "\".") +
                          "</main>"));
    }
    // The lock is held from loading the campaign until its view is built, so that the form and the
    // view describe the same state of the database.
    auto asked =
        viewRequest(*campaign.value(), value("as.app"), value("as.country"), value("as.language"));
    if (!asked.ok()) return failed(res, asked.error());
    auto view = campaignView(db_, *campaign.value(), asked.value(), settings_.pageBase,
                             settings_.staticRoot);
    // Must come before answerCampaignPage, which takes the lock for its own queries.
    guard.unlock();
    if (!view.ok()) return failed(res, view.error());
    CampaignPageState state;
    // The campaign is moved only now, because campaignView above still needed it.
    state.campaign = std::move(*campaign.value());
    state.formRevision = state.campaign.revision;
    state.view = std::move(view.value());
    state.preview = value("preview");
    // The query value only selects the message: the revision shown is that of the campaign just
    // loaded. If several of these keys are present, the last one tested here wins.
    if (query.contains("saved"))
        state.notice = html::notice(
            "saved", "Saved as revision " + std::to_string(state.campaign.revision) + ".");
    if (query.contains("reverted"))
        state.notice =
            html::notice("saved", "Undone: the campaign is back as it was, as revision " +
                                      std::to_string(state.campaign.revision) + ".");
    if (query.contains("uploaded"))
        state.notice = html::notice("saved", "Uploaded " + value("uploaded") + " file(s).");
    answerCampaignPage(state, visitor, res);
}

// Common end of the GET page, the previews, the refusals and the conflicts; the differences lie in
// the state passed in. The caller must have released the database lock.
void Console::answerCampaignPage(const CampaignPageState& s, const Visitor& visitor,
                                 Response& res) {
    const CampaignSettings& c = s.campaign;
    auto guard = db_.lock();
    auto apps = listApps(db_);
    auto changes = listChanges(db_, 10, "campaign", c.id);
    // A history that cannot be read leaves its section empty, whereas a failure to list the apps
    // fails the page, because the form cannot be drawn without them.
    std::string history =
        changes.ok() ? historyTable(changes.value(), visitor, false) : std::string();
    guard.unlock();
    if (!apps.ok()) return failed(res, apps.error());
    ViewAsk ask;
    // The fields are filled from the request that was really used, so a default chosen by
    // viewRequest appears in them and is posted back with the next preview.
    if (s.view) {
        ask.app = std::to_string(s.view->request.appId);
        ask.country = s.view->request.pais;
        ask.language = s.view->request.idioma;
    }
    std::string body = "<main class=\"console\"><h2>Campaign " + htmlEscaped(c.id) + ": " +
                       htmlEscaped(c.name) + " <span class=\"revision\">revision " +
                       std::to_string(s.formRevision) + "</span></h2>" + s.notice;
    if (visitor.editor())
        body += "<section id=\"edit\">" +
                campaignForm(c, s.formRevision, s.previewed, ask, apps.value(), visitor) +
                "</section>";
    else
        body += "<section id=\"settings\">" + campaignTables(c) + "</section>";
    body += pagesSection(c, settings_.staticRoot, s.preview, visitor);
    if (s.view) body += campaignViewSection(*s.view, s.draft);
    body += "<section id=\"changes\"><h2>Last changes</h2>" + history + "</section></main>";
    answerAdminPage(res, s.status, adminPage("Ad server: " + c.name, &visitor, "campaigns", body));
}

// Handles both buttons of the form. A save whose fingerprint matches goes to saveCampaign and
// returns from within the switch; a preview, or a save that does not match, falls through to the
// trial write further down.
void Console::campaignPost(const std::string& id, const Form& form, const Visitor& visitor,
                           Response& res) {
    auto guard = db_.lock();
    auto stored = loadCampaign(db_, id);
    auto apps = listApps(db_);
    guard.unlock();
    if (!stored.ok()) return failed(res, stored.error());
    if (!apps.ok()) return failed(res, apps.error());
    if (!stored.value()) {
        // An empty request makes campaignPage run without a query, and it answers with its own 404
        // page for a campaign that is not there.
        Request none;
        return campaignPage(id, none, visitor, res);
    }
    const std::string action = form.value("action");
    CampaignDraft draft = readCampaignForm(form, *stored.value(), apps.value());
    // The revision has its own reader because the draft's problems have already been collected;
    // what it finds is added to them, so an unreadable revision also stops the post.
    FormValues revisionField;
    const std::int64_t formRevision =
        revisionField.number("The form's revision", form.value("revision"), 0, INT64_MAX / 2);
    draft.problems.insert(draft.problems.end(), revisionField.problems.begin(),
                          revisionField.problems.end());
    CampaignPageState state;
    // From here on the page shows what was typed, not what is stored, so a refusal does not lose
    // the editor's work.
    state.campaign = draft.campaign;
    state.formRevision = formRevision;
    state.draft = true;

    // viewRequest reads the database without locking it, so the lock is taken again just for this
    // call.
    guard = db_.lock();
    auto asked = viewRequest(draft.campaign, form.value("as.app"), form.value("as.country"),
                             form.value("as.language"));
    guard.unlock();
    if (!asked.ok()) return failed(res, asked.error());
    // Ends before any write is tried. The state has no fingerprint yet, so the page comes back
    // without a Save button.
    if (!draft.problems.empty()) {
        state.notice =
            html::notice("refused", "The form has mistakes; nothing was saved:", draft.problems);
        state.status = 422;
        return answerCampaignPage(state, visitor, res);
    }
    const std::string fingerprint = campaignFingerprint(draft.campaign, formRevision);
    // The fingerprint is worked out anew from the posted fields, so a match means that these very
    // settings, at this form revision, were accepted by a preview.
    if (action == "save" && form.value("previewed") == fingerprint) {
        // The form's revision goes in as the expected one, which is how saveCampaign notices that
        // someone else saved in between.
        Saved saved =
            saveCampaign(draft.campaign, formRevision, visitor, std::nullopt, asked.value());
        switch (saved.outcome) {
            case Saved::Outcome::Saved:
                res.status = 303;
                res.setHeader("Location", "/admin/campaigns/" + html::pathPart(id) +
                                              "?saved=" + std::to_string(saved.revision));
                res.setHeader("Cache-Control", "no-store");
                res.setContent("", "text/plain; charset=utf-8");
                return;
            case Saved::Outcome::Conflict: {
                guard = db_.lock();
                auto now = loadCampaign(db_, id);
                auto last = listChanges(db_, 1, "campaign", id);
                // The editor's own change is found by comparing the draft with the state the form
                // started from. If the form was made at revision 4 and the campaign is now at 5,
                // comparing with 5 would mix in what the other person changed.
                auto base = stateAtRevision(db_, "campaign", id, formRevision);
                std::optional<CampaignSettings> made;
                // Parsing is told not to throw: bad JSON gives a discarded value, and the campaign
                // is then left unset. The summary below falls back to comparing with the current
                // campaign.
                if (base.ok() && base.value())
                    if (auto read = campaignFromJson(
                            nlohmann::ordered_json::parse(*base.value(), nullptr, false));
                        read.ok())
                        made = std::move(read.value());
                std::optional<CampaignView> view;
                if (now.ok() && now.value()) {
                    auto v = campaignView(db_, *now.value(), asked.value(), settings_.pageBase,
                                          settings_.staticRoot);
                    // A view that cannot be built only leaves its section out; telling the editor
                    // about the conflict matters more.
                    if (v.ok()) view = std::move(v.value());
                }
                guard.unlock();
                // saveCampaign also reports a conflict when the row no longer exists, and that
                // case is sorted out here.
                if (!now.ok() || !now.value()) return failed(res, "the campaign went away");
                // The form is refilled with the stored campaign and its current revision, without
                // a fingerprint. The editor has to enter the change again and preview it on top of
                // the other person's work; the notice lists what it was.
                state.campaign = *now.value();
                state.formRevision = state.campaign.revision;
                state.draft = false;
                state.view = std::move(view);
                std::string by;
                if (last.ok() && !last.value().empty())
                    by = " (saved by " + last.value().front().user + " at " +
                         settings_.zone.dateTime(last.value().front().atMs / 1000) + ")";
                state.notice = html::notice(
                    "conflict",
                    "Someone saved this campaign since your form was made: it is now at "
                    "revision " +
                        std::to_string(state.campaign.revision) + by +
                        ". Your change was not saved; the form shows the campaign as it is now.",
                    {"Your change was: " +
                     campaignChangeSummary(made ? *made : state.campaign, draft.campaign)});
                state.status = 409;
                return answerCampaignPage(state, visitor, res);
            }
            case Saved::Outcome::Refused:
                // Holds a view when the game's refusals stopped the save, so the page can show
                // them in place. For a resource id in use elsewhere or a refused write it is
                // empty.
                state.view = std::move(saved.campaignView);
                state.notice = html::notice("refused", "Not saved:", saved.reasons);
                state.status = 422;
                return answerCampaignPage(state, visitor, res);
            case Saved::Outcome::Failed:
                return failed(res, saved.reasons.empty() ? "saving failed" : saved.reasons[0]);
        }
    }
    // The preview is a real write in a transaction that gets rolled back. The database's own
    // constraints are thus tried, and campaignView reads the draft the same way it reads a saved
    // campaign.
    guard = db_.lock();
    auto tx = Transaction::begin(db_);
    if (!tx.ok()) return failed(res, tx.error());
    CampaignSettings written = draft.campaign;
    // A preview claims no revision, so the trial row keeps the stored one. A form that has fallen
    // behind can still be previewed; its fingerprint holds the old revision, and the conflict
    // comes to light on saving.
    written.revision = stored.value()->revision;
    std::vector<std::string> refusals;
    for (const ResourceSettings& r : written.resources) {
        auto owner = resourceOwner(db_, r.id, written.id);
        if (!owner.ok()) return failed(res, owner.error());
        if (owner.value())
            refusals.push_back("Resource \"" + r.id + "\" belongs to campaign \"" + *owner.value() +
                               "\": resource ids are unique");
    }
    // With a resource known to belong elsewhere, the write is not tried, as the reason is already
    // on the list.
    if (refusals.empty()) {
        if (Status s = writeCampaign(db_, written); !s.ok())
            refusals.push_back("The database refuses this: " + s.error());
    }
    std::optional<CampaignView> view;
    if (refusals.empty()) {
        auto v =
            campaignView(db_, written, asked.value(), settings_.pageBase, settings_.staticRoot);
        if (!v.ok()) return failed(res, v.error());
        view = std::move(v.value());
    }
    // Reached with or without refusals, after the view has been built from the trial row; the view
    // is kept in memory and outlives the rollback.
    tx.value().rollback();
    guard.unlock();
    state.view = std::move(view);
    if (state.view)
        refusals.insert(refusals.end(), state.view->refusals.begin(), state.view->refusals.end());
    // The page gets its fingerprint, and with it the Save button, only when ownership, the
    // database and the game's reader raised no refusal.
    if (refusals.empty()) {
        state.previewed = fingerprint;
        // A save ends up here when its fingerprint did not match, so the editor is told why a
        // preview came back instead.
        if (action == "save")
            state.notice = html::notice("note",
                                        "The form changed after its preview: look at what the "
                                        "game will get now, then save.");
    } else {
        state.status = 422;
        state.notice = html::notice("refused", "This cannot be saved:", refusals);
    }
    answerCampaignPage(state, visitor, res);
}

// Writes the campaign and its history entry in one transaction and reports the result as an
// outcome. An expected revision of 0 creates a campaign; any other must equal the stored one, or
// the outcome is Conflict. Refused means the content was turned down, Failed that an operation
// broke. It takes the database lock itself, so callers must not be holding it.
Console::Saved Console::saveCampaign(const CampaignSettings& campaign,
                                     std::int64_t expectedRevision, const Visitor& visitor,
                                     std::optional<std::int64_t> reverts,
                                     const CampaignRequest& asked) {
    Saved out;
    auto fail = [&out](std::string why) {
        out.outcome = Saved::Outcome::Failed;
        out.reasons = {std::move(why)};
        return out;
    };
    auto refuse = [&out](std::vector<std::string> why) {
        out.outcome = Saved::Outcome::Refused;
        out.reasons = std::move(why);
        return out;
    };
    auto guard = db_.lock();
    // Declared after the lock, so on an early return the transaction object is destroyed first,
    // while the lock is still held.
    auto tx = Transaction::begin(db_);
    if (!tx.ok()) return fail(tx.error());
    std::optional<CampaignSettings> before;
    std::int64_t revision = 1;
    // Creation has no row whose revision could be claimed, so the test is that none exists, made
    // in the same transaction as the write.
    if (expectedRevision == 0) {
        auto existing = loadCampaign(db_, campaign.id);
        if (!existing.ok()) return fail(existing.error());
        if (existing.value()) {
            out.outcome = Saved::Outcome::Conflict;
            return out;
        }
    } else {
        // Checks and raises the revision in a single statement. With 4 expected and 4 stored, the
        // row goes to 5 and 5 is returned; if someone has already made it 5, no row matches and
        // nothing changes. A deleted campaign matches nothing either.
        Statement claim = db_.prepare(
            "UPDATE campanyas SET revision = revision + 1 WHERE id = ?1 AND revision = ?2 "
            "RETURNING revision;");
        claim.bind(1, campaign.id).bind(2, expectedRevision);
        const bool claimed = claim.step();
        // The number must be read before the next step, which moves past the returned row.
        revision = claimed ? claim.integer(0) : 0;
        // Runs the statement to its end, so that it is not left open at the commit and a late
        // error shows up in the check that follows.
        while (claim.step()) {
        }
        // Comes before the test of claimed, because a statement that failed also yields no row and
        // would otherwise be reported as a conflict.
        if (!claim.ok()) return fail(claim.error());
        if (!claimed) {
            out.outcome = Saved::Outcome::Conflict;
            return out;
        }
        auto loaded = loadCampaign(db_, campaign.id);
        if (!loaded.ok() || !loaded.value())
            return fail(loaded.ok() ? "the campaign went away" : loaded.error());
        before = std::move(*loaded.value());
        // The row was loaded after the claim and already carries the new revision, though its
        // settings are still the old ones. Putting the expected number back gives the history its
        // true earlier state, for example 4 instead of 5.
        before->revision = expectedRevision;
    }
    CampaignSettings next = campaign;
    next.revision = revision;
    std::vector<std::string> refusals;
    // The preview made the same check, but another campaign may have taken the id since then.
    // Nothing is committed on a refusal, so the claimed revision is given up too.
    for (const ResourceSettings& r : next.resources) {
        auto owner = resourceOwner(db_, r.id, next.id);
        if (!owner.ok()) return fail(owner.error());
        if (owner.value())
            refusals.push_back("Resource \"" + r.id + "\" belongs to campaign \"" + *owner.value() +
                               "\": resource ids are unique");
    }
    if (!refusals.empty()) return refuse(std::move(refusals));
    if (Status s = writeCampaign(db_, next); !s.ok())
        return refuse({"The database refuses this: " + s.error()});
    // The view is built from the row just written, inside the transaction, so a refusal by the
    // game's reader leaves the stored campaign as it was. Without a platform there is no app to
    // ask as, and the check is skipped.
    if (!asked.plataforma.empty()) {
        auto view = campaignView(db_, next, asked, settings_.pageBase, settings_.staticRoot);
        if (!view.ok()) return fail(view.error());
        if (!view.value().refusals.empty()) {
            // Handed back along with the reasons so that campaignPost can show the refused view on
            // the page.
            out.campaignView = view.value();
            return refuse(view.value().refusals);
        }
    }
    Change change;
    change.atMs = nowMilliseconds();
    change.user = visitor.name;
    change.subject = "campaign";
    change.subjectId = next.id;
    // A new campaign has no earlier state, so the before fields stay unset and the summary is
    // given an empty one to compare with.
    if (before) {
        change.revisionBefore = before->revision;
        change.before = campaignJson(*before).dump();
    }
    change.revisionAfter = revision;
    change.after = campaignJson(next).dump();
    change.summary = campaignChangeSummary(before, next);
    change.reverts = reverts;
    // Recorded before the commit, in the same transaction: a saved campaign without its history
    // entry, or an entry for a save that did not happen, cannot result.
    auto recorded = recordChange(db_, change);
    if (!recorded.ok()) return fail(recorded.error());
    if (Status s = tx.value().commit(); !s.ok()) return fail(s.error());
    // The log line and the callback run after the commit and without the lock, so they report a
    // change that is already stored and do not hold up other users of the database.
    guard.unlock();
    Log::info("adserver: console: " + terminalSafe(visitor.name) + " saved campaign " +
              terminalSafe(next.id) + " as revision " + std::to_string(revision) + ": " +
              terminalSafe(change.summary));
    // The callback is optional; calling an empty std::function would throw after the campaign had
    // already been saved.
    if (settings_.changed) settings_.changed();
    out.outcome = Saved::Outcome::Saved;
    out.revision = revision;
    return out;
}

}  // namespace adserver
