#pragma once
// The mediation controller: the one object through which every screen asks for ads. It starts
// with built-in placements taken from its settings, fetches the app's configuration from the ad
// server once per run and replaces the placements the server describes, then builds the adapter
// registry. From then on it hides banners on every scene load, walks the banner waterfall of the
// scenes that carry one and asks for a paced interstitial elsewhere; it walks waterfalls one
// network at a time, moving on only when an adapter hands a request on; and it turns the
// adapters' reports into four events screens subscribe to.
//
// Failures are never shown to the player: a failing adapter, a failed lookup or a missing
// placement ends that one request with a log line. A failed configuration step leaves the whole
// run without a registry, so no network is ever asked for an ad.
//
// Threads: everything runs on the main thread. Adapters may report (the four callbacks and the
// three cargarSiguiente* steps) from their SDKs' threads; such a report is posted to the main
// thread and handled there, so no subscriber ever runs anywhere else.
//
// Class-wide fields are shared by the whole run and start from their initial values with every
// new runtime. Everything else the controller needs (HTTP, the device bridge, the scene list)
// comes from its object's runtime.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ads/mediation/ad_event.hpp"
#include "ads/mediation/event_args.hpp"
#include "ads/mediation/in_controlador_red_parent.hpp"
#include "ads/mediation/in_ubicacion.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/net/server_endpoint.hpp"

namespace ads {

class PubliController : public engine::Component {
  public:
    // ----- Data -----

    // The live controller: the first controller object that woke. Events are raised, and
    // screens subscribe, there.
    static PubliController* publiController;

    // Settings, given by the controller's object in the scene.
    std::int32_t idApp = 0;        // the app's id on the ad server
    std::string versionApp = "1";  // the app's version as sent to the ad server
    // Built-in placements of each kind: entry i is the waterfall of placement i, network keys
    // joined by "-". Their lengths are the lengths of every table of that kind for the run.
    std::vector<std::string> ordenPorDefectoBanners{"Admob-Nuestra"};
    std::vector<std::string> ordenPorDefectoInters{"Admob-Nuestra"};
    std::vector<std::string> ordenPorDefectoIncentivados{"Admob-Nuestra"};
    std::vector<std::string> ordenPorDefectoNativos{"Admob-Nuestra"};
    std::int32_t tiempoEntreInterstitials = 60;  // the fixed gap between interstitials, seconds
    // Scene names separated by ",", compared exactly (letter case and spaces included).
    std::string escenasConBanners = "Main,Scene2";
    std::string escenasSinInters = "Splash,Juego";

    // The waterfall table of each kind, by placement index; slot i is the `orden` of slot i of
    // the kind's placement table.
    std::vector<std::optional<StringList>> ordenBanners, ordenInters, ordenIncentivados,
        ordenNativos;
    // The next waterfall position of each placement.
    static std::vector<std::int32_t> indicesCascadaBanner, indicesCascadaInter,
        indicesCascadaIncentivados, indicesCascadanativos;

    // The adapter registry, in the order of controladoresRedes; none until it is built. A slot
    // whose object carries no adapter (or is gone) is empty.
    static std::optional<std::vector<engine::Ref<InControladorRedParent>>> manejadoresRedes;
    // Setting: the objects that carry one adapter each, in registry order.
    std::vector<engine::ObjectRef> controladoresRedes;

    // Seconds since 1970-01-01 00:00 UTC of the last interstitial request that passed pacing.
    static std::int64_t tiempo_ultimo_inter;
    // The device country (two upper-case letters) and language (two lower-case characters of
    // the language's own name), or "00".
    static std::string pais;
    static std::string idioma;
    // Setting, replaced by the configuration: stepped gaps between interstitials, in order of
    // use, seconds; and the step reached.
    std::optional<IntList> tiempos_entre_inters;
    std::int32_t indice_tiempos_entre_inters = 0;
    // House-ad categories from the configuration.
    std::optional<StringList> categories;

    // The placement tables of each kind, by placement index.
    static std::vector<InUbicacion> ubicacionesBanners, ubicacionesInters, ubicacionesIncentivados,
        ubicacionesNativos;
    // Set by the first controller that starts.
    static bool inicializado;

    // A run setting of our own, given by the first scene: where the ad server is (none: ads are
    // off).
    std::optional<engine::ServerEndpoint> adServer;
    // The address of `page` on the maker's static web host (the ad server); "" when ads are off.
    std::string staticPage(std::string_view page) const;

    // The ad events, raised with the live controller as sender.
    AdEvent<IncentivadoEventArgs> OnIncentivadoCargado;
    AdEvent<IncentivadoEventArgs> DarRecompensaIncentivado;
    AdEvent<InterstitialEventArgs> OnInterstitialOpened;
    AdEvent<InterstitialEventArgs> OnInterstitialClosed;

    // Called once the registry is built and every adapter initialised, when the configuration
    // step succeeds: the consent popup's preparation (InGDPRPopup::inicializarPopup) hooks in
    // here. Empty until something installs it; reset with every new runtime.
    static std::function<void()> onRegistryBuilt;
    // Requests made while there was no registry yet (the first main menu asks for its banner and
    // its rewarded preload before the configuration has arrived): each kind and placement once,
    // run in the order they came, logged, as soon as the registry is built, so what the screens
    // asked for happens. An interstitial is paced when it runs.
    static bool rewardedLoadPending;
    enum class EarlyRequest { Banner, Interstitial };
    static std::vector<std::pair<EarlyRequest, int>> requestsBeforeRegistry;

    // ----- Start-up and configuration -----

    void awake() override;
    // The first controller to start survives scene loads, builds its built-in tables, starts the
    // configuration step and subscribes to scene loads; later ones do nothing.
    void start() override;
    void onDestroy() override;

    // The built-in tables from the default lists, and the device country and language.
    void inicializarVariablesPorDefecto();
    // The configuration step: one request to the ad server's app-configuration endpoint, then
    // applyAppConfig on its body. Ends early, logged, when ads are off or the request fails.
    engine::Routine leerDatosApp();
    // Applies a configuration body (one character, the object, one character): reads it with the
    // readers of config_reader.hpp, runs both application passes and builds the registry. Every
    // failure ends it at that point, is logged, and leaves what was stored before it; false then
    // (and no registry is built).
    bool applyAppConfig(std::string_view body);
    // The configuration request's path and query on the ad server.
    std::string appConfigPath() const;

    // Splits at every "-"; empty parts stay.
    static StringList dividirRedes(std::string_view redesRaw);
    // The first pass: each received placement's waterfall into its kind's waterfall table. A
    // placement without a kind, or of a known kind whose index is outside its table, ends the
    // configuration step there: logged, false, and the placements before it keep their waterfalls.
    [[nodiscard]] bool asignarOrdenRedesEnUbicaciones(const std::vector<InUbicacion>& placements);

    // The device country and language through the runtime's device bridge; "00" when it fails.
    std::string getPaisAndroid();
    std::string getIdiomaAndroid();

    // ----- Adapter registry -----

    // Puts the adapter of each object of controladoresRedes into the registry and initialises
    // it; then onRegistryBuilt. An object without an adapter, or an adapter that fails to start,
    // is logged and the others go on.
    void inicializarControladoresRedes();
    // The first adapter whose key equals `red` without regard to letter case; none (logged)
    // when there is none, no registry yet, or an empty slot comes first.
    static InControladorRedParent* getControladorRed(const std::optional<std::string>& red);

    // ----- Waterfalls and pacing -----

    // After every scene load: hide banners, the banner waterfall of placement 0 for each time
    // the scene is listed in escenasConBanners, and an interstitial of placement 0 unless the
    // scene is listed in escenasSinInters.
    void OnSceneLoaded(const std::string& sceneName);
    void cargarBanner(int i);
    // The next network of banner placement `indice_banner`, with this controller's tables.
    void cargarSiguienteBanner(int indice_banner);
    // Whether the active scene is listed in escenasConBanners.
    bool checkBanner();
    // An interstitial of placement i, paced on the live controller.
    static void cargarInter(int i);
    void mostrarInter(int i);
    // As cargarInter, without restarting the pacing clock.
    void ClickMoreApps(int i);
    // The next network of interstitial / rewarded placement i, with the live controller's tables.
    static void cargarSiguienteInter(int indice_inter);
    static void cargarSiguienteIncentivado(int indice_incentivado);
    void OcultarBanners();
    // Whole seconds since 1970-01-01 00:00 UTC on the live controller's runtime (its platform's
    // wall clock: game time headless, the system's clock in a window), logged against the last
    // interstitial that passed pacing. 0 without a live controller.
    static std::int64_t Time_now();

    // ----- Rewarded ads and events -----

    // Asks every adapter to load a rewarded ad.
    void cargarIncentivado();
    // Shows a rewarded ad of placement i by its waterfall; never paced.
    void mostrarIncentivado(int i);
    // Adapter reports, each with the reporting network's key.
    void IncentivadoCargado(const std::string& red);
    void RecompensaIncentivado(const std::string& red);
    void InterstitialOpened(const std::string& red);
    void InterstitialCerrado(const std::string& red);

  private:
    // One kind's tables and log lines for the shared waterfall walk.
    struct WaterfallKind;
    static const WaterfallKind kBanners, kInters, kIncentivados;
    static bool outsideTables(const WaterfallKind& kind, int i, const PubliController& tables);
    // Before the registry exists: keeps the request for when it is built (once) and says so.
    static bool waitsForRegistry(EarlyRequest kind, int i);
    static void waterfallStep(const WaterfallKind& kind, int i, PubliController* tables);

    // Whether the caller is on a thread other than the main one; and the handing over to the
    // main thread (dropped once the run is over).
    static bool offMainThread();
    static void postToMainThread(std::function<void()> task);
    // On a thread other than the main one: posts `(this->*method)(arg)` there (skipped if this
    // controller is gone by then) and returns true; on the main thread returns false.
    template <typename Arg>
    bool handedToMainThread(void (PubliController::*method)(Arg), std::type_identity_t<Arg> arg) {
        if (!offMainThread()) return false;
        postToMainThread(
            [self = engine::Ref<PubliController>(this), method, value = std::decay_t<Arg>(arg)] {
                if (PubliController* c = self.get()) (c->*method)(value);
            });
        return true;
    }

    // The waterfall table and the placement table of a lower-cased kind; none for another kind.
    struct KindTables {
        std::vector<std::optional<StringList>>* waterfalls;
        std::vector<InUbicacion>* placements;
    };
    std::optional<KindTables> tablesOfKind(std::string_view kind);

    int sceneLoadedSubscription_ = 0;
};

}  // namespace ads
