#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace taleon {
namespace {

using Trace = std::vector<std::string>;

// Writes its per-frame calls to a trace, so tests see where routines resume.
class Probe : public Component {
public:
    Trace* trace = nullptr;
    std::function<void(Probe&)> onUpdate;

protected:
    void Update() override {
        trace->push_back("update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { trace->push_back("late"); }
};

// Counts the bodies released: a local of the body lives as long as it does.
struct Alive {
    int* count;
    explicit Alive(int* c) : count(c) { ++*count; }
    ~Alive() { --*count; }
};

Routine Steps(Trace& trace, std::string name, int waits, int* alive = nullptr) {
    std::unique_ptr<Alive> guard;
    if (alive) guard = std::make_unique<Alive>(alive);
    for (int i = 0; i < waits; ++i) {
        trace.push_back(name + std::to_string(i));
        co_await NextFrame{};
    }
    trace.push_back(name + " end");
}

class RoutineTest : public ::testing::Test {
protected:
    World world;
    Trace trace;
    GameObject& object = world.CreateObject("Owner");
    Probe& probe = AddProbe(object);

    Probe& AddProbe(GameObject& o) {
        auto& p = o.AddComponent<Probe>();
        p.trace = &trace;
        return p;
    }
    void Frame() { world.Step(0.25f); }
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrameAfterUpdateAndBeforeLateUpdate) {
    // GIVEN a routine that waits twice
    // WHEN it is started between two frames
    const RoutineHandle handle = StartRoutine(probe, Steps(trace, "r", 2));
    // THEN its first step ran inside the start
    EXPECT_EQ(trace, (Trace{"r0"}));
    EXPECT_TRUE(IsRoutineRunning(handle));

    // WHEN frames run
    Frame();
    Frame();
    Frame();
    // THEN each frame resumes it once, between Update and LateUpdate, until it ends
    EXPECT_EQ(trace, (Trace{"r0", "update", "r1", "late", "update", "r end", "late", "update", "late"}));
    EXPECT_FALSE(IsRoutineRunning(handle));
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderAndABodyWithoutWaitEndsInsideTheStart) {
    const RoutineHandle a = StartRoutine(probe, Steps(trace, "a", 1));
    const RoutineHandle b = StartRoutine(probe, Steps(trace, "b", 1));
    const RoutineHandle c = StartRoutine(probe, Steps(trace, "c", 0));
    EXPECT_FALSE(IsRoutineRunning(c));
    EXPECT_FALSE(c.IsNone());
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (Trace{"update", "a end", "b end", "late"}));
    EXPECT_FALSE(a == b);
}

TEST_F(RoutineTest, ARoutineStartedDuringAFrameFirstResumesInTheNextFrame) {
    // GIVEN an Update that starts a routine in the first frame only
    RoutineHandle handle;
    probe.onUpdate = [&](Probe& p) {
        if (handle.IsNone()) handle = StartRoutine(p, Steps(trace, "r", 1));
    };
    Frame();
    EXPECT_EQ(trace, (Trace{"update", "r0", "late"}));
    Frame();
    EXPECT_EQ(trace, (Trace{"update", "r0", "late", "update", "r end", "late"}));
}

TEST_F(RoutineTest, ARoutineStartedByARunningRoutineRunsAtOnceAndResumesNextFrame) {
    auto outer = [](Trace& t, Probe& owner) -> Routine {
        t.push_back("outer");
        StartRoutine(owner, Steps(t, "inner", 1));
        t.push_back("outer again");
        co_await NextFrame{};
        t.push_back("outer end");
    };
    // The lambda has no captures, so the body holds no dangling closure.
    StartRoutine(probe, outer(trace, probe));
    Frame();
    EXPECT_EQ(trace, (Trace{"outer", "inner0", "outer again", "update", "outer end", "inner end", "late"}));
}

TEST_F(RoutineTest, StopByHandleEndsOnlyThatRoutineAndReleasesItsBody) {
    int alive = 0;
    const RoutineHandle a = StartRoutine(probe, Steps(trace, "a", 5, &alive));
    const RoutineHandle b = StartRoutine(probe, Steps(trace, "b", 2));
    ASSERT_EQ(alive, 1);
    StopRoutine(a);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(IsRoutineRunning(a));
    StopRoutine(a);               // stopping again has no effect
    StopRoutine(RoutineHandle{});  // nor does stopping none
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (Trace{"update", "b1", "late"}));
    EXPECT_TRUE(IsRoutineRunning(b));
}

struct OwnerChange {
    const char* name;
    std::function<void(World&, GameObject&, Probe&)> apply;
    int resumesAfter = 0;  // a destroy at the end of the frame leaves it that frame
};

TEST_F(RoutineTest, ARoutineStopsForGoodWhenItsOwnerIsDisabledDeactivatedOrDestroyed) {
    const std::vector<OwnerChange> cases = {
        {"component disabled", [](World&, GameObject&, Probe& p) { p.SetEnabled(false); }},
        {"disabled and enabled again before the next frame",
         [](World&, GameObject&, Probe& p) {
             p.SetEnabled(false);
             p.SetEnabled(true);
         }},
        {"object deactivated and activated again",
         [](World&, GameObject& o, Probe&) {
             o.SetActive(false);
             o.SetActive(true);
         }},
        {"parent deactivated", [](World&, GameObject& o, Probe&) { o.parent()->SetActive(false); }},
        {"component destroyed at the end of the frame", [](World& w, GameObject&, Probe& p) { w.Destroy(p); }, 1},
        {"object destroyed now", [](World& w, GameObject& o, Probe&) { w.DestroyImmediate(o); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Trace t;
        GameObject& parent = w.CreateObject("Parent");
        GameObject& o = w.CreateObject("Owner", &parent);
        auto& p = o.AddComponent<Probe>();
        p.trace = &t;
        int alive = 0;
        const RoutineHandle handle = StartRoutine(p, Steps(t, "r", 5, &alive));
        w.Step(0.25f);
        c.apply(w, o, p);
        w.Step(0.25f);
        w.Step(0.25f);
        EXPECT_FALSE(IsRoutineRunning(handle));
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(std::count(t.begin(), t.end(), "r2"), c.resumesAfter);
        EXPECT_EQ(std::count(t.begin(), t.end(), "r3"), 0);
    }
}

TEST_F(RoutineTest, ABodyThatDisablesItsOwnerFinishesThatStepAndIsNeverResumed) {
    auto body = [](Trace& t, Probe& owner) -> Routine {
        owner.SetEnabled(false);
        t.push_back("after disable");
        co_await NextFrame{};
        t.push_back("resumed");
    };
    const RoutineHandle handle = StartRoutine(probe, body(trace, probe));
    EXPECT_EQ(trace, (Trace{"after disable"}));
    EXPECT_FALSE(IsRoutineRunning(handle));
    probe.SetEnabled(true);
    Frame();
    EXPECT_EQ(trace, (Trace{"after disable", "update", "late"}));
}

TEST_F(RoutineTest, StartOnADisabledComponentRunsNothingAndSaysSo) {
    probe.SetEnabled(false);
    LogCapture log;
    const RoutineHandle handle = StartRoutine(probe, Steps(trace, "r", 1));
    EXPECT_TRUE(handle.IsNone());
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "The routine was not started: the component on the object 'Owner' is disabled or inactive."));
}

TEST(RoutineWorldTest, AHandleOutlivesItsWorldAndAWorldReleasesTheRoutinesItEndsWith) {
    int alive = 0;
    Trace trace;
    RoutineHandle handle;
    {
        World world;
        auto& p = world.CreateObject("Owner").AddComponent<Probe>();
        p.trace = &trace;
        handle = StartRoutine(p, Steps(trace, "r", 5, &alive));
        world.Step(0.25f);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(IsRoutineRunning(handle));
    StopRoutine(handle);

    // A new world (perhaps at the same address) starts with no routines.
    World next;
    auto& p = next.CreateObject("Owner").AddComponent<Probe>();
    p.trace = &trace;
    trace.clear();
    StartRoutine(p, Steps(trace, "n", 1));
    next.Step(0.25f);
    EXPECT_EQ(trace, (Trace{"n0", "update", "n end", "late"}));
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// A service that steps between the routines and the tweens.
struct TraceService final : WorldService {
    static constexpr std::string_view kServiceName = "trace";
    static constexpr int kServiceOrder = 150;
    explicit TraceService(World&) {}
    void Step(float) override { trace->push_back("service"); }
    Trace* trace = nullptr;
};

TEST(RoutineWorldTest, RoutinesStepBeforeLaterServicesWhicheverWasMadeFirst) {
    // GIVEN a world whose tweens and another service exist before any routine
    World world;
    Trace trace;
    TweenManager::Of(world);
    world.Service<TraceService>().trace = &trace;
    auto& p = world.CreateObject("Owner").AddComponent<Probe>();
    p.trace = &trace;
    StartRoutine(p, Steps(trace, "r", 1));
    trace.clear();
    // WHEN a frame runs
    world.Step(0.25f);
    // THEN the routine resumes before the later service, in the written order
    EXPECT_EQ(trace, (Trace{"update", "r end", "service", "late"}));
    EXPECT_EQ(world.ServiceNames(), (std::vector<std::string_view>{"routines", "trace", "tweens"}));
}

}  // namespace
}  // namespace taleon
