#pragma once
// The page's files that must outlive it: the data folder (progress, the player's preferences,
// copied pages, the device id) lives in the browser's IndexedDB under kDataFolder. The page's
// script loads it before the game starts (page/pre.js); from then on the game reads and writes
// it as the files of any data folder, and every change that reaches a file (a save renames the
// new settings file over the old one) is written back to IndexedDB in the frame it is made, so
// a tab closed after a win loses nothing.

#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace web {

inline constexpr std::string_view kDataFolder = "/data";

class PageStorage {
  public:
    // Once a frame: writes the data folder back to IndexedDB if a file in it changed since
    // the last write (one write at a time; a change made during one is written after it).
    void frameEnded();
    // Writes it back now (the page is being hidden or left).
    void flushNow();

    // This app's device id in this browser: 32 hex digits, made on the first run and kept in
    // the data folder from then on (the id a phone's app would get, per app and per device).
    static engine::Result<std::string> deviceId(std::string_view appUuid);
};

}  // namespace web
