#pragma once
// The advertising SDK layer: interstitial (full-screen) ads for an ad unit
// identifier. Game code talks to the AdsSdk interface only; a phone build can
// put a real SDK behind it. Here the SDK in use is the simulated one
// (SimulatedAdsSdk.h): no ad network is contacted.
//
// Ads load asynchronously; callers poll IsLoaded once per frame. Everything
// runs on the main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace taleon {

// What an ad load asks for. A default-constructed request is the default
// request: no targeting keywords, no extras.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;

    bool IsDefault() const { return keywords.empty() && extras.empty(); }
    bool operator==(const AdRequest&) const = default;
};

// One interstitial ad for one ad unit. Owned by whoever created it;
// destroying it releases the ad and drops a load that is still pending.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    virtual const std::string& adUnitId() const = 0;
    // Starts loading an ad with `request` and returns at once; the outcome
    // shows later through IsLoaded. A failed load leaves the ad not loaded.
    // Loading again starts over.
    virtual void LoadAd(const AdRequest& request) = 0;
    // Whether a loaded ad is ready; it stays true once the ad has loaded,
    // also after it has been shown.
    virtual bool IsLoaded() const = 0;
    // Shows the loaded ad full-screen. A request while the ad is not loaded
    // has no effect.
    virtual void Show() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // A new, not yet loaded interstitial ad for the ad unit; the caller owns it.
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string adUnitId) = 0;

    // The SDK in use: the one installed last, or, until one is installed, a
    // simulated SDK with its default load behaviour (made on first use).
    static AdsSdk& Instance();
    // Makes `sdk` the SDK in use (nullptr: a fresh default simulated SDK on
    // next use) and hands back the previous one, or nullptr if none was made.
    // Ads made by the previous SDK must not outlive it unless that SDK allows
    // it; the simulated SDK does.
    static std::unique_ptr<AdsSdk> Install(std::unique_ptr<AdsSdk> sdk);
};

}  // namespace taleon
