// Sprite animation states: frames over time, looping, unknown states.
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace taleon {
namespace {

SpriteRef Frame(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

// Four frames at 10 per second last 0.4 s, so one world step of 0.05 s advances the normalized
// time by 0.125 and each sprite stays for two steps.
AnimationClipRef Clip(bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->frames = {Frame("f0"), Frame("f1"), Frame("f2"), Frame("f3")};
    c->frameRate = 10;  // 0.4 s
    c->loop = loop;
    return c;
}

// The world is declared first because the references below are initialised from it and point into
// it.
struct Scene {
    World world;
    GameObject& o = world.CreateObject("Lamp");
    SpriteRenderer& sr = o.AddComponent<SpriteRenderer>();
    Animator& animator = o.AddComponent<Animator>();
    Scene() {
        animator.states = {{"Idle", Clip(true)}, {"Once", Clip(false)}};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.05f);
    }
};

TEST(Animator, EntersItsDefaultStateOnTheFirstFrameAndShowsFramesOverTime) {
    struct Case {
        std::string state;
        int framesAfterStart;  // of 0.05 s
        std::string shown;
        float normalized;
    };
    // Seven steps make 0.35 s, or 0.875 of the clip, which falls on f3. Nine make 0.45 s, or
    // 1.125: a looping clip wraps to f0 but keeps counting past 1, while a clip that does not loop
    // stops at 1.
    const Case cases[] = {
        {"Idle", 0, "f0", 0},     {"Idle", 1, "f0", 0.125f}, {"Idle", 2, "f1", 0.25f},
        {"Idle", 7, "f3", 0.875f}, {"Idle", 9, "f0", 1.125f},  // looped once
        {"Once", 9, "f3", 1},     {"Once", 40, "f3", 1},      // holds the last frame
    };
    for (const auto& c : cases) {
        Scene s;
        // Has to be set before the first step, which is when the default state is entered.
        s.animator.defaultState = c.state;
        s.Frames(1);  // Start enters the state; time counts from the next frame
        EXPECT_EQ(s.animator.currentState(), c.state);
        s.Frames(c.framesAfterStart);
        ASSERT_TRUE(s.sr.sprite) << c.state << " " << c.framesAfterStart;
        EXPECT_EQ(s.sr.sprite->name, c.shown) << c.state << " " << c.framesAfterStart;
        EXPECT_NEAR(s.animator.normalizedTime(), c.normalized, 1e-4) << c.state << " " << c.framesAfterStart;
    }
}

TEST(Animator, PlayRestartsAStateAndAnUnknownStateKeepsTheCurrentOne) {
    Scene s;
    s.Frames(5);
    ASSERT_EQ(s.animator.currentState(), "Idle");
    EXPECT_TRUE(s.animator.Play("Idle"));
    EXPECT_EQ(s.animator.normalizedTime(), 0);
    EXPECT_EQ(s.sr.sprite->name, "f0");

    s.Frames(3);
    // Created before Play so that the warning is captured.
    LogCapture log;
    EXPECT_FALSE(s.animator.Play("Run"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "The Animator on Lamp has no state named \"Run\"."));
    EXPECT_EQ(s.animator.currentState(), "Idle");
    // Three steps of 0.05 s out of 0.4 s: the refused Play neither restarted the state nor moved
    // its time.
    EXPECT_NEAR(s.animator.normalizedTime(), 0.375f, 1e-4);
}

TEST(Animator, AStateWithoutFramesShowsNothingNewAndNeverDividesByZero) {
    Scene s;
    auto empty = std::make_shared<AnimationClip>();
    // With no frames and a rate of 0 the clip has no length to divide by, so the normalized time
    // has to come out as 0 and not as NaN.
    empty->frameRate = 0;
    s.animator.states.push_back({"Empty", empty});
    // The default state replaces this sprite with f0 on the first frame, which is why f0 and not
    // "own" is expected below.
    s.sr.sprite = Frame("own");
    s.Frames(1);
    s.animator.Play("Empty");
    s.Frames(3);
    EXPECT_EQ(s.sr.sprite->name, "f0");  // the frame the default state showed stays
    EXPECT_EQ(s.animator.normalizedTime(), 0);
}

}  // namespace
}  // namespace taleon
