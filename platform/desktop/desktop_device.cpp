#include "platform/desktop/desktop_device.hpp"

#include <SDL.h>

#include <cctype>

#include "engine/core/log.hpp"

namespace desktop {

std::string normalizeLocale(std::string_view s) {
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return {};
    std::string language, country;
    std::size_t i = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
        language += char(std::tolower(static_cast<unsigned char>(s[i++])));
    if (language.size() < 2 || language.size() > 3) return {};
    if (i == s.size()) return language;
    if (s[i] != '_' && s[i] != '-') return {};
    ++i;
    while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i])))
        country += char(std::toupper(static_cast<unsigned char>(s[i++])));
    if (i != s.size() || country.size() < 2 || country.size() > 3) return {};
    return language + "_" + country;
}

std::string chooseLocale(std::string_view commandLine, std::string_view preferred,
                         std::string_view process) {
    for (std::string_view candidate : {commandLine, preferred, process}) {
        std::string l = normalizeLocale(candidate);
        if (!l.empty()) return l;
    }
    return "en_US";
}

std::string preferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string out;
    if (locales[0].language) {
        out = locales[0].language;
        if (locales[0].country) out += std::string("_") + locales[0].country;
    }
    SDL_free(locales);
    return out;
}

DesktopDevice::DesktopDevice(const Options& options) : openUrls_(options.openUrls) {
    if (!options.locale.empty() && normalizeLocale(options.locale).empty())
        engine::Log::warning("device: \"" + options.locale +
                             "\" is not a locale (like es_ES); using the system's");
    setLocale(chooseLocale(options.locale, preferredLocale(), engine::localeFromEnvironment()));
}

void DesktopDevice::setSleepTimeout(int timeout) {
    if (timeout != sleepTimeout()) {
        if (timeout == kNeverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    Device::setSleepTimeout(timeout);
}

void DesktopDevice::setClipboard(const std::string& text) {
    Device::setClipboard(text);
    if (SDL_SetClipboardText(text.c_str()) != 0)
        engine::Log::warning(std::string("device: the clipboard is not available: ") +
                             SDL_GetError());
}

std::string DesktopDevice::clipboard() const {
    if (!SDL_HasClipboardText()) return Device::clipboard();
    char* text = SDL_GetClipboardText();
    if (!text) return Device::clipboard();
    std::string out = text;
    SDL_free(text);
    return out;
}

void DesktopDevice::openUrl(const std::string& url) {
    Device::openUrl(url);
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
