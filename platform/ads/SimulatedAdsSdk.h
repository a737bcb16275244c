#pragma once
// The simulated advertising SDK. A load completes or fails after a delay in
// frame time that a test or the game project sets; every ad and every show
// request is recorded so that tests and state dumps can tell what happened.
// Its time follows the frame loop, so headless runs are deterministic.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsSdk.h"

namespace taleon {

enum class SimulatedLoadOutcome : int32_t { Loads = 0, Fails = 1 };

// How the loads that start from now on end.
struct SimulatedLoadBehaviour {
    double delaySeconds = 1.0;  // frame time from LoadAd to the outcome
    SimulatedLoadOutcome outcome = SimulatedLoadOutcome::Loads;
};

enum class SimulatedAdStatus : int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

// A point of the frame loop's time.
struct AdsTime {
    double seconds = 0;
    std::int64_t frame = 0;
};

// Everything the simulated SDK knows about one ad it made.
struct SimulatedAdRecord {
    std::string adUnitId;
    std::vector<AdRequest> loads;  // the request of every LoadAd, in order
    AdsTime loadStartedAt;         // of the latest load
    SimulatedLoadBehaviour loadBehaviour;  // of the latest load
    bool released = false;         // the ad object has been destroyed
    AdsTime releasedAt;
    int showRequests = 0;
    bool shown = false;
};

struct SimulatedShowRequest {
    size_t ad = 0;  // index into SimulatedAdsSdk::Ads()
    AdsTime at;
    bool shown = false;  // this request showed the ad
};

class SimulatedAdsSdk final : public AdsSdk {
public:
    using Clock = std::function<AdsTime()>;

    // Without a clock, time is that of the current world's frame loop
    // (World::Current(); zero when there is none).
    explicit SimulatedAdsSdk(Clock clock = {});
    ~SimulatedAdsSdk() override;

    // The ad stays valid after this SDK is gone (it shares the records).
    std::unique_ptr<InterstitialAd> CreateInterstitial(std::string adUnitId) override;

    // Sets how loads started from now on end. A load never completes in the
    // frame it started in, however short the delay: like a network load, it
    // is ready at the earliest in the next frame. A negative or not-a-number
    // delay counts as 0; an infinite one never ends.
    void SetLoadBehaviour(SimulatedLoadBehaviour behaviour);
    SimulatedLoadBehaviour loadBehaviour() const;

    // Every ad made, in order of creation, and every show request, in order.
    const std::vector<SimulatedAdRecord>& Ads() const;
    const std::vector<SimulatedShowRequest>& ShowRequests() const;
    // The state of an ad now (an ad released while loading stays loading).
    SimulatedAdStatus Status(size_t ad) const;

    // The SDK in use when it is the simulated one, else nullptr.
    static SimulatedAdsSdk* Installed();

    struct State;  // shared with the ads it made

private:
    std::shared_ptr<State> state_;
};

}  // namespace taleon
