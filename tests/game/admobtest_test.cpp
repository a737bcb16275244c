#include "game/admobtest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/AdsStateDump.h"
#include "game/GameKinds.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/ComponentRegistry.h"

namespace taleon {
namespace {

constexpr float kFrame = 0.25f;  // exact in binary, so load delays end on a known frame

// A world with the interstitial script on "Ads" and a simulated SDK in use.
class AdmobTest : public ::testing::Test {
protected:
    World world;
    SimulatedAdsSdk* sdk = nullptr;
    std::unique_ptr<AdsSdk> previousSdk;
    GameObject& object = world.CreateObject("Ads");

    void SetUp() override {
        auto simulated = std::make_unique<SimulatedAdsSdk>();
        sdk = simulated.get();
        previousSdk = AdsSdk::Install(std::move(simulated));
    }
    // The script's ad may outlive the SDK (it shares the SDK's records).
    void TearDown() override { AdsSdk::Install(std::move(previousSdk)); }

    // Adds the script disabled, so that a test enables it when it wants.
    admobtest& AddScript(SimulatedLoadBehaviour load) {
        sdk->SetLoadBehaviour(load);
        auto script = std::make_unique<admobtest>();
        script->adUnitId = "test-interstitial-unit";
        script->SetEnabled(false);
        return static_cast<admobtest&>(object.AttachComponent(std::move(script)));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    std::vector<std::int64_t> ShowRequestFrames() const {
        std::vector<std::int64_t> frames;
        for (const auto& r : sdk->ShowRequests()) frames.push_back(r.at.frame);
        return frames;
    }
};

TEST_F(AdmobTest, EnablingLoadsOneAdWithTheDefaultRequestAndShowsItInTheFirstFrameItIsReady) {
    // GIVEN the script, and an ad that loads after two frames
    admobtest& script = AddScript({0.5, SimulatedLoadOutcome::Loads});
    // WHEN the script is enabled
    script.SetEnabled(true);
    // THEN one ad for its unit is made and loading, and nothing is shown yet
    ASSERT_EQ(sdk->Ads().size(), 1u);
    EXPECT_EQ(sdk->Ads()[0].adUnitId, script.adUnitId);
    EXPECT_EQ(sdk->Ads()[0].loads, (std::vector<AdRequest>{AdRequest{}}));
    EXPECT_TRUE(sdk->ShowRequests().empty());
    EXPECT_TRUE(IsRoutineRunning(script.showAdCoroutine));

    // WHEN frames run past the load
    Frames(6);
    // THEN frame 1 asks in vain, frame 2 (the ad became ready in between)
    // shows it, and the loaded test that follows ends the routine
    EXPECT_EQ(ShowRequestFrames(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(sdk->ShowRequests()[0].shown);
    EXPECT_TRUE(sdk->ShowRequests()[1].shown);
    EXPECT_FALSE(IsRoutineRunning(script.showAdCoroutine));
    EXPECT_EQ(AdsStateDump(world),
              (nlohmann::json{{"created", 1}, {"loaded", 1}, {"failed", 0}, {"showRequests", 2}, {"shown", 1}}));
}

TEST_F(AdmobTest, AnAdWithNoDelayIsShownByTheFirstFrame) {
    // The simulated load, like a network one, is never ready in the frame
    // it started, so the first loaded test always fails and the ad is shown.
    admobtest& script = AddScript({0, SimulatedLoadOutcome::Loads});
    script.SetEnabled(true);
    Frames(3);
    EXPECT_EQ(ShowRequestFrames(), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(sdk->Ads()[0].shown);
}

TEST_F(AdmobTest, DisablingWhileLoadingStopsTheShowRequestsButNotTheLoad) {
    admobtest& script = AddScript({1.0, SimulatedLoadOutcome::Loads});
    script.SetEnabled(true);
    Frames(2);
    // WHEN the script is disabled while the ad is still loading
    script.SetEnabled(false);
    Frames(10);
    // THEN no show request follows, and the ad it keeps has loaded meanwhile
    EXPECT_EQ(ShowRequestFrames(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(IsRoutineRunning(script.showAdCoroutine));
    ASSERT_NE(script.interstitial, nullptr);
    EXPECT_TRUE(script.interstitial->IsLoaded());
    EXPECT_FALSE(sdk->Ads()[0].shown);
}

TEST_F(AdmobTest, DeactivatingOrDestroyingTheObjectStopsTheShowRequests) {
    admobtest& script = AddScript({1.0, SimulatedLoadOutcome::Loads});
    script.SetEnabled(true);
    Frames(1);
    object.SetActive(false);
    Frames(2);
    EXPECT_EQ(ShowRequestFrames(), (std::vector<std::int64_t>{1}));

    // Activating again starts over with a new ad.
    object.SetActive(true);
    EXPECT_EQ(sdk->Ads().size(), 2u);
    Frames(1);
    // A destroy takes effect at the end of the frame, which still asks once.
    world.Destroy(object);
    Frames(3);
    EXPECT_EQ(ShowRequestFrames(), (std::vector<std::int64_t>{1, 4, 5}));
    EXPECT_TRUE(sdk->Ads()[1].released);
}

TEST_F(AdmobTest, EnableDisableEnableMakesTwoAdsAndLoadsTwiceAndOnlyTheNewOneIsAsked) {
    admobtest& script = AddScript({0.5, SimulatedLoadOutcome::Loads});
    script.SetEnabled(true);
    script.SetEnabled(false);
    script.SetEnabled(true);
    ASSERT_EQ(sdk->Ads().size(), 2u);
    EXPECT_EQ(sdk->Ads()[0].loads.size(), 1u);
    EXPECT_EQ(sdk->Ads()[1].loads.size(), 1u);
    // The first ad has been replaced: released with its load dropped.
    EXPECT_TRUE(sdk->Ads()[0].released);
    Frames(4);
    EXPECT_EQ(ShowRequestFrames(), (std::vector<std::int64_t>{1, 2}));
    for (const auto& r : sdk->ShowRequests()) EXPECT_EQ(r.ad, 1u);
    EXPECT_TRUE(sdk->Ads()[1].shown);
    EXPECT_FALSE(sdk->Ads()[0].shown);
}

TEST_F(AdmobTest, AnAdThatFailsToLoadIsAskedEveryFrameUntilTheScriptIsDisabled) {
    admobtest& script = AddScript({0.25, SimulatedLoadOutcome::Fails});
    script.SetEnabled(true);
    Frames(20);
    EXPECT_EQ(sdk->ShowRequests().size(), 20u);
    EXPECT_TRUE(IsRoutineRunning(script.showAdCoroutine));
    script.SetEnabled(false);
    Frames(5);
    EXPECT_EQ(sdk->ShowRequests().size(), 20u);
    EXPECT_EQ(AdsStateDump(world),
              (nlohmann::json{{"created", 1}, {"loaded", 0}, {"failed", 1}, {"showRequests", 20}, {"shown", 0}}));
}

TEST_F(AdmobTest, TheScriptIsAGameKindAndAClonedScriptKeepsOnlyItsAdUnit) {
    RegisterGameKinds();
    const ComponentKind* kind = ComponentRegistry::Instance().Find("admobtest", kGameModule);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->module, kGameModule);
    auto made = kind->create();
    EXPECT_NE(dynamic_cast<admobtest*>(made.get()), nullptr);
    EXPECT_EQ(made->KindName(), "admobtest");

    // A template with the script: its clone loads its own ad when it wakes.
    GameObject& tmpl = world.CreateTemplate("AdTemplate");
    auto& templateScript = tmpl.AddComponent<admobtest>();
    templateScript.adUnitId = "unit-from-template";
    GameObject& copy = world.Instantiate(tmpl);
    ASSERT_EQ(sdk->Ads().size(), 1u);
    EXPECT_EQ(sdk->Ads()[0].adUnitId, "unit-from-template");
    EXPECT_EQ(templateScript.interstitial, nullptr);
    EXPECT_NE(copy.GetComponent<admobtest>()->interstitial, nullptr);
    world.DestroyImmediate(copy);
    world.DestroyImmediate(tmpl);
}

}  // namespace
}  // namespace taleon
