#pragma once
// The addresses of the house-ad network: the campaign request, the tracking parameters a page
// address carries, and the three default pages on the static host. Every value the program puts
// into an address is percent-encoded (engine/net/url_encode.hpp), so a category, a country or an
// id holding "&", "=", "#", a space or other letters never adds or changes a parameter; keys and
// fixed parts stay as written. A value that is absent contributes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/house/in_recurso.hpp"

namespace ads {

// What the addresses are made of: the app, the device and the user's consent as this run has them.
struct TrackingContext {
    std::int32_t idApp = 0;      // InAnaliticaController::IDApp
    OptionalText version;        // InAnaliticaController::Version
    OptionalText idioma;         // PubliController::idioma
    OptionalText pais;           // PubliController::pais
    OptionalText deviceId = {};  // empty without consent (houseDeviceId)
};

// The campaign request's path and query on the ad server.
std::string campaignRequestPath(const TrackingContext& context,
                                const std::vector<OptionalText>& categories);

// The ten tracking parameters, each "&key=" and its value, in their fixed order, then the
// page's impression id ("&id_impresion=").
std::string trackingParameters(const TrackingContext& context, std::int32_t appDestino,
                               const OptionalText& idUbicacion, const OptionalText& idRecurso,
                               const OptionalText& idCampanya, const OptionalText& idImpresion);

// A fresh id for one page shown: 32 hex digits from the system's random source. The page sends
// it with each of its events, so the ad server keeps an event that is sent again (a retry after
// a lost answer) once.
std::string newImpressionId();

// "&enviar_eventos=true" when `url` already has a query ("?"), else "?enviar_eventos=true".
std::string_view eventFlag(std::string_view url);

inline constexpr std::string_view kDefaultBannerPath = "/publi/htmls/defaultBannerAndroid.html";
inline constexpr std::string_view kDefaultInterPath = "/publi/htmls/defaultInterAndroid.html";
inline constexpr std::string_view kDefaultIncentivadoPath =
    "/publi/htmls/defaultIncentivadoAndroid.html";

// A default full-screen page (interstitial or rewarded) at `page` on the static host: the event
// flag and the tracking parameters of the default campaign, with a new impression id.
std::string defaultFullScreenAddress(std::string_view page, const TrackingContext& context,
                                     const OptionalText& idUbicacion);

}  // namespace ads
