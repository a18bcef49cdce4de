#pragma once
// The app's build settings in one place: what the maker's ad server knows this app by, the ad
// networks' identifiers, the app's page on the store and its privacy page. Nothing here is secret:
// ad unit and game ids are public in every copy of an app. The ad server's address is not a build
// setting: the command line's
// --ad-server gives it (embedded by default).

namespace game::build {

inline constexpr int kAppId = 1;              // the app's id on the ad server
inline constexpr const char* kVersion = "1";  // the release the ad server knows
// The Unity Ads game id and test mode (the AdMob ids are the network's public test ids, the
// adapter's built-in values).
inline constexpr const char* kUnityGameId = "5712345";
inline constexpr bool kUnityTestMode = true;

// The app on the store: its package id (rate opens "market://details?id=" and it), and the
// store's web site, whose page for the app ("/store/apps/details?id=" and the id) is the link
// share copies. The desktop's URL opener sends market addresses to the same site.
inline constexpr const char* kStorePackageId = "org.crestpicks.laberinto3d";
inline constexpr const char* kStoreWebHost = "https://play.google.com";
// The privacy policy: a page of the maker's static host (the ad server), which says what the app
// collects and why. A run without an ad server has no page to show.
inline constexpr const char* kPrivacyPage = "privacy.html";

}  // namespace game::build
