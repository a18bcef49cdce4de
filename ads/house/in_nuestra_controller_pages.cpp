// The house-ad pages: the campaign search, page addresses and their loading, the banner, the
// interstitial, the address page, closing, and the close buttons' geometry.

#include <algorithm>

#include "ads/house/house_geometry.hpp"
#include "ads/house/in_nuestra_controller.hpp"
#include "ads/house/local_page_copy.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/net/url_policy.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/runtime/runtime.hpp"

namespace ads {

using engine::Log;

namespace {

// Replaces spaces only and leaves other characters alone, since the address may already be
// encoded. The search goes on 3 characters later, past the "%20" just written: "a b c" becomes
// "a%20b%20c".
std::string spacesEncoded(std::string s) {
    for (std::size_t at = s.find(' '); at != std::string::npos; at = s.find(' ', at + 3))
        s.replace(at, 1, "%20");
    return s;
}

// Places an overlay object's rectangle, in screen pixels, wherever its parents are.
void place(engine::GameObject* o, float x, float y, float width, float height) {
    if (!o) return;
    o->setPosition({x, y, 0});
    // The position is the rectangle's centre; an object without an OverlayRect is moved but keeps
    // its size.
    if (auto* rect = o->getComponent<engine::OverlayRect>()) rect->size = {width, height};
}

}  // namespace

// ----- Search and addresses -----

InNuestraController::SearchResult InNuestraController::searchCatalogue(Draw draw) {
    // Starts at the shared cursor and goes round the catalogue until a campaign has a resource of
    // the kind. With three campaigns, the cursor at 0 and a banner only in campaign 1, campaign 0
    // fails, 1 is found, and the cursor is left at 2 for the next page of whatever kind.
    int fallos = 0;
    for (;;) {
        // Tested on every turn, because the cursor has moved since the last one. No catalogue, a
        // cursor outside it or an empty position ends the search as a Fault without moving the
        // cursor.
        if (!campanyas || indiceCampanya < 0 || std::size_t(indiceCampanya) >= campanyas->size() ||
            !(*campanyas)[std::size_t(indiceCampanya)])
            return {SearchEnd::Fault, std::nullopt, std::nullopt};
        const InCampanya& c = *(*campanyas)[std::size_t(indiceCampanya)];
        std::optional<InRecurso> r = (c.*draw)();
        // Moves on before the draw is judged, so a campaign that was found also gives way to the
        // next one.
        ++indiceCampanya;
        if (std::size_t(indiceCampanya) == campanyas->size()) indiceCampanya = 0;
        // `c` refers into the catalogue; the result takes a copy, so it stays valid when a new
        // document replaces the catalogue.
        if (r) return {SearchEnd::Found, std::move(r), c};
        // The count has to exceed the size: with 3 campaigns the fourth failure ends the search,
        // after the first one tried has been drawn from twice.
        if (++fallos > int(campanyas->size()))
            return {SearchEnd::Exhausted, std::nullopt, std::nullopt};
    }
}

std::string InNuestraController::pageAddress(const InRecurso& r, std::int32_t idApp,
                                             const std::vector<InUbicacion>& table, int indice,
                                             const OptionalText& idCampanya) const {
    std::string url = r.url.value_or("");
    // The flag has to come first, as it makes sure there is a "?" for the "&" of the tracking
    // parameters to follow. A url ending in "p.html" gets "?enviar_eventos=true"; one ending in
    // "p.html?a=1" gets the "&" form.
    std::string address = url + std::string(eventFlag(url));
    // Without the placement there are no tracking parameters: the flag goes alone.
    if (indice < 0 || std::size_t(indice) >= table.size()) return address;
    // Each call makes a new impression id, so the address should be built once for each page
    // shown.
    return address + trackingParameters(trackingContext(), idApp, table[std::size_t(indice)].id,
                                        r.id, idCampanya, newImpressionId());
}

bool InNuestraController::loadPage(engine::WebView& view, const std::string& address) {
    // The prefix alone decides: anything that does not start with lower-case "http" is taken for a
    // packaged page.
    if (address.starts_with("http")) {
        // Spaces are encoded before the check, so the text that is checked is exactly the text
        // that is loaded.
        std::string url = spacesEncoded(address);
        // As a phone's web view refuses cleartext: https, or plain http to this machine only.
        engine::Result<engine::CheckedUrl> check = engine::checkUrl(url);
        if (!check.ok()) {
            Log::warning("house ads: refused to load " + url + ": " + check.error());
            return false;
        }
        view.loadURL(url);
        return true;
    }
    LocalPage page =
        copyLocalPage(address, runtime().options().assetsDir, runtime().options().dataDir);
    // The missing address is what marks failure. `problem` can also be filled beside a valid
    // address, and then it is only logged and the page is loaded.
    if (!page.address) {
        Log::warning("house ads: the packaged page " + address + " is not shown: " + page.problem);
        return false;
    }
    if (!page.problem.empty()) Log::info("house ads: " + address + " copied " + page.problem);
    view.loadURL(*page.address);
    return true;
}

// ----- Pages -----

engine::WebView* InNuestraController::newPage(Slot slot, const char* messageLine,
                                              const char* errorLine, const char* loadedLine) {
    // Indexed by the value of Slot, so the names must keep the order of that enum.
    const char* names[] = {"WebViewBanner", "WebViewInter", "WebViewIncentivado"};
    engine::GameObject* o = runtime().world().createObject(names[int(slot)]);
    auto* view = o->addComponent<engine::WebView>();
    // The loaded event arrives between frames, possibly after the page was closed, so the callback
    // holds a Ref and tests it rather than keeping the bare pointer.
    engine::Ref<engine::WebView> self(view);
    // The callbacks outlive this call, so they capture copies of the texts and not the caller's
    // pointers.
    std::string message = messageLine, error = errorLine, loaded = loadedLine;
    view->init({.message = [message](const std::string& m) { Log::info(message + m + "]"); },
                .error = [error](const std::string& e) { Log::info(error + e + "]"); },
                .loaded =
                    [loaded, self](const std::string& url) {
                        Log::info(loaded + url + "]");
                        if (engine::WebView* v = self.get())
                            v->evaluateJS(std::string(engine::kUserAgentScript));
                    }});
    return view;
}

void InNuestraController::closeView(engine::Ref<engine::WebView>& slot) {
    if (engine::WebView* view = slot.get()) {
        // The view is torn down while its object still exists, and the object goes after it.
        view->destroyView();
        view->runtime().world().destroy(&view->gameObject());
    }
    // Emptying the caller's slot makes `live` false, so closing the same page again does nothing
    // and reports nothing.
    slot = nullptr;
}

void InNuestraController::mostrarBanner(int indice) {
    SearchResult found = searchCatalogue(&InCampanya::getBanner);
    std::string address;
    // Fault and Exhausted are treated alike here: either way the default banner takes the place.
    if (found.end == SearchEnd::Found) {
        address = pageAddress(*found.recurso, found.campanya->id_app,
                              PubliController::ubicacionesBanners, indice, found.campanya->id);
    } else {
        // The default page is dressed up as a resource so that pageAddress adds the flag and the
        // tracking to it as to any other; -1 and "defecto" stand where a campaign's app and id
        // would go.
        InRecurso defecto("bannerDefecto", staticAddress(kDefaultBannerPath), "Banner", "Android");
        address = pageAddress(defecto, -1, PubliController::ubicacionesBanners, indice,
                              std::string("defecto"));
    }
    // A replaced banner goes with its page (its object too): every scene would keep one more
    // page alive otherwise.
    if (live(webViewBanner)) closeView(webViewBanner);
    engine::WebView* view = newPage(Slot::Banner, "aaa InNuestraController-193: CallFromJS[",
                                    "aaa InNuestraController-199:2 CallOnError[",
                                    "aaa InNuestraController-207: CallOnLoaded[");
    webViewBanner = view;
    view->setMargins(geometry().banner);
    loadPage(*view, address);
    view->setVisibility(true);
}

void InNuestraController::mostrarInterstitial(int indice) {
    // An exception from the controller's report is swallowed, so it cannot keep the page from
    // being shown.
    try {
        if (PubliController* live = PubliController::publiController)
            live->InterstitialOpened("Nuestra");
    } catch (...) {
    }
    SearchResult found = searchCatalogue(&InCampanya::getInter);
    std::string address;
    if (found.end == SearchEnd::Exhausted) return;
    if (found.end == SearchEnd::Found) {
        address = pageAddress(*found.recurso, found.campanya->id_app,
                              PubliController::ubicacionesInters, indice, found.campanya->id);
        Log::info("aaa InNuestraController-357: " + address);
    } else {
        // This branch needs `indice` to be a position of the table, since at() throws
        // std::out_of_range otherwise. A negative one turns into a huge std::size_t and throws
        // too.
        address =
            defaultFullScreenAddress(staticAddress(kDefaultInterPath), trackingContext(),
                                     PubliController::ubicacionesInters.at(std::size_t(indice)).id);
    }
    Log::info("aaa InNuestraController-365: " + address);
    // An opening whose page cannot be shown is closed at once: every opened report has its
    // closed one.
    if (!showFullScreenPage(address))
        if (PubliController* live = PubliController::publiController)
            live->InterstitialCerrado("Nuestra");
}

void InNuestraController::mostrarURL(const std::string& url_externo) {
    showFullScreenPage(url_externo);
}

bool InNuestraController::showFullScreenPage(const std::string& url_externo) {
    // Closes the page before, with its closed report, while the slot still refers to it. Once the
    // slot is overwritten below, nothing here could reach the old view to destroy it.
    clickCerrarInter();
    engine::WebView* view = newPage(Slot::FullScreen, "aaa InNuestraController-373: CallFromJS[",
                                    "aaa InNuestraController-379:2 CallOnError[",
                                    "aaa InNuestraController-387: CallOnLoaded[");
    webViewInter = view;
    view->setMargins(geometry().fullScreen);
    ajustarBotonCerrar();
    // On failure the view is removed with closeView and not clickCerrarInter, so no closed report
    // is sent from here; mostrarInterstitial sends its own when it gets false.
    if (!loadPage(*view, url_externo)) {
        // Nothing to show: no empty frame goes up.
        closeView(webViewInter);
        return false;
    }
    engine::GameObject* inter = panel(0);
    if (engine::GameObject* holder = inter ? inter->child(0) : nullptr)
        view->gameObject().setParent(holder, true);
    view->setVisibility(true);
    // The panel blocks touches to the game, so it is activated only once the page's address has
    // been accepted.
    if (inter) inter->setActive(true);
    return true;
}

void InNuestraController::clickCerrarInter() {
    // The closed report depends on a live page, because the back key and showFullScreenPage also
    // call this with none open. The panel is hidden in either case.
    if (live(webViewInter)) {
        closeView(webViewInter);
        if (PubliController* live = PubliController::publiController)
            live->InterstitialCerrado("Nuestra");
    }
    if (engine::GameObject* inter = panel(0)) inter->setActive(false);
}

void InNuestraController::ocultarBanner() {
    // The banner is only hidden: its view stays in the slot, still loaded, until the next
    // mostrarBanner replaces it.
    if (live(webViewBanner)) webViewBanner->setVisibility(false);
    if (engine::GameObject* banner = panel(1)) banner->setActive(false);
}

void InNuestraController::ajustarBotonCerrar() {
    const int W = runtime().device().screenWidth();
    const int H = runtime().device().screenHeight();
    const HouseGeometry g = houseGeometry(W, H);
    // Records the size laid out, which lets followScreen return early until the screen changes;
    // without it the whole layout would run every frame.
    laidOutFor_ = {W, H};
    // The panels take every touch over the game; their strip is the top margin of the pages.
    for (std::size_t k : {0u, 2u}) {
        engine::GameObject* p = panel(k);
        place(p, W / 2.0f, H / 2.0f, float(W), float(H));
        // The strip is child 0 of either panel. On a screen 1920 high it is 120 high, with its
        // centre at y = 60.
        place(p ? p->child(0) : nullptr, W / 2.0f, g.fullScreen.top / 2.0f, float(W),
              float(g.fullScreen.top));
    }
    for (engine::GameObject* button :
         {botonCerrarInterstitial.get(), botonCerrarIncentivado.get()}) {
        // At the same height the button is 120 square with its centre at (60, 60), so it fills the
        // strip's left end and touches the corner.
        place(button, float(g.closeX), float(g.closeY), float(g.closeSize), float(g.closeSize));
        if (!button) continue;
        // Positions are in screen pixels and not relative to the parent, so the children get the
        // button's own place and size.
        for (std::size_t i = 0; i < button->childCount(); ++i)
            place(button->child(i), float(g.closeX), float(g.closeY), float(g.closeSize),
                  float(g.closeSize));
    }
    // The text is a child of the countdown, one level below what the loop reaches, so it is placed
    // on its own. Its font is 32 on a screen 1920 high.
    if (engine::Text* t = contadorIncentivadoTexto.get()) {
        t->fontSize = float(g.countdownFontSize);
        place(&t->gameObject(), float(g.closeX), float(g.closeY), float(g.closeSize),
              float(g.closeSize));
    }
}

HouseGeometry InNuestraController::geometry() const {
    return houseGeometry(runtime().device().screenWidth(), runtime().device().screenHeight());
}

void InNuestraController::followScreen() {
    const std::pair<int, int> screen{runtime().device().screenWidth(),
                                     runtime().device().screenHeight()};
    if (screen == laidOutFor_) return;
    // The window changed size or turned: every page and control takes its place for it now, in
    // the frame the screens are laid out again.
    const HouseGeometry g = geometry();
    // Only live pages get new margins; one opened later takes them from geometry() when it is
    // made.
    if (live(webViewBanner)) webViewBanner->setMargins(g.banner);
    if (live(webViewInter)) webViewInter->setMargins(g.fullScreen);
    if (live(webViewIncentivado)) webViewIncentivado->setMargins(g.fullScreen);
    ajustarBotonCerrar();
}

void InNuestraController::linkDirectoAURL(const std::string& url_externo) {
    runtime().urlOpener().open(url_externo);
}

void InNuestraController::linkDIrectoAURLEstatico(const std::string& url_externo) {
    // Static, so a screen can call it without holding the adapter; when there is no live instance
    // the call does nothing.
    if (esta) esta->linkDirectoAURL(url_externo);
}

}  // namespace ads
