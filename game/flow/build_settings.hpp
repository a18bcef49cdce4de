#pragma once
// The app's build settings in one place: what the maker's ad server knows this app by, and the
// ad networks' identifiers. Nothing here is secret: ad unit and game ids are public in every
// copy of an app. The ad server's address is not a build setting: the command line's
// --ad-server gives it (embedded by default).

namespace game::build {

inline constexpr int kAppId = 1;              // the app's id on the ad server
inline constexpr const char* kVersion = "1";  // the release the ad server knows
// The Unity Ads game id and test mode (the AdMob ids are the network's public test ids, the
// adapter's built-in values).
inline constexpr const char* kUnityGameId = "5712345";
inline constexpr bool kUnityTestMode = true;

}  // namespace game::build
