#pragma once
// Whether an ad network's own full-screen ad (an interstitial, a rewarded video) is over the
// game right now. On a phone such an ad is the SDK's own screen and the game learns of it from
// the system; here the simulated SDKs answer. Game clocks that count a player's time stop then.

namespace engine {

class AdCover {
  public:
    virtual ~AdCover() = default;
    virtual bool covered() const = 0;
};

}  // namespace engine
