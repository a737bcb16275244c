#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/render/Sprite.h"

namespace taleon {
namespace {

// A quarter second is exact in float, so values along a linear tween are too.
constexpr float kDt = 0.25f;

TweenOptions Linear(float duration, std::function<void()> onComplete = {}) {
    TweenOptions o;
    o.duration = duration;
    o.ease = Ease::Linear;
    o.onComplete = std::move(onComplete);
    return o;
}

class TweenTest : public ::testing::Test {
protected:
    World world;
    TweenManager& tweens = TweenManager::Of(world);
    float value = 0;
    int completions = 0;

    TweenHandle TweenValue(float to, float duration) {
        return tweens.To(
            {}, [this] { return value; }, [this](float v) { value = v; }, to,
            Linear(duration, [this] { ++completions; }));
    }
};

TEST_F(TweenTest, FloatTweenMovesEachFrameThenCompletesOnce) {
    // GIVEN a linear tween from 0 to 2 over one second, made between frames
    TweenHandle h = TweenValue(2, 1);
    EXPECT_TRUE(h.IsActive());
    // WHEN frames of a quarter second run
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        world.Step(kDt);
        seen.push_back(value);
    }
    // THEN it moves by a quarter each frame, lands exactly on 2 and completes once
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f, 2.0f}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenMadeDuringAFrameFirstMovesInTheNextFrame) {
    // GIVEN a component that starts a tween from its Update
    struct Starter : Component {
        std::function<void()> onUpdate;
        void Update() override {
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
    };
    auto& starter = world.CreateObject("starter").AddComponent<Starter>();
    world.Step(kDt);  // the component starts
    starter.onUpdate = [this] { TweenValue(1, 1); };
    // WHEN the frame that makes it runs, and the next
    world.Step(kDt);
    EXPECT_EQ(value, 0.0f);
    world.Step(kDt);
    // THEN only the second frame moved it
    EXPECT_EQ(value, 0.25f);
}

TEST_F(TweenTest, EaseShapesTheWay) {
    TweenOptions o;
    o.duration = 1;
    o.ease = Ease::InQuad;
    tweens.To({}, [this] { return value; }, [this](float v) { value = v; }, 8, o);
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(value, 2.0f);  // 8 * 0.5^2
}

TEST_F(TweenTest, DefaultEaseIsUsedWhenNoneIsSet) {
    TweenOptions o;  // ease left Unset
    o.duration = 1;
    tweens.To({}, [this] { return value; }, [this](float v) { value = v; }, 1, o);
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(value, EvaluateEase(kDefaultEase, 0.5f));
}

TEST_F(TweenTest, KillWithoutCompletionLeavesTheValueWhereItIs) {
    TweenHandle h = TweenValue(1, 1);
    world.Step(kDt);
    h.Kill();
    world.Step(kDt);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndCompletesAtOnce) {
    TweenHandle h = TweenValue(1, 1);
    world.Step(kDt);
    h.Kill(true);
    // Before any further frame: the end value is set and the step has run.
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completions, 1);
    // Killing it again, or stepping on, changes nothing.
    h.Kill(true);
    h.Kill(false);
    world.Step(kDt);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, HandlesAreWeakAndKeepTheirIdentity) {
    TweenHandle first = TweenValue(1, 0.25f);
    world.Step(kDt);  // first finishes; its slot is free for reuse
    TweenHandle second = TweenValue(5, 1);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first == second);
    first.Kill(true);  // a stale handle must not reach the tween in its place
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(TweenHandle{}.IsActive());
    TweenHandle copy = second;
    EXPECT_TRUE(copy == second);
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheFirstStep) {
    TweenValue(3, 0);
    EXPECT_EQ(value, 0.0f);
    world.Step(kDt);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompletionStepMayChainAndKillTweens) {
    // GIVEN a tween whose completion kills a second tween and starts a third
    float other = 0;
    TweenHandle second = tweens.To({}, [&] { return other; }, [&](float v) { other = v; }, 10, Linear(10));
    TweenHandle third;
    tweens.To({}, [this] { return value; }, [this](float v) { value = v; }, 1,
              Linear(0.25f, [&] {
                  second.Kill();
                  third = TweenValue(2, 0.5f);
              }));
    // WHEN the first completes
    world.Step(kDt);
    // THEN the second stopped where it was and the third waits for the next frame
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(other, 0.25f);
    EXPECT_EQ(value, 1.0f);
    world.Step(kDt);
    EXPECT_EQ(value, 1.5f);
    world.Step(kDt);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, LaterTweenOfTheSameValueWins) {
    TweenValue(10, 1);
    TweenValue(-10, 1);
    world.Step(kDt);
    EXPECT_EQ(value, -2.5f);
}

TEST_F(TweenTest, AlphaTweenKeepsTheColourAndStartsFromTheAlphaAtHand) {
    auto& r = world.CreateObject("sprite").AddComponent<SpriteRenderer>();
    r.color = {0.2f, 0.4f, 0.6f, 0.5f};
    TweenHandle h = TweenAlpha(r, 1, Linear(0.5f));
    r.color.r = 0.9f;  // colour changes made meanwhile are kept
    world.Step(kDt);
    EXPECT_EQ(r.color, (Color{0.9f, 0.4f, 0.6f, 0.75f}));
    world.Step(kDt);
    EXPECT_EQ(r.color.a, 1.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, PositionTweensMoveInWorldOrLocalSpace) {
    GameObject& parent = world.CreateObject("parent");
    parent.transform.localPosition = {10, 0, 0};
    parent.transform.localScale = {2, 2, 1};
    GameObject& child = world.CreateObject("child", &parent);
    GameObject& other = world.CreateObject("other", &parent);
    TweenPosition(child, {14, 4, 0}, Linear(1));       // world (10,0) -> (14,4)
    TweenLocalPosition(other, {4, 4, 0}, Linear(1));   // local (0,0) -> (4,4)
    world.Step(0.5f);
    EXPECT_EQ(child.WorldPosition(), (Vector3{12, 2, 0}));
    EXPECT_EQ(child.transform.localPosition, (Vector3{1, 1, 0}));
    EXPECT_EQ(other.transform.localPosition, (Vector3{2, 2, 0}));
    world.Step(0.5f);
    EXPECT_EQ(child.WorldPosition(), (Vector3{14, 4, 0}));
}

TEST_F(TweenTest, VolumeTweenDrivesTheSource) {
    auto& source = world.CreateObject("player").AddComponent<AudioSource>();
    source.SetVolume(0);
    TweenVolume(source, 0.5f, Linear(1));
    world.Step(0.5f);
    EXPECT_EQ(source.volume(), 0.25f);
}

TEST_F(TweenTest, TweenOfADeadTargetEndsWithoutTouchingIt) {
    // GIVEN alpha tweens on renderers whose objects then die (destroyed
    // memory: the sanitizer build catches any touch)
    auto& a = world.CreateObject("a").AddComponent<SpriteRenderer>();
    auto& b = world.CreateObject("b").AddComponent<SpriteRenderer>();
    int done = 0;
    TweenHandle ha = TweenAlpha(a, 0, Linear(1, [&] { ++done; }));
    TweenHandle hb = TweenAlpha(b, 0, Linear(1, [&] { ++done; }));
    world.Step(kDt);
    world.DestroyImmediate(a.gameObject());
    world.DestroyImmediate(b.gameObject());
    // WHEN one is stepped and the other killed with completion
    world.Step(kDt);
    hb.Kill(true);
    // THEN both ended and no completion step ran
    EXPECT_FALSE(ha.IsActive());
    EXPECT_FALSE(hb.IsActive());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillTweensOfEndsOnlyThatTargetsTweens) {
    auto& a = world.CreateObject("a").AddComponent<SpriteRenderer>();
    auto& b = world.CreateObject("b").AddComponent<SpriteRenderer>();
    TweenAlpha(a, 0, Linear(1));
    TweenLocalPosition(a.gameObject(), {1, 1, 0}, Linear(1));  // bound to the object, not the renderer
    TweenHandle hb = TweenAlpha(b, 0, Linear(1));
    EXPECT_EQ(tweens.KillTweensOf(a.Id(), true), 1);
    EXPECT_EQ(a.color.a, 0.0f);
    EXPECT_TRUE(hb.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 2u);
}

TEST(TweenWorlds, EachWorldHasItsOwnTweensAndHandlesOutliveTheirWorld) {
    TweenHandle h;
    float value = 0;
    {
        World first;
        h = TweenManager::Of(first).To({}, [&] { return value; }, [&](float v) { value = v; }, 1, Linear(1));
        World second;  // a second world does not step the first one's tweens
        EXPECT_EQ(TweenManager::Of(second).ActiveCount(), 0u);
        second.Step(kDt);
        EXPECT_EQ(value, 0.0f);
        first.Step(kDt);
        EXPECT_EQ(value, 0.25f);
        EXPECT_TRUE(h.IsActive());
    }
    EXPECT_FALSE(h.IsActive());
    h.Kill(true);  // no world, no tween: nothing happens
    EXPECT_EQ(value, 0.25f);
    World fresh;  // may reuse the old address: it must not find the old tweens
    EXPECT_EQ(TweenManager::Of(fresh).ActiveCount(), 0u);
}

}  // namespace
}  // namespace taleon
