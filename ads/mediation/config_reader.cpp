/*
 * Turns nodes of the server's configuration into number lists, text lists and placements. The
 * three readers share one pattern: a missing node is a failure, a node without children gives
 * none, and otherwise the children are converted in order. GetUbicacionesFromJson reads each
 * waterfall through GetStringArray and stops at the first bad placement, so its caller gets the
 * whole list or an error, not a partial list.
 */
#include "ads/mediation/config_reader.hpp"

#include <cstdint>
#include <utility>

#include "ads/mediation/text_rules.hpp"

namespace ads {

using engine::JsonNode;
using engine::Result;

Result<std::optional<IntList>> GetIntArray(JsonNode node) {
    using Answer = Result<std::optional<IntList>>;
    if (node.isMissing()) return Answer::failure("a required list of numbers is missing");
    if (node.childCount() == 0) return Answer::success(std::nullopt);
    IntList list;
    for (const JsonNode& child : node.children()) list.push_back(child.asInt());
    // [0] counts as no list, just as [] does, but [0, 5] is kept whole.
    if (list.size() == 1 && list[0] == 0) return Answer::success(std::nullopt);
    return Answer::success(std::move(list));
}

Result<std::optional<StringList>> GetStringArray(JsonNode node) {
    using Answer = Result<std::optional<StringList>>;
    if (node.isMissing()) return Answer::failure("a required list of texts is missing");
    if (node.childCount() == 0) return Answer::success(std::nullopt);
    StringList list;
    for (const JsonNode& child : node.children()) list.push_back(child.asText());
    // An element read from null is none, which differs from "", so a list of one null is kept.
    if (list.size() == 1 && list[0] == std::string()) return Answer::success(std::nullopt);
    return Answer::success(std::move(list));
}

Result<std::optional<std::vector<InUbicacion>>> GetUbicacionesFromJson(JsonNode node) {
    using Answer = Result<std::optional<std::vector<InUbicacion>>>;
    if (node.isMissing()) return Answer::failure("the list of placements is missing");
    if (node.childCount() == 0) return Answer::success(std::nullopt);
    std::vector<InUbicacion> list;
    for (const JsonNode& p : node.children()) {
        std::optional<std::string> id = p.member("id_ubicacion").asText("");
        std::optional<std::string> kind = p.member("nombre_ubicacion").asText("");
        // An absent key gives 0 by 0, but an explicit null leaves no text and fails the check
        // below.
        std::optional<std::string> resolution = p.member("resolucion_ubicacion").asText("0x0px");
        std::string where = "placement \"" + id.value_or("") + "\": ";
        if (!resolution) return Answer::failure(where + "\"resolucion_ubicacion\" is null");
        // "320 x 50px" becomes "320x50", which splits into 320 and 50.
        std::string size = replaceAll(replaceAll(*resolution, "px", ""), " ", "");
        std::vector<std::string> parts = split(size, 'x');
        if (parts.size() < 2)
            return Answer::failure(where + "the resolution \"" + *resolution + "\" has no \"x\"");
        std::optional<std::int32_t> width = parseInt32(parts[0]);
        std::optional<std::int32_t> height = parseInt32(parts[1]);
        if (!width || !height)
            return Answer::failure(where + "the resolution \"" + *resolution +
                                   "\" is not WIDTHxHEIGHT in decimal");
        // A placement without the key is an error, while an empty waterfall is accepted and stored
        // as none.
        Result<std::optional<StringList>> waterfall =
            readRequired(p, "orden_redes", GetStringArray);
        if (!waterfall.ok()) return Answer::failure(where + waterfall.error());
        std::optional<std::string> description = p.member("descripcion").asText("");
        bool unpaced = p.member("ignorarTiempos").asBool(false);
        // The id is moved away here, after the last check that can fail; the error prefix above
        // holds its own copy.
        list.emplace_back(std::move(id), std::move(kind), *width, *height,
                          std::move(waterfall.value()), std::move(description), unpaced);
    }
    return Answer::success(std::move(list));
}

}  // namespace ads
