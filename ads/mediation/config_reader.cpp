/*
 * Reads the ad configuration out of a response body and hands each placement's network order to
 * the table for its kind. The body loses its outer characters, is parsed as JSON and is read field
 * by field, the first problem ending the read with a text that says what was wrong. The list
 * readers share one convention: a missing node is a failure, while an empty list is a success
 * holding none. The placements read here are what assignWaterfalls later takes, writing into
 * tables the caller owns.
 */
#include "ads/mediation/config_reader.hpp"

#include <cstdint>
#include <utility>

#include "ads/mediation/text_rules.hpp"
#include "engine/json/json_document.hpp"

namespace ads {

using engine::JsonNode;
using engine::Result;

Result<std::optional<IntList>> GetIntArray(JsonNode node) {
    using Answer = Result<std::optional<IntList>>;
    if (node.isMissing()) return Answer::failure("a required list of numbers is missing");
    if (node.childCount() == 0) return Answer::success(std::nullopt);
    IntList list;
    for (const JsonNode& child : node.children()) list.push_back(child.asInt());
    // A list holding just 0 counts as no list, like an empty one; [0, 30] is kept whole.
    if (list.size() == 1 && list[0] == 0) return Answer::success(std::nullopt);
    return Answer::success(std::move(list));
}

Result<std::optional<StringList>> GetStringArray(JsonNode node) {
    using Answer = Result<std::optional<StringList>>;
    if (node.isMissing()) return Answer::failure("a required list of texts is missing");
    if (node.childCount() == 0) return Answer::success(std::nullopt);
    StringList list;
    for (const JsonNode& child : node.children()) list.push_back(child.asText());
    // A lone empty text also counts as no list. A lone null does not: an absent text differs from
    // an empty one, so the list keeps its one entry.
    if (list.size() == 1 && list[0] == std::string()) return Answer::success(std::nullopt);
    return Answer::success(std::move(list));
}

// One bad placement fails the whole list, and the error names it by its id; placements already
// read are discarded.
Result<std::optional<std::vector<InUbicacion>>> GetUbicacionesFromJson(JsonNode node) {
    using Answer = Result<std::optional<std::vector<InUbicacion>>>;
    if (node.isMissing()) return Answer::failure("the list of placements is missing");
    if (node.childCount() == 0) return Answer::success(std::nullopt);
    std::vector<InUbicacion> list;
    for (const JsonNode& p : node.children()) {
        std::optional<std::string> id = p.member("id_ubicacion").asText("");
        std::optional<std::string> kind = p.member("nombre_ubicacion").asText("");
        // The default covers an absent member, which gives a size of 0 by 0. An explicit null is
        // not replaced by it and fails below.
        std::optional<std::string> resolution = p.member("resolucion_ubicacion").asText("0x0px");
        std::string where = "placement \"" + id.value_or("") + "\": ";
        if (!resolution) return Answer::failure(where + "\"resolucion_ubicacion\" is null");
        // "320 x 50px" becomes "320x50", which splits into 320 and 50. The split is on a
        // lower-case "x" only, and parts after the second are not looked at.
        std::string size = replaceAll(replaceAll(*resolution, "px", ""), " ", "");
        std::vector<std::string> parts = split(size, 'x');
        if (parts.size() < 2)
            return Answer::failure(where + "the resolution \"" + *resolution + "\" has no \"x\"");
        std::optional<std::int32_t> width = parseInt32(parts[0]);
        std::optional<std::int32_t> height = parseInt32(parts[1]);
        if (!width || !height)
            return Answer::failure(where + "the resolution \"" + *resolution +
                                   "\" is not WIDTHxHEIGHT in decimal");
        Result<std::optional<StringList>> waterfall =
            readRequired(p, "orden_redes", GetStringArray);
        if (!waterfall.ok()) return Answer::failure(where + waterfall.error());
        std::optional<std::string> description = p.member("descripcion").asText("");
        bool unpaced = p.member("ignorarTiempos").asBool(false);
        list.emplace_back(std::move(id), std::move(kind), *width, *height,
                          std::move(waterfall.value()), std::move(description), unpaced);
    }
    return Answer::success(std::move(list));
}

// On failure the fields read before the problem stay filled in, so a caller has to look at the
// failure text before using the rest.
ConfigurationRead readConfigurationBody(std::string_view body) {
    ConfigurationRead read;
    std::optional<std::string_view> inner = withoutOuterCharacters(body);
    if (!inner) {
        read.failure = "the body has fewer than two characters";
        return read;
    }
    engine::JsonDocument document = engine::JsonDocument::parse(*inner);
    if (!document.ok()) {
        read.failure = "the body is not JSON: " + document.error();
        return read;
    }
    JsonNode root = document.root();
    // This is the only top-level field with a default: 60 when it is absent. The three lists must
    // be present, though the first two may be empty.
    read.tiempoEntreInterstitials = root.member("tiempo_entre_inter").asInt(60);
    Result<std::optional<IntList>> gaps = readRequired(root, "tiempo_entre_inters", GetIntArray);
    if (!gaps.ok()) {
        read.failure = gaps.error();
        return read;
    }
    read.tiempos_entre_inters = std::move(gaps.value());
    Result<std::optional<StringList>> categoryNames =
        readRequired(root, "categories", GetStringArray);
    if (!categoryNames.ok()) {
        read.failure = categoryNames.error();
        return read;
    }
    read.categories = std::move(categoryNames.value());
    Result<std::optional<std::vector<InUbicacion>>> received =
        readRequired(root, "ubicaciones", GetUbicacionesFromJson);
    if (!received.ok()) {
        read.failure = received.error();
        return read;
    }
    // An empty placement list is a success for the reader but a failure here, and this test must
    // come before the value is dereferenced below.
    if (!received.value()) {
        read.failure = "\"ubicaciones\" holds no placement";
        return read;
    }
    read.ubicaciones = std::move(*received.value());
    return read;
}

// The comparison is exact, so callers pass the kind in lower case. An unknown kind gives null.
std::vector<std::optional<StringList>>* WaterfallTables::ofKind(std::string_view kind) const {
    if (kind == "banner") return banners;
    if (kind == "interstitial") return inters;
    if (kind == "incentivado") return incentivados;
    if (kind == "nativo") return nativos;
    return nullptr;
}

// Returns none when all went well, otherwise the first problem. Slots written before that problem
// keep their new order, and when two placements name the same slot the later one wins.
std::optional<std::string> assignWaterfalls(const std::vector<InUbicacion>& placements,
                                            const WaterfallTables& tables) {
    for (const InUbicacion& u : placements) {
        std::int32_t index = u.getIndiceUbicacion();
        const std::string quoted = "\"" + u.id.value_or("") + "\"";
        if (!u.tipo) return "placement " + quoted + ": no kind";
        std::string kind = lowerCase(*u.tipo);
        std::vector<std::optional<StringList>>* table = tables.ofKind(kind);
        // An unknown kind is skipped without an error, and before its index is checked.
        if (!table) continue;
        // With three slots, indices 0 to 2 are accepted; -1 and 3 are reported.
        if (index < 0 || std::size_t(index) >= table->size())
            return "placement " + quoted + " names " + kind + " slot " + std::to_string(index) +
                   ", but this app has " + std::to_string(table->size());
        (*table)[std::size_t(index)] = u.orden;
    }
    return std::nullopt;
}

}  // namespace ads
