#pragma once
// The engine's device services in a browser page: the canvas's size in CSS pixels as the screen
// (the platform reports it), the browser's language (navigator.language, "de-DE" as "de_DE")
// as the device locale unless one was given, the browser's clipboard and new tabs for
// addresses, and the never-sleep setting as a screen wake lock where the browser has one.
//
// Reading the system clipboard needs the user's permission and an answer that comes later, so
// the text the game last copied is what it reads back, as on a phone that keeps its own.

#include <string>
#include <string_view>

#include "engine/input/device.hpp"

namespace web {

class WebDevice : public engine::Device, public engine::Clipboard, public engine::UrlOpener {
  public:
    // `locale` from the page's address; empty: the browser's.
    explicit WebDevice(std::string locale);

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    // A browser page may be on a phone, but it is read with a keyboard more often than not.
    bool hasKeyboard() const override { return true; }
    void setScreenSize(int width, int height);

    void setSleepTimeout(int timeout) override;
    std::string locale() const override { return locale_; }

    void setText(const std::string& text) override;
    std::string text() const override { return clipboard_; }

    void open(const std::string& url) override;

  private:
    int width_ = 540;
    int height_ = 960;
    std::string locale_;
    std::string clipboard_;
};

// A browser language tag as a locale: "de-DE" -> "de_DE", "pt-br" -> "pt_BR", "es" -> "es";
// "" (or something that is no language tag) -> "en".
std::string localeFromLanguageTag(std::string_view tag);
// What a page opens for `url`: a store app's address "market://details?QUERY" as the store's
// web page, any other address as it is.
std::string pageAddress(std::string_view url);

}  // namespace web
