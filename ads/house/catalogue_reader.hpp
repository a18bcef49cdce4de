#pragma once
// The campaign document the ad server sends, read into the house-ad catalogue: one position per
// entry of the document (an array's items, or an object's member values in document order), each
// a campaign built from "_id" (text, "0" when absent), "id_app" (integer, -1 when absent) and
// "recursos" (each resource's "id", "url", "tipo" and "plataforma", "" when absent). An entry
// without resources ends the reading: its position and every later one stay empty. No runtime is
// needed, so the ad server's console reads a change with these before it saves it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/house/in_campanya.hpp"
#include "ads/house/in_recurso.hpp"
#include "engine/json/json_node.hpp"

namespace ads {

using Catalogue = std::vector<std::optional<InCampanya>>;

// None for a node without entries.
std::optional<Catalogue> readCatalogue(engine::JsonNode node);
// None for a missing node or one without entries (which ends the campaign's reading).
std::optional<std::vector<InRecurso>> readResources(engine::JsonNode node);

// A whole answer of the campaign request, as the adapter reads it.
struct CatalogueRead {
    enum class Outcome {
        Blank,     // an empty (or blank) body: no catalogue
        Rejected,  // not JSON: the catalogue stays as it was
        Read,      // `catalogue` replaces the one there was (none for a document without entries)
    };
    Outcome outcome = Outcome::Blank;
    std::optional<Catalogue> catalogue;
    std::string error;  // why the JSON reader rejected the body
};
CatalogueRead readCatalogueBody(std::string_view body);

}  // namespace ads
