// The analytics bootstrap: the SDK started with an activation, the device identity collected
// once through the device bridge (and where a bridge step fails), the language code table, and
// the game's time standing still under the SDK's screens.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "engine/core/game_object.hpp"
#include "engine/input/locale.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "privacy/consent.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "tests/networks/network_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace networks_test {
namespace {

using privacy::InAnaliticaController;

TEST(AnalyticsBootstrap, StartsTheSdkReportsAnActivationAndCollectsTheIdentityOnce) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2}, .locale = "pt_BR"});
    EXPECT_TRUE(InAnaliticaController::inicializada);
    EXPECT_EQ(InAnaliticaController::pais, "BR");
    EXPECT_EQ(InAnaliticaController::id_telefono.size(), 16u);
    EXPECT_EQ(logged("analytics sdk: app activation"), 0u);
    run.seconds(0.5);
    EXPECT_EQ(logged("analytics sdk: app activation"), 1u);

    // A second component later in the run collects nothing again.
    InAnaliticaController::pais = "marked";
    run.rt().world().createObject("again")->addComponent<InAnaliticaController>();
    run.frames(2);
    EXPECT_EQ(InAnaliticaController::pais, "marked");
}

TEST(AnalyticsBootstrap, ALocaleWithoutACountryGivesAnEmptyCountry) {
    NetworkRun run({.locale = "fr"});
    EXPECT_EQ(InAnaliticaController::pais, "");
    EXPECT_TRUE(privacy::consentRequired(InAnaliticaController::pais));
}

TEST(DeviceId, SixteenHexDigitsOfThisAppStableAndNeverTheMachinesOwn) {
    headless::MemoryDevice device;
    sdk::LocaleDeviceBridge bridge(device), again(device);
    engine::Result<std::string> id = bridge.getAndroidId();
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(id.value().size(), 16u);
    for (char c : id.value()) EXPECT_TRUE(std::isxdigit(c) && !std::isupper(c)) << id.value();
    EXPECT_EQ(again.getAndroidId().value(), id.value());  // the same on every run

    // Another app's UUID gives another id; neither is the machine id itself.
    engine::Result<std::string> other =
        sdk::systemdAppSpecificId("00112233445566778899aabbccddeeff");
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other.value().substr(0, 16), id.value());
    std::string machine;
    std::ifstream("/etc/machine-id") >> machine;
    if (!machine.empty()) {
        EXPECT_EQ(machine.find(id.value()), std::string::npos);
    }
}

// Without a device id the country is read all the same: it decides whether consent is asked.
TEST(DeviceId, AnUnreadableIdLeavesItEmptyAndTheCountryIsReadAllTheSame) {
    NetworkRun run;
    InAnaliticaController::inicializada = false;
    InAnaliticaController::pais = "00";
    InAnaliticaController::id_telefono = "";
    headless::HeadlessPlatform platform({.locale = "de_DE"});
    sdk::LocaleDeviceBridge unreadable(platform.device(), [](std::string_view) {
        return engine::Result<std::string>::failure("no machine id: Permission denied");
    });
    // The component reads the runtime's bridge: make one with the failing bridge.
    engine::Platform services = platform.services();
    services.deviceBridge = &unreadable;
    engine::Runtime rt(services, {});
    auto* analitica = rt.world().createObject("a")->addComponent<InAnaliticaController>();
    analitica->AppID = 9;
    analitica->inicializarDatos();
    EXPECT_EQ(InAnaliticaController::IDApp, 9);
    EXPECT_EQ(InAnaliticaController::id_telefono, "");
    EXPECT_EQ(InAnaliticaController::pais, "DE");
    EXPECT_TRUE(privacy::consentRequired(InAnaliticaController::pais));
    // A later component tries again for the id.
    EXPECT_FALSE(InAnaliticaController::inicializada);
    EXPECT_EQ(logged("no machine id: Permission denied"), 1u);
}

TEST(LanguageCode, TheEnginesNumberingGivesTheTablesCodes) {
    struct Case {
        const char* locale;
        engine::SystemLanguage language;
        const char* code;
    } cases[] = {
        {"es_ES", engine::SystemLanguage::Spanish, "ES"},
        {"he_IL", engine::SystemLanguage::Hebrew, "IW"},
        {"id_ID", engine::SystemLanguage::Indonesian, "IN"},
        {"uk_UA", engine::SystemLanguage::Ukrainian, "UK"},
        {"be_BY", engine::SystemLanguage::Belarusian, "BY"},
        {"af_ZA", engine::SystemLanguage::Afrikaans, "AF"},
        {"vi_VN", engine::SystemLanguage::Vietnamese, "VI"},
        {"zh_CN", engine::SystemLanguage::ChineseSimplified, "EN"},
        {"zh_TW", engine::SystemLanguage::ChineseTraditional, "EN"},
        {"gl_ES", engine::SystemLanguage::Unknown, "EN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::systemLanguage(c.locale), c.language) << c.locale;
        EXPECT_EQ(InAnaliticaController::Get2LetterISOCodeFromSystemLanguage(
                      static_cast<std::int32_t>(c.language)),
                  c.code)
            << c.locale;
    }
    EXPECT_EQ(static_cast<int>(engine::SystemLanguage::Spanish), 34);
    EXPECT_EQ(InAnaliticaController::Get2LetterISOCodeFromSystemLanguage(-1), "EN");
}

// Waits in game time, counting the seconds it has waited.
struct Waiter : engine::Component {
    int wokeUp = 0;
    void start() override { startRoutine(loop()); }
    engine::Routine loop() {
        for (;;) {
            co_await engine::waitSeconds(1);
            ++wokeUp;
        }
    }
};

TEST(AnalyticsScreens, TheGameStandsStillWhileTheyCoverIt) {
    NetworkRun run({.sdk = {.latencySeconds = 0.1}});
    run.seconds(0.5);  // initialised
    auto* waiter = run.rt().world().createObject("w")->addComponent<Waiter>();
    run.seconds(2.05);
    EXPECT_EQ(waiter->wokeUp, 2);
    run.platform().sdks().analytics().coverGame(3);
    run.seconds(2.9);
    EXPECT_EQ(run.rt().time().timeScale, 0);
    EXPECT_EQ(waiter->wokeUp, 2);
    run.seconds(1.2);  // uncovered after 3 s; game time runs again for the last 0.2 s
    EXPECT_EQ(run.rt().time().timeScale, 1);
    EXPECT_EQ(waiter->wokeUp, 3);
}

}  // namespace
}  // namespace networks_test
