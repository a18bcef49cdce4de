#pragma once
// The consent popup's screen, built in code: a canvas over the game's screens and dialogs (and
// under the web pages its policy links open), whose first child is the panel: a dark backdrop
// that takes every touch and the back key (only an answer closes the panel), and a window with
// the explanatory text, the policy-link entries, the question, and accept and reject. The texts
// it starts with are the designed ones, in English; the popup sets the Spanish ones itself.
//
// The link entries start inactive, each a button whose first child is its label; the popup
// activates and labels one per adapter.

#include <cstddef>

namespace engine {
class World;
}

namespace privacy {

class InGDPRPopup;

inline constexpr int kConsentSortOrder = 200;  // over the dialogs (100), under the pages (500)

// The popup's object, named "InGDPRPopup", with its panel closed and `linkEntries` entries.
InGDPRPopup* buildGDPRPopup(engine::World& world, std::size_t linkEntries);

}  // namespace privacy
