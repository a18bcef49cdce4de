/*
 * Turns two states of an app or a campaign into one line of text for the history. Both public
 * functions collect the differences in a SummaryLines, first the plain fields, then the placements
 * or resources matched between the two states. Those in both are compared, those only in the later
 * state are reported as added and those only in the earlier one as removed. The collected lines
 * are joined and shortened at the very end, so their order decides what survives in a long
 * summary.
 */
#include "adserver/console/change_summary.hpp"

#include <vector>

#include "adserver/console/console_html.hpp"

namespace adserver {

namespace {

// The closing dots count towards this limit: a text of size 700 keeps its first 597 and gets three
// dots, 600 in all.
constexpr std::size_t kLongestSummary = 600;

struct SummaryLines {
    std::vector<std::string> lines;

    // Equal values add nothing, so an empty list of lines means that nothing compared here
    // differs. The overload of shown is chosen by T; a field of type int would not compile,
    // because its conversions to std::int64_t and to bool rank the same.
    template <typename T>
    void compare(const std::string& what, const T& a, const T& b) {
        if (a != b) lines.push_back(what + ": " + shown(a) + " → " + shown(b));
    }
    // The quotes make an empty text visible: a last day set for the first time reads last day: ""
    // → "2030-01-31".
    static std::string shown(const std::string& s) { return "\"" + s + "\""; }
    static std::string shown(std::int64_t n) { return std::to_string(n); }
    static std::string shown(bool b) { return b ? "yes" : "no"; }
    static std::string shown(const std::vector<std::string>& v) {
        return v.empty() ? "none" : html::joined(v);
    }
    static std::string shown(const std::vector<std::int64_t>& v) {
        if (v.empty()) return "none";
        std::vector<std::string> texts;
        for (std::int64_t n : v) texts.push_back(std::to_string(n));
        return html::joined(texts);
    }

    std::string text() const {
        std::string out = lines.empty() ? "no difference" : html::joined(lines, "; ");
        if (out.size() > kLongestSummary) out = out.substr(0, kLongestSummary - 3) + "...";
        return out;
    }
};

std::string placementName(const PlacementSettings& p) {
    return p.kind + " " + std::to_string(p.number);
}

// Kind and number together identify a placement, so changing either one shows up as one placement
// removed and another added. The pointer leads into the list and is valid only as long as that
// list is; null means there is no match.
const PlacementSettings* findPlacement(const std::vector<PlacementSettings>& list,
                                       const PlacementSettings& like) {
    for (const PlacementSettings& p : list)
        if (p.kind == like.kind && p.number == like.number) return &p;
    return nullptr;
}

// Matches by id alone: a resource with a new kind, address or platform counts as changed, while
// one with a new id counts as removed and added.
const ResourceSettings* findResource(const std::vector<ResourceSettings>& list,
                                     const std::string& id) {
    for (const ResourceSettings& r : list)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

std::string appChangeSummary(const AppSettings& before, const AppSettings& after) {
    SummaryLines s;
    s.compare("name", before.name, after.name);
    s.compare("code", before.code, after.code);
    s.compare("release", before.version, after.version);
    s.compare("platform", before.platform, after.platform);
    s.compare("interstitial gap", before.interstitialGap, after.interstitialGap);
    s.compare("stepped gaps", before.gaps, after.gaps);
    s.compare("categories", before.categories, after.categories);
    // Slots are paired with the kinds by index, so both must keep the same order, and slots needs
    // an entry for each kind.
    for (std::size_t k = 0; k < kPlacementKinds.size(); ++k)
        s.compare(std::string(kPlacementKinds[k]) + " slots", before.slots[k], after.slots[k]);
    for (const PlacementSettings& p : after.placements) {
        const PlacementSettings* old = findPlacement(before.placements, p);
        if (!old) {
            s.lines.push_back(placementName(p) + " added (" + SummaryLines::shown(p.networks) +
                              ")");
            continue;
        }
        const std::string name = placementName(p);
        s.compare(name + " networks", old->networks, p.networks);
        // Width and height share one line, so a change of either shows both, as in 320x50 →
        // 320x100.
        if (old->width != p.width || old->height != p.height)
            s.lines.push_back(name + " size: " + std::to_string(old->width) + "x" +
                              std::to_string(old->height) + " → " + std::to_string(p.width) + "x" +
                              std::to_string(p.height));
        s.compare(name + " description", old->description, p.description);
        s.compare(name + " not paced", old->unpaced, p.unpaced);
    }
    // The loop above walks only the later placements, so those that are gone need this second
    // pass.
    for (const PlacementSettings& p : before.placements)
        if (!findPlacement(after.placements, p)) s.lines.push_back(placementName(p) + " removed");
    return s.text();
}

std::string campaignChangeSummary(const std::optional<CampaignSettings>& before,
                                  const std::optional<CampaignSettings>& after) {
    if (!before && after) return "made \"" + after->name + "\"";
    if (before && !after) return "removed \"" + before->name + "\"";
    // After the two checks above, only both missing can get here with one missing. Past this line
    // both states hold a value and can be dereferenced.
    if (!before || !after) return "no difference";
    SummaryLines s;
    s.compare("name", before->name, after->name);
    s.compare("promoted app", before->promotedApp, after->promotedApp);
    s.compare("on", before->active, after->active);
    s.compare("first day", before->startsOn, after->startsOn);
    s.compare("last day", before->endsOn, after->endsOn);
    s.compare("countries", before->countries, after->countries);
    s.compare("languages", before->languages, after->languages);
    s.compare("categories", before->categories, after->categories);
    for (const ResourceSettings& r : after->resources) {
        const ResourceSettings* old = findResource(before->resources, r.id);
        if (!old) {
            s.lines.push_back("resource " + r.id + " added (" + r.kind + ", " + r.url + ")");
            continue;
        }
        s.compare("resource " + r.id + " kind", old->kind, r.kind);
        s.compare("resource " + r.id + " address", old->url, r.url);
        s.compare("resource " + r.id + " platform", old->platform, r.platform);
    }
    for (const ResourceSettings& r : before->resources)
        if (!findResource(after->resources, r.id))
            s.lines.push_back("resource " + r.id + " removed");
    std::vector<std::string> beforeOrder, afterOrder;
    for (const ResourceSettings& r : before->resources) beforeOrder.push_back(r.id);
    for (const ResourceSettings& r : after->resources) afterOrder.push_back(r.id);
    // The order is looked at only when nothing else differed. An added or removed resource changes
    // the list of ids by itself, and would be told twice.
    if (s.lines.empty()) s.compare("resources' order", beforeOrder, afterOrder);
    return s.text();
}

}  // namespace adserver
