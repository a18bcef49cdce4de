#pragma once
// The payloads of the mediation controller's ad events: which network reported. Each raise makes
// a new one.

#include <string>

namespace ads {

// The empty base every event payload derives from.
struct EventArgs {};

// Rewarded-ad events: a rewarded ad has loaded, a reward is due.
class IncentivadoEventArgs : public EventArgs {
  public:
    void setRed(std::string r) { Red = std::move(r); }
    const std::string& getRed() const { return Red; }

    // The key of the network concerned ("Admob", "Unity", "Nuestra").
    std::string Red = "Unknown";
};

// Interstitial events: an interstitial opened, an interstitial closed.
class InterstitialEventArgs : public EventArgs {
  public:
    void setRed(std::string r) { Red = std::move(r); }
    const std::string& getRed() const { return Red; }

    std::string Red = "Unknown";
};

}  // namespace ads
