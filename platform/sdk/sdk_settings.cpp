/*
 * Looks up a network's fill rate and parses the fill rates given as text.
 */
#include "platform/sdk/sdk_settings.hpp"

#include <charconv>
#include <cmath>

namespace sdk {

double SdkSettings::fillRate(std::string_view network) const {
    // A network other than these two fills every request.
    return network == "admob" ? admobFill : network == "unity" ? unityFill : 1.0;
}

// Items are applied as they are read: "admob=0.5,unity=2" fails with admobFill already set to 0.5.
// Empty text succeeds and changes nothing.
engine::Result<bool> parseFill(std::string_view text, SdkSettings& settings) {
    using R = engine::Result<bool>;
    while (!text.empty()) {
        std::string_view item = text.substr(0, text.find(','));
        text = item.size() < text.size() ? text.substr(item.size() + 1) : std::string_view{};
        auto eq = item.find('=');
        if (eq == std::string_view::npos)
            return R::failure("\"" + std::string(item) + "\" is not NET=RATE");
        std::string_view network = item.substr(0, eq), rate = item.substr(eq + 1);
        if (network != "admob" && network != "unity")
            return R::failure("unknown network \"" + std::string(network) + "\" (admob or unity)");
        double value = 0;
        auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), value);
        // The end check turns down "0.5x"; isfinite() is needed for "nan", which from_chars
        // accepts and which passes both range comparisons.
        if (ec != std::errc() || end != rate.data() + rate.size() || !std::isfinite(value) ||
            value < 0 || value > 1)
            return R::failure("fill rate \"" + std::string(rate) +
                              "\" is not a number from 0 to 1");
        (network == "admob" ? settings.admobFill : settings.unityFill) = value;
    }
    return R::success(true);
}

}  // namespace sdk
