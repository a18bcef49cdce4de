/*
 * Serves the engine's screen, locale, clipboard and link requests through SDL. The locale is
 * settled once, in the constructor, from the command line, SDL and the environment in that order,
 * while the screen size is whatever setScreenSize was last told. Clipboard text is also kept in
 * the object for when SDL cannot supply it, and addresses pass through desktopAddress before they
 * are opened or just logged.
 */
#include "platform/desktop/desktop_device.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/input/locale.hpp"

namespace desktop {

// A candidate that normalizeLocale turns into an empty string is passed over, so a malformed
// command-line value falls through to the next source.
std::string chooseLocale(std::string_view commandLine, std::string_view preferred,
                         std::string_view process) {
    for (std::string_view candidate : {commandLine, preferred, process}) {
        std::string l = engine::normalizeLocale(candidate);
        if (!l.empty()) return l;
    }
    return "en_US";
}

std::string desktopAddress(std::string_view url) {
    constexpr std::string_view kMarketDetails = "market://details?";
    // Folds ASCII letters only, so the result does not depend on the process's locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The scheme and the host are read without regard to letter case, the query as it is.
    bool market = url.size() >= kMarketDetails.size() &&
                  std::equal(kMarketDetails.begin(), kMarketDetails.end(), url.begin(),
                             [&](char a, char b) { return a == lower(b); });
    // The length is compared before std::equal runs, which would otherwise read past the end of a
    // shorter address.
    if (!market) return std::string(url);
    return std::string(kStoreWebSite) + "/store/apps/details?" +
           std::string(url.substr(kMarketDetails.size()));
}

std::string preferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string out;
    if (locales[0].language) {
        out = locales[0].language;
        if (locales[0].country) out += std::string("_") + locales[0].country;
    }
    // The list belongs to the caller and is freed in one call; its strings were copied into `out`
    // before this.
    SDL_free(locales);
    return out;
}

DesktopDevice::DesktopDevice(const Options& options) : openUrls_(options.openUrls) {
    if (!options.locale.empty() && engine::normalizeLocale(options.locale).empty())
        engine::Log::warning("device: \"" + options.locale +
                             "\" is not a locale (like es_ES); using the system's");
    locale_ = chooseLocale(options.locale, preferredLocale(), engine::localeFromEnvironment());
}

void DesktopDevice::setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void DesktopDevice::setSleepTimeout(int timeout) {
    // The screen saver is touched only when the value changes, so repeated calls with the same
    // timeout cost nothing.
    if (timeout != sleepTimeout_) {
        if (timeout == kNeverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    sleepTimeout_ = timeout;
}

void DesktopDevice::setText(const std::string& text) {
    // Kept before SDL is tried, so text() can still return it when the system clipboard refuses.
    clipboard_ = text;
    if (SDL_SetClipboardText(text.c_str()) != 0)
        engine::Log::warning(std::string("device: the clipboard is not available: ") +
                             SDL_GetError());
}

std::string DesktopDevice::text() const {
    // An empty system clipboard also lands here and gives back the last text set through this
    // object.
    if (!SDL_HasClipboardText()) return clipboard_;
    char* text = SDL_GetClipboardText();
    if (!text) return clipboard_;
    std::string out = text;
    SDL_free(text);
    return out;
}

void DesktopDevice::open(const std::string& asked) {
    const std::string url = desktopAddress(asked);
    if (url != asked) engine::Log::info("device: " + asked + " is the store page " + url);
    if (!openUrls_) {
        engine::Log::info("device: would open " + url);
        return;
    }
    // SDL reports success whenever it could start the opener, even if nothing opens the
    // address; the line is how one finds out what was asked for.
    if (SDL_OpenURL(url.c_str()) != 0)
        engine::Log::warning("device: cannot open " + url + ": " + SDL_GetError());
    else
        engine::Log::info("device: opened " + url);
}

}  // namespace desktop
