// The host: start-up, frame timers, the input flag and the camera.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;

// A component that counts the calls of its operations, so that timers can
// be bound to "the same operation on the same object".
class Counter final : public Component {
public:
    // Not owned, and it has to be set before a timer can fire, since A and B write through it
    // unchecked. Several counters may share one list, which then records the order of calls across
    // objects.
    std::vector<std::string>* calls = nullptr;
    void A() { calls->push_back(name() + ".A"); }
    void B() { calls->push_back(name() + ".B"); }
};

TEST(HostTimers, FireWhenTheirTimeIsUpInReverseOrderOfCreation) {
    TestGame g(Story({{"One", ""}}));
    std::vector<std::string> calls;
    auto& first = g.world->CreateObject("first").AddComponent<Counter>();
    auto& second = g.world->CreateObject("second").AddComponent<Counter>();
    first.calls = second.calls = &calls;
    g.dt = 0.2f;

    g.host().CreateTimer(0.5f, Callback::Bind<&Counter::A>(&first));
    g.Frame(2);
    EXPECT_TRUE(calls.empty());
    g.Frame();  // the third frame of 0.2 s passes 0.5 s
    EXPECT_EQ(calls, (std::vector<std::string>{"first.A"}));
    EXPECT_TRUE(g.host().timers.empty());

    calls.clear();
    g.host().CreateTimer(0.1f, Callback::Bind<&Counter::A>(&first));
    g.host().CreateTimer(0.1f, Callback::Bind<&Counter::B>(&second));
    g.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"second.B", "first.A"}));

    // A time that frames of 0.25 s reach exactly fires in the frame that reaches it.
    calls.clear();
    g.dt = 0.25f;
    g.host().CreateTimer(1.0f, Callback::Bind<&Counter::A>(&first));
    g.Frame(3);
    EXPECT_TRUE(calls.empty());
    g.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first.A"}));
}

TEST(HostTimers, DestroyRemovesOnlyTheEarliestMatchAndNewTimersWaitAFrame) {
    TestGame g(Story({{"One", ""}}));
    std::vector<std::string> calls;
    auto& c = g.world->CreateObject("c").AddComponent<Counter>();
    c.calls = &calls;
    g.host().CreateTimer(1, Callback::Bind<&Counter::A>(&c));
    g.host().CreateTimer(2, Callback::Bind<&Counter::A>(&c));
    g.host().CreateTimer(3, Callback::Bind<&Counter::B>(&c));
    // The match goes by operation and object together. Of the two timers bound to A the one of 1 s
    // goes, which leaves the one of 2 s at index 0.
    g.host().DestroyTimer(Callback::Bind<&Counter::A>(&c));
    ASSERT_EQ(g.host().timers.size(), 2u);
    EXPECT_EQ(g.host().timers[0].timer, 2);
    auto& other = g.world->CreateObject("other").AddComponent<Counter>();
    g.host().DestroyTimer(Callback::Bind<&Counter::B>(&other));  // same operation, other object: no match
    EXPECT_EQ(g.host().timers.size(), 2u);
    EXPECT_EQ(g.host().counterIdx, 2);
    g.host().RemoveTimer(7);  // outside the list: nothing
    g.host().RemoveTimer(-1);
    EXPECT_EQ(g.host().timers.size(), 2u);

    g.host().timers.clear();
    int fired = 0;
    // The inner callback adds 10 rather than 1, so the total tells which of them ran: 1 means the
    // outer alone, 11 means each ran once.
    g.host().CreateTimer(0, Callback::FromClosure([&] {
        ++fired;
        g.host().CreateTimer(0, Callback::FromClosure([&] { fired += 10; }));
    }));
    g.Frame();
    EXPECT_EQ(fired, 1);  // the timer made inside the walk is not ticked in that frame
    g.Frame();
    EXPECT_EQ(fired, 11);
}

// Callbacks that destroy timers while the frame walks them: the walk ends,
// no timer fires twice, every timer still there is ticked once, and none is
// lost in place of the one destroyed.
TEST(HostTimers, CallbacksThatDestroyTimersKeepTheWalkWhole) {
    struct Timer {
        std::string name;
        float seconds;
        // Names separated by commas, destroyed in that order.
        std::string destroys;  // the timer its callback destroys, on its first call
    };
    struct Case {
        std::string what;
        std::vector<Timer> timers;  // in order of creation
        std::vector<std::string> fired;
        std::vector<std::string> left;
    };
    // Expected names stand in firing order, newest first. With C, E, A, W created in that order, W
    // is ticked first and waits, A fires and removes E, and C still fires. W moves to a lower
    // index as timers before it go, yet must not be ticked again.
    const std::vector<Case> cases = {
        {"a later timer, still waiting", {{"A", 0, "B"}, {"B", 5, ""}}, {"A"}, {}},
        {"a timer that fired earlier in the walk", {{"A", 0, "B"}, {"B", 0, ""}}, {"B", "A"}, {}},
        {"itself, above a waiting timer", {{"A", 0, "A"}, {"B", 5, ""}}, {"A"}, {"B"}},
        {"itself, with timers due on both sides", {{"C", 0, ""}, {"A", 0, "A"}, {"B", 0, ""}}, {"B", "A", "C"}, {}},
        {"an earlier timer not yet visited",
         {{"C", 0, ""}, {"E", 0, ""}, {"A", 0, "E"}, {"W", 5, ""}},
         {"A", "C"},
         {"W"}},
        {"an earlier and then itself", {{"C", 0, ""}, {"E", 5, ""}, {"A", 0, "E,A"}, {"W", 5, ""}}, {"A", "C"}, {"W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame g(Story({{"One", ""}}));
        g.dt = 0.1f;
        // The closures look names up here only when they fire, so a timer can destroy one that is
        // entered after it. The map therefore has to be complete before the frame runs, and must
        // outlive it.
        std::map<std::string, Callback> callbacks;
        std::map<std::string, int> calls;
        std::vector<std::string> fired;
        for (const Timer& t : c.timers) {
            callbacks[t.name] = Callback::FromClosure([&, t] {
                fired.push_back(t.name);
                // The name is recorded before this return, so a second firing still shows up in
                // the list and fails the comparison.
                if (calls[t.name]++ > 0) return;  // a walk that comes back must not hang the test
                std::stringstream victims(t.destroys);
                for (std::string victim; std::getline(victims, victim, ',');) g.host().DestroyTimer(callbacks[victim]);
            });
        }
        for (const Timer& t : c.timers) g.host().CreateTimer(t.seconds, callbacks[t.name]);
        g.Frame();
        EXPECT_EQ(fired, c.fired);
        std::vector<std::string> left;
        // A timer is traced back to its name by comparing callbacks, which works because copies of
        // one callback compare equal. The names come out in list order, so a reordering would fail
        // too.
        for (const auto& timer : g.host().timers)
            for (const Timer& t : c.timers)
                if (timer.callback == callbacks[t.name]) {
                    left.push_back(t.name);
                    // A waiting timer of 5 s must stand at 4.9 after the 0.1 s frame; 4.8 would
                    // mean the walk met it twice, 5 that it was skipped.
                    EXPECT_FLOAT_EQ(timer.timer, t.seconds - g.dt) << t.name << " is ticked once";
                }
        EXPECT_EQ(left, c.left);
    }
}

TEST(HostTimers, ATimerWhoseOwnerDiedDoesNotCallIt) {
    TestGame g(Story({{"One", ""}}));
    std::vector<std::string> calls;
    GameObject& o = g.world->CreateObject("gone");
    auto& c = o.AddComponent<Counter>();
    c.calls = &calls;
    g.host().CreateTimer(0.01f, Callback::Bind<&Counter::A>(&c));
    // The object is gone before the frame begins, while the timer still holds a callback bound to
    // its component. The timer must leave the list without making the call.
    g.world->DestroyImmediate(o);
    g.Frame();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(g.host().timers.empty());
}

TEST(HostStartUp, CameraFollowsTheDesignHeight) {
    struct Case {
        std::string options;
        float size;
    };
    // The size is half the design height in world units: 1080 / 100 / 2 = 5.4 and 600 / 50 / 2 =
    // 6.
    for (const Case& c : {Case{"", 3.84f}, Case{R"("designHeight": 1080, "pixelsPerUnit": 100)", 5.4f},
                          Case{R"("designHeight": 600, "pixelsPerUnit": 50)", 6.0f}}) {
        TestGame g(Story({{"One", ""}}, c.options));
        EXPECT_TRUE(Camera::Main(*g.world).orthographic);
        EXPECT_FLOAT_EQ(Camera::Main(*g.world).orthographicSize, c.size) << c.options;
    }
}

TEST(HostStartUp, WithoutAStoryTheHostAsksToQuitAndDoesNothingElse) {
    testing::TempDir dir;
    dir.Write("game.json", R"({ "objects": [ { "name": "_CustomScripts_" } ] })");
    LogCapture log;
    World world;
    std::vector<LoadProblem> problems;
    // Loading still succeeds without a story; the failure shows only in the quit request and the
    // log.
    ASSERT_TRUE(GameProject::Load(dir.path(), world, problems));
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"The Taleon Data is not present."}));
    EXPECT_EQ(TaleonGameGlobal::Instance, nullptr);
    EXPECT_EQ(world.Find("TaleonSceneController"), nullptr);
}

TEST(HostStartUp, PlayTestSceneStartsTheStoryAtAScene) {
    TestGame g(Story({{"One", Console("one")}, {"Two", Console("two")}}));
    // Scenes count from 0, so 1 is "Two". Comparing the whole log also proves that "One" never
    // ran.
    g.host().PlayTestScene(1);
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"log: two", "log: Reached end of game."}));
    g.host().PlayTestScene(5);
    EXPECT_EQ(g.Lines().back(), "error: There is no scene 5 in the story.");
}

TEST(InputFlag, IsClearedLateInEveryFrame) {
    TestGame g(Story({{"One", ""}}));
    // The flag is static and so outlives a single game. The check sees it only after the whole
    // frame, not the point at which it is cleared.
    TaleonInputManager::MouseHandled = true;
    g.Frame();
    EXPECT_FALSE(TaleonInputManager::MouseHandled);
}

}  // namespace
}  // namespace taleon
