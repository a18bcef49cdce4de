// The adapter's identity and life, the campaign request and the reading of the catalogue.

#include "ads/house/in_nuestra_controller.hpp"

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/json/json_document.hpp"
#include "engine/net/http_client.hpp"
#include "privacy/consent.hpp"
#include "privacy/in_analitica_controller.hpp"

namespace ads {

using engine::Log;

bool InNuestraController::inicializado = false;
InNuestraController* InNuestraController::esta = nullptr;

namespace {

const engine::ClassReset gResetNuestra([] {
    InNuestraController::inicializado = false;
    InNuestraController::esta = nullptr;
});

// The device id goes only with the user's consent, as every network decides it.
OptionalText deviceIdWithConsent(engine::SettingsStore& settings) {
    return privacy::personalisedAds(settings, privacy::InAnaliticaController::pais)
               ? privacy::InAnaliticaController::id_telefono
               : std::string();
}

bool blank(std::string_view body) {
    return body.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

void InNuestraController::awake() {
    red = "Nuestra";
    nombrePublico = "Crest Picks";
    linkPoliticas = "crestpicks_gdpr.html";  // on the static host; inicializar gives the host
}

void InNuestraController::start() {
    if (!inicializado) runtime().world().setSurviveSceneLoads(&gameObject());
    inicializado = true;
    if (engine::GameObject* inter = panel(0)) botonCerrarInterstitial = inter->child(1);
    if (engine::GameObject* rewarded = panel(2)) botonCerrarIncentivado = rewarded->child(1);
    if (engine::GameObject* button = botonCerrarIncentivado.get()) {
        contador = button->child(1);
        contadorIncentivadoTexto = button->getComponentInChildren<engine::Text>();
        if (engine::Text* t = contadorIncentivadoTexto.get()) t->text = "22";
    }
    ajustarBotonCerrar();
    esta = this;
}

void InNuestraController::onDestroy() {
    if (esta == this) esta = nullptr;
}

void InNuestraController::update() {
    // What covers the screen takes the back key first (the panels are back-key targets); the key
    // reaches here only when nothing took it.
    followScreen();
    if (runtime().input().backKeyDown()) backKey();
    if (incentivadoBloqueadoHasta < 1) return;
    std::int64_t remaining = incentivadoBloqueadoHasta - PubliController::Time_now();
    Log::info("aaa: descontando=> " + std::to_string(remaining));
    if (engine::Text* t = contadorIncentivadoTexto.get())
        t->text = std::to_string(incentivadoBloqueadoHasta - PubliController::Time_now());
    if (incentivadoBloqueadoHasta - PubliController::Time_now() < 0) {
        incentivadoBloqueadoHasta = 0;
        if (engine::GameObject* c = contador.get()) c->setActive(false);
        Log::info("aaa: TIEMPO!!!! ");
    }
}

void InNuestraController::backKey() {
    clickCerrarInter();
    clickCerrarIncentivado();
}

engine::GameObject* InNuestraController::panel(std::size_t index) const {
    return gameObject().child(index);
}

TrackingContext InNuestraController::trackingContext() const {
    return {.idApp = privacy::InAnaliticaController::IDApp,
            .version = privacy::InAnaliticaController::Version,
            .idioma = PubliController::idioma,
            .pais = PubliController::pais,
            .deviceId = deviceIdWithConsent(runtime().settings())};
}

const engine::ServerEndpoint* InNuestraController::adServer() const {
    PubliController* c = iac ? iac : PubliController::publiController;
    return c && c->adServer ? &*c->adServer : nullptr;
}

std::string InNuestraController::staticAddress(std::string_view path) const {
    const engine::ServerEndpoint* server = adServer();
    return server ? server->at(path) : std::string(path);
}

// ----- The contract -----

void InNuestraController::inicializar(PubliController* controller) {
    iac = controller;
    if (const engine::ServerEndpoint* server = adServer())
        linkPoliticas = server->at("crestpicks_gdpr.html");
    startRoutine(solicitarCampanyas(), "solicitarCampanyas");
}

bool InNuestraController::isIncentivadoListo(int) {
    return true;
}

void InNuestraController::cargarIncentivado() {
    if (PubliController* live = PubliController::publiController)
        live->IncentivadoCargado("Nuestra");
}

// ----- The catalogue -----

engine::Routine InNuestraController::solicitarCampanyas() {
    if (!iac || !iac->categories) {
        Log::warning(
            "house ads: no categories from the app configuration; no campaigns are asked for");
        co_return;
    }
    if (!iac->adServer) {
        Log::warning("house ads: no ad server in this run; no campaigns are asked for");
        co_return;
    }
    engine::HttpRequest request =
        iac->adServer->request(campaignRequestPath(trackingContext(), *iac->categories));
    Log::info("aaa InNuestraController-70: " + request.url);
    engine::Async<engine::HttpResponse> answer;
    runtime().http().get(std::move(request), [answer](engine::HttpResponse response) mutable {
        answer.resolve(std::move(response));
    });
    engine::HttpResponse response = co_await answer;
    // Whatever arrived is read, a failure's empty body and an error page alike.
    readCampaigns(response.body);
}

void InNuestraController::readCampaigns(std::string_view body) {
    if (blank(body)) {
        campanyas.reset();
        return;
    }
    engine::JsonDocument document = engine::JsonDocument::parse(body);
    if (!document.ok()) {
        Log::warning("house ads: the campaign document is not JSON (" + document.error() +
                     "); the catalogue stays as it was");
        return;
    }
    campanyas = GetCampanyasFromJson(document.root());
}

std::optional<InNuestraController::Catalogue> InNuestraController::GetCampanyasFromJson(
    engine::JsonNode node) {
    if (node.childCount() == 0) return std::nullopt;
    Catalogue catalogue(node.childCount());
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        engine::JsonNode entry = node.child(i);
        OptionalText id = entry.member("_id").asText("0");
        std::int32_t idApp = entry.member("id_app").asInt(-1);
        std::optional<std::vector<InRecurso>> recursos =
            GetRecursosFromJson(entry.member("recursos"));
        // An entry without resources ends the reading: the positions from here on stay empty.
        if (!recursos) break;
        catalogue[i].emplace(std::move(id), idApp, std::move(*recursos));
    }
    return catalogue;
}

std::optional<std::vector<InRecurso>> InNuestraController::GetRecursosFromJson(
    engine::JsonNode node) {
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

}  // namespace ads
