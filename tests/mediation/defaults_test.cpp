// The built-in tables, placement indices, waterfall splitting, and the device country and
// language as the controller reads them.

#include <gtest/gtest.h>

#include <stdexcept>

#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/sdk/device_bridge.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {
namespace {

using ads::InUbicacion;
using ads::PubliController;

// With no settings given, the waterfalls, the placement records and the cascade positions must
// line up: one entry per kind in each, with the positions at 0.
TEST(BuiltInTables, OneSlotOfEachKindFromTheDefaultSettings) {
    MediationRun run;
    const PubliController& c = run.controller();
    for (const auto* table :
         {&c.ordenBanners, &c.ordenInters, &c.ordenIncentivados, &c.ordenNativos})
        EXPECT_EQ(table->size(), 1u);
    // These sizes are asserted, not just expected, because the checks below read element 0.
    for (const auto* table :
         {&PubliController::ubicacionesBanners, &PubliController::ubicacionesInters,
          &PubliController::ubicacionesIncentivados, &PubliController::ubicacionesNativos})
        ASSERT_EQ(table->size(), 1u);
    for (const auto* positions :
         {&PubliController::indicesCascadaBanner, &PubliController::indicesCascadaInter,
          &PubliController::indicesCascadaIncentivados, &PubliController::indicesCascadanativos})
        EXPECT_EQ(*positions, std::vector<std::int32_t>{0});

    // The default entry "Admob-Nuestra" is split at the hyphen into the two networks of the
    // record.
    EXPECT_EQ(PubliController::ubicacionesBanners[0],
              InUbicacion("PorDefecto-Banner-728x90px-1", "Banner", 728, 90,
                          ads::StringList{"Admob", "Nuestra"}, "Banner", false));
    EXPECT_EQ(joined(c.ordenBanners[0]), "Admob-Nuestra");
    EXPECT_EQ(PubliController::ubicacionesInters[0].id, "PorDefecto-Interstitial-720x1080px-1");
    EXPECT_EQ(PubliController::ubicacionesIncentivados[0].descripcion, "Incentivados");
    EXPECT_EQ(PubliController::ubicacionesNativos[0].id, "PorDefecto-Nativo-720x720px-1");
    EXPECT_EQ(PubliController::ubicacionesNativos[0].heigth, 720);
    EXPECT_EQ(c.tiempoEntreInterstitials, 60);
    EXPECT_EQ(c.escenasConBanners, "Main,Scene2");
    EXPECT_EQ(c.escenasSinInters, "Splash,Juego");
}

TEST(BuiltInTables, EveryEntryOfADefaultListIsAPlacement) {
    // The empty entry and the one with a double hyphen are there to show that no entry is skipped
    // or merged.
    MediationRun run({[](PubliController& p) { p.ordenPorDefectoInters = {"Unity", "", "A--B"}; }});
    EXPECT_EQ(PubliController::ubicacionesInters.size(), 3u);
    EXPECT_EQ(PubliController::ubicacionesInters[2].id, "PorDefecto-Interstitial-720x1080px-3");
    // The id ends in 3, counted from one, so the index counted from zero is 2.
    EXPECT_EQ(PubliController::ubicacionesInters[2].getIndiceUbicacion(), 2);
    EXPECT_EQ(joined(run.controller().ordenInters[1]), "");  // one empty key
    EXPECT_EQ(run.controller().ordenInters[1]->size(), 1u);
    EXPECT_EQ(joined(run.controller().ordenInters[2]), "A--B");
    // Splitting "A--B" at each hyphen gives "A", an empty key and "B".
    EXPECT_EQ(run.controller().ordenInters[2]->size(), 3u);
}

// The index is the part after the last hyphen, read as a 32-bit number, minus one. In "App--2"
// that part is "2", so the index is 1 and the minus sign is never seen. Text that can't be read
// gives -1, as does 0, since 0 - 1 is -1. The largest value, 2147483647, gives 2147483646; one
// more no longer fits and gives -1.
TEST(PlacementIndex, IsTheLastNumberOfTheIdCountedFromOne) {
    const std::pair<std::optional<std::string>, std::int32_t> cases[] = {
        {"PorDefecto-Banner-728x90px-1", 0},
        {"App-Interstitial-3", 2},
        {"App- 3 ", 2},
        {"App-+3", 2},
        {"7", 6},
        {"App--2", 1},
        {"App-0", -1},
        {"App-3a", -1},
        {"App-", -1},
        {"App-3.0", -1},
        {"", -1},
        {std::nullopt, -1},
        {"App-2147483647", 2147483646},
        {"App-2147483648", -1},
        {"App--2147483648", -1},
    };
    for (const auto& [id, index] : cases)
        EXPECT_EQ(InUbicacion(id, "banner", 0, 0, std::nullopt, "", false).getIndiceUbicacion(),
                  index)
            << id.value_or("<none>");
}

TEST(TextRules, CountCharactersNotBytes) {
    using namespace ads;
    // Two Cyrillic letters take four bytes in UTF-8, so cutting after two bytes would leave just
    // one of them.
    EXPECT_EQ(firstCharacters("русский", 2), "ру");
    EXPECT_EQ(firstCharacters("日本語", 2), "日本");
    EXPECT_EQ(firstCharacters("a", 2), "a");
    EXPECT_EQ(characterCount("ñ"), 1u);
    EXPECT_EQ(characterCount("\xff\xfe"), 2u);  // stray bytes count one each
    // Each guillemet is two bytes long but is removed as one character.
    EXPECT_EQ(withoutOuterCharacters("«{}»"), "{}");
    EXPECT_EQ(withoutOuterCharacters("[x]"), "x");
    // One character can't be both the first and the last, so there is no result, as opposed to an
    // empty one.
    EXPECT_EQ(withoutOuterCharacters("é"), std::nullopt);
    EXPECT_EQ(lowerCase("ΕΛΛΗΝΙΚΆ ÑANDÚ ЖУК Admob"), "ελληνικά ñandú жук admob");
    EXPECT_EQ(upperCase("es"), "ES");
    // Replaced in a single pass: taking out the middle "px" joins a new "px", which is not
    // searched again.
    EXPECT_EQ(replaceAll("ppxx", "px", ""), "px");
    // Empty text gives one empty part, not zero parts. This is why an empty default entry still
    // makes a waterfall with one key.
    EXPECT_EQ(split("", ','), std::vector<std::string>{""});
}

// ----- Device country and language -----

struct FakeBridge : engine::DeviceBridge {
    // Returned at the time of each call, so a test can change them while a run is using the
    // bridge.
    std::string country, language;
    // Makes only the country and display language calls fail; the other two still succeed.
    bool fail = false;
    engine::Result<std::string> getCountry() override {
        if (fail) return engine::Result<std::string>::failure("no current activity");
        return engine::Result<std::string>::success(country);
    }
    engine::Result<std::string> getDisplayLanguage() override {
        if (fail) return engine::Result<std::string>::failure("no locale field");
        return engine::Result<std::string>::success(language);
    }
    engine::Result<std::string> getAndroidId() override {
        return engine::Result<std::string>::success("0123456789abcdef");
    }
    engine::Result<std::string> getDefaultLocaleCountry() override {
        return engine::Result<std::string>::success(country);
    }
};

// The language is the first two characters of its name in that language, not the locale's code.
// Dutch gives "ne" from Nederlands where the code is nl, and Portuguese gives "po" where it is pt.
// A locale without a country gives "00".
TEST(DeviceLocale, ThisPlatformsBridgeGivesWhatAPhoneInThatLocaleWould) {
    struct Case {
        const char* locale;
        const char* pais;
        const char* idioma;
    };
    const Case cases[] = {
        {"es_ES", "ES", "es"},   {"en_US", "US", "en"}, {"de_AT", "AT", "de"},
        {"fr", "00", "fr"},      {"nl_BE", "BE", "ne"}, {"pt_BR", "BR", "po"},
        {"ru_RU", "RU", "ру"},   {"el_GR", "GR", "ελ"}, {"ja_JP", "JP", "日本"},
        {"zh_CN", "CN", "中文"}, {"xx_YY", "YY", "xx"},
    };
    MediationRun run;
    for (const Case& c : cases) {
        // One run serves all the locales, because both getters ask the bridge again at each call.
        run.device().setLocale(c.locale);
        EXPECT_EQ(run.controller().getPaisAndroid(), c.pais) << c.locale;
        EXPECT_EQ(run.controller().getIdiomaAndroid(), c.idioma) << c.locale;
    }
    EXPECT_EQ(sdk::displayLanguageName("ca"), "català");
    EXPECT_EQ(sdk::displayLanguageName(""), "");
}

TEST(DeviceLocale, TheTwoCharacterRuleAndCaseApplyToWhateverTheBridgeSays) {
    // Declared before the run, which is given a pointer to it, so it is destroyed after the run.
    FakeBridge bridge;
    MediationRun run({nullptr, {}, std::nullopt, &bridge});
    // Longer text is cut to two characters and put in upper case; anything shorter than two
    // becomes "00".
    const std::pair<std::string, std::string> countries[] = {
        {"es", "ES"}, {"ESP", "ES"}, {"", "00"}, {"E", "00"}};
    for (const auto& [given, stored] : countries) {
        bridge.country = given;
        EXPECT_EQ(run.controller().getPaisAndroid(), stored) << given;
    }
    // Languages follow the same rule but in lower case, so "Español" gives "es".
    const std::pair<std::string, std::string> languages[] = {
        {"Español", "es"}, {"x", "00"}, {"", "00"}, {"Ελληνικά", "ελ"}, {"Русский", "ру"}};
    for (const auto& [given, stored] : languages) {
        bridge.language = given;
        EXPECT_EQ(run.controller().getIdiomaAndroid(), stored) << given;
    }
}

TEST(DeviceLocale, ABridgeFailureIsLoggedAndReadsAsUnknown) {
    FakeBridge bridge;
    // Set before the run is made, because the controller reads both values while starting up.
    bridge.fail = true;
    MediationRun run({nullptr, {}, std::nullopt, &bridge});
    // Read from the stored values without calling the getters, so this covers the start-up path.
    EXPECT_EQ(PubliController::pais, "00");
    EXPECT_EQ(PubliController::idioma, "00");
    EXPECT_TRUE(testing_support::LogCapture::contains("aaa: 1654781 no current activity"));
    EXPECT_TRUE(testing_support::LogCapture::contains("aaa: 1654782 no locale field"));
    EXPECT_TRUE(testing_support::LogCapture::contains("aaa: 00 - 00"));
}

}  // namespace
}  // namespace mediation_test
