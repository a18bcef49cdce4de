// The configuration step: the request to the ad server, then its document read (config_reader.hpp)
// and applied in two passes.

#include <cstdint>
#include <utility>

#include "ads/mediation/config_reader.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/url_encode.hpp"
#include "engine/runtime/runtime.hpp"

namespace ads {

using engine::Log;

namespace {

constexpr const char* kFailure =
    "aaa PubliController-170: Error leyendo los datos de la app, la partida sigue sin anuncios: ";

// Ends the configuration step: logs why, and answers false for the caller to return.
bool stepEnds(const std::string& why) {
    Log::warning(std::string(kFailure) + why);
    return false;
}

}  // namespace

std::string PubliController::staticPage(std::string_view page) const {
    if (!adServer.url) return "";
    std::string base = *adServer.url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + std::string(page);
}

std::string PubliController::direccionDatosApp(std::string_view baseUrl) const {
    std::string base(baseUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/get_app_cliente?id=" + std::to_string(idApp) +
           "&version=" + engine::urlEncode(versionApp) + "&user=admin";
}

engine::Routine PubliController::leerDatosApp() {
    if (!adServer.url) {
        stepEnds("no ad server in this run (ad server setting off)");
        co_return;
    }
    if (adServer.url->find_first_of("?#") != std::string::npos) {
        stepEnds("the ad server address " + *adServer.url +
                 " holds a query or fragment, which the request's path cannot follow");
        co_return;
    }
    engine::HttpRequest request;
    request.url = direccionDatosApp(*adServer.url);
    request.caFile = adServer.caFile;
    Log::info("aaa PubliController-165: Pidiendo los datos de la app: " + request.url);
    const std::string asked = request.url;
    engine::Async<engine::HttpResponse> answer;
    runtime().http().get(std::move(request), [answer](engine::HttpResponse response) mutable {
        answer.resolve(std::move(response));
    });
    engine::HttpResponse response = co_await answer;
    const std::string status = "HTTP status " + std::to_string(response.status);
    if (!response.ok()) {
        stepEnds("the request failed: " + response.error +
                 (response.status != 0 ? " (" + status + ")" : ""));
        co_return;
    }
    // The status does not decide anything (whatever body arrives is applied), but a failed step
    // on a 404 or a 503 is read differently from one on a 200.
    if (!aplicarDatosApp(response.body))
        Log::warning("ad server: the configuration step failed on an answer with " + status +
                     " from " + asked);
}

bool PubliController::aplicarDatosApp(std::string_view body) {
    ConfigurationRead read = readConfigurationBody(body);
    // Each value is stored as soon as it is read: a later failure leaves it in.
    if (read.tiempoEntreInterstitials) tiempoEntreInterstitials = *read.tiempoEntreInterstitials;
    if (read.tiempos_entre_inters) tiempos_entre_inters = std::move(*read.tiempos_entre_inters);
    if (read.categories) categories = std::move(*read.categories);
    if (!read.ok()) return stepEnds(read.failure);
    const std::vector<InUbicacion>& placements = read.ubicaciones;

    if (!asignarOrdenRedesEnUbicaciones(placements)) return false;

    // Second pass: the placements themselves. The first pass has checked every kind and index,
    // so nothing here can fail half-way.
    for (const InUbicacion& u : placements) {
        std::int32_t index = u.getIndiceUbicacion();
        std::optional<KindTables> tables = tablesOfKind(lowerCase(u.tipo.value_or("")));
        if (tables && index >= 0 && std::size_t(index) < tables->placements->size())
            (*tables->placements)[std::size_t(index)] = u;
    }
    Log::info("aaa PubliController-160: Datos de la app aplicados: " +
              std::to_string(placements.size()) + " ubicaciones");
    inicializarControladoresRedes();
    return true;
}

std::optional<PubliController::KindTables> PubliController::tablesOfKind(std::string_view kind) {
    if (kind == "banner") return KindTables{&ordenBanners, &ubicacionesBanners};
    if (kind == "interstitial") return KindTables{&ordenInters, &ubicacionesInters};
    if (kind == "incentivado") return KindTables{&ordenIncentivados, &ubicacionesIncentivados};
    if (kind == "nativo") return KindTables{&ordenNativos, &ubicacionesNativos};
    return std::nullopt;
}

bool PubliController::asignarOrdenRedesEnUbicaciones(const std::vector<InUbicacion>& placements) {
    if (std::optional<std::string> why = assignWaterfalls(
            placements, {&ordenBanners, &ordenInters, &ordenIncentivados, &ordenNativos}))
        return stepEnds(*why);
    return true;
}

}  // namespace ads
