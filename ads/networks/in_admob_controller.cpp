/*
 * Connects the AdMob SDK to the mediation controller: it creates and shows ads, and turns SDK
 * events into reports to PubliController or a step to the next network. The ad objects belong to
 * owned_; interstitial, bannerView and rewardedAd only point at them, and drop() erases an object
 * once none of the three names it and it is off screen. Events carry an ad's serial and reach the
 * main thread through gate_, so a late event for an erased ad finds nothing. awake must run first,
 * because it opens the gate that inicializar and the events use.
 */
#include "ads/networks/in_admob_controller.hpp"

#include <algorithm>

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/runtime/runtime.hpp"
#include "privacy/consent.hpp"
#include "privacy/in_analitica_controller.hpp"

namespace ads {

using engine::Log;

// Static, so shared by all instances of the adapter, and not an owner: the object belongs to the
// owned_ of the instance that created it.
engine::AdmobAd* InAdmobController::interstitial = nullptr;
bool InAdmobController::inicializado = false;
std::int32_t InAdmobController::ultimoIndiceBanner = 0;

namespace {

// Restores the same values as the definitions above; a static added there needs its line here too.
const engine::ClassReset gResetAdmob([] {
    InAdmobController::interstitial = nullptr;
    InAdmobController::inicializado = false;
    InAdmobController::ultimoIndiceBanner = 0;
});

constexpr const char* kAdmobKey = "Admob";

// An SDK event of ad object `serial` as a call of `method` on the main thread, while the adapter
// lives.
template <typename... Args>
auto event(const std::shared_ptr<engine::MainThreadGate>& gate, InAdmobController* adapter,
           void (InAdmobController::*method)(std::uint64_t, Args...), std::uint64_t serial) {
    // The adapter reference is resolved only inside the posted call, on the main thread, so an
    // adapter destroyed in the meantime is skipped. The arguments are copied into the closure
    // because the SDK's own may be gone by the time the queue runs.
    return [gate, self = engine::Ref<InAdmobController>(adapter), method,
            serial](const std::decay_t<Args>&... args) {
        gate->post([self, method, serial, args...] {
            if (InAdmobController* a = self.get()) (a->*method)(serial, args...);
        });
    };
}

}  // namespace

void InAdmobController::awake() {
    red = kAdmobKey;
    nombrePublico = "Google Admob";
    linkPoliticas = "admob_gdpr.html";  // on the static host; inicializar gives the host
    gate_ = engine::MainThreadGate::open(runtime().mainQueue());
}

void InAdmobController::start() {
    // The first instance to start marks its object to outlive scene loads; while the flag is set,
    // later instances leave theirs unmarked.
    if (inicializado) return;
    runtime().world().setSurviveSceneLoads(&gameObject());
    inicializado = true;
}

void InAdmobController::onDestroy() {
    // The gate closes before the ads go. The static pointer is cleared only when it names an ad of
    // this instance, so an interstitial owned by another instance stays usable.
    gate_->close();
    for (Owned& o : owned_)
        if (interstitial == o.ad.get()) interstitial = nullptr;
    owned_.clear();  // destroying each ad object: no event of theirs is raised after this
    bannerView = rewardedAd = nullptr;
    droppedBanners_.clear();
}

// ----- Ad objects -----

InAdmobController::Owned& InAdmobController::keep(std::unique_ptr<engine::AdmobAd> ad) {
    // Callers go on using the returned reference after drop() has erased another entry, so owned_
    // must be a container whose references survive the erasure of other elements.
    return owned_.emplace_back(Owned{nextSerial_++, std::move(ad), false});
}

// Null is a normal result: the ad may have been erased between the SDK raising the event and the
// main thread handling it.
InAdmobController::Owned* InAdmobController::find(std::uint64_t serial) {
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [serial](const Owned& o) { return o.serial == serial; });
    return it == owned_.end() ? nullptr : &*it;
}

// Does nothing for null, for an ad one of the three fields still names, or for one on screen. A
// caller replacing an ad must therefore point the field at the new one before dropping the old.
void InAdmobController::drop(engine::AdmobAd* ad) {
    if (!ad || ad == interstitial || ad == bannerView || ad == rewardedAd) return;
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [ad](const Owned& o) { return o.ad.get() == ad; });
    if (it != owned_.end() && !it->onScreen) owned_.erase(it);
}

// Ends an ad's time on screen. If interstitial A is shown and B takes its place, drop(A) leaves A
// alone because it is on screen; when A closes, this clears the mark and the second drop erases
// it. An ad that is still current stays until it is replaced.
void InAdmobController::release(std::uint64_t serial) {
    if (Owned* o = find(serial)) {
        o->onScreen = false;
        drop(o->ad.get());
    }
}

engine::AdmobRequest InAdmobController::request() {
    engine::AdmobRequest r;
    // The "npa" extra asks AdMob for non-personalised ads. It is worked out anew for each request,
    // so a changed consent setting applies from the next load on.
    if (!privacy::personalisedAds(runtime().settings(), privacy::InAnaliticaController::pais))
        r.extra = std::pair<std::string, std::string>("npa", "1");
    return r;
}

// ----- The contract -----

void InAdmobController::inicializar(PubliController* publicontroller) {
    iac = publicontroller;
    if (iac && iac->adServer) linkPoliticas = iac->staticPage("admob_gdpr.html");
    // The first interstitial is requested only once the SDK reports that it is initialised. The
    // callback goes through the gate, so the request runs on the main thread and only if the
    // adapter still exists.
    runtime().admob().initialize([gate = gate_, self = engine::Ref<InAdmobController>(this)] {
        gate->post([self] {
            if (InAdmobController* a = self.get()) a->RequestInterstitial();
        });
    });
}

// The index is ignored: a single rewarded ad serves all placements.
bool InAdmobController::isIncentivadoListo(int) {
    return incentivadoListo;
}

void InAdmobController::RequestInterstitial() {
    engine::AdmobAd* previous = interstitial;
    Owned& fresh = keep(runtime().admob().createInterstitial(AdmobInter));
    interstitial = fresh.ad.get();
    // Has to follow the assignment above, since drop() refuses an ad the field still names. An
    // interstitial on display survives this and is erased when it closes.
    drop(previous);
    const std::uint64_t serial = fresh.serial;
    fresh.ad->load(request());
    fresh.ad->setEvents({
        .loaded = event(gate_, this, &InAdmobController::interLoaded, serial),
        .failedToLoad = event(gate_, this, &InAdmobController::interFailed, serial),
        .opening = event(gate_, this, &InAdmobController::interOpening, serial),
        .closed = event(gate_, this, &InAdmobController::interClosed, serial),
        .leavingApplication = event(gate_, this, &InAdmobController::interLeaving, serial),
        .failedToShow = {},
        .userEarnedReward = {},
    });
}

void InAdmobController::mostrarInterstitial(int i) {
    Log::info("aaa InAdmobController-122: Lanzando inter Admob");
    if (interstitial && interstitial->isLoaded()) {
        Log::info("aaa InAdmobController-122: Mostrando inter Admob");
        // The mark must be set before RequestInterstitial below replaces the ad; without it,
        // drop() would destroy the interstitial while it is being shown.
        for (Owned& o : owned_)
            if (o.ad.get() == interstitial) o.onScreen = true;
        interstitial->show();
    } else {
        Log::info("aaa InAdmobController-122:  Inter Admob no cargado cargando siguiente...");
        // Hands the same placement to the next network of the waterfall. That step runs inside
        // this call when on the main thread, so another adapter may show its ad before the line
        // below prepares a new one here.
        PubliController::cargarSiguienteInter(i);
    }
    RequestInterstitial();
}

void InAdmobController::mostrarBanner(int i) {
    Log::info("auxConBanner mostrarBanner " + std::to_string(i));
    // The SDK's failure event brings only a message, so bannerFailed needs the placement
    // remembered here to continue the right waterfall.
    ultimoIndiceBanner = i;
    // The replaced banner is not destroyed yet; it is listed so that ocultarBanner can still reach
    // it once bannerView names the new one.
    if (bannerView) droppedBanners_.push_back(bannerView);
    Owned& banner = keep(runtime().admob().createBanner(AdmobBanner));
    bannerView = banner.ad.get();
    // A banner is on screen from its load until it is destroyed.
    banner.onScreen = true;
    const std::uint64_t serial = banner.serial;
    banner.ad->setEvents({
        .loaded = event(gate_, this, &InAdmobController::bannerLoaded, serial),
        .failedToLoad = event(gate_, this, &InAdmobController::bannerFailed, serial),
        .opening = event(gate_, this, &InAdmobController::bannerOpening, serial),
        .closed = event(gate_, this, &InAdmobController::bannerClosed, serial),
        .leavingApplication = event(gate_, this, &InAdmobController::bannerLeaving, serial),
        .failedToShow = {},
        .userEarnedReward = {},
    });
    banner.ad->load(request());
}

void InAdmobController::ocultarBanner() {
    // Every banner of this adapter goes: the current one and those replaced without being hidden.
    std::vector<engine::AdmobAd*> banners = std::move(droppedBanners_);
    droppedBanners_.clear();
    if (bannerView) banners.push_back(bannerView);
    for (engine::AdmobAd* b : banners) {
        b->destroy();
        // Erasing comes after destroy() because the entry owns the object b points to. The current
        // banner keeps its entry, as bannerView would otherwise point at freed memory.
        if (b != bannerView) std::erase_if(owned_, [b](const Owned& o) { return o.ad.get() == b; });
    }
    // The field keeps its (destroyed) banner until the next one replaces it.
}

void InAdmobController::cargarIncentivado() {
    Log::info("aaa InAdmobController-218: cargarIncentivado(); ");
    // Not ready again until the new ad's loaded event arrives, even if the previous ad had been
    // loaded.
    incentivadoListo = false;
    Log::info("aaa InAdmobController-221: cargarIncentivado(); ");
    engine::AdmobAd* previous = rewardedAd;
    Owned& fresh = keep(runtime().admob().createRewarded(AdmobIncentivado));
    rewardedAd = fresh.ad.get();
    drop(previous);
    Log::info("aaa InAdmobController-225: cargarIncentivado(); ");
    const std::uint64_t serial = fresh.serial;
    // Handlers are attached before load() so that no result of the load can arrive without a
    // receiver.
    fresh.ad->setEvents({
        .loaded = event(gate_, this, &InAdmobController::rewardedLoaded, serial),
        .failedToLoad = event(gate_, this, &InAdmobController::rewardedFailed, serial),
        .opening = event(gate_, this, &InAdmobController::rewardedOpening, serial),
        .closed = event(gate_, this, &InAdmobController::rewardedClosed, serial),
        .leavingApplication = {},
        .failedToShow = event(gate_, this, &InAdmobController::rewardedFailedToShow, serial),
        .userEarnedReward = event(gate_, this, &InAdmobController::rewardedEarned, serial),
    });
    Log::info("aaa InAdmobController-229: cargarIncentivado(); ");
    fresh.ad->load(request());
    Log::info("aaa InAdmobController-232: cargarIncentivado(); ");
}

void InAdmobController::mostrarIncentivado(int i) {
    incentivadoListo = false;
    if (rewardedAd && rewardedAd->isLoaded()) {
        Log::info("aaa Incentivado de Admob está listo => Mostrando");
        // Marked before the show, so that a cargarIncentivado call made while the ad is open
        // replaces the field without destroying the ad. Its closed or failed-to-show event clears
        // the mark.
        for (Owned& o : owned_)
            if (o.ad.get() == rewardedAd) o.onScreen = true;
        rewardedAd->show();
        return;
    }
    Log::info("aaa Incentivado de Admob NO está listo");
    // The new load is for a later request; the current one goes on to the next network with the
    // same index.
    cargarIncentivado();
    PubliController::cargarSiguienteIncentivado(i);
}

void InAdmobController::handlerIncentivadoListo() {
    Log::info("aaa InAdmobController-65 Incentivado Listo");
    // Set before the report, so a subscriber that asks isIncentivadoListo while handling it
    // already gets true.
    incentivadoListo = true;
    if (PubliController* live = PubliController::publiController)
        live->IncentivadoCargado(kAdmobKey);
}

void InAdmobController::handlerDarRecompensa() {
    incentivadoListo = false;
    if (PubliController* live = PubliController::publiController)
        live->RecompensaIncentivado(kAdmobKey);
}

// ----- Test panels -----

void InAdmobController::cerrarInterEditorTests() {
    // Panels are found by their position under the adapter's object: 1 and 2 here, 0 in
    // ocultarBannerEditorTests. Reordering the children changes which ones are hidden, and a
    // missing child is skipped.
    for (std::size_t k : {1u, 2u})
        if (engine::GameObject* panel = gameObject().child(k)) panel->setActive(false);
}

void InAdmobController::ocultarBannerEditorTests() {
    if (engine::GameObject* panel = gameObject().child(0)) panel->setActive(false);
}

void InAdmobController::obtenerRecompensa() {
    // Raises the same reward report as handlerDarRecompensa but leaves incentivadoListo unchanged.
    if (PubliController* live = PubliController::publiController)
        live->RecompensaIncentivado(kAdmobKey);
}

// ----- SDK events -----

void InAdmobController::interLoaded(std::uint64_t) {
    Log::info("aaa: Inter Admob-> HandleAdLoaded event received");
}

void InAdmobController::interFailed(std::uint64_t serial, std::string message) {
    Log::info("aaa: Inter Admob-> HandleFailedToReceiveAd event received with message: " + message);
    // Erases the failed ad only if another has already replaced it. A current one stays, and the
    // next mostrarInterstitial finds it not loaded, moves on to the next network and requests a
    // new one.
    if (Owned* o = find(serial)) drop(o->ad.get());
}

void InAdmobController::interOpening(std::uint64_t) {
    Log::info("aaa: Inter Admob-> HandleAdOpened event received");
    if (PubliController* live = PubliController::publiController)
        live->InterstitialOpened(kAdmobKey);
}

void InAdmobController::interClosed(std::uint64_t serial) {
    Log::info("aaa: Inter Admob-> HandleAdClosed event received");
    // Released before the report, so subscribers run after the closed ad has been given up.
    release(serial);
    if (PubliController* live = PubliController::publiController)
        live->InterstitialCerrado(kAdmobKey);
}

void InAdmobController::interLeaving(std::uint64_t) {
    Log::info("aaa: Inter Admob-> HandleAdLeavingApplication event received");
}

void InAdmobController::bannerLoaded(std::uint64_t) {
    Log::info("aaa: Banner Admob-> HandleAdLoaded event received");
}

void InAdmobController::bannerFailed(std::uint64_t serial, std::string message) {
    Log::info("aaa: Banner Admob-> HandleFailedToReceiveAd event received with message: " +
              message);
    // This step can run at once and reach mostrarBanner of this same adapter, which moves the
    // failed banner to droppedBanners_ and sets a new bannerView. The entry is therefore looked up
    // only afterwards, and the test below sees the updated field.
    if (iac) iac->cargarSiguienteBanner(ultimoIndiceBanner);
    // A banner that never loaded is on no screen.
    if (Owned* o = find(serial)) {
        o->onScreen = false;
        if (o->ad.get() != bannerView) {
            // The raw pointer leaves the list before drop() frees the object; otherwise
            // ocultarBanner would later call destroy() on a dead banner.
            std::erase(droppedBanners_, o->ad.get());
            drop(o->ad.get());
        }
    }
}

void InAdmobController::bannerOpening(std::uint64_t) {
    Log::info("aaa: Banner Admob-> HandleAdOpened event received");
}

void InAdmobController::bannerClosed(std::uint64_t) {
    Log::info("aaa: Banner Admob-> HandleAdClosed event received");
}

void InAdmobController::bannerLeaving(std::uint64_t) {
    Log::info("aaa: Banner Admob-> HandleAdLeavingApplication event received");
}

void InAdmobController::rewardedLoaded(std::uint64_t serial) {
    // Only the current rewarded ad's load counts: a dropped one is no longer offered.
    if (Owned* o = find(serial); !o || o->ad.get() != rewardedAd) return;
    handlerIncentivadoListo();
}

void InAdmobController::rewardedFailed(std::uint64_t serial, std::string message) {
    Log::info("HandleRewardedAdFailedToLoad event received with message: " + message);
    // As for a failed interstitial, the current ad keeps its entry until cargarIncentivado
    // replaces it.
    if (Owned* o = find(serial)) drop(o->ad.get());
}

void InAdmobController::rewardedOpening(std::uint64_t) {
    Log::info("HandleRewardedAdOpening event received");
}

void InAdmobController::rewardedFailedToShow(std::uint64_t serial, std::string message) {
    Log::info("HandleRewardedAdFailedToShow event received with message: " + message);
    // The ad was marked as on screen before show() was called, so a failed show has to clear the
    // mark, or drop() could never erase it.
    release(serial);
}

void InAdmobController::rewardedEarned(std::uint64_t) {
    // Only the reward is reported here. The ad stays marked as on screen until its closed event,
    // because the reward can be earned while it is still open.
    handlerDarRecompensa();
}

void InAdmobController::rewardedClosed(std::uint64_t serial) {
    Log::info("HandleRewardedAdClosed event received");
    release(serial);
}

}  // namespace ads
