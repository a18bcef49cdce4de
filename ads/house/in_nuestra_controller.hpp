#pragma once
// The house-ad adapter, "Nuestra" to the mediation controller and "Crest Picks" to players. It
// has no SDK: it fetches from the ad server the campaigns this app may show (the catalogue) and
// shows their pages in web views: a banner along the bottom of the screen, interstitials and any
// address full-screen under a strip with a close button, and a rewarded page that cannot be
// closed for 15 seconds and grants the reward when it is closed after that. One campaign cursor
// serves every kind of page. Without a catalogue, or without a campaign that has a page of the
// kind, the default pages of the static host (the ad server) are shown.
//
// Its object is a canvas (built by addHouseAdapter) whose children are, by position: 0 the
// interstitial panel (child 0 the page holder, under which full-screen pages go; child 1 the
// close button), 1 the banner panel, 2 the rewarded panel (child 1 its close button, whose child
// 1 is the countdown). Pages draw above the game's screens and under these close buttons.
//
// Everything runs on the main thread: page events arrive there between frames. Every page has a
// web view object of its own; a closed or replaced page's view is destroyed with its page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/house/catalogue_reader.hpp"
#include "ads/house/house_addresses.hpp"
#include "ads/house/house_geometry.hpp"
#include "ads/house/in_campanya.hpp"
#include "ads/mediation/in_controlador_red_parent.hpp"
#include "engine/core/ref.hpp"
#include "engine/json/json_node.hpp"
#include "engine/net/server_endpoint.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/web/web_view.hpp"

namespace ads {

class PubliController;
class InUbicacion;

class InNuestraController : public InControladorRedParent {
  public:
    using Catalogue = ads::Catalogue;

    engine::Ref<engine::WebView> webViewInter;
    engine::Ref<engine::WebView> webViewBanner;
    engine::Ref<engine::WebView> webViewNativo;  // never set: no page shows native resources
    engine::Ref<engine::WebView> webViewIncentivado;
    engine::ObjectRef botonCerrarInterstitial;
    engine::ObjectRef botonCerrarIncentivado;
    engine::ObjectRef contador;
    engine::Ref<engine::Text> contadorIncentivadoTexto;
    PubliController* iac = nullptr;
    // None until a campaign document has been read; positions may be empty.
    std::optional<Catalogue> campanyas;
    std::int32_t indiceCampanya = 0;
    static bool inicializado;
    // The clock value (PubliController::Time_now) until which the rewarded page stays; 0 when no
    // countdown runs.
    std::int64_t incentivadoBloqueadoHasta = 0;
    // The live instance: screens reach the adapter here.
    static InNuestraController* esta;

    static constexpr int kLockSeconds = 15;

    void awake() override;
    void start() override;
    void update() override;
    // Screens that reach the adapter through `esta` find none once it is gone.
    void onDestroy() override;

    // The adapter contract.
    void inicializar(PubliController* iac) override;
    bool isIncentivadoListo(int indice) override;
    void mostrarBanner(int indice) override;
    void mostrarIncentivado(int indice) override;
    void mostrarInterstitial(int indice) override;
    void ocultarBanner() override;
    void cargarIncentivado() override;

    // The campaign request: the catalogue from the ad server, replacing the last one.
    engine::Routine solicitarCampanyas();
    static std::optional<Catalogue> GetCampanyasFromJson(engine::JsonNode node);
    static std::optional<std::vector<InRecurso>> GetRecursosFromJson(engine::JsonNode node);
    // Reads a campaign document as the request routine does: the catalogue replaced (an empty
    // body gives none); a text the JSON reader rejects leaves it as it was.
    void readCampaigns(std::string_view body);

    // Any address full-screen, as it is (the consent popup's policy pages, the privacy page).
    void mostrarURL(const std::string& url_externo);
    void clickCerrarInter();
    void clickCerrarIncentivado();
    bool isIncentivadoOpen() const;
    void ajustarBotonCerrar();

    // What a player sees of the house pages over the game: the full-screen page on top (the
    // rewarded page over an interstitial or address page), the button that closes it, and whether
    // that button closes it now (a rewarded page is locked while its countdown runs). None while
    // no full-screen page is up.
    struct CoveringPage {
        engine::GameObject* closeButton = nullptr;
        bool closable = false;
    };
    std::optional<CoveringPage> coveringPage() const;
    // Hand an address to the system (a browser, the store).
    void linkDirectoAURL(const std::string& url_externo);
    static void linkDIrectoAURLEstatico(const std::string& url_externo);

    // How a search for a page of one kind ended.
    enum class SearchEnd { Found, Exhausted, Fault };
    struct SearchResult {
        SearchEnd end = SearchEnd::Fault;
        std::optional<InRecurso> recurso;
        std::optional<InCampanya> campanya;
    };
    using Draw = std::optional<InRecurso> (InCampanya::*)() const;
    SearchResult searchCatalogue(Draw draw);
    // The page address of `r` drawn from a campaign promoting `idApp`, for placement `indice` of
    // `table`: the url, the event flag and the tracking parameters (the flag alone when the
    // placement is not in the table).
    std::string pageAddress(const InRecurso& r, std::int32_t idApp,
                            const std::vector<InUbicacion>& table, int indice,
                            const OptionalText& idCampanya) const;
    // What the addresses are built of in this run.
    TrackingContext trackingContext() const;
    // The address of `path` on the static host (the ad server); `path` alone when ads are off.
    std::string staticAddress(std::string_view path) const;
    // The ad server of this run; none when ads are off.
    const engine::ServerEndpoint* adServer() const;

  private:
    enum class Slot { Banner, FullScreen, Rewarded };
    engine::WebView* newPage(Slot slot, const char* messageLine, const char* errorLine,
                             const char* loadedLine);
    // Loads a page address into `view` (an address, or a packaged page's copy); false when the
    // address is refused or names no packaged page, and nothing was loaded.
    bool loadPage(engine::WebView& view, const std::string& address);
    static void closeView(engine::Ref<engine::WebView>& slot);
    // The full-screen page: the one before closed, then `address` shown; false (and nothing
    // shown) when it cannot be loaded.
    bool showFullScreenPage(const std::string& address);
    void backKey();
    engine::GameObject* panel(std::size_t index) const;
    HouseGeometry geometry() const;  // for the screen as it is now
    // Lays every page and control out again when the screen has changed size.
    void followScreen();

    std::pair<int, int> laidOutFor_{-1, -1};
};

// Builds the adapter's object with its panels and close buttons in `world`; the first scene
// lists the object among the controller's adapters.
InNuestraController* addHouseAdapter(engine::World& world);

// Whether the web view slot holds a page.
inline bool live(const engine::Ref<engine::WebView>& slot) {
    return slot.get() && slot->live();
}

}  // namespace ads
