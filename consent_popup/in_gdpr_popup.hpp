#pragma once
// The consent popup: asks users in the countries where consent is required (privacy/consent.hpp)
// once whether they accept personalised ads, stores the answer as "GDPR_Aceptado" (1 accepted,
// 2 rejected) and saves the settings at once, and lists the ad-policy page of every ad network
// of the run.
//
// It is a component on a screen object whose first child is the panel, shown and hidden by
// activating it. The mediation controller prepares it once per run, right after it has
// registered and initialised its adapters (inicializarPopup, through
// PubliController::onRegistryBuilt): the policy links first, then, for a user who has not
// answered, the panel opened in a listed country and the Spanish texts for a Spanish system
// language. The main menu's ad-settings control opens the panel again at any time, for anyone.
// Only the accept and reject buttons close it.
//
// A new answer reaches the networks at once: the adapters whose SDK keeps the answer
// (ConsentListener) are told, the others read it with every request they build.
//
// Everything runs on the main thread. A missing part of the panel is logged where it is met and
// the rest goes on, so a fault in the links never keeps a user from being asked.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace ads {
class InControladorRedParent;
}

namespace privacy {

class InGDPRPopup : public engine::Component {
  public:
    // The live popup, set when the popup's object starts; none once it is gone.
    static InGDPRPopup* esta;
    // The policy-link entries: child i is the entry of adapter i, a button whose first child
    // carries the entry's text.
    engine::ObjectRef contenedorLinks;
    engine::ObjectRef texto_general;  // the explanatory text
    engine::ObjectRef pregunta;       // the question
    engine::ObjectRef aceptar;   // the accept button; its label is the first text on or below it
    engine::ObjectRef rechazar;  // the reject button, likewise

    void start() override;
    void onDestroy() override;

    // Whether the device country (InAnaliticaController::pais) is one where consent is required.
    static bool isEurope();
    // The policy links, then the panel and the Spanish texts where they apply; nothing without a
    // live popup.
    static void inicializarPopup();
    // Shows the panel, whatever the country and the stored answer.
    void mostrarPopupGDPR();
    // The adapter's policy page full-screen in the house-ad network's web view.
    void clickPoliticas(ads::InControladorRedParent* cr);
    void clickAceptar();
    void clickRechazar();

  private:
    void addPolicyLinks();
    void setSpanishTexts();
    // Stores and saves the answer, closes the panel and tells the networks that keep it.
    void storeAnswer(int answer);
};

}  // namespace privacy
