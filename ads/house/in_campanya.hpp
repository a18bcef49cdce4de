#pragma once
// A house-ad campaign: the app it promotes and its resources, sorted by kind when it is built.
// A resource of any other kind than the four stays among the resources but in no kind list, and
// so does one without a page address (no url, or an empty one): it could never be shown.
//
// Drawing a resource of a kind picks one of that kind's list uniformly at random, each draw on
// its own, with the class-wide random source (a test puts in a seeded one).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ads/house/in_recurso.hpp"

namespace ads {

class InCampanya {
  public:
    // Answers an index in [0, count), uniformly; count is at least 1.
    using RandomSource = std::function<std::size_t(std::size_t count)>;
    // The run's random source; every new runtime starts again from one seeded by the system.
    static RandomSource random;

    InCampanya(OptionalText id, std::int32_t id_app, std::vector<InRecurso> recursos);

    std::optional<InRecurso> getBanner() const { return draw(banners); }
    std::optional<InRecurso> getInter() const { return draw(inters); }
    std::optional<InRecurso> getNativo() const { return draw(nativos); }
    std::optional<InRecurso> getIncentivado() const { return draw(incentivados); }

    OptionalText id;
    std::int32_t id_app;
    std::vector<InRecurso> recursos;
    std::vector<InRecurso> banners, inters, nativos, incentivados;

  private:
    static std::optional<InRecurso> draw(const std::vector<InRecurso>& list);
};

}  // namespace ads
