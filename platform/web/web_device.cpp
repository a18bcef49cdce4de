/*
 * Passes the engine's device requests to small JavaScript functions run in the page, and keeps in
 * C++ what the game reads back at once: size, locale and last copied text. The locale is settled
 * once, in the constructor; the size keeps its defaults until the platform reports one. Clipboard,
 * tab and wake lock calls return nothing, so a browser's refusal never reaches the caller.
 */
#include "platform/web/web_device.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/core/log.hpp"

namespace web {
namespace {

// clang-format off
EM_JS(char*, browserLanguage, (), {
    var tag = (typeof navigator !== "undefined" && navigator.language) || "";
    var size = lengthBytesUTF8(tag) + 1;
    var buffer = _malloc(size);
    stringToUTF8(tag, buffer, size);
    return buffer;
});
// clang-format on

// clang-format off
EM_JS(void, holdScreenOn, (int on), {
    if (!on) {
        if (Module.mazeWakeLock) Module.mazeWakeLock.release().catch(function(){});
        // Cleared at once, without waiting for the release, so that a later request passes the
        // check below.
        Module.mazeWakeLock = null;
        return;
    }
    if (!navigator.wakeLock || Module.mazeWakeLock) return;
    navigator.wakeLock.request("screen")
        .then(function(lock) { Module.mazeWakeLock = lock; })
        .catch(function(){});  // refused (a hidden page, no user gesture yet): the screen may sleep
});
// clang-format on

// clang-format off
EM_JS(void, copyText, (const char* text), {
    if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(UTF8ToString(text)).catch(function(){});
});
// clang-format on

// clang-format off
EM_JS(void, openTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
// clang-format on

bool isLetters(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

}  // namespace

std::string localeFromLanguageTag(std::string_view tag) {
    // With no separator, find_first_of gives npos and the whole tag is the language.
    std::string_view language = tag.substr(0, tag.find_first_of("-_"));
    if (language.size() < 2 || language.size() > 3 || !isLetters(language)) return "en";
    std::string locale;
    // Setting bit 0x20 lowercases ASCII letters only, hence the isLetters check first.
    for (char c : language) locale += char(c | 0x20);
    if (language.size() < tag.size()) {
        // A shorter language means a separator follows it, so the +1 stays in range.
        std::string_view region = tag.substr(language.size() + 1);
        region = region.substr(0, region.find_first_of("-_"));
        // Other subtags are dropped: "zh-Hant-TW" gives "zh", "es-419" gives "es".
        if (region.size() == 2 && isLetters(region)) {
            locale += '_';
            for (char c : region) locale += char(c & ~0x20);
        }
    }
    return locale;
}

std::string pageAddress(std::string_view url) {
    constexpr std::string_view market = "market://details?";
    if (url.substr(0, market.size()) == market)
        return "https://play.google.com/store/apps/details?" +
               std::string(url.substr(market.size()));
    return std::string(url);
}

WebDevice::WebDevice(std::string locale) {
    if (locale.empty()) {
        char* tag = browserLanguage();
        locale = localeFromLanguageTag(tag);
        // The script allocated the tag with _malloc; the locale is already a separate string.
        std::free(tag);
    }
    locale_ = std::move(locale);
}

void WebDevice::setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void WebDevice::setSleepTimeout(int timeout) {
    holdScreenOn(timeout == kNeverSleep);
}

void WebDevice::setText(const std::string& text) {
    clipboard_ = text;
    // The browser may refuse this copy; text() still returns the one kept above.
    copyText(text.c_str());
}

void WebDevice::open(const std::string& url) {
    std::string address = pageAddress(url);
    engine::Log::info("web: opening " + address);
    openTab(address.c_str());
}

}  // namespace web
