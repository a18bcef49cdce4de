// Drawing a campaign's resources: the run's random source, reset with every new runtime. Apart
// from the campaign itself, which the catalogue reader builds without any runtime.

#include <random>

#include "ads/house/in_campanya.hpp"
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

std::optional<InRecurso> InCampanya::draw(const std::vector<InRecurso>& list) {
    if (list.empty()) return std::nullopt;
    std::size_t k = random ? random(list.size()) : 0;
    return list[k < list.size() ? k : list.size() - 1];
}

}  // namespace ads
