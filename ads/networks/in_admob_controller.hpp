#pragma once
// The AdMob adapter: a banner at the bottom of the screen, one interstitial always loading or
// loaded, rewarded ads loaded on demand, and the user's consent answer on every request. It
// reports opened, closed, loaded and reward events to the mediation controller and hands a
// request on to the next network when AdMob has nothing to show.
//
// The SDK raises its events on a thread of its own; they reach this adapter on the main thread,
// and never once it is gone. The adapter owns every ad object it creates: one it replaces goes
// at once when nothing of it is on screen, or once its closing has been reported.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ads/mediation/in_controlador_red_parent.hpp"
#include "engine/core/main_thread_gate.hpp"
#include "engine/sdk/admob_sdk.hpp"

namespace ads {

class PubliController;

class InAdmobController : public InControladorRedParent {
  public:
    PubliController* iac = nullptr;
    // The current interstitial, class-wide; owned by the adapter that requested it.
    static engine::AdmobAd* interstitial;
    engine::AdmobAd* bannerView = nullptr;
    engine::AdmobAd* rewardedAd = nullptr;
    // Settings: the network's public test ids unless the object is given its own.
    std::string AdmobAppID = "ca-app-pub-3940256099942544~3347511713";
    std::string AdmobBanner = "ca-app-pub-3940256099942544/6300978111";
    std::string AdmobInter = "ca-app-pub-3940256099942544/1033173712";
    std::string AdmobIncentivado = "ca-app-pub-3940256099942544/5224354917";
    std::string AdmobNativo = "ca-app-pub-3940256099942544/2247696110";
    std::string AdmobAppID_test = "ca-app-pub-3940256099942544~3347511713";
    std::string AdmobBanner_test = "ca-app-pub-3940256099942544/6300978111";
    std::string AdmobInter_test = "ca-app-pub-3940256099942544/1033173712";
    std::string AdmobIncentivado_test = "ca-app-pub-3940256099942544/5224354917";
    std::string AdmobNativo_test = "ca-app-pub-3940256099942544/2247696110";
    static bool inicializado;
    static std::int32_t ultimoIndiceBanner;
    bool incentivadoListo = false;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // The adapter contract.
    void inicializar(PubliController* publicontroller) override;
    bool isIncentivadoListo(int i) override;
    void mostrarBanner(int i) override;
    void mostrarIncentivado(int i) override;
    void mostrarInterstitial(int i) override;
    void ocultarBanner() override;
    void cargarIncentivado() override;

    void RequestInterstitial();
    void handlerIncentivadoListo();
    void handlerDarRecompensa();

    // For the test panels (children 0 banner, 1 interstitial, 2 rewarded).
    void cerrarInterEditorTests();
    void ocultarBannerEditorTests();
    void obtenerRecompensa();

  private:
    struct Owned {
        std::uint64_t serial;
        std::unique_ptr<engine::AdmobAd> ad;
        bool onScreen = false;
    };
    // The request with the consent rule applied.
    engine::AdmobRequest request();
    // Creates an ad object, keeps it and returns it with its serial (events name it by serial).
    Owned& keep(std::unique_ptr<engine::AdmobAd> ad);
    Owned* find(std::uint64_t serial);
    // An ad object the adapter no longer uses: destroyed unless it is on screen (then it goes
    // when its closing is reported).
    void drop(engine::AdmobAd* ad);
    void release(std::uint64_t serial);

    // SDK events, on the main thread; `serial` names the ad object.
    void interLoaded(std::uint64_t serial);
    void interFailed(std::uint64_t serial, std::string message);
    void interOpening(std::uint64_t serial);
    void interClosed(std::uint64_t serial);
    void interLeaving(std::uint64_t serial);
    void bannerLoaded(std::uint64_t serial);
    void bannerFailed(std::uint64_t serial, std::string message);
    void bannerOpening(std::uint64_t serial);
    void bannerClosed(std::uint64_t serial);
    void bannerLeaving(std::uint64_t serial);
    void rewardedLoaded(std::uint64_t serial);
    void rewardedFailed(std::uint64_t serial, std::string message);
    void rewardedOpening(std::uint64_t serial);
    void rewardedFailedToShow(std::uint64_t serial, std::string message);
    void rewardedEarned(std::uint64_t serial);
    void rewardedClosed(std::uint64_t serial);

    std::shared_ptr<engine::MainThreadGate> gate_;
    std::list<Owned> owned_;  // a list: an entry stays where it is while others go
    std::uint64_t nextSerial_ = 1;
    std::vector<engine::AdmobAd*> droppedBanners_;
};

}  // namespace ads
