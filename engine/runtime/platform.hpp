#pragma once
// The platform services a runtime runs on, each an engine interface that a backend implements:
// platform/headless keeps them in memory, platform/desktop speaks to SDL, a phone port to the
// phone. The program (or a test) puts them together and hands them to its Runtime, which keeps
// them for its whole life and owns none of them: each must outlive the runtime.

namespace engine {

class AdCover;
class AdmobSdk;
class AnalyticsSdk;
class AudioMixer;
class Clipboard;
class Device;
class DeviceBridge;
class UnityAdsSdk;
class UrlOpener;
class WallClock;
class WebViewHost;

struct Platform {
    Device* device = nullptr;  // screen, sleep timeout, locale
    AudioMixer* mixer = nullptr;
    Clipboard* clipboard = nullptr;
    UrlOpener* urlOpener = nullptr;
    DeviceBridge* deviceBridge = nullptr;  // country, language and device id
    AdmobSdk* admob = nullptr;
    UnityAdsSdk* unityAds = nullptr;
    AnalyticsSdk* analytics = nullptr;
    WebViewHost* webViews = nullptr;  // embedded web pages
    WallClock* wallClock = nullptr;   // the time of day
    AdCover* adCover = nullptr;       // optional: an SDK's full-screen ad is up
};

}  // namespace engine
