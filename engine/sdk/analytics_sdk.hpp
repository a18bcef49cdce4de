#pragma once
// The analytics SDK as the game uses it: initialise it, report app activations, and hear when
// its own screens cover the game. On a phone this is the SDK behind a JNI bridge; here
// platform/sdk simulates it, sending activations to the ad server. Callbacks arrive on a thread
// of the SDK's own.

#include <functional>

namespace engine {

class AnalyticsSdk {
  public:
    virtual ~AnalyticsSdk() = default;
    virtual bool isInitialized() const = 0;
    // `initialized` runs once initialisation has ended (isInitialized() then tells whether it
    // worked); `gameShown` runs with false when the SDK's screens cover the game and true when
    // they leave it.
    virtual void initialize(std::function<void()> initialized,
                            std::function<void(bool isGameShown)> gameShown) = 0;
    virtual void activateApp() = 0;
};

}  // namespace engine
