/*
 * Turns the text of a campaign answer into campaigns: the body is parsed, the root is read entry
 * by entry, and the resources of an entry are read before its campaign is built. No state is kept
 * between calls. What goes wrong comes back in the result, as an outcome with the parser's error
 * or as an empty optional.
 */
#include "ads/house/catalogue_reader.hpp"

#include "engine/json/json_document.hpp"

namespace ads {

std::optional<Catalogue> readCatalogue(engine::JsonNode node) {
    if (node.childCount() == 0) return std::nullopt;
    // Starts with all positions empty, so a break at entry 2 of 5 leaves five positions of which
    // only 0 and 1 hold a campaign.
    Catalogue catalogue(node.childCount());
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        engine::JsonNode entry = node.child(i);
        OptionalText id = entry.member("_id").asText("0");
        std::int32_t idApp = entry.member("id_app").asInt(-1);
        std::optional<std::vector<InRecurso>> recursos = readResources(entry.member("recursos"));
        // An entry without resources ends the reading: the positions from here on stay empty.
        if (!recursos) break;
        catalogue[i].emplace(std::move(id), idApp, std::move(*recursos));
    }
    return catalogue;
}

std::optional<std::vector<InRecurso>> readResources(engine::JsonNode node) {
    if (node.isMissing() || node.childCount() == 0) return std::nullopt;
    std::vector<InRecurso> recursos;
    recursos.reserve(node.childCount());
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        engine::JsonNode r = node.child(i);
        recursos.emplace_back(r.member("id").asText(""), r.member("url").asText(""),
                              r.member("tipo").asText(""), r.member("plataforma").asText(""));
    }
    return recursos;
}

CatalogueRead readCatalogueBody(std::string_view body) {
    CatalogueRead read;
    // A body of white space alone keeps the default outcome, Blank, and never reaches the parser,
    // which keeps it apart from a rejected text.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return read;
    engine::JsonDocument document = engine::JsonDocument::parse(body);
    if (!document.ok()) {
        read.outcome = CatalogueRead::Outcome::Rejected;
        read.error = document.error();
        return read;
    }
    read.outcome = CatalogueRead::Outcome::Read;
    read.catalogue = readCatalogue(document.root());
    return read;
}

}  // namespace ads
