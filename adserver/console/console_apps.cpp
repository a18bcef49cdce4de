// The console's app pages: the list, an app's form and what the game gets from it, previews,
// moves in a waterfall, and saving.

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "ads/mediation/text_rules.hpp"
#include "adserver/console/change_summary.hpp"
#include "adserver/console/console.hpp"
#include "adserver/console/console_html.hpp"
#include "adserver/console/form_values.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/transaction.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

// Bounds how many existing placement rows readAppForm takes from a posted form: "p0" to "p63".
// Reading also ends at the first row whose kind field is absent, so row numbers have to run
// without holes.
constexpr std::size_t kMostPlacements = 64;
// Shared by both sides of the form: placementFields draws at most this many network positions and
// readPlacement reads at most this many, so the two have to keep using the same bound.
constexpr std::size_t kMostNetworks = 16;
// Read by the same index as kPlacementKinds and AppSettings::slots, in loops that run to
// kPlacementKinds.size(). A new kind needs its label here, at the same place in the order.
constexpr const char* kSlotLabels[] = {"banners", "interstitials", "rewarded", "natives"};

// For display alone: two kinds get an English word and any other is shown as it is stored. Form
// values and data-placement attributes keep the stored kind, so a label must not be read back as
// one.
std::string kindLabel(std::string_view kind) {
    if (kind == "incentivado") return "rewarded";
    if (kind == "nativo") return "native";
    return std::string(kind);
}

// `withNone` is for the new placement's row: its empty value is what readPlacement takes as
// "nothing to add". Existing rows go without it, as they are taken out by their Remove box
// instead.
std::vector<std::pair<std::string, std::string>> kindOptions(bool withNone) {
    std::vector<std::pair<std::string, std::string>> options;
    if (withNone) options.emplace_back("", "(none)");
    for (std::string_view k : kPlacementKinds) options.emplace_back(std::string(k), kindLabel(k));
    return options;
}

// The empty choice is how an editor takes a network out of a waterfall: readPlacement drops
// positions left empty.
std::vector<std::pair<std::string, std::string>> networkOptions() {
    std::vector<std::pair<std::string, std::string>> options{{"", "(none)"}};
    for (std::string_view n : kGameNetworks) options.emplace_back(std::string(n), std::string(n));
    return options;
}

// A move asked for by a waterfall's arrow: network `position` of placement `placement` one place
// up or down.
struct WaterfallMove {
    // Both indices count from 0, as the field names do: placement 2, position 1 is the field
    // "p2.net1".
    std::size_t placement = 0;
    std::size_t position = 0;
    bool up = true;
};

// Reads the value of an arrow button made by placementFields. "move:2:1:up" loses its first five
// characters, splits into "2", "1" and "up", and gives {2, 1, true}. Other actions, such as
// "preview" and "save", give nullopt, as does a malformed move, and the form is then read without
// a move.
std::optional<WaterfallMove> moveOf(std::string_view action) {
    // "move:P:N:up" or "move:P:N:down"
    if (!action.starts_with("move:")) return std::nullopt;
    std::vector<std::string> parts = ads::split(action.substr(5), ':');
    if (parts.size() != 3 || (parts[2] != "up" && parts[2] != "down")) return std::nullopt;
    // std::stoul throws on text that is no number or is too large, so digits alone are let
    // through, at most three of them. Whether the row and position exist is checked later, in
    // readPlacement.
    auto index = [](const std::string& s) -> std::optional<std::size_t> {
        if (s.empty() || s.size() > 3 ||
            !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::size_t(std::stoul(s));
    };
    auto p = index(parts[0]), n = index(parts[1]);
    if (!p || !n) return std::nullopt;
    return WaterfallMove{*p, *n, parts[2] == "up"};
}

// `app` is filled even when there are problems, so that appPost can show the form again with the
// draft in it. A draft with problems must not be written.
struct AppDraft {
    AppSettings app;
    std::vector<std::string> problems;
};

// The placement fields named `prefix` ("p3", "new") read into `out`; false when the row asks for
// no placement (a new row left without a kind, or a row marked for removal).
bool readPlacement(const Form& form, const std::string& prefix, const std::string& where,
                   const std::optional<WaterfallMove>& move, std::size_t index, FormValues& values,
                   PlacementSettings& out) {
    const std::string kind = form.value(prefix + ".kind");
    // Tested before the kind is checked, so that an untouched new row is no mistake. In an
    // existing row an empty kind goes on to the check below.
    if (prefix == "new" && kind.empty()) return false;
    // Comes before the other fields are read, so mistakes in a row that is going away are not
    // reported and do not hold up the save.
    if (form.value(prefix + ".remove") == "1") return false;
    // An unknown kind also returns false, but leaves a problem behind: the row is missing from the
    // draft, and the problem keeps appPost from saving a draft without it. The message quotes at
    // most 40 characters of what was sent.
    if (!kindIndex(kind)) {
        values.problems.push_back(where + ": \"" + kind.substr(0, 40) + "\" is no kind");
        return false;
    }
    out.kind = kind;
    // These ranges repeat the min and max attributes that placementFields gives the inputs. The
    // attributes merely guide the browser; the check that counts is here, and both should change
    // together.
    out.number = values.number(where + ", number", form.value(prefix + ".number"), 1, 1000, 1);
    out.width = values.number(where + ", width", form.value(prefix + ".width"), 0, 10000);
    out.height = values.number(where + ", height", form.value(prefix + ".height"), 0, 10000);
    out.description =
        values.text(where + ", description", form.value(prefix + ".description"), 200, true);
    out.unpaced = form.value(prefix + ".unpaced") == "1";
    // Every position as the form had it (an emptied one too), so a move's position is the one
    // the page showed; the empty ones go afterwards.
    std::vector<std::string> positions;
    // Positions are numbered without holes, so the first absent field ends the list. An emptied
    // select is still sent, as an empty value, and keeps its place.
    for (std::size_t j = 0; j < kMostNetworks; ++j) {
        const std::string name = prefix + ".net" + std::to_string(j);
        if (!form.has(name)) break;
        positions.push_back(form.value(name));
    }
    // With positions A, B, C, "move:0:1:up" swaps 1 and 0 and gives B, A, C. For position 0 going
    // up, `other` wraps round to a huge value, which is why the position is tested before `other`
    // is used. A move past either end changes nothing.
    if (move && prefix != "new" && move->placement == index && move->position < positions.size()) {
        const std::size_t other = move->up ? move->position - 1 : move->position + 1;
        if ((move->up && move->position > 0) || (!move->up && other < positions.size()))
            std::swap(positions[move->position], positions[other]);
    }
    // Must follow the move. With A, (empty), C and "move:0:2:up", the swap gives A, C, (empty),
    // and then A, C is kept. Had the empty one gone first, position 2 would lie outside the list.
    // The networks are appended, so `out` has to arrive without any.
    for (const std::string& n : positions)
        if (!n.empty()) out.networks.push_back(values.word(where + ", network", n, 40));
    return true;
}

// Builds a whole new AppSettings from the form instead of changing `stored`, so a field added to
// AppSettings must be read here too or a save will lose it. One FormValues gathers the problems of
// all fields, so the editor sees them together.
AppDraft readAppForm(const Form& form, const AppSettings& stored) {
    AppDraft d;
    FormValues v;
    AppSettings& a = d.app;
    // Id and revision come from the stored app, not from the form. The revision the form was made
    // from is read apart, by appPost, because it is the one a save is checked against.
    a.id = stored.id;
    a.revision = stored.revision;
    a.name = v.text("Name", form.value("name"), 100);
    a.code = v.word("Code", form.value("code"), 40);
    a.version = v.word("Release", form.value("version"), 40);
    a.platform = v.word("Platform", form.value("platform"), 40);
    a.interstitialGap = v.number("Gap between interstitials", form.value("gap"), 0, 86400, 60);
    a.gaps = v.numbers("Stepped gaps", form.value("gaps"), 32, 0, 86400);
    a.categories = v.words("Categories", form.value("categories"), 32, 40);
    for (std::size_t k = 0; k < kPlacementKinds.size(); ++k)
        a.slots[k] = v.number(std::string("Room for ") + kSlotLabels[k],
                              form.value("slots." + std::string(kPlacementKinds[k])), 0, 100, 0);
    // Read once and handed to each existing row; readPlacement applies it in the row whose index
    // matches. The index counts rows as posted, removed ones included, which is how the buttons
    // were numbered.
    const std::optional<WaterfallMove> move = moveOf(form.value("action"));
    for (std::size_t i = 0; i < kMostPlacements; ++i) {
        const std::string prefix = "p" + std::to_string(i);
        if (!form.has(prefix + ".kind")) break;
        PlacementSettings p;
        // Messages count from 1 while field names count from 0: a mistake in "p0" is reported for
        // "Placement 1".
        const std::string where = "Placement " + std::to_string(i + 1);
        if (readPlacement(form, prefix, where, move, i, v, p)) a.placements.push_back(std::move(p));
    }
    PlacementSettings added;
    if (readPlacement(form, "new", "The new placement", std::nullopt, 0, v, added))
        a.placements.push_back(std::move(added));
    // Sorting must wait until the rows are read, since a move names its row by the order of the
    // form. The check below compares neighbours, so it relies on the sort bringing equal kinds and
    // numbers together. Three placements with the same kind and number give two messages.
    sortPlacements(a.placements);
    for (std::size_t i = 1; i < a.placements.size(); ++i)
        if (a.placements[i].kind == a.placements[i - 1].kind &&
            a.placements[i].number == a.placements[i - 1].number)
            v.problems.push_back("Two " + kindLabel(a.placements[i].kind) +
                                 " placements are numbered " +
                                 std::to_string(a.placements[i].number));
    d.problems = std::move(v.problems);
    return d;
}

// What the form says a draft is, so that a save stores exactly what was previewed.
std::string appFingerprint(const AppSettings& app, std::int64_t formRevision) {
    // The preview puts this hash in the form's hidden "previewed" field, and appPost works it out
    // afresh from the posted fields when asked to save. The form's revision is part of it, so the
    // same settings posted with another form revision do not match.
    return sha256Hex(std::to_string(formRevision) + "\n" + appJson(app).dump());
}

// With code "demo", a banner numbered 1 of 320 by 50 gives: banner 1 ("demo-Banner-320x50px-1"). A
// kind that is none of the three named here gets the Interstitial part. The code is put in
// unescaped, so callers escape the whole title.
std::string placementTitle(const AppSettings& app, const PlacementSettings& p) {
    return kindLabel(p.kind) + " " + std::to_string(p.number) + " (\"" + app.code + "-" +
           (p.kind == "incentivado" ? "Incentivado"
            : p.kind == "nativo"    ? "Nativo"
            : p.kind == "banner"    ? "Banner"
                                    : "Interstitial") +
           "-" + std::to_string(p.width) + "x" + std::to_string(p.height) + "px-" +
           std::to_string(p.number) + "\")";
}

// `prefix` begins every field name and has to be the one readPlacement will look for. `index` goes
// into the move buttons alone and must be the number in the prefix; the new row has no such
// buttons, so its index does not matter.
std::string placementFields(const AppSettings& app, const PlacementSettings& p,
                            const std::string& prefix, std::size_t index) {
    const bool added = prefix == "new";
    std::string out =
        "<fieldset class=\"placement\"" +
        (added
             ? std::string(" data-placement=\"new\"")
             : " data-placement=\"" + htmlEscaped(p.kind) + " " + std::to_string(p.number) + "\"") +
        "><legend>" + htmlEscaped(added ? "A new placement" : placementTitle(app, p)) +
        "</legend><div class=\"row\">";
    out += html::select(prefix + ".kind", kindOptions(added), p.kind, "Kind");
    out += html::number(prefix + ".number", p.number, "Number", "min=\"1\" max=\"1000\"");
    out += html::number(prefix + ".width", p.width, "Width", "min=\"0\" max=\"10000\"");
    out += html::number(prefix + ".height", p.height, "Height", "min=\"0\" max=\"10000\"");
    out += html::text(prefix + ".description", p.description, "Description");
    out += html::checkbox(prefix + ".unpaced", p.unpaced, "Not paced");
    if (!added) out += html::checkbox(prefix + ".remove", false, "Remove");
    out += "</div><ol class=\"waterfall\">";
    // One empty position follows the networks, so that another can be added: three networks give
    // "net0" to "net3". With 16 networks there is no spare one, and a new placement starts with a
    // single position.
    const std::size_t shown = std::min(p.networks.size() + 1, kMostNetworks);
    for (std::size_t j = 0; j < shown; ++j) {
        const std::string network = j < p.networks.size() ? p.networks[j] : "";
        out +=
            "<li" +
            (network.empty() ? std::string() : " data-network=\"" + htmlEscaped(network) + "\"") +
            ">" + html::select(prefix + ".net" + std::to_string(j), networkOptions(), network);
        // The new row gets no arrows because a move names an existing row by its index; the spare
        // empty position gets none either.
        if (!added && j < p.networks.size()) {
            // The format moveOf takes apart. The first network has no up arrow and the last no
            // down arrow, so the page offers no move that would change nothing.
            const std::string at = "move:" + std::to_string(index) + ":" + std::to_string(j);
            if (j > 0) out += html::button("action", at + ":up", "↑", "title=\"one place up\"");
            if (j + 1 < p.networks.size())
                out += html::button("action", at + ":down", "↓", "title=\"one place down\"");
        }
        out += "</li>";
    }
    return out + "</ol></fieldset>";
}

// `formRevision` is the revision the editor began from and goes through every preview unchanged,
// so that a save can tell whether someone else saved in between. `previewed` is the fingerprint of
// a draft that passed its preview, or empty.
std::string appForm(const AppSettings& app, std::int64_t formRevision, const std::string& previewed,
                    const Visitor& visitor) {
    std::string out = "<form class=\"edit\" method=\"post\" action=\"/admin/apps/" +
                      std::to_string(app.id) + "\">" + html::hidden("csrf", visitor.csrf) +
                      html::hidden("revision", std::to_string(formRevision)) +
                      html::hidden("previewed", previewed) +
                      // What Enter in a field does: a preview, never the first arrow's move.
                      html::button("action", "preview", "Preview",
                                   "class=\"default-action\" tabindex=\"-1\" aria-hidden=\"true\"");
    out += "<fieldset><legend>The app</legend><div class=\"row\">";
    out += html::text("name", app.name, "Name");
    out += html::text("code", app.code, "Code (begins every placement id)");
    out += html::text("version", app.version, "Release");
    out += html::text("platform", app.platform, "Platform");
    out += "</div><div class=\"row\">";
    out += html::number("gap", app.interstitialGap, "Gap between interstitials (s)");
    // The list is one text field, written with html::joined and read back by readAppForm as
    // numbers, so both have to agree on the separator.
    std::vector<std::string> gaps;
    for (std::int64_t g : app.gaps) gaps.push_back(std::to_string(g));
    out += html::text("gaps", html::joined(gaps), "Stepped gaps first (s)");
    out += html::text("categories", html::joined(app.categories), "Categories");
    out += "</div><div class=\"row\">";
    for (std::size_t k = 0; k < kPlacementKinds.size(); ++k)
        out += html::number("slots." + std::string(kPlacementKinds[k]), app.slots[k],
                            std::string("Room for ") + kSlotLabels[k], "min=\"0\" max=\"100\"");
    out += "</div></fieldset>";
    for (std::size_t i = 0; i < app.placements.size(); ++i)
        out += placementFields(app, app.placements[i], "p" + std::to_string(i), i);
    // An extra row under the prefix "new". Its kind is cleared so that "(none)" is the choice
    // shown, and until the editor picks a kind readPlacement passes the row over.
    PlacementSettings blank;
    blank.kind = "";
    out += placementFields(app, blank, "new", 0);
    out += "<p class=\"actions\">" + html::button("action", "preview", "Preview");
    // Offered after a preview without refusals. Leaving the button out is a help to the editor,
    // not the check: appPost compares the fingerprint itself.
    if (!previewed.empty()) out += html::button("action", "save", "Save", "class=\"save\"");
    return out + "</p></form>";
}

// The settings as a viewer sees them: the same values, no form.
std::string appTables(const AppSettings& app) {
    std::vector<std::string> gaps;
    for (std::int64_t g : app.gaps) gaps.push_back(std::to_string(g));
    std::string out =
        "<dl class=\"settings\"><dt>Name</dt><dd>" + htmlEscaped(app.name) +
        "</dd><dt>Code</dt><dd>" + htmlEscaped(app.code) + "</dd><dt>Release</dt><dd>" +
        htmlEscaped(app.version) + "</dd><dt>Platform</dt><dd>" + htmlEscaped(app.platform) +
        "</dd><dt>Gap between interstitials</dt><dd>" + std::to_string(app.interstitialGap) +
        " s</dd><dt>Stepped gaps</dt><dd>" +
        htmlEscaped(gaps.empty() ? "none" : html::joined(gaps)) + "</dd><dt>Categories</dt><dd>" +
        htmlEscaped(app.categories.empty() ? "none" : html::joined(app.categories)) +
        "</dd><dt>Room in the release</dt><dd>";
    for (std::size_t k = 0; k < kPlacementKinds.size(); ++k)
        out += (k ? ", " : "") + std::to_string(app.slots[k]) + " " + kSlotLabels[k];
    out +=
        "</dd></dl><table class=\"placements\"><thead><tr><th>placement</th><th>size</th>"
        "<th>description</th><th>paced</th><th>waterfall</th></tr></thead><tbody>";
    // data-placement holds the stored kind and the number, as in "banner 1", the same key that the
    // form's fieldsets and the table of what the game reads carry.
    for (const PlacementSettings& p : app.placements)
        out += "<tr data-placement=\"" + htmlEscaped(p.kind) + " " + std::to_string(p.number) +
               "\"><td>" + htmlEscaped(placementTitle(app, p)) + "</td><td>" +
               std::to_string(p.width) + "x" + std::to_string(p.height) + "</td><td>" +
               htmlEscaped(p.description) + "</td><td>" + (p.unpaced ? "no" : "yes") +
               "</td><td class=\"waterfall\">" + htmlEscaped(html::joined(p.networks)) +
               "</td></tr>";
    return out + "</tbody></table>";
}

// `draft` changes the wording alone: a refusal means "cannot be saved" for a draft, but for a
// stored app it says what the game does with it now. The rest is drawn from the view in the same
// way.
std::string appViewSection(const AppView& view, bool draft) {
    std::string out = "<section id=\"game\"><h2>" +
                      std::string(draft ? "What the game will get" : "What the game gets") +
                      "</h2>";
    if (!view.refusals.empty())
        out += html::notice("refused",
                            draft ? "The game would refuse this; it cannot be saved:"
                                  : "The game refuses what is stored now:",
                            view.refusals);
    if (!view.notes.empty()) out += html::notice("note", "Worth knowing:", view.notes);
    const ads::ConfigurationRead& r = view.read;
    out += "<h3>As the game reads it</h3>";
    // When the answer cannot be read there are no placements to list, so the reason takes the
    // table's place. The raw answer follows in both cases, to compare with.
    if (r.ok()) {
        out +=
            "<table class=\"read\"><thead><tr><th>id_ubicacion</th><th>kind</th><th>slot</th>"
            "<th>size</th><th>waterfall</th><th>ignorarTiempos</th></tr></thead><tbody>";
        for (const ads::InUbicacion& u : r.ubicaciones) {
            // The list of networks may be missing, which shows as an empty waterfall, and an entry
            // in it may be null, which shows as "(null)" so that it still takes up its place in
            // the order.
            std::vector<std::string> networks;
            if (u.orden)
                for (const auto& n : *u.orden) networks.push_back(n.value_or("(null)"));
            // The kind is lowered and the slot, which counts from 0, gets 1 added to make the
            // data-placement key: slot 0 of "Banner" becomes "banner 1". The slot column shows the
            // number without the 1.
            const std::string kind = ads::lowerCase(u.tipo.value_or(""));
            out += "<tr data-placement=\"" + htmlEscaped(kind) + " " +
                   std::to_string(u.getIndiceUbicacion() + 1) + "\"><td>" +
                   htmlEscaped(u.id.value_or("")) + "</td><td>" + htmlEscaped(kind) + "</td><td>" +
                   std::to_string(u.getIndiceUbicacion()) + "</td><td>" + std::to_string(u.width) +
                   "x" + std::to_string(u.heigth) + "</td><td class=\"waterfall\">" +
                   htmlEscaped(html::joined(networks)) + "</td><td>" +
                   (u.ignorarTiempos ? "true" : "false") + "</td></tr>";
        }
        out += "</tbody></table>";
        std::vector<std::string> gaps, categories;
        // Two levels may be empty, the outer optional and the one inside it, and both have to be
        // tested before the list is reached. Either one empty, or a list without entries, shows as
        // "none".
        if (r.tiempos_entre_inters && *r.tiempos_entre_inters)
            for (std::int32_t g : **r.tiempos_entre_inters) gaps.push_back(std::to_string(g));
        if (r.categories && *r.categories)
            for (const auto& c : **r.categories) categories.push_back(c.value_or("(null)"));
        // 60 stands in when the read configuration has no value for the gap, so a 60 shown here
        // need not be in the answer below.
        out += "<p class=\"read-values\">tiempoEntreInterstitials " +
               std::to_string(r.tiempoEntreInterstitials.value_or(60)) +
               " s; tiempos_entre_inters " +
               htmlEscaped(gaps.empty() ? "none" : html::joined(gaps)) + "; categories " +
               htmlEscaped(categories.empty() ? "none" : html::joined(categories)) + "</p>";
    } else {
        out += "<p>The configuration step ends: " + htmlEscaped(r.failure) + "</p>";
    }
    out += "<h3>The answer to /get_app_cliente, byte for byte</h3><pre class=\"answer\">" +
           htmlEscaped(view.answer) + "</pre></section>";
    return out;
}

}  // namespace

void Console::appList(const Visitor& visitor, Response& res) {
    // The lock covers the query alone; the page is built from the rows already fetched, so a long
    // list does not keep others from the database.
    auto guard = db_.lock();
    auto apps = listApps(db_);
    guard.unlock();
    if (!apps.ok()) return failed(res, apps.error());
    std::string body =
        "<main class=\"console\"><h2>Apps</h2><table "
        "class=\"apps\"><thead><tr><th>id</th><th>name</th>"
        "<th>placements</th><th>revision</th></tr></thead><tbody>";
    for (const AppSummary& a : apps.value())
        body += "<tr><td>" + std::to_string(a.id) + "</td><td><a href=\"/admin/apps/" +
                std::to_string(a.id) + "\">" + htmlEscaped(a.name) + "</a></td><td>" +
                std::to_string(a.placements) + "</td><td>" + std::to_string(a.revision) +
                "</td></tr>";
    body += "</tbody></table></main>";
    answerAdminPage(res, 200, adminPage("Ad server: apps", &visitor, "apps", body));
}

// `req` may be null: appPost calls it so for an app that does not exist, to give the same 404
// page. It is used just for the notices after a redirect.
void Console::appPage(std::int64_t id, const Request* req, const Visitor& visitor, Response& res) {
    // Held over both loadApp and appView, so that no other holder of this lock can change the app
    // between the settings shown and the view made from them. It is released before answerAppPage,
    // which takes the lock itself.
    auto guard = db_.lock();
    auto app = loadApp(db_, id);
    if (!app.ok()) return failed(res, app.error());
    if (!app.value()) {
        guard.unlock();
        return answerAdminPage(
            res, 404,
            adminPage("Ad server: no such app", &visitor, "apps",
                      "<main class=\"console\">" +
                          html::notice("refused", "There is no app " + std::to_string(id) + ".") +
                          "</main>"));
    }
    auto view = appView(db_, *app.value());
    guard.unlock();
    if (!view.ok()) return failed(res, view.error());
    AppPageState state;
    state.app = std::move(*app.value());
    state.formRevision = state.app.revision;
    state.view = std::move(view.value());
    // Only the parameter's presence counts. The revision in the notice is that of the app just
    // loaded, not the number in the address. With both parameters present, the "reverted" notice
    // below replaces this one.
    if (req && req->hasParam("saved"))
        state.notice =
            html::notice("saved", "Saved as revision " + std::to_string(state.app.revision) +
                                      ": this server answers it now, every other "
                                      "within its cache time.");
    if (req && req->hasParam("reverted"))
        state.notice = html::notice("saved", "Undone: the app is back as it was, as revision " +
                                                 std::to_string(state.app.revision) + ".");
    answerAppPage(state, visitor, res);
}

// The common end of appPage and of appPost's page answers. It takes the database lock to read the
// history, so callers release theirs first. `s.notice` goes into the page as it is and has to be
// finished HTML, such as html::notice returns.
void Console::answerAppPage(const AppPageState& s, const Visitor& visitor, Response& res) {
    const AppSettings& app = s.app;
    // Shows the form's revision, not the one in `app`: for a draft, readAppForm fills the latter
    // from the stored app, which may be newer than what the editor started from.
    std::string body = "<main class=\"console\"><h2>App " + std::to_string(app.id) + ": " +
                       htmlEscaped(app.name) + " <span class=\"revision\">revision " +
                       std::to_string(s.formRevision) + "</span></h2>" + s.notice;
    if (visitor.editor())
        body += "<section id=\"edit\">" + appForm(app, s.formRevision, s.previewed, visitor) +
                "</section>";
    else
        body += "<section id=\"settings\">" + appTables(app) + "</section>";
    if (s.view) body += appViewSection(*s.view, s.draft);
    auto guard = db_.lock();
    auto changes = listChanges(db_, 10, "app", std::to_string(app.id));
    // A history that cannot be read leaves its section empty instead of failing the page, so an
    // editor does not lose a draft over it.
    std::string history =
        changes.ok() ? historyTable(changes.value(), visitor, false) : std::string();
    guard.unlock();
    body += "<section id=\"changes\"><h2>Last changes</h2>" + history + "</section></main>";
    answerAdminPage(res, s.status, adminPage("Ad server: " + app.name, &visitor, "apps", body));
}

// Mistakes in the form end the request first. A save whose fingerprint matches goes to saveApp;
// everything else, moves and unmatched saves included, runs on to the preview at the end. Apart
// from the redirect after a save and outright failures, the answer is the page again, with a
// notice where there is something to tell.
void Console::appPost(std::int64_t id, const Form& form, const Visitor& visitor, Response& res) {
    auto guard = db_.lock();
    // The lock is let go right after loading, so the app may change before the save. That is
    // allowed for: saveApp compares the revision again inside its transaction.
    auto stored = loadApp(db_, id);
    guard.unlock();
    if (!stored.ok()) return failed(res, stored.error());
    if (!stored.value()) return appPage(id, nullptr, visitor, res);
    const std::string action = form.value("action");
    AppDraft draft = readAppForm(form, *stored.value());
    // A FormValues of its own, as readAppForm has already handed over its problems. They are
    // joined below, so a bad revision is reported along with the other mistakes.
    FormValues revisionField;
    const std::int64_t formRevision =
        revisionField.number("The form's revision", form.value("revision"), 0, INT64_MAX / 2);
    draft.problems.insert(draft.problems.end(), revisionField.problems.begin(),
                          revisionField.problems.end());

    AppPageState state;
    // The draft, not the stored app, goes back into the page, so the editor's entries are still
    // there when something is refused.
    state.app = draft.app;
    state.formRevision = formRevision;
    state.draft = true;
    if (!draft.problems.empty()) {
        state.notice =
            html::notice("refused", "The form has mistakes; nothing was saved:", draft.problems);
        state.status = 422;
        return answerAppPage(state, visitor, res);
    }
    const std::string fingerprint = appFingerprint(draft.app, formRevision);
    // A save goes through just when the posted fields give the fingerprint of the preview. A field
    // changed since then makes them differ, and the request becomes a preview of the new values.
    if (action == "save" && form.value("previewed") == fingerprint) {
        Saved saved = saveApp(draft.app, formRevision, visitor, std::nullopt);
        switch (saved.outcome) {
            case Saved::Outcome::Saved:
                // The 303 makes the browser fetch the page with a GET, so reloading it does not
                // post the save again.
                res.status = 303;
                res.setHeader("Location", "/admin/apps/" + std::to_string(id) +
                                              "?saved=" + std::to_string(saved.revision));
                res.setHeader("Cache-Control", "no-store");
                res.setContent("", "text/plain; charset=utf-8");
                return;
            case Saved::Outcome::Conflict: {
                // `stored` dates from before the save that won, so the app is loaded afresh,
                // together with its latest change to name who made it. saveApp had a lock of its
                // own and has released it by now.
                guard = db_.lock();
                auto now = loadApp(db_, id);
                auto last = listChanges(db_, 1, "app", std::to_string(id));
                // What this editor changed: their draft against the revision their form was
                // made from (else against the app as it is now).
                auto base = stateAtRevision(db_, "app", std::to_string(id), formRevision);
                std::optional<AppSettings> made;
                // The parse is told not to throw on bad JSON. If the old state is missing or
                // cannot be read, `made` stays empty and the summary below falls back to the app
                // as it is now.
                if (base.ok() && base.value())
                    if (auto read = appFromJson(
                            nlohmann::ordered_json::parse(*base.value(), nullptr, false));
                        read.ok())
                        made = std::move(read.value());
                std::optional<AppView> view;
                if (now.ok() && now.value()) {
                    auto v = appView(db_, *now.value());
                    if (v.ok()) view = std::move(v.value());
                }
                guard.unlock();
                if (!now.ok() || !now.value()) return failed(res, "the app went away");
                // The page moves on to the stored app and its revision, so the editor's next save
                // is checked against that one. With the old form revision kept, every further try
                // would end in the same conflict.
                state.app = *now.value();
                state.formRevision = state.app.revision;
                state.draft = false;
                state.view = std::move(view);
                std::string by;
                if (last.ok() && !last.value().empty())
                    by = " (saved by " + last.value().front().user + " at " +
                         settings_.zone.dateTime(last.value().front().atMs / 1000) + ")";
                // Say the form was made from revision 5 and changed the gap, while someone else
                // changed the name in revision 6. Compared with revision 5, the summary lists the
                // gap alone; compared with 6, it would also list the name, which this editor did
                // not touch.
                state.notice = html::notice(
                    "conflict",
                    "Someone saved this app since your form was made: it is now at revision " +
                        std::to_string(state.app.revision) + by +
                        ". Your change was not saved; the form shows the app as it is now.",
                    {"Your change was: " + appChangeSummary(made ? *made : state.app, draft.app)});
                state.status = 409;
                Log::info("adserver: console: " + terminalSafe(visitor.name) + " saved app " +
                          std::to_string(id) + " over a newer revision: refused");
                return answerAppPage(state, visitor, res);
            }
            case Saved::Outcome::Refused:
                // Set when the game's reading refused the app, and empty when the database did;
                // answerAppPage then leaves out the section on the game. `previewed` stays empty,
                // so the page has no Save button.
                state.view = std::move(saved.appView);
                state.notice = html::notice("refused", "Not saved:", saved.reasons);
                state.status = 422;
                return answerAppPage(state, visitor, res);
            case Saved::Outcome::Failed:
                return failed(res, saved.reasons.empty() ? "saving failed" : saved.reasons[0]);
        }
    }
    // A preview (a move is one): the draft written, read, and dropped again.
    guard = db_.lock();
    auto tx = Transaction::begin(db_);
    if (!tx.ok()) return failed(res, tx.error());
    // A preview claims no new revision, so the draft is written under the stored one. It does not
    // compare revisions either: a form made from an older one can be previewed, and meets the
    // conflict on saving.
    AppSettings written = draft.app;
    written.revision = stored.value()->revision;
    if (Status s = writeApp(db_, written); !s.ok()) {
        tx.value().rollback();
        guard.unlock();
        state.notice = html::notice("refused", "The database refuses this:", {s.error()});
        state.status = 422;
        return answerAppPage(state, visitor, res);
    }
    // Has to run between the write and the rollback, while the database holds the draft. The
    // rollback comes before the view's error is looked at, so the draft is dropped whether or not
    // the view could be made.
    auto view = appView(db_, written);
    tx.value().rollback();
    guard.unlock();
    if (!view.ok()) return failed(res, view.error());
    state.view = std::move(view.value());
    // Only a draft without refusals gets its fingerprint into the form, and with it the Save
    // button. A "save" that arrives here had a fingerprint that did not match, hence the notice
    // asking for another look.
    if (state.view->refusals.empty()) {
        state.previewed = fingerprint;
        if (action == "save")
            state.notice = html::notice("note",
                                        "The form changed after its preview: look at what the "
                                        "game will get now, then save.");
    } else {
        state.status = 422;
        state.notice = html::notice("refused", "This cannot be saved:", state.view->refusals);
    }
    answerAppPage(state, visitor, res);
}

// The claim on the revision, the new settings and the history entry share one transaction, so they
// are stored together or not at all. `expectedRevision` is the one the caller's settings were made
// from. Refusals and conflicts come back as outcomes for the caller to explain.
Console::Saved Console::saveApp(const AppSettings& app, std::int64_t expectedRevision,
                                const Visitor& visitor, std::optional<std::int64_t> reverts) {
    Saved out;
    auto fail = [&out](std::string why) {
        out.outcome = Saved::Outcome::Failed;
        out.reasons = {std::move(why)};
        return out;
    };
    // Declared before `tx` on purpose of order: locals are destroyed in reverse, so on an early
    // return the transaction ends while the lock is still held.
    auto guard = db_.lock();
    auto tx = Transaction::begin(db_);
    if (!tx.ok()) return fail(tx.error());
    // Claims the next revision: a save made meanwhile (here or on another server) has taken it,
    // and this one finds no row.
    Statement claim = db_.prepare(
        "UPDATE apps SET revision = revision + 1 WHERE id = ?1 AND revision = ?2 "
        "RETURNING revision;");
    // With two forms made from revision 5, the first save turns it into 6; the second looks for a
    // row still at 5, finds none and becomes a conflict. An app that no longer exists ends the
    // same way, which is why appPost loads it again.
    claim.bind(1, app.id).bind(2, expectedRevision);
    const bool claimed = claim.step();
    // The value is read before the loop below steps on, as the row is there just until the next
    // step.
    const std::int64_t revision = claimed ? claim.integer(0) : 0;
    while (claim.step()) {
    }
    // Checked before `claimed`, because a failed statement gives no row either and would otherwise
    // be reported as a conflict.
    if (!claim.ok()) return fail(claim.error());
    if (!claimed) {
        out.outcome = Saved::Outcome::Conflict;
        return out;
    }
    auto before = loadApp(db_, app.id);
    if (!before.ok() || !before.value())
        return fail(before.ok() ? "the app went away" : before.error());
    // The claim has already raised the revision in the database while the settings are still the
    // old ones: for an expected 5, loadApp reads 6. Setting it back makes the recorded "before"
    // state right. The load has to stay ahead of writeApp, or it would read the new settings.
    before.value()->revision = expectedRevision;
    AppSettings next = app;
    next.revision = revision;
    if (Status s = writeApp(db_, next); !s.ok()) {
        out.outcome = Saved::Outcome::Refused;
        out.reasons = {"The database refuses this: " + s.error()};
        return out;
    }
    // The game's reading is checked here too, not just in the preview, so that no caller can
    // commit an app with refusals. It is made after the write, from the state that is about to be
    // committed.
    auto view = appView(db_, next);
    if (!view.ok()) return fail(view.error());
    if (!view.value().refusals.empty()) {
        out.outcome = Saved::Outcome::Refused;
        // Copied before the view is moved into `out` on the next line; the other way round, the
        // list would be read from a moved-from object.
        out.reasons = view.value().refusals;
        out.appView = std::move(view.value());
        return out;
    }
    Change change;
    // Milliseconds since the epoch; the conflict notice in appPost divides by 1000 to get the
    // seconds it prints.
    change.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    change.user = visitor.name;
    change.subject = "app";
    change.subjectId = std::to_string(app.id);
    change.revisionBefore = expectedRevision;
    change.revisionAfter = revision;
    // Both states are kept whole, as JSON, next to the summary, so the entry does not depend on
    // later changes to the app.
    change.before = appJson(*before.value()).dump();
    change.after = appJson(next).dump();
    change.summary = appChangeSummary(*before.value(), next);
    change.reverts = reverts;
    // Recorded before the commit, so a history that cannot be written stops the save as well, and
    // no revision is stored without its entry.
    auto recorded = recordChange(db_, change);
    if (!recorded.ok()) return fail(recorded.error());
    if (Status s = tx.value().commit(); !s.ok()) return fail(s.error());
    // Released before the log line and the callback, so `changed` runs without the lock. It also
    // runs after the commit, when the new revision is already stored, and it may be unset.
    guard.unlock();
    Log::info("adserver: console: " + terminalSafe(visitor.name) + " saved app " +
              std::to_string(app.id) + " as revision " + std::to_string(revision) + ": " +
              terminalSafe(change.summary));
    if (settings_.changed) settings_.changed();
    out.outcome = Saved::Outcome::Saved;
    out.revision = revision;
    return out;
}

}  // namespace adserver
