/*
 * Assembles the query strings of the house-ad network from a tracking context the caller fills in.
 * The tracking parameters begin with "&", so they must follow an address that already has its "?",
 * which the event flag provides. The random generator behind the impression ids is the only state,
 * one per thread.
 */
#include "ads/house/house_addresses.hpp"

#include <random>

#include "engine/net/url_encode.hpp"

namespace ads {
namespace {

// An absent value gives empty text, so its key still goes out with nothing after it, as in
// "&idioma=".
std::string encoded(const OptionalText& value) {
    return value ? engine::urlEncode(*value) : std::string();
}

}  // namespace

std::string campaignRequestPath(const TrackingContext& c,
                                const std::vector<OptionalText>& categories) {
    std::string url = "get_campanas_cliente?pais=" + encoded(c.pais);
    url += "&idioma=" + encoded(c.idioma);
    // The key is repeated for each category: "a" and "b" give "&categorias[]=a&categorias[]=b",
    // and an empty list adds nothing.
    for (const OptionalText& category : categories) url += "&categorias[]=" + encoded(category);
    url += "&plataforma=Android";
    url += "&user=admin&id=" + std::to_string(c.idApp);
    url += "&version=" + encoded(c.version);
    return url;
}

std::string trackingParameters(const TrackingContext& c, std::int32_t appDestino,
                               const OptionalText& idUbicacion, const OptionalText& idRecurso,
                               const OptionalText& idCampanya, const OptionalText& idImpresion) {
    return "&app_origen=" + std::to_string(c.idApp) + "&version_app=" + encoded(c.version) +
           "&app_destino=" + std::to_string(appDestino) + "&id_ubicacion=" + encoded(idUbicacion) +
           "&id_recurso=" + encoded(idRecurso) + "&id_campanya=" + encoded(idCampanya) +
           "&idioma=" + encoded(c.idioma) + "&pais=" + encoded(c.pais) + "&plataforma=Android" +
           "&id_dispositivo=" + encoded(c.deviceId) + "&id_impresion=" + encoded(idImpresion);
}

std::string newImpressionId() {
    // Seeded on a thread's first call only; later ids continue the same sequence, and threads need
    // no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = random();
        // One 64-bit draw gives 16 digits, lowest four bits first: a draw ending in 0x2F adds "f",
        // then "2".
        for (int i = 0; i < 16; ++i, bits >>= 4) id += kHex[bits & 0xF];
    }
    return id;
}

std::string_view eventFlag(std::string_view url) {
    return url.find('?') != std::string_view::npos ? "&enviar_eventos=true"
                                                   : "?enviar_eventos=true";
}

std::string defaultFullScreenAddress(std::string_view page, const TrackingContext& context,
                                     const OptionalText& idUbicacion) {
    // The "?" is written without a look at `page`, which must therefore come without a query of
    // its own.
    return std::string(page) + "?enviar_eventos=true" +
           trackingParameters(context, -1, idUbicacion, std::string("interPorDefecto"),
                              std::string("CampanyaPorDefecto"), newImpressionId());
}

}  // namespace ads
