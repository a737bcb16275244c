/*
 * Simulates interstitial ads without timers or callbacks: a load stores its start time and a copy
 * of the current behaviour, and an ad's status is worked out from these and the clock whenever it
 * is asked for. The SDK and its ads share one State, so the records outlast a destroyed ad and an
 * ad may outlive its SDK. The SDK in use is also kept here and made on first need.
 */
#include "platform/ads/SimulatedAdsSdk.h"

#include <cmath>
#include <utility>

#include "platform/core/World.h"

namespace taleon {

struct SimulatedAdsSdk::State {
    Clock clock;
    SimulatedLoadBehaviour behaviour;
    std::vector<SimulatedAdRecord> ads;
    std::vector<SimulatedShowRequest> showRequests;

    SimulatedAdStatus Status(size_t index) const {
        const SimulatedAdRecord& ad = ads.at(index);
        if (ad.loads.empty()) return SimulatedAdStatus::NotLoaded;
        // A released ad is judged at its release time, so a load pending then stays Loading for
        // good.
        const AdsTime now = ad.released ? ad.releasedAt : clock();
        const AdsTime& start = ad.loadStartedAt;
        // Even a zero delay needs a later frame. A load begun in frame 10 at 2.0 seconds with a
        // delay of 0.5 ends in the first frame from 11 on whose time is at least 2.5.
        if (now.frame <= start.frame || now.seconds < start.seconds + ad.loadBehaviour.delaySeconds)
            return SimulatedAdStatus::Loading;
        return ad.loadBehaviour.outcome == SimulatedLoadOutcome::Loads ? SimulatedAdStatus::Loaded
                                                                        : SimulatedAdStatus::Failed;
    }
};

namespace {

AdsTime CurrentWorldTime() {
    const World* world = World::Current();
    // Without a world the time stands still, so a load begun then stays Loading until there is
    // one.
    if (!world) return {};
    return {world->time(), world->frameCount()};
}

class SimulatedInterstitialAd final : public InterstitialAd {
public:
    SimulatedInterstitialAd(std::shared_ptr<SimulatedAdsSdk::State> state, size_t index)
        : state_(std::move(state)), index_(index) {}

    ~SimulatedInterstitialAd() override {
        SimulatedAdRecord& ad = Record();
        ad.released = true;
        ad.releasedAt = state_->clock();
    }

    const std::string& adUnitId() const override { return state_->ads.at(index_).adUnitId; }

    void LoadAd(const AdRequest& request) override {
        SimulatedAdRecord& ad = Record();
        ad.loads.push_back(request);
        ad.loadStartedAt = state_->clock();
        // A copy, so a later SetLoadBehaviour does not change a load already started.
        ad.loadBehaviour = state_->behaviour;
    }

    bool IsLoaded() const override { return state_->Status(index_) == SimulatedAdStatus::Loaded; }

    void Show() override {
        // An interstitial is shown once; later requests, like those made
        // before it loaded, have no effect.
        const bool shows = IsLoaded() && !Record().shown;
        SimulatedAdRecord& ad = Record();
        ++ad.showRequests;
        if (shows) ad.shown = true;
        // Requests that show nothing are logged too, with shows false.
        state_->showRequests.push_back({index_, state_->clock(), shows});
    }

private:
    // Looked up by index each time, because adding an ad can reallocate the vector and invalidate
    // a kept reference.
    SimulatedAdRecord& Record() const { return state_->ads.at(index_); }

    std::shared_ptr<SimulatedAdsSdk::State> state_;
    size_t index_;
};

}  // namespace

SimulatedAdsSdk::SimulatedAdsSdk(Clock clock) : state_(std::make_shared<State>()) {
    state_->clock = clock ? std::move(clock) : Clock(CurrentWorldTime);
}

SimulatedAdsSdk::~SimulatedAdsSdk() = default;

std::unique_ptr<InterstitialAd> SimulatedAdsSdk::CreateInterstitial(std::string adUnitId) {
    SimulatedAdRecord record;
    record.adUnitId = std::move(adUnitId);
    state_->ads.push_back(std::move(record));
    return std::make_unique<SimulatedInterstitialAd>(state_, state_->ads.size() - 1);
}

void SimulatedAdsSdk::SetLoadBehaviour(SimulatedLoadBehaviour behaviour) {
    // An infinite delay passes this test and keeps the load at Loading.
    if (std::isnan(behaviour.delaySeconds) || behaviour.delaySeconds < 0) behaviour.delaySeconds = 0;
    state_->behaviour = behaviour;
}

SimulatedLoadBehaviour SimulatedAdsSdk::loadBehaviour() const { return state_->behaviour; }

const std::vector<SimulatedAdRecord>& SimulatedAdsSdk::Ads() const { return state_->ads; }

const std::vector<SimulatedShowRequest>& SimulatedAdsSdk::ShowRequests() const { return state_->showRequests; }

SimulatedAdStatus SimulatedAdsSdk::Status(size_t ad) const { return state_->Status(ad); }

SimulatedAdsSdk* SimulatedAdsSdk::Installed() { return dynamic_cast<SimulatedAdsSdk*>(&AdsSdk::Instance()); }

// ---------------------------------------------------------------- AdsSdk

namespace {
std::unique_ptr<AdsSdk>& InstalledSdk() {
    static std::unique_ptr<AdsSdk> sdk;
    return sdk;
}
}  // namespace

AdsSdk& AdsSdk::Instance() {
    auto& sdk = InstalledSdk();
    if (!sdk) sdk = std::make_unique<SimulatedAdsSdk>();
    return *sdk;
}

std::unique_ptr<AdsSdk> AdsSdk::Install(std::unique_ptr<AdsSdk> sdk) {
    // The previous SDK is handed back, not destroyed; no default is made here.
    return std::exchange(InstalledSdk(), std::move(sdk));
}

}  // namespace taleon
