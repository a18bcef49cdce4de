/*
 * Builds two script commands, each a pair of functions: `check` judges the words of a step and
 * returns an empty string or what is missing, and `run` carries the step out. `run` indexes and
 * parses the words without testing them again, so it must only get words that `check` accepted.
 * Steps reach either the simulated SDKs or the game's own ad controllers, which may be absent in a
 * run.
 */
#include "app/ad_steps.hpp"

#include <charconv>
#include <cmath>

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/core/log.hpp"

namespace app {
namespace {

// The whole text must be consumed, so "12x" and an empty string fail. A minus sign passes.
bool wholeNumber(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// `from_chars` also reads "inf" and "nan", hence the test for a finite value.
bool seconds(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

}  // namespace

std::vector<headless::ScriptCommand> adSteps(sdk::SimulatedSdks& sdks) {
    headless::ScriptCommand ad;
    ad.name = "ad";
    ad.check = [](const std::vector<std::string>& a) -> std::string {
        int n = 0;
        if (a.size() == 1 && a[0] == "close") return "";
        if (a.size() == 2 && a[0] == "url") return "";
        if (a.size() == 2 && (a[0] == "banner" || a[0] == "interstitial" || a[0] == "rewarded") &&
            wholeNumber(a[1], n))
            return "";
        return "needs banner N, interstitial N, rewarded N, url ADDRESS or close";
    };
    ad.run = [&sdks](const std::vector<std::string>& a, engine::Runtime&) {
        if (a[0] == "close") {
            if (!sdks.screen().close(sdks.clock().now()))
                engine::Log::info("script: ad close: no full-screen ad on screen");
            return;
        }
        if (a[0] == "url") {
            // As the consent popup's and the main menu's links do.
            if (ads::InNuestraController* house = ads::InNuestraController::esta)
                house->mostrarURL(a[1]);
            else
                engine::Log::warning("script: ad url: no house-ad network in this run");
            return;
        }
        int n = 0;
        // The result needs no test here: `check` has already parsed the same word.
        wholeNumber(a[1], n);
        ads::PubliController* live = ads::PubliController::publiController;
        // Handled before the test of `live` because this call is static and needs no controller.
        if (a[0] == "interstitial") {
            ads::PubliController::cargarInter(n);  // logs when there is no live controller
        } else if (!live) {
            engine::Log::warning("script: ad " + a[0] + ": no mediation controller in this run");
        } else if (a[0] == "banner") {
            live->cargarBanner(n);
        } else {
            live->mostrarIncentivado(n);
        }
    };
    headless::ScriptCommand analytics;
    analytics.name = "analytics";
    analytics.check = [](const std::vector<std::string>& a) -> std::string {
        double s = 0;
        return a.size() == 2 && a[0] == "cover" && seconds(a[1], s) ? "" : "needs cover SECONDS";
    };
    analytics.run = [&sdks](const std::vector<std::string>& a, engine::Runtime&) {
        double s = 0;
        seconds(a[1], s);
        sdks.analytics().coverGame(s);
    };
    // Both `run` functions hold a reference to `sdks`, so it must outlive the returned commands.
    return {ad, analytics};
}

}  // namespace app
