#pragma once
// The contract every ad-network adapter keeps with the mediation controller. The controller
// calls these; an adapter that cannot serve a request hands it on by calling the controller's
// matching cargarSiguienteBanner / cargarSiguienteInter / cargarSiguienteIncentivado with the
// same index, and reports what its network tells it through IncentivadoCargado,
// RecompensaIncentivado, InterstitialOpened and InterstitialCerrado on the live controller. An
// adapter may report from its SDK's own threads: the controller takes the report to the main
// thread. A failure is reported by throwing.

namespace ads {

class PubliController;

class InControladorRed {
  public:
    virtual ~InControladorRed() = default;

    // Once, when the registry is built: keep `iac` for the callbacks and prepare the network.
    virtual void inicializar(PubliController* iac) = 0;
    // Show a banner for placement `indice`, or hand it on.
    virtual void mostrarBanner(int indice) = 0;
    // Hide any banner of this network.
    virtual void ocultarBanner() = 0;
    // Show an interstitial for placement `indice`, or hand it on.
    virtual void mostrarInterstitial(int indice) = 0;
    // Start loading a rewarded ad; readiness is reported with IncentivadoCargado.
    virtual void cargarIncentivado() = 0;
    // Whether a rewarded ad is ready for placement `indice`.
    virtual bool isIncentivadoListo(int indice) = 0;
    // Show a rewarded ad for placement `indice`, or hand it on.
    virtual void mostrarIncentivado(int indice) = 0;
};

}  // namespace ads
