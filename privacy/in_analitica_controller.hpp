#pragma once
// The analytics bootstrap of the first scene. When it wakes it starts the analytics SDK and
// reports an app activation; when it starts it collects, once per run, the identity the house
// ads and the consent popup read: the app id and version set on it, the device id and the
// country of the device locale. While the SDK's own screens cover the game, the game's time
// stands still.
//
// The SDK calls back on a thread of its own; its callbacks reach this component on the main
// thread, and never once it is gone. The component that starts the SDK survives scene loads, so
// they keep reaching it.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/main_thread_gate.hpp"

namespace privacy {

class InAnaliticaController : public engine::Component {
  public:
    // Settings of the component.
    std::int32_t AppID = 0;
    std::string VersionCode = "1";

    // Class-wide, collected once per run by inicializarDatos.
    static std::int32_t IDApp;
    static std::string Version;
    static std::string pais;
    static std::string id_telefono;
    static bool inicializada;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // The SDK's callbacks.
    void InitCallback();
    void OnHideGame(bool isGameShown);

    // Collects the device data through the device bridge. The country is read even when the
    // device id cannot be; a failed country step ends it there.
    void inicializarDatos();
    // The two-letter code of the engine's system language ("ES" for Spanish); "EN" beyond the
    // table.
    static std::string Get2LetterISOCodeFromSystemLanguage(std::int32_t systemLanguage);
    // The same for the device this component runs on.
    std::string Get2LetterISOCodeFromSystemLanguage() const;

  private:
    std::shared_ptr<engine::MainThreadGate> gate_;
};

}  // namespace privacy
