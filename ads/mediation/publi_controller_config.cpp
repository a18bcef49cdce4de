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
    "PubliController: the app configuration step failed; this run has no ads: ";

// Ends the configuration step: logs why, and answers false for the caller to return.
bool stepEnds(const std::string& why) {
    Log::warning(std::string(kFailure) + why);
    return false;
}

}  // namespace

std::string PubliController::staticPage(std::string_view page) const {
    return adServer ? adServer->at(page) : std::string();
}

std::string PubliController::appConfigPath() const {
    return "get_app_cliente?id=" + std::to_string(idApp) +
           "&version=" + engine::urlEncode(versionApp) + "&user=admin";
}

engine::Routine PubliController::leerDatosApp() {
    if (!adServer) {
        stepEnds("no ad server in this run (the ad server setting is off or was refused)");
        co_return;
    }
    engine::HttpRequest request = adServer->request(appConfigPath());
    Log::info("PubliController: asking for the app configuration: " + request.url);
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
    if (!applyAppConfig(response.body))
        Log::warning("ad server: the configuration step failed on an answer with " + status +
                     " from " + asked);
}

bool PubliController::applyAppConfig(std::string_view body) {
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
    Log::info("PubliController: the app configuration is applied: " +
              std::to_string(placements.size()) + " placements");
    inicializarControladoresRedes();
    return true;
}

// The comparison is exact, so callers lower-case the kind first; "Banner" as written would find
// nothing. The waterfalls pointed to belong to this controller, the placements to the whole class.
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
