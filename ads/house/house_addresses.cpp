/*
 * Joins query strings for the ad server and the house-ad pages out of a tracking context and
 * placement data. Optional values pass through one encoding helper, while numbers and keys are
 * appended directly. The tracking block starts with "&", so it must follow an address that already
 * has its "?", which the event flag provides.
 */
#include "ads/house/house_addresses.hpp"

#include "engine/net/url_encode.hpp"

namespace ads {
namespace {

// An absent value gives empty text, so its key still appears, as in "&pais=".
std::string encoded(const OptionalText& value) {
    return value ? engine::urlEncode(*value) : std::string();
}

}  // namespace

std::string campaignRequestAddress(std::string_view base, const TrackingContext& c,
                                   const std::vector<OptionalText>& categories) {
    std::string url(base);
    url += "/get_campanas_cliente?pais=" + encoded(c.pais);
    url += "&idioma=" + encoded(c.idioma);
    // One parameter per category, in list order: {"a&b", "c"} gives
    // "&categorias[]=a%26b&categorias[]=c".
    for (const OptionalText& category : categories) url += "&categorias[]=" + encoded(category);
    url += "&plataforma=Android";
    url += "&user=admin&id=" + std::to_string(c.idApp);
    url += "&version=" + encoded(c.version);
    return url;
}

std::string trackingParameters(const TrackingContext& c, std::int32_t appDestino,
                               const OptionalText& idUbicacion, const OptionalText& idRecurso,
                               const OptionalText& idCampanya) {
    return "&app_origen=" + std::to_string(c.idApp) + "&version_app=" + encoded(c.version) +
           "&app_destino=" + std::to_string(appDestino) + "&id_ubicacion=" + encoded(idUbicacion) +
           "&id_recurso=" + encoded(idRecurso) + "&id_campanya=" + encoded(idCampanya) +
           "&idioma=" + encoded(c.idioma) + "&pais=" + encoded(c.pais) + "&plataforma=Android" +
           "&id_dispositivo=" + encoded(c.deviceId);
}

std::string_view eventFlag(std::string_view url) {
    // Both results are literals, so the returned view stays valid after `url` is gone.
    return url.find('?') != std::string_view::npos ? "&enviar_eventos=true"
                                                   : "?enviar_eventos=true";
}

std::string defaultFullScreenAddress(std::string_view host, std::string_view path,
                                     const TrackingContext& context,
                                     const OptionalText& idUbicacion) {
    // The "?" is fixed here, so `path` must not carry a query of its own.
    return std::string(host) + std::string(path) + "?enviar_eventos=true" +
           trackingParameters(context, -1, idUbicacion, std::string("interPorDefecto"),
                              std::string("CampanyaPorDefecto"));
}

}  // namespace ads
