#pragma once
// A run of the engine with the mediation controller in its first scene, the adapter objects it
// lists and empty scenes to load by name, so a test can drive scene loads, adapter reports and
// the configuration step and read the log lines they leave.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/mediation/in_controlador_red_parent.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/sdk/device_bridge.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/manual_wall_clock.hpp"

namespace mediation_test {

// The log line prefixes the configuration step ends with: the document applied, or the failure.
inline constexpr const char* kApplied = "PubliController: the app configuration is applied: ";
inline constexpr const char* kFailed = "PubliController: the app configuration step failed";

// Calls `step` (sleeping a little between calls) until `done` holds or `limit` passes: for work
// that finishes on another thread.
bool runUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

// What an adapter does when asked to show something: show it, hand the request on to the next
// network, or fail.
enum class Act { Fill, HandOn, Fail };

class TestAdapter : public ads::InControladorRedParent {
  public:
    void awake() override;
    void inicializar(ads::PubliController* iac) override;
    void mostrarBanner(int indice) override;
    void ocultarBanner() override;
    void mostrarInterstitial(int indice) override;
    void cargarIncentivado() override;
    bool isIncentivadoListo(int indice) override { return incentivado == Act::Fill; }
    void mostrarIncentivado(int indice) override;

    Act banner = Act::Fill, inter = Act::Fill, incentivado = Act::Fill;
    bool failInicializar = false, failOcultar = false, failCargar = false;
    ads::PubliController* iac = nullptr;
    // Shared by every adapter of a run: "<red> <operation>[ <index>]" per call, in call order.
    std::vector<std::string>* journal = nullptr;

  private:
    void note(const std::string& what);
};

struct RunSetup {
    RunSetup(std::function<void(ads::PubliController&)> settings = nullptr,
             std::vector<std::string> adapters = {},
             std::optional<std::string> adServerUrl = std::nullopt,
             engine::DeviceBridge* bridge = nullptr)
        : settings(std::move(settings)),
          adapters(std::move(adapters)),
          adServerUrl(std::move(adServerUrl)),
          bridge(bridge) {}

    // Applied to the controller in the first scene, before it wakes.
    std::function<void(ads::PubliController&)> settings;
    // One adapter object per key, in registry order; "" makes an object without an adapter.
    std::vector<std::string> adapters;
    // Where the configuration step asks (through the run's real HTTP client); none: ads off.
    std::optional<std::string> adServerUrl;
    // The device bridge of the run; none: the headless platform's. The run's wall clock reads
    // MediationRun::now.
    engine::DeviceBridge* bridge;
};

class MediationRun {
  public:
    // Starts the first scene "Init" and runs one frame, so the controller has started. The log
    // is cleared first.
    explicit MediationRun(RunSetup setup = {});
    ~MediationRun();
    MediationRun(const MediationRun&) = delete;
    MediationRun& operator=(const MediationRun&) = delete;

    engine::Runtime& rt() { return *runtime_; }
    headless::MemoryDevice& device() { return platform_.device(); }
    ads::PubliController& controller() { return *controller_; }
    TestAdapter* adapter(std::size_t index) { return adapters_.at(index); }
    std::vector<std::string>& journal() { return journal_; }

    void step(int frames = 1);
    // Loads the (empty) scene of that name and runs the frame that replaces the scene.
    void load(const std::string& scene);
    // runUntil with a frame as the step.
    bool stepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The seconds since 1970 the run's wall clock reads.
    std::int64_t now = 1'700'000'000;

  private:
    headless::HeadlessPlatform platform_;
    testing_support::ManualWallClock clock_{now};
    std::unique_ptr<engine::Runtime> runtime_;
    ads::PubliController* controller_ = nullptr;
    std::vector<TestAdapter*> adapters_;
    std::vector<std::string> journal_;
};

// Every log line since the last clear, oldest first.
std::vector<std::string> logLines();
// The lines since the last clear, then clears: what one action logged.
std::vector<std::string> takeLog();

// A waterfall as "Admob-Nuestra", "<none>" for no list, "<null>" for an entry read from null.
std::string joined(const std::optional<ads::StringList>& list);

}  // namespace mediation_test
