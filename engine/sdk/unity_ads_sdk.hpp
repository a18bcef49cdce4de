#pragma once
// The Unity Ads SDK as the game uses it: placements named by fixed identifiers, loaded, polled
// for readiness and shown; one listener hears about every placement; a banner with its own load
// callbacks. On a phone this is the network's own SDK behind a JNI bridge; here platform/sdk
// simulates it. Every listener call and callback arrives on a thread of the SDK's own.

#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class UnityShowResult { Failed, Skipped, Finished };

class UnityAdsListener {
  public:
    virtual ~UnityAdsListener() = default;
    virtual void placementReady(const std::string& placementId) = 0;
    virtual void error(const std::string& message) = 0;
    virtual void placementStarted(const std::string& placementId) = 0;
    virtual void placementFinished(const std::string& placementId, UnityShowResult result) = 0;
};

class UnityAdsSdk {
  public:
    virtual ~UnityAdsSdk() = default;
    // The user's consent to personalised ads; the SDK wants it before it initialises, and again
    // whenever the answer changes.
    virtual void setConsent(bool consent) = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    // The SDK keeps the listener until it is removed; no call reaches it after removal returns.
    virtual void addListener(std::shared_ptr<UnityAdsListener> listener) = 0;
    virtual void removeListener(const std::shared_ptr<UnityAdsListener>& listener) = 0;
    virtual void load(const std::string& placementId) = 0;
    virtual bool isReady(const std::string& placementId) const = 0;
    virtual void show(const std::string& placementId) = 0;

    // The banner: always at the bottom centre here.
    virtual void setBannerPositionBottomCenter() = 0;
    virtual void loadBanner(const std::string& placementId, std::function<void()> loaded,
                            std::function<void(const std::string& message)> error) = 0;
    virtual void showBanner(const std::string& placementId) = 0;
    // Hides the banner without destroying it.
    virtual void hideBanner() = 0;
};

}  // namespace engine
