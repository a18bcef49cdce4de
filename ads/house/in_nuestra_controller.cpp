// The adapter's identity and life, the campaign request and the reading of the catalogue.

#include "ads/house/in_nuestra_controller.hpp"

#include "ads/house/catalogue_reader.hpp"

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/net/http_client.hpp"
#include "engine/runtime/runtime.hpp"
#include "privacy/consent.hpp"
#include "privacy/in_analitica_controller.hpp"

namespace ads {

using engine::Log;

bool InNuestraController::inicializado = false;
InNuestraController* InNuestraController::esta = nullptr;

namespace {

// Statics outlive a runtime. Without this reset a new run would begin with the flag already set
// and with `esta` possibly pointing at an object of the last one.
const engine::ClassReset gResetNuestra([] {
    InNuestraController::inicializado = false;
    InNuestraController::esta = nullptr;
});

// The device id goes only with the user's consent, as every network decides it.
OptionalText deviceIdWithConsent(engine::SettingsStore& settings) {
    // Without consent the id is empty text, so the tracking parameters still carry
    // "&id_dispositivo=", with no value.
    return privacy::personalisedAds(settings, privacy::InAnaliticaController::pais)
               ? privacy::InAnaliticaController::id_telefono
               : std::string();
}

}  // namespace

void InNuestraController::awake() {
    red = "Nuestra";
    nombrePublico = "Crest Picks";
    linkPoliticas = "crestpicks_gdpr.html";  // on the static host; inicializar gives the host
}

void InNuestraController::start() {
    // The flag lets only the first adapter to start in a run ask to survive scene loads.
    if (!inicializado) runtime().world().setSurviveSceneLoads(&gameObject());
    inicializado = true;
    // The controls are found by position, so the order in which addHouseAdapter creates the
    // children must not change: the strip comes before the close button, and the frame before the
    // countdown.
    if (engine::GameObject* inter = panel(0)) botonCerrarInterstitial = inter->child(1);
    if (engine::GameObject* rewarded = panel(2)) botonCerrarIncentivado = rewarded->child(1);
    if (engine::GameObject* button = botonCerrarIncentivado.get()) {
        contador = button->child(1);
        contadorIncentivadoTexto = button->getComponentInChildren<engine::Text>();
        if (engine::Text* t = contadorIncentivadoTexto.get()) t->text = "22";
    }
    // Comes after the lookups above, because a control whose reference is still empty is skipped
    // by the layout.
    ajustarBotonCerrar();
    esta = this;
}

void InNuestraController::onDestroy() {
    // Another instance may have started since and taken `esta` over; its pointer must not be
    // cleared here.
    if (esta == this) esta = nullptr;
}

void InNuestraController::update() {
    // What covers the screen takes the back key first (the panels are back-key targets); the key
    // reaches here only when nothing took it.
    followScreen();
    if (runtime().input().backKeyDown()) backKey();
    // 0 means that no countdown runs, so the clock is read and the text rewritten only while a
    // rewarded page is locked.
    if (incentivadoBloqueadoHasta < 1) return;
    std::int64_t remaining = incentivadoBloqueadoHasta - PubliController::Time_now();
    Log::info("aaa: descontando=> " + std::to_string(remaining));
    if (engine::Text* t = contadorIncentivadoTexto.get())
        t->text = std::to_string(incentivadoBloqueadoHasta - PubliController::Time_now());
    // The lock ends only when the remainder is below zero. With the limit at 115, a clock value of
    // 115 shows "0" and keeps the lock; 116 ends it, and the 0 stored here stops the work above
    // from the next frame on.
    if (incentivadoBloqueadoHasta - PubliController::Time_now() < 0) {
        incentivadoBloqueadoHasta = 0;
        if (engine::GameObject* c = contador.get()) c->setActive(false);
        Log::info("aaa: TIEMPO!!!! ");
    }
}

void InNuestraController::backKey() {
    // With no interstitial up, this call reports nothing and just leaves its panel inactive, so no
    // check is needed first.
    clickCerrarInter();
    clickCerrarIncentivado();
}

engine::GameObject* InNuestraController::panel(std::size_t index) const {
    return gameObject().child(index);
}

// Built afresh on each call, so a change of language, country or consent shows in the next address
// that is made.
TrackingContext InNuestraController::trackingContext() const {
    return {.idApp = privacy::InAnaliticaController::IDApp,
            .version = privacy::InAnaliticaController::Version,
            .idioma = PubliController::idioma,
            .pais = PubliController::pais,
            .deviceId = deviceIdWithConsent(runtime().settings())};
}

const engine::ServerEndpoint* InNuestraController::adServer() const {
    // Before inicializar has set `iac`, the live controller stands in. The pointer returned is
    // reached through that controller and is not owned by the caller, so it is meant for use at
    // once.
    PubliController* c = iac ? iac : PubliController::publiController;
    return c && c->adServer ? &*c->adServer : nullptr;
}

std::string InNuestraController::staticAddress(std::string_view path) const {
    const engine::ServerEndpoint* server = adServer();
    // A bare path does not begin with "http", so loadPage will look for it among the packaged
    // pages.
    return server ? server->at(path) : std::string(path);
}

// ----- The contract -----

void InNuestraController::inicializar(PubliController* controller) {
    // Must be set before the next line, as adServer looks at `iac` first, and before the routine,
    // which gives up without it.
    iac = controller;
    if (const engine::ServerEndpoint* server = adServer())
        linkPoliticas = server->at("crestpicks_gdpr.html");
    startRoutine(solicitarCampanyas(), "solicitarCampanyas");
}

bool InNuestraController::isIncentivadoListo(int) {
    // No load state is consulted: a default page can stand in when the catalogue has nothing to
    // show.
    return true;
}

void InNuestraController::cargarIncentivado() {
    // Nothing is fetched here, so the rewarded page is reported as loaded straight away, provided
    // there is a controller to tell.
    if (PubliController* live = PubliController::publiController)
        live->IncentivadoCargado("Nuestra");
}

// ----- The catalogue -----

engine::Routine InNuestraController::solicitarCampanyas() {
    // Both checks come before the request because it dereferences the categories and the server.
    // Leaving at either one keeps `campanyas` as it is.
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
    // The callback resolves its own copy of `answer`, and that is what the co_await below waits
    // for; the routine is suspended until then.
    engine::Async<engine::HttpResponse> answer;
    runtime().http().get(std::move(request), [answer](engine::HttpResponse response) mutable {
        answer.resolve(std::move(response));
    });
    engine::HttpResponse response = co_await answer;
    // Whatever arrived is read, a failure's empty body and an error page alike.
    readCampaigns(response.body);
}

void InNuestraController::readCampaigns(std::string_view body) {
    CatalogueRead read = readCatalogueBody(body);
    if (read.outcome == CatalogueRead::Outcome::Rejected) {
        Log::warning("house ads: the campaign document is not JSON (" + read.error +
                     "); the catalogue stays as it was");
        return;
    }
    // Blank and Read both arrive here. An empty body, as after a failed request, therefore clears
    // the catalogue, and the next search ends in Fault, which brings up a default page.
    campanyas = std::move(read.catalogue);
}

std::optional<InNuestraController::Catalogue> InNuestraController::GetCampanyasFromJson(
    engine::JsonNode node) {
    return readCatalogue(node);
}

std::optional<std::vector<InRecurso>> InNuestraController::GetRecursosFromJson(
    engine::JsonNode node) {
    return readResources(node);
}

}  // namespace ads
