/*
 * Copies each resource into the list of its kind by an exact, case-sensitive match, so later
 * changes to `recursos` do not reach those lists.
 */
#include "ads/house/in_campanya.hpp"

namespace ads {

InCampanya::InCampanya(OptionalText id_, std::int32_t id_app_, std::vector<InRecurso> recursos_)
    : id(std::move(id_)), id_app(id_app_), recursos(std::move(recursos_)) {
    for (const InRecurso& r : recursos) {
        // Both optionals are tested before the comparisons below dereference `tipo`.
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

}  // namespace ads
