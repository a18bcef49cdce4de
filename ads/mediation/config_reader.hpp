#pragma once
// Readers of the app configuration the ad server sends. Each takes a node of the parsed document
// (a missing node for an absent key) and gives what the mediation controller stores, or why the
// document cannot be used; they keep no state, so the configuration step decides where it ends.
//
// A node's elements are the items of a list, or the member values of an object in document
// order; null, a text, a number or a boolean has none. Values are read with the JSON reader's
// conversions (engine/json/json_node.hpp).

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

}  // namespace ads
