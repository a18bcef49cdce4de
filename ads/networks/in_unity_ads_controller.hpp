#pragma once
// The Unity Ads adapter: the network's placements "video" (interstitials), "rewardedVideo"
// (rewarded ads) and "banner", the interstitial placement kept loaded, the rewarded one loaded on
// demand and polled for readiness, and the reports to the mediation controller through a
// listener registered with the SDK. The SDK gets the user's consent answer before it initialises
// and again as soon as the answer changes: the consent popup tells the adapter at once, and each
// request checks it once more.
//
// The SDK calls the listener and the banner callbacks on a thread of its own; they reach this
// adapter on the main thread, and never once it is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/mediation/in_controlador_red_parent.hpp"
#include "engine/core/main_thread_gate.hpp"
#include "engine/core/ref.hpp"
#include "engine/sdk/unity_ads_sdk.hpp"
#include "privacy/consent_listener.hpp"

namespace ads {

class PubliController;

class InUnityAdsController : public InControladorRedParent, public privacy::ConsentListener {
  public:
    // The listener registered with the SDK: it hands what it hears to the adapter on the main
    // thread.
    class UnityPubliListener : public engine::UnityAdsListener {
      public:
        UnityPubliListener(std::shared_ptr<engine::MainThreadGate> gate,
                           InUnityAdsController* adapter);
        void placementReady(const std::string& placementId) override;
        void error(const std::string& message) override;
        void placementStarted(const std::string& placementId) override;
        void placementFinished(const std::string& placementId,
                               engine::UnityShowResult result) override;

      private:
        void post(std::function<void(InUnityAdsController&)> call);
        std::shared_ptr<engine::MainThreadGate> gate_;
        engine::Ref<InUnityAdsController> adapter_;
    };

    PubliController* iac = nullptr;
    static std::int32_t ultimoIndiceBanner;
    std::string appID = "5712345";  // the game's id on the network; a setting
    bool modoTest = false;
    bool inicializado = false;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // The adapter contract.
    void inicializar(PubliController* publiController) override;
    bool isIncentivadoListo(int indice) override;
    void mostrarBanner(int indice) override;
    void mostrarIncentivado(int indice) override;
    void mostrarInterstitial(int indice) override;
    void ocultarBanner() override;
    void cargarIncentivado() override;

    // The stored answer may have changed: the SDK is told if it was told otherwise.
    void consentChanged() override;

    void bannerCargado();
    void bannerError(const std::string& m);

    // What the listener heard, on the main thread.
    void onReady(const std::string& placementId);
    void onError(const std::string& message);
    void onStart(const std::string& placementId);
    void onFinish(const std::string& placementId, engine::UnityShowResult result);

    // For the test panels (children 0 banner, 1 interstitial, 2 rewarded).
    void cerrarInterEditorTests();
    void ocultarBannerEditorTests();
    void obtenerRecompensa();

  private:
    // Tells the SDK the user's answer when it has not been told it yet.
    void sendConsent();

    std::shared_ptr<engine::MainThreadGate> gate_;
    std::shared_ptr<UnityPubliListener> listener_;
    std::optional<bool> consentSent_;
    // A banner request of ours waits for its banner: asked for, neither shown nor hidden nor
    // handed on yet. Only then may an error hand the banner waterfall on; otherwise another
    // network's banner (or ours) is already up, and a second would join it.
    bool bannerWaiting_ = false;
};

}  // namespace ads
