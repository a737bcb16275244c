/*
 * Drives a simulated ads SDK through loading, showing, reloading and releasing interstitial ads on
 * a clock the test moves by hand. An ad takes its behaviour from the SDK when LoadAd is called,
 * its status then follows from the clock, and the SDK's records of ads and show requests are what
 * the tests read back. Behaviour therefore has to be set before LoadAd, and time has to move
 * between LoadAd and a check for a result. The last two tests replace the hand-moved clock with a
 * World and swap the process-wide SDK instance.
 */
#include "platform/ads/SimulatedAdsSdk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/World.h"

namespace taleon {
namespace {

// A simulated SDK on a hand-moved clock.
class SimulatedAdsSdkTest : public ::testing::Test {
protected:
    // The SDK's clock lambda reads this member on each call, so changing it is all it takes to
    // move time for the SDK.
    AdsTime now;
    SimulatedAdsSdk sdk{[this] { return now; }};

    // One frame of `seconds`.
    void Frame(double seconds = 0.25) {
        // Seconds and frame number move together because both matter: the seconds run down the
        // delay, while a load with no delay still waits for a later frame.
        now.seconds += seconds;
        ++now.frame;
    }
};

struct LoadCase {
    const char* name;
    SimulatedLoadBehaviour behaviour;
    // Index 0 is checked right after LoadAd, before any frame. With a 0.5 s delay, index 1 is at
    // 0.25 s and still Loading, and index 2 is at 0.5 s and finished.
    std::vector<SimulatedAdStatus> afterFrames;  // status after 0, 1, 2 ... frames of 0.25 s
};

TEST_F(SimulatedAdsSdkTest, ALoadEndsAfterItsDelayOfFrameTimeAndNeverInTheFrameItStarted) {
    using S = SimulatedAdStatus;
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<LoadCase> cases = {
        {"loads after 0.5 s", {0.5, SimulatedLoadOutcome::Loads}, {S::Loading, S::Loading, S::Loaded, S::Loaded}},
        {"fails after 0.5 s", {0.5, SimulatedLoadOutcome::Fails}, {S::Loading, S::Loading, S::Failed, S::Failed}},
        {"no delay: ready next frame", {0, SimulatedLoadOutcome::Loads}, {S::Loading, S::Loaded}},
        {"negative delay counts as none", {-3, SimulatedLoadOutcome::Loads}, {S::Loading, S::Loaded}},
        {"not-a-number delay counts as none", {std::nan(""), SimulatedLoadOutcome::Loads}, {S::Loading, S::Loaded}},
        {"an infinite delay never ends", {inf, SimulatedLoadOutcome::Loads}, {S::Loading, S::Loading, S::Loading}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.SetLoadBehaviour(c.behaviour);
        auto ad = sdk.CreateInterstitial("unit");
        // The SDK from the fixture is shared by all cases and keeps a record of each ad it
        // created, so this case's ad is the last one.
        const size_t index = sdk.Ads().size() - 1;
        EXPECT_EQ(sdk.Status(index), S::NotLoaded);
        ad->LoadAd(AdRequest{});
        // The check comes before Frame(), so entry 0 proves that even a zero delay does not finish
        // within the frame of the LoadAd call.
        for (size_t frame = 0; frame < c.afterFrames.size(); ++frame) {
            EXPECT_EQ(sdk.Status(index), c.afterFrames[frame]) << "after " << frame << " frames";
            EXPECT_EQ(ad->IsLoaded(), c.afterFrames[frame] == S::Loaded);
            Frame();
        }
    }
}

TEST_F(SimulatedAdsSdkTest, AShowBeforeTheAdIsLoadedHasNoEffectAndALoadedAdIsShownOnce) {
    // GIVEN an ad that loads after one frame
    sdk.SetLoadBehaviour({0.25, SimulatedLoadOutcome::Loads});
    auto ad = sdk.CreateInterstitial("test-unit-1");
    ad->LoadAd(AdRequest{});
    // WHEN it is asked to show before, at and after it is ready
    ad->Show();
    Frame();
    // Two requests in the same frame on a loaded ad: the first shows it, the second is refused
    // because the ad has been used up.
    ad->Show();
    ad->Show();
    Frame();
    ad->Show();
    // THEN only the first request on a loaded ad showed it; every request is recorded
    const auto& requests = sdk.ShowRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].at.frame, 0);
    EXPECT_FALSE(requests[0].shown);
    EXPECT_TRUE(requests[1].shown);
    EXPECT_EQ(requests[1].at.frame, 1);
    EXPECT_FALSE(requests[2].shown);
    EXPECT_FALSE(requests[3].shown);
    // The count includes the three refused requests, while shown tells that one of the four
    // succeeded.
    EXPECT_EQ(sdk.Ads()[0].showRequests, 4);
    EXPECT_TRUE(sdk.Ads()[0].shown);
    EXPECT_EQ(sdk.Ads()[0].adUnitId, "test-unit-1");
    EXPECT_TRUE(ad->IsLoaded());  // still reported loaded after showing
}

TEST_F(SimulatedAdsSdkTest, AFailedAdIsNeverShown) {
    sdk.SetLoadBehaviour({0, SimulatedLoadOutcome::Fails});
    auto ad = sdk.CreateInterstitial("unit");
    ad->LoadAd(AdRequest{});
    // Even with a delay of 0 the failure needs one frame to arrive. Without this step the ad would
    // still be loading and the test would not reach the failed state.
    Frame();
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(sdk.ShowRequests().at(0).shown);
}

TEST_F(SimulatedAdsSdkTest, TheBehaviourOfALoadIsTheOneSetWhenItStartedAndLoadingAgainStartsOver) {
    sdk.SetLoadBehaviour({0.25, SimulatedLoadOutcome::Fails});
    auto ad = sdk.CreateInterstitial("unit");
    ad->LoadAd(AdRequest{});
    // Changed while the first load is pending. That load still fails, so the behaviour is fixed at
    // LoadAd and this one applies to the next load.
    sdk.SetLoadBehaviour({0.25, SimulatedLoadOutcome::Loads});
    Frame();
    EXPECT_EQ(sdk.Status(0), SimulatedAdStatus::Failed);
    AdRequest targeted;
    targeted.keywords = {"games"};
    // Loading the same ad again takes it from Failed back to Loading and counts a fresh 0.25 s
    // from here.
    ad->LoadAd(targeted);
    EXPECT_EQ(sdk.Status(0), SimulatedAdStatus::Loading);
    Frame();
    EXPECT_EQ(sdk.Status(0), SimulatedAdStatus::Loaded);
    // Requests are kept in call order, including the one whose load failed.
    EXPECT_EQ(sdk.Ads()[0].loads, (std::vector<AdRequest>{AdRequest{}, targeted}));
    EXPECT_TRUE(sdk.Ads()[0].loads[0].IsDefault());
    EXPECT_FALSE(sdk.Ads()[0].loads[1].IsDefault());
}

TEST_F(SimulatedAdsSdkTest, ReleasingAnAdDropsItsPendingLoadAndAnAdMayOutliveItsSdk) {
    sdk.SetLoadBehaviour({0.25, SimulatedLoadOutcome::Loads});
    auto dropped = sdk.CreateInterstitial("a");
    dropped->LoadAd(AdRequest{});
    dropped.reset();
    // Moves past the 0.25 s at which the load would have finished. The status stays Loading
    // because the release cancelled it, and the record itself remains readable.
    Frame();
    EXPECT_TRUE(sdk.Ads()[0].released);
    EXPECT_EQ(sdk.Status(0), SimulatedAdStatus::Loading);

    std::unique_ptr<InterstitialAd> survivor;
    {
        // This clock captures the fixture and not the SDK, so it stays valid once shortLived is
        // destroyed at the end of the block.
        SimulatedAdsSdk shortLived([this] { return now; });
        shortLived.SetLoadBehaviour({0, SimulatedLoadOutcome::Loads});
        survivor = shortLived.CreateInterstitial("b");
        survivor->LoadAd(AdRequest{});
    }
    // The load finishes after its SDK is gone, so the ad cannot depend on the SDK object for its
    // state or its clock.
    Frame();
    EXPECT_TRUE(survivor->IsLoaded());
    survivor->Show();
    EXPECT_EQ(survivor->adUnitId(), "b");
}

TEST(SimulatedAdsSdkClockTest, WithoutAClockTimeFollowsTheCurrentWorld) {
    // The SDK below gets no clock, so its time comes from this world. Two steps of 0.25 give
    // exactly 0.5 s, as both values are exact in binary.
    World world;
    SimulatedAdsSdk sdk;
    sdk.SetLoadBehaviour({0.5, SimulatedLoadOutcome::Loads});
    auto ad = sdk.CreateInterstitial("unit");
    ad->LoadAd(AdRequest{});
    world.Step(0.25f);
    EXPECT_FALSE(ad->IsLoaded());
    world.Step(0.25f);
    EXPECT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_EQ(sdk.ShowRequests().at(0).at.frame, 2);
    EXPECT_DOUBLE_EQ(sdk.ShowRequests().at(0).at.seconds, 0.5);
}

TEST(AdsSdkTest, TheSdkInUseIsASimulatedOneUntilAnotherIsInstalled) {
    // Install hands back the SDK it replaces. It is kept to be put back at the end, since the
    // instance is shared with other tests in the process. Installing null brings back a simulated
    // SDK.
    auto previous = AdsSdk::Install(nullptr);
    ASSERT_NE(SimulatedAdsSdk::Installed(), nullptr);
    EXPECT_EQ(SimulatedAdsSdk::Installed(), &AdsSdk::Instance());

    // An SDK of another type, for which Installed() has to return null instead of a wrongly cast
    // pointer.
    class OtherSdk final : public AdsSdk {
    public:
        std::unique_ptr<InterstitialAd> CreateInterstitial(std::string) override { return nullptr; }
    };
    auto own = std::make_unique<SimulatedAdsSdk>();
    // Taken before the move, because own is empty afterwards.
    SimulatedAdsSdk* ownPtr = own.get();
    AdsSdk::Install(std::move(own));
    EXPECT_EQ(SimulatedAdsSdk::Installed(), ownPtr);
    AdsSdk::Install(std::make_unique<OtherSdk>());
    EXPECT_EQ(SimulatedAdsSdk::Installed(), nullptr);

    AdsSdk::Install(std::move(previous));
}

}  // namespace
}  // namespace taleon
