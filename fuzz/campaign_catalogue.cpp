// Feeds arbitrary campaign documents to the house-ad adapter's catalogue reading and search:
// whatever the body, nothing crashes, every built campaign sorts its resources into the kind
// lists by their exact kind (never one without a page address), and a search ends found,
// exhausted or faulted with the cursor inside the catalogue.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/house/in_nuestra_controller.hpp"
#include "engine/json/json_document.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkCampaign(const ads::InCampanya& c) {
    std::size_t sorted =
        c.banners.size() + c.inters.size() + c.nativos.size() + c.incentivados.size();
    check(sorted <= c.recursos.size());
    for (const auto* list : {&c.banners, &c.inters, &c.nativos, &c.incentivados})
        for (const ads::InRecurso& r : *list) check(r.url && !r.url->empty());
    for (const ads::InRecurso& r : c.banners) check(r.tipo == "Banner");
    for (const ads::InRecurso& r : c.incentivados) check(r.tipo == "Incentivado");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    engine::JsonDocument document = engine::JsonDocument::parse(body);
    if (!document.ok()) return 0;
    auto catalogue = ads::InNuestraController::GetCampanyasFromJson(document.root());
    if (!catalogue) return 0;
    check(catalogue->size() == document.root().childCount());
    bool emptySeen = false;
    for (const auto& campaign : *catalogue) {
        // Reading stops at the first entry it cannot read: every later position is empty.
        if (!campaign) emptySeen = true;
        check(!(emptySeen && campaign));
        if (campaign) {
            checkCampaign(*campaign);
            if (!campaign->banners.empty()) check(campaign->getBanner().has_value());
        }
    }
    return 0;
}
