#include "ads/house/in_campanya.hpp"

#include <random>

#include "engine/runtime/runtime.hpp"

namespace ads {
namespace {

InCampanya::RandomSource systemRandom() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(*engine);
    };
}

const engine::ClassReset gResetCampanya([] { InCampanya::random = systemRandom(); });

}  // namespace

InCampanya::RandomSource InCampanya::random = systemRandom();

InCampanya::InCampanya(OptionalText id_, std::int32_t id_app_, std::vector<InRecurso> recursos_)
    : id(std::move(id_)), id_app(id_app_), recursos(std::move(recursos_)) {
    for (const InRecurso& r : recursos) {
        if (!r.url || r.url->empty() || !r.tipo) continue;
        if (*r.tipo == "Banner")
            banners.push_back(r);
        else if (*r.tipo == "Interstitial")
            inters.push_back(r);
        else if (*r.tipo == "Nativo")
            nativos.push_back(r);
        else if (*r.tipo == "Incentivado")
            incentivados.push_back(r);
    }
}

std::optional<InRecurso> InCampanya::draw(const std::vector<InRecurso>& list) {
    if (list.empty()) return std::nullopt;
    std::size_t k = random ? random(list.size()) : 0;
    return list[k < list.size() ? k : list.size() - 1];
}

}  // namespace ads
