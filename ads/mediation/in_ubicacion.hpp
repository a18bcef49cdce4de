#pragma once
// One ad slot of one kind (banner, interstitial, rewarded, native) and the waterfall of network
// keys it tries in order. A slot is addressed by its placement index within its kind, which its
// id carries as the number after its last "-", counted from 1.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ads {

// A list of texts as server documents give them: an entry read from a JSON null is none.
using StringList = std::vector<std::optional<std::string>>;
using IntList = std::vector<std::int32_t>;

class InUbicacion {
  public:
    InUbicacion(std::optional<std::string> id, std::optional<std::string> tipo, std::int32_t width,
                std::int32_t heigth, std::optional<StringList> orden,
                std::optional<std::string> descripcion, bool ignorarTiempos);

    // The index of this placement in its kind's tables: the last "-"-separated part of the id
    // read as a decimal 32-bit integer (sign and surrounding white space allowed), minus 1.
    // -1 when there is no id or that part is no such integer.
    std::int32_t getIndiceUbicacion() const;

    std::optional<std::string> id;
    // "banner", "interstitial", "incentivado" or "nativo", in any letter case.
    std::optional<std::string> tipo;
    std::int32_t width;
    std::int32_t heigth;
    // The waterfall: network keys in the order to try.
    std::optional<StringList> orden;
    std::optional<std::string> descripcion;
    // Interstitials of this placement are not paced.
    bool ignorarTiempos;

    friend bool operator==(const InUbicacion&, const InUbicacion&) = default;
};

}  // namespace ads
