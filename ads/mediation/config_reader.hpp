#pragma once
// Readers of the app configuration the ad server sends. Each takes a node of the parsed document
// (a missing node for an absent key) and gives what the mediation controller stores, or why the
// document cannot be used; they keep no state, so the configuration step decides where it ends.
// The whole answer read in the step's order, and the first application pass, are here too: the
// ad server's console reads a change with them before it saves it, so what it accepts is what the
// game accepts.
//
// A node's elements are the items of a list, or the member values of an object in document
// order; null, a text, a number or a boolean has none. Values are read with the JSON reader's
// conversions (engine/json/json_node.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/mediation/in_ubicacion.hpp"
#include "engine/core/result.hpp"
#include "engine/json/json_node.hpp"

namespace ads {

// One integer per element, in order. None for a node without elements and for a list holding
// only 0. Fails for a missing node.
engine::Result<std::optional<IntList>> GetIntArray(engine::JsonNode node);

// One text per element, in order (an element read from null is none). None for a node without
// elements and for a list holding only "". Fails for a missing node.
engine::Result<std::optional<StringList>> GetStringArray(engine::JsonNode node);

// One placement per element, in order, from its keys "id_ubicacion", "nombre_ubicacion",
// "resolucion_ubicacion" (WIDTHxHEIGHT in decimal with a lower-case "x"; "px" and spaces may
// stand anywhere), "orden_redes", "descripcion" and "ignorarTiempos". None for a node without
// elements. Fails for a missing node, and at the first placement whose resolution is null or not
// WIDTHxHEIGHT, or that has no "orden_redes".
engine::Result<std::optional<std::vector<InUbicacion>>> GetUbicacionesFromJson(
    engine::JsonNode node);

// The member `key` of `object` read with `reader`; fails as no "key" when there is no such
// member, so the failure names what the document lacks.
template <typename T>
engine::Result<T> readRequired(engine::JsonNode object, std::string_view key,
                               engine::Result<T> (*reader)(engine::JsonNode)) {
    engine::JsonNode node = object.member(key);
    if (node.isMissing()) return engine::Result<T>::failure("no \"" + std::string(key) + "\"");
    return reader(node);
}

// What the configuration step reads from the ad server's answer (one character, the object, one
// character), in the order it reads it. Each value is set once it has been read, so a failure
// further on leaves the ones before it set: the step stores each value as soon as it reads it.
struct ConfigurationRead {
    std::optional<std::int32_t> tiempoEntreInterstitials;
    std::optional<std::optional<IntList>> tiempos_entre_inters;
    std::optional<std::optional<StringList>> categories;
    // Every received placement, in document order; complete only when nothing failed.
    std::vector<InUbicacion> ubicaciones;
    // Why the step ends; empty when the answer reads through.
    std::string failure;
    bool ok() const { return failure.empty(); }
};
ConfigurationRead readConfigurationBody(std::string_view body);

// The waterfall tables of the four kinds, by placement index.
struct WaterfallTables {
    std::vector<std::optional<StringList>>* banners;
    std::vector<std::optional<StringList>>* inters;
    std::vector<std::optional<StringList>>* incentivados;
    std::vector<std::optional<StringList>>* nativos;
    // The table of a lower-cased kind ("banner", "interstitial", "incentivado", "nativo"); none
    // for another kind.
    std::vector<std::optional<StringList>>* ofKind(std::string_view kind) const;
};

// The first application pass: each received placement's waterfall into its kind's table, in list
// order. Placements of other kinds are skipped. Why the step ends there (a placement without a
// kind, or of a known kind whose index is outside its table), with the placements before it
// assigned; none when every placement found its slot.
std::optional<std::string> assignWaterfalls(const std::vector<InUbicacion>& placements,
                                            const WaterfallTables& tables);

}  // namespace ads
