// The world and its objects: frame phases, activation, destruction during a
// frame, and handles that must never reach a destroyed or foreign object.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace taleon {
namespace {

using Trace = std::vector<std::string>;

// Records every call it gets, tagged with its object's name.
class Recorder final : public Component {
public:
    Trace* trace = nullptr;
    std::function<void()> onUpdate;

protected:
    void Awake() override { Add("awake"); }
    void OnEnable() override { Add("enable"); }
    void Start() override { Add("start"); }
    void Update() override {
        Add("update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Add("late"); }
    void OnDisable() override { Add("disable"); }
    void OnDestroy() override { Add("destroy"); }

private:
    void Add(const std::string& what) {
        if (trace) trace->push_back(name() + " " + what);
    }
};

Recorder& Add(GameObject& object, Trace& trace) {
    // Attached while inactive so that the trace pointer is set before Awake.
    const bool active = object.activeSelf();
    object.SetActive(false);
    auto& r = object.AddComponent<Recorder>();
    r.trace = &trace;
    object.SetActive(active);
    return r;
}

TEST(World, AFrameRunsStartUpdateLateInCreationOrderAndDestroysAtItsEnd) {
    // GIVEN two objects with recorders, the first destroying the second in its Update
    Trace trace;  // outlives the world, whose teardown still records
    World world;
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    Add(a, trace).onUpdate = [&] { world.Destroy(b); };
    Add(b, trace);
    trace.clear();
    // WHEN a frame runs
    world.Step(0.1f);
    // THEN b still gets its calls of this frame, then goes at the frame's end
    EXPECT_EQ(trace, (Trace{"a start", "b start", "a update", "b update", "a late", "b late", "b disable",
                            "b destroy"}));
    EXPECT_EQ(world.Find("b"), nullptr);
    EXPECT_EQ(world.frameCount(), 1);
}

TEST(World, ActivationRunsAwakeOnceAndEnableDisableOnEveryChangeDownTheTree) {
    Trace trace;  // outlives the world, whose teardown still records
    World world;
    GameObject& parent = world.CreateObject("p");
    GameObject& child = world.CreateObject("c", &parent);
    parent.SetActive(false);
    Add(child, trace);
    EXPECT_TRUE(trace.empty());  // asleep under an inactive parent

    struct Step {
        bool parentActive;
        Trace expected;
    };
    const Step steps[] = {
        {true, {"c awake", "c enable"}},
        {false, {"c disable"}},
        {true, {"c enable"}},  // no second Awake
    };
    for (const auto& s : steps) {
        trace.clear();
        parent.SetActive(s.parentActive);
        EXPECT_EQ(trace, s.expected) << s.parentActive;
        EXPECT_EQ(child.activeInHierarchy(), s.parentActive);
    }
}

TEST(World, AHandleReadsAsNoneAfterDestroyAndNeverReachesAnotherWorld) {
    Handle<GameObject> gone;
    Handle<Recorder> goneComponent;
    {
        World first;
        GameObject& o = first.CreateObject("o");
        goneComponent = &o.AddComponent<Recorder>();
        gone = &o;
        first.DestroyImmediate(o);
        EXPECT_FALSE(gone);
        EXPECT_FALSE(goneComponent);
        // The freed slot is used again: the old handle must not see the new object.
        GameObject& reused = first.CreateObject("reused");
        EXPECT_EQ(gone.Get(), nullptr);
        Handle<GameObject> kept = &reused;
        World second;  // made at once after; its slots start over
        GameObject& other = second.CreateObject("other");
        EXPECT_EQ(kept.Get(), nullptr);  // resolves against the current (second) world only
        EXPECT_EQ(Handle<GameObject>(&other).Get(), &other);
    }
    EXPECT_EQ(gone.Get(), nullptr);
}

TEST(World, DestroyingAnObjectTwiceInAFrameOrItsParentFirstIsSafe) {
    Trace trace;  // outlives the world, whose teardown still records
    World world;
    GameObject& parent = world.CreateObject("p");
    GameObject& child = world.CreateObject("c", &parent);
    Add(child, trace);
    world.Destroy(child);
    world.Destroy(parent);
    world.Destroy(child);
    world.Step(0.1f);
    EXPECT_EQ(world.Find("p"), nullptr);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c destroy"), 1);
}

// Holds references of every shape a component may keep: fields, a list and
// a record with a handle inside.
class Refs final : public CloneableComponent<Refs> {
public:
    struct Call {
        std::string name;
        Handle<GameObject> target;
    };
    Handle<GameObject> self, child, outside;
    Handle<Component> sibling, grandchildPart, uncopied, outsidePart;
    std::vector<Handle<GameObject>> list;
    std::vector<Call> calls;
    std::vector<std::string> seenInAwake;  // what the references named when the copy woke

protected:
    void Awake() override {
        for (const auto& h : {self, child})
            seenInAwake.push_back(h ? h->name + (h->parent() ? "@" + h->parent()->name : "") : "none");
    }
};
class Part final : public CloneableComponent<Part> {};
class Fixed final : public Component {};  // cannot be copied

TEST(World, ACopysReferencesIntoItsOwnTreeNameTheCopiesAndOthersStay) {
    World world;
    GameObject& elsewhere = world.CreateObject("Elsewhere");
    auto& elsewherePart = elsewhere.AddComponent<Part>();
    GameObject& tmpl = world.CreateTemplate("Panel");
    GameObject& child = world.CreateObject("Child", &tmpl);
    GameObject& grandchild = world.CreateObject("Grandchild", &child);
    auto& sibling = tmpl.AddComponent<Part>();
    auto& grandchildPart = grandchild.AddComponent<Part>();
    auto& fixed = child.AddComponent<Fixed>();
    auto& refs = tmpl.AddComponent<Refs>();
    refs.self = &tmpl;
    refs.child = &child;
    refs.outside = &elsewhere;
    refs.sibling = &sibling;
    refs.grandchildPart = &grandchildPart;
    refs.uncopied = &fixed;
    refs.outsidePart = &elsewherePart;
    refs.list = {&grandchild, &elsewhere, {}};
    refs.calls = {{"Open", &child}, {"Close", &elsewhere}};

    GameObject& holder = world.CreateObject("Holder");
    GameObject& copy = world.Instantiate(tmpl, &holder);
    const Refs& c = *copy.GetComponent<Refs>();
    GameObject& childCopy = *copy.GetChild(0);
    GameObject& grandchildCopy = *childCopy.GetChild(0);
    EXPECT_EQ(c.self.Get(), &copy);
    EXPECT_EQ(c.child.Get(), &childCopy);
    EXPECT_EQ(c.sibling.Get(), copy.GetComponent<Part>());
    EXPECT_EQ(c.grandchildPart.Get(), grandchildCopy.GetComponent<Part>());
    EXPECT_EQ(c.uncopied.Get(), nullptr);  // the copy has no such component
    EXPECT_EQ(c.outside.Get(), &elsewhere);
    EXPECT_EQ(c.outsidePart.Get(), &elsewherePart);
    EXPECT_EQ(c.list, (std::vector<Handle<GameObject>>{&grandchildCopy, &elsewhere, {}}));
    ASSERT_EQ(c.calls.size(), 2u);
    EXPECT_EQ(c.calls[0].target.Get(), &childCopy);
    EXPECT_EQ(c.calls[1].target.Get(), &elsewhere);
    // Already so when the copy wakes; the template keeps its own.
    EXPECT_EQ(c.seenInAwake, (std::vector<std::string>{"Panel@Holder", "Child@Panel"}));
    EXPECT_EQ(refs.child.Get(), &child);
    EXPECT_EQ(refs.uncopied.Get(), &fixed);

    // A copy of the copy refers into its own tree again; a handle copied
    // outside a clone is the same handle.
    GameObject& second = world.Instantiate(copy);
    EXPECT_EQ(second.GetComponent<Refs>()->child.Get(), second.GetChild(0));
    const Handle<GameObject> plain = refs.child;
    EXPECT_EQ(plain.Get(), &child);
}

}  // namespace
}  // namespace taleon
