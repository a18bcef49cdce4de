/*
 * Checks how the desktop device picks its locale, opens addresses, and keeps clipboard text and
 * the sleep setting. The locale rules are tried first as a plain function over strings, then
 * through real devices with the process environment changed. Environment undoes those changes when
 * a test ends, so they do not reach the next one. What a device opens is read from the captured
 * log, so capture has to start before the call under test.
 */
#include "platform/desktop/desktop_device.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/log.hpp"
#include "game/flow/build_settings.hpp"
#include "tests/support/log_capture.hpp"

namespace desktop {
namespace {

TEST(DesktopLocale, CommandLineThenSdlThenProcessThenEnglish) {
    // Each row gives the three sources in order of precedence and the locale expected. An empty or
    // unusable source passes the choice on: "not a locale" is skipped for it_IT, "C" ends in
    // en_US, and "de_DE.UTF-8" loses its encoding.
    struct Case {
        const char *commandLine, *preferred, *process, *chosen;
    } cases[] = {
        {"fr_FR", "es_ES", "de_DE", "fr_FR"},
        {"", "es_ES", "de_DE", "es_ES"},
        {"", "", "de_DE.UTF-8", "de_DE"},  // SDL knows nothing without LANG / LANGUAGE
        {"", "", "C", "en_US"},
        {"not a locale", "", "it_IT", "it_IT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseLocale(c.commandLine, c.preferred, c.process), c.chosen) << c.commandLine;
}

// Sets environment variables for one test and puts them back after.
class Environment {
  public:
    // Passing null unsets the variable.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since getenv's pointer may not outlive it.
        // nullopt marks a variable that was unset, which is not the same as an empty one.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        // Newest first, because a name may be set twice. If LANGUAGE was "en", then unset, then
        // "es_ES", the undo goes back to unset and then to "en"; the other way round would leave
        // it unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DesktopDevice, FallsBackToTheProcessLocaleWhenSdlHasNone) {
    Environment env;
    // Clears what the machine running the test may have set, so that LC_ALL alone is left to
    // decide.
    env.set("LANG", nullptr);
    env.set("LANGUAGE", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LC_ALL", "pt_BR.UTF-8");
    // Shows that SDL offers nothing here, so the next line really tests the fallback.
    EXPECT_EQ(preferredLocale(), "");
    EXPECT_EQ(DesktopDevice({}).locale(), "pt_BR");
    env.set("LANGUAGE", "es_ES");
    EXPECT_EQ(DesktopDevice({}).locale(), "es_ES");
    EXPECT_EQ(DesktopDevice({"ca_ES", false}).locale(), "ca_ES");
}

TEST(DesktopDevice, AUnusableCommandLineLocaleIsLoggedAndIgnored) {
    testing_support::LogCapture::start();
    Environment env;
    env.set("LANGUAGE", "fr_FR");
    DesktopDevice device({"!!", false});
    EXPECT_EQ(device.locale(), "fr_FR");
    // Exactly one message, so a repeated warning fails as well.
    EXPECT_EQ(testing_support::LogCapture::count("is not a locale"), 1u);
}

TEST(DesktopDevice, DoesWhatTheGameAsksForEvenWithoutAWindow) {
    testing_support::LogCapture::start();
    DesktopDevice device({"es_ES", false});
    device.open("https://example.com/privacidad");
    EXPECT_TRUE(
        testing_support::LogCapture::contains("device: would open https://example.com/privacidad"));
    // No video subsystem here, so no system clipboard: the text is still kept.
    device.setText("código 42");
    EXPECT_EQ(device.text(), "código 42");
    device.setSleepTimeout(engine::Device::kNeverSleep);
    EXPECT_EQ(device.sleepTimeout(), engine::Device::kNeverSleep);
}

// A desktop has no store app: a store address opens the store's web page for the same app, the
// page the game's share link names; every other address is opened as it is.
TEST(DesktopDevice, OpensAStoreAddressAsTheStoresWebPage) {
    struct Case {
        const char *asked, *opened;
    } cases[] = {
        {"market://details?id=org.crestpicks.laberinto3d",
         "https://play.google.com/store/apps/details?id=org.crestpicks.laberinto3d"},
        {"MARKET://Details?id=Org.Example&hl=es",
         "https://play.google.com/store/apps/details?id=Org.Example&hl=es"},
        {"market://search?q=maze", "market://search?q=maze"},
        {"https://example.com/market://details?id=x", "https://example.com/market://details?id=x"},
        {"market://details", "market://details"},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopAddress(c.asked), c.opened) << c.asked;
    // The two constants are defined apart, and this keeps the device and the share link on the
    // same site.
    EXPECT_EQ(kStoreWebSite, game::build::kStoreWebHost);

    testing_support::LogCapture::start();
    DesktopDevice device({"es_ES", false});
    // Goes through open() with the game's own package id, to show that the device applies the
    // rewriting checked above.
    device.open(std::string("market://details?id=") + game::build::kStorePackageId);
    EXPECT_TRUE(testing_support::LogCapture::contains(
        "device: would open https://play.google.com/store/apps/details?id=" +
        std::string(game::build::kStorePackageId)));
}

}  // namespace
}  // namespace desktop
