#include "ads/mediation/in_ubicacion.hpp"

#include <limits>

#include "ads/mediation/text_rules.hpp"

namespace ads {

InUbicacion::InUbicacion(std::optional<std::string> id, std::optional<std::string> tipo,
                         std::int32_t width, std::int32_t heigth, std::optional<StringList> orden,
                         std::optional<std::string> descripcion, bool ignorarTiempos)
    : id(std::move(id)),
      tipo(std::move(tipo)),
      width(width),
      heigth(heigth),
      orden(std::move(orden)),
      descripcion(std::move(descripcion)),
      ignorarTiempos(ignorarTiempos) {}

std::int32_t InUbicacion::getIndiceUbicacion() const {
    if (!id) return -1;
    std::vector<std::string> parts = split(*id, '-');
    std::optional<std::int32_t> number = parseInt32(parts.back());
    // The lowest number has no index one below it in 32 bits; it names no slot either way.
    if (!number || *number == std::numeric_limits<std::int32_t>::min()) return -1;
    return *number - 1;
}

}  // namespace ads
