/*
 * Runs the consent question from preparing the panel to passing on the answer. inicializarPopup
 * ties each adapter to a policy-link entry, opens the panel if the stored answer and the country
 * call for it, and may swap in the Spanish texts. A click on a link goes to the house-ad network's
 * web view and leaves the panel open, while a click on an answer ends in storeAnswer, which saves
 * it, closes the panel and tells the listening adapters. The static `esta` connects the static
 * entry point and the link actions with the live popup, so the popup must have started before
 * inicializarPopup is called.
 */
#include "consent_popup/in_gdpr_popup.hpp"

#include <string>

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/input/locale.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "privacy/consent.hpp"
#include "privacy/consent_listener.hpp"
#include "privacy/in_analitica_controller.hpp"

namespace privacy {

using engine::Log;

// Null before a popup has started and after it is destroyed; inicializarPopup and the link actions
// then do nothing.
InGDPRPopup* InGDPRPopup::esta = nullptr;

namespace {

const engine::ClassReset gResetGDPRPopup([] { InGDPRPopup::esta = nullptr; });

constexpr const char* kAnswerKey = "GDPR_Aceptado";

// The texts of a Spanish system language, as the popup has always shown them.
constexpr const char* kTextoGeneral =
    "Nos tomamos muy en serio tu derecho a la privacidad y queremos informarte de la manera en "
    "que utilizamos tus datos. Puedes modificar tus preferencias desde el menú de ajustes en el "
    "momento que quieras. \n"
    " Recopilamos tus datos para mejorar la experiencia de uso dentro de la aplicación.Los datos "
    "que se comparten con terceros(como los controladores de anuncios y anunciantes) se utilizan "
    "para asegurarnos que recibes un contenido de calidad y relevante para ti. A continuación "
    "puedes ver como nuestros socios utilizan tu información.";
constexpr const char* kPregunta = "¿Continuar viendo anuncios relevantes para ti?";
constexpr const char* kAceptar = "Aceptar";
constexpr const char* kRechazar = "Rechazar";

// The text component on `object` or below it; logged when there is none.
engine::Text* textOf(engine::GameObject* object, const char* what) {
    engine::Text* text = object ? object->getComponentInChildren<engine::Text>() : nullptr;
    if (!text) Log::error(std::string("InGDPRPopup: ") + what + " has no text to set");
    return text;
}

// A missing object or text is logged by textOf under the name `what` and otherwise skipped, so the
// remaining texts still get set.
void setText(engine::GameObject* object, const char* what, const char* value) {
    if (engine::Text* text = textOf(object, what)) text->text = value;
}

}  // namespace

void InGDPRPopup::start() {
    esta = this;
}

// Cleared only while it still points here: if another popup has started since, destroying this one
// must not take the newer one's pointer away.
void InGDPRPopup::onDestroy() {
    if (esta == this) esta = nullptr;
}

// Looks at the country alone; whether an answer is already stored plays no part.
bool InGDPRPopup::isEurope() {
    return consentRequired(InAnaliticaController::pais);
}

void InGDPRPopup::inicializarPopup() {
    InGDPRPopup* popup = esta;
    if (!popup) return;
    // Comes before the check of the stored answer, so that a user who has already answered also
    // finds the links when the panel is opened again later.
    popup->addPolicyLinks();

    engine::SettingsStore& settings = popup->runtime().settings();
    // The default 0 is neither of the two answers, so a missing key reads as not answered.
    const std::int32_t stored = settings.getInt(kAnswerKey, 0);
    Log::info("YOQUESE: Aceptado " + std::to_string(stored));
    // Only a real answer keeps the panel shut; a stored value that is none (a hand-edited file)
    // counts as not answered, as the networks read it.
    if (stored == kAccepted || stored == kRejected) return;
    if (consentToBeAsked(settings, InAnaliticaController::pais)) {
        Log::info("YOQUESE: EU");
        popup->mostrarPopupGDPR();
    }
    // The texts are set whether or not the panel opened: the menu may open it later.
    const auto language = engine::systemLanguage(popup->runtime().device().locale());
    // The language decides here, not the country used above: a Spanish system in another country
    // gets the Spanish texts, and an English one in Spain keeps the English ones. Upper-casing
    // makes the comparison hold for a code such as "es" too.
    if (ads::upperCase(InAnaliticaController::Get2LetterISOCodeFromSystemLanguage(
            static_cast<std::int32_t>(language))) == "ES") {
        Log::info("YOQUESE: ESPANA");
        popup->setSpanishTexts();
    }
}

// Pairs adapters and entries by index. An adapter object that is gone or carries no adapter is
// skipped without moving the others up: with three adapters and the second one faulty, entries 0
// and 2 are activated and entry 1 stays hidden.
void InGDPRPopup::addPolicyLinks() {
    ads::PubliController* controller = ads::PubliController::publiController;
    if (!controller) {
        Log::error("InGDPRPopup: no mediation controller; no policy links");
        return;
    }
    engine::GameObject* links = contenedorLinks.get();
    const std::vector<engine::ObjectRef>& adapters = controller->controladoresRedes;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        // A missing container counts as having no entries, so it ends the loop at the first
        // adapter. Stopping is enough in either case, because when index i is beyond the last
        // child, so is every later index.
        engine::GameObject* entry = links && i < links->childCount() ? links->child(i) : nullptr;
        if (!entry) {
            Log::error("InGDPRPopup: no policy-link entry for adapter " + std::to_string(i));
            return;
        }
        engine::GameObject* object = adapters[i].get();
        auto* adapter = object ? object->getComponent<ads::InControladorRedParent>() : nullptr;
        if (!adapter) {
            Log::error("InGDPRPopup: adapter object " + std::to_string(i) +
                       " carries no adapter; its entry stays as it is");
            continue;
        }
        entry->setActive(true);
        engine::GameObject* label = entry->childCount() > 0 ? entry->child(0) : nullptr;
        if (auto* text = label ? label->getComponent<engine::Text>() : nullptr)
            text->text = adapter->nombrePublico + " Ads Policy";
        else
            Log::error("InGDPRPopup: the policy-link entry " + std::to_string(i) + " has no text");
        // The action may run long after this loop, so it keeps a Ref to the adapter and looks the
        // popup up through `esta` at the click. With the popup gone nothing happens, and
        // clickPoliticas ignores an adapter that is gone.
        if (auto* button = entry->getComponent<engine::Button>())
            button->addClickAction([cr = engine::Ref<ads::InControladorRedParent>(adapter)] {
                if (InGDPRPopup* live = esta) live->clickPoliticas(cr.get());
            });
        else
            Log::error("InGDPRPopup: the policy-link entry " + std::to_string(i) +
                       " has no button");
    }
}

void InGDPRPopup::setSpanishTexts() {
    setText(texto_general.get(), "texto_general", kTextoGeneral);
    setText(pregunta.get(), "pregunta", kPregunta);
    setText(aceptar.get(), "aceptar", kAceptar);
    setText(rechazar.get(), "rechazar", kRechazar);
}

// Leaves the stored answer untouched, so a user who opens the panel again keeps the earlier choice
// until one of the buttons is clicked.
void InGDPRPopup::mostrarPopupGDPR() {
    if (gameObject().childCount() == 0) {
        Log::error("InGDPRPopup: the popup has no panel to show");
        return;
    }
    gameObject().child(0)->setActive(true);
}

void InGDPRPopup::clickPoliticas(ads::InControladorRedParent* cr) {
    if (!cr) return;  // its adapter is gone
    ads::InNuestraController* house = ads::InNuestraController::esta;
    if (!house) {
        Log::error("InGDPRPopup: no house-ad network to show " + cr->linkPoliticas);
        return;
    }
    // The address is read from the adapter at the click, not when the entry was prepared, so a
    // later change of `linkPoliticas` takes effect.
    house->mostrarURL(cr->linkPoliticas);
}

void InGDPRPopup::clickAceptar() {
    storeAnswer(kAccepted);
}

void InGDPRPopup::clickRechazar() {
    storeAnswer(kRejected);
}

// The answer is stored and flushed before the adapters hear of it, so a listener that reads the
// settings in consentChanged finds the new value. A repeated answer takes the same path: nothing
// compares it with the stored one.
void InGDPRPopup::storeAnswer(int answer) {
    engine::SettingsStore& settings = runtime().settings();
    settings.setInt(kAnswerKey, answer);
    settings.flush();
    if (gameObject().childCount() > 0) gameObject().child(0)->setActive(false);
    // There may be no registry yet, and then there is no one to tell. The dynamic_cast yields null
    // both for an empty slot and for an adapter that is not a ConsentListener, so one test skips
    // both.
    if (const auto& registry = ads::PubliController::manejadoresRedes)
        for (const engine::Ref<ads::InControladorRedParent>& slot : *registry)
            if (auto* listener = dynamic_cast<ConsentListener*>(slot.get()))
                listener->consentChanged();
}

}  // namespace privacy
