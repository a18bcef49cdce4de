/*
 * Turns the mediation controller's requests into SDK calls on three placements, and the SDK's
 * callbacks into reports back to that controller. awake opens the gate, so it has to run before
 * inicializar, which sends the consent answer, initialises the SDK and registers the listener.
 * Callbacks are queued through the gate and end in the on... handlers, bannerCargado or
 * bannerError. bannerWaiting_ ties a banner request to its outcome: showing, hiding and handing on
 * each clear it, so a late banner or error is only logged.
 */
#include "ads/networks/in_unity_ads_controller.hpp"

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "privacy/consent.hpp"
#include "privacy/in_analitica_controller.hpp"

namespace ads {

using engine::Log;

std::int32_t InUnityAdsController::ultimoIndiceBanner = 0;

namespace {

// The index is static and outlives any one adapter, so its return to 0 is registered here rather
// than left to a constructor.
const engine::ClassReset gResetUnity([] { InUnityAdsController::ultimoIndiceBanner = 0; });

constexpr const char* kUnityKey = "Unity";
constexpr const char* kVideo = "video";
constexpr const char* kRewarded = "rewardedVideo";
constexpr const char* kBanner = "banner";

}  // namespace

// ----- The listener -----

InUnityAdsController::UnityPubliListener::UnityPubliListener(
    std::shared_ptr<engine::MainThreadGate> gate, InUnityAdsController* adapter)
    : gate_(std::move(gate)), adapter_(adapter) {}

// Queues `call` for the main thread. The queued lambda holds its own copy of the adapter
// reference, not the listener, so it still works if the listener has been released by then; the
// reference is resolved when the lambda runs, not when it is queued.
void InUnityAdsController::UnityPubliListener::post(
    std::function<void(InUnityAdsController&)> call) {
    gate_->post([adapter = adapter_, call = std::move(call)] {
        if (InUnityAdsController* a = adapter.get()) call(*a);
    });
}

void InUnityAdsController::UnityPubliListener::placementReady(const std::string& placementId) {
    // The id is captured by value: the SDK's string is only a reference here, and the lambda runs
    // after this call may have returned.
    post([placementId](InUnityAdsController& a) { a.onReady(placementId); });
}

void InUnityAdsController::UnityPubliListener::error(const std::string& message) {
    post([message](InUnityAdsController& a) { a.onError(message); });
}

void InUnityAdsController::UnityPubliListener::placementStarted(const std::string& placementId) {
    post([placementId](InUnityAdsController& a) { a.onStart(placementId); });
}

void InUnityAdsController::UnityPubliListener::placementFinished(const std::string& placementId,
                                                                 engine::UnityShowResult result) {
    post([placementId, result](InUnityAdsController& a) { a.onFinish(placementId, result); });
}

// ----- The adapter -----

void InUnityAdsController::awake() {
    red = kUnityKey;
    nombrePublico = "Unity Ads";
    linkPoliticas = "unity_gdpr.html";  // on the static host; inicializar gives the host
    // onDestroy, the listener and the banner callbacks use the gate without a null check, so it is
    // opened here, ahead of them all.
    gate_ = engine::MainThreadGate::open(runtime().mainQueue());
}

void InUnityAdsController::start() {
    // This flag records only that the object was marked to survive scene loads; inicializar
    // neither reads nor sets it.
    if (inicializado) return;
    runtime().world().setSurviveSceneLoads(&gameObject());
    inicializado = true;
}

void InUnityAdsController::onDestroy() {
    // Closing the gate first means an SDK event that arrives while the listener is being removed
    // finds it already closed. listener_ is null if inicializar never ran.
    gate_->close();
    if (listener_) runtime().unityAds().removeListener(listener_);
    listener_.reset();
}

void InUnityAdsController::sendConsent() {
    bool consent =
        privacy::personalisedAds(runtime().settings(), privacy::InAnaliticaController::pais);
    // An empty consentSent_ equals neither true nor false, so the first call gets past this test
    // even when the answer is false; a second call with false then returns here.
    if (consentSent_ == consent) return;
    runtime().unityAds().setConsent(consent);
    consentSent_ = consent;
}

void InUnityAdsController::consentChanged() {
    sendConsent();
}

void InUnityAdsController::inicializar(PubliController* publiController) {
    iac = publiController;
    // Without an ad server the bare file name set in awake stays as the link.
    if (iac && iac->adServer) linkPoliticas = iac->staticPage("unity_gdpr.html");
    engine::UnityAdsSdk& sdk = runtime().unityAds();
    sendConsent();
    sdk.initialize(appID, modoTest);
    // The member keeps the same pointer that the SDK is given, because onDestroy needs it for
    // removeListener. Registration comes before the load so that the load's events have a
    // listener.
    listener_ = std::make_shared<UnityPubliListener>(gate_, this);
    sdk.addListener(listener_);
    sdk.load(kVideo);
}

bool InUnityAdsController::isIncentivadoListo(int) {
    return runtime().unityAds().isReady(kRewarded);
}

void InUnityAdsController::mostrarInterstitial(int indice) {
    Log::info("aaa:  UnityAds MostrarInterstitial");
    engine::UnityAdsSdk& sdk = runtime().unityAds();
    // With no video ready the same index goes on to the next network, and no opening is reported
    // for this one.
    if (!sdk.isReady(kVideo)) {
        PubliController::cargarSiguienteInter(indice);
        return;
    }
    if (PubliController* live = PubliController::publiController)
        live->InterstitialOpened(kUnityKey);
    sendConsent();
    sdk.show(kVideo);
    // Asks for the next video straight after showing this one, so that a later request can find
    // one ready.
    sdk.load(kVideo);
}

void InUnityAdsController::mostrarIncentivado(int indice) {
    engine::UnityAdsSdk& sdk = runtime().unityAds();
    if (sdk.isReady(kRewarded)) {
        sendConsent();
        sdk.show(kRewarded);
        return;
    }
    Log::info(
        "aaa: Unity Incentivado => Rewarded video is not ready at the moment! Please try again "
        "later!");
}

void InUnityAdsController::cargarIncentivado() {
    sendConsent();
    runtime().unityAds().load(kRewarded);
}

void InUnityAdsController::mostrarBanner(int indice) {
    Log::info("aaa: InUnityAdsController 40-> Cargando Banner Unity");
    // The index and the flag are set before loadBanner, since bannerCargado and onError depend on
    // them once the SDK answers.
    ultimoIndiceBanner = indice;
    bannerWaiting_ = true;
    engine::UnityAdsSdk& sdk = runtime().unityAds();
    sdk.setBannerPositionBottomCenter();
    sendConsent();
    // The SDK keeps these callbacks and may run them after the adapter is gone, so they capture
    // the gate and a checked reference instead of `this`.
    auto self = engine::Ref<InUnityAdsController>(this);
    auto gate = gate_;
    sdk.loadBanner(
        kBanner,
        [gate, self] {
            gate->post([self] {
                if (InUnityAdsController* a = self.get()) a->bannerCargado();
            });
        },
        [gate, self](const std::string& m) {
            gate->post([self, m] {
                if (InUnityAdsController* a = self.get()) a->bannerError(m);
            });
        });
}

void InUnityAdsController::bannerCargado() {
    Log::info("aaa: Banner UnityAds-> bannerCargado event received");
    // A banner that comes after its request was hidden or handed on would sit beside another.
    if (!bannerWaiting_) return;
    // Cleared once the banner is about to show, so that a later SDK error does not bring in
    // another network's banner beside it.
    bannerWaiting_ = false;
    runtime().unityAds().showBanner(kBanner);
}

void InUnityAdsController::bannerError(const std::string& m) {
    Log::info("aaa: Banner UnityAds-> bannerError event received: " + m);
}

void InUnityAdsController::ocultarBanner() {
    // Also cancels a banner still loading: when it arrives, bannerCargado sees the cleared flag
    // and does not show it.
    bannerWaiting_ = false;
    runtime().unityAds().hideBanner();
}

void InUnityAdsController::onReady(const std::string& placementId) {
    Log::info("aaa: UnityAds OnUnityAdsReady: " + placementId);
}

void InUnityAdsController::onError(const std::string& message) {
    Log::info("aaa: UnityAds OnUnityAdsDidError: " + message);
    // The message does not say which placement failed, so the flag decides: a video error with no
    // banner pending stops here. Clearing the flag before handing on keeps a second error from
    // advancing the waterfall twice for one request.
    if (!bannerWaiting_) return;
    bannerWaiting_ = false;
    if (PubliController* live = PubliController::publiController)
        live->cargarSiguienteBanner(ultimoIndiceBanner);
}

void InUnityAdsController::onStart(const std::string& placementId) {
    if (PubliController* live = PubliController::publiController)
        live->InterstitialOpened(kUnityKey);
    Log::info("aaa: UnityAds OnUnityAdsDidStart: " + placementId);
}

void InUnityAdsController::onFinish(const std::string& placementId,
                                    engine::UnityShowResult result) {
    PubliController* live = PubliController::publiController;
    // A video counts as closed whatever the result, whereas a rewarded placement pays out only on
    // Finished. Other placements, such as the banner, are ignored.
    if (placementId == kVideo) {
        if (live) live->InterstitialCerrado(kUnityKey);
        Log::info("aaa: UnityAds OnUnityAdsDidFinish: " + placementId);
        return;
    }
    if (placementId != kRewarded) return;
    switch (result) {
        case engine::UnityShowResult::Finished:
            if (live) live->RecompensaIncentivado(kUnityKey);
            break;
        case engine::UnityShowResult::Skipped:
            Log::warning("aaa: Unity Incentivado => Skipped by user.");
            break;
        case engine::UnityShowResult::Failed:
            Log::warning("aaa: Unity Incentivado => The ad did not finish due to an error.");
            break;
    }
}

// ----- Test panels -----

void InUnityAdsController::cerrarInterEditorTests() {
    for (std::size_t k : {1u, 2u})
        if (engine::GameObject* panel = gameObject().child(k)) panel->setActive(false);
}

void InUnityAdsController::ocultarBannerEditorTests() {
    if (engine::GameObject* panel = gameObject().child(0)) panel->setActive(false);
}

void InUnityAdsController::obtenerRecompensa() {
    if (PubliController* live = PubliController::publiController)
        live->RecompensaIncentivado(kUnityKey);
    // The rewarded panel is child 2, which this call hides together with child 1.
    cerrarInterEditorTests();
}

}  // namespace ads
