// The world and its objects: frame phases, activation, destruction during a
// frame, and handles that must never reach a destroyed or foreign object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    std::function<void()> onUpdate, onDestroy;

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
    void OnDestroy() override {
        Add("destroy");
        if (onDestroy) onDestroy();
    }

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

TEST(World, ATreeTornDownWhileItsCallbacksMakeAndDestroyObjectsLeavesNoTrace) {
    // GIVEN a parent of five children, whose own OnDestroy makes a child of
    // it and destroys that at once, between two objects that stay
    Trace trace;
    World world;
    world.CreateObject("before");
    GameObject& parent = world.CreateObject("p");
    for (int i = 0; i < 5; ++i) Add(world.CreateObject("c" + std::to_string(i), &parent), trace);
    size_t childrenSeen = 99;
    Add(parent, trace).onDestroy = [&] {
        GameObject& extra = world.CreateObject("extra", &parent);
        Add(extra, trace);
        world.DestroyImmediate(extra);
        childrenSeen = parent.children().size();
    };
    world.CreateObject("after");
    // WHEN the parent is destroyed at once
    world.DestroyImmediate(parent);
    // THEN every part was destroyed once, children first, and nothing of the
    // tree is found, listed or left among the children
    Trace destroyed;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(destroyed),
                 [](const std::string& line) { return line.ends_with(" destroy"); });
    EXPECT_EQ(destroyed, (Trace{"c0 destroy", "c1 destroy", "c2 destroy", "c3 destroy", "c4 destroy", "p destroy",
                                "extra destroy"}));
    EXPECT_EQ(childrenSeen, 0u);
    for (const char* name : {"p", "c0", "c4", "extra"}) EXPECT_EQ(world.FindIncludingInactive(name), nullptr) << name;
    std::vector<std::string> roots;
    for (const GameObject* root : world.Roots()) roots.push_back(root->name);
    EXPECT_EQ(roots, (std::vector<std::string>{"before", "after"}));
    // AND objects made and destroyed afterwards are found in creation order
    for (int i = 0; i < 6; ++i) world.CreateObject("n" + std::to_string(i));
    world.DestroyImmediate(*world.Find("n0"));
    roots.clear();
    for (const GameObject* root : world.Roots()) roots.push_back(root->name);
    EXPECT_EQ(roots, (std::vector<std::string>{"before", "after", "n1", "n2", "n3", "n4", "n5"}));
    EXPECT_NE(world.Find("n5"), nullptr);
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

// A turned parent carries its children round its own place, and a world
// position set on a child is where it then stands.
TEST(World, ChildrenOfATurnedObjectTurnAboutItAndKeepTheWorldPositionsSetOnThem) {
    const struct {
        float parentTurn, childTurn;
        Vector3 expected;  // the child's world position: local (2, 0) at parent scale 2 from (1, 1)
    } cases[] = {
        {0, 0, {5, 1, 0}},
        {90, 0, {1, 5, 0}},
        {180, 0, {-3, 1, 0}},
        {45, 45, {1 + 4 * std::sqrt(0.5f), 1 + 4 * std::sqrt(0.5f), 0}},  // its own turn moves it not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parentTurn);
        World world;
        GameObject& parent = world.CreateObject("parent");
        parent.transform.localPosition = {1, 1, 0};
        parent.transform.localScale = {2, 2, 1};
        parent.transform.localRotation = c.parentTurn;
        GameObject& child = world.CreateObject("child", &parent);
        child.transform.localPosition = {2, 0, 0};
        child.transform.localRotation = c.childTurn;
        const Vector3 at = child.WorldPosition();
        EXPECT_NEAR(at.x, c.expected.x, 1e-5);
        EXPECT_NEAR(at.y, c.expected.y, 1e-5);
        EXPECT_FLOAT_EQ(child.WorldRotation(), c.parentTurn + c.childTurn);
        child.SetWorldPosition({-2, 3, 0});
        EXPECT_NEAR(child.WorldPosition().x, -2, 1e-5);
        EXPECT_NEAR(child.WorldPosition().y, 3, 1e-5);
    }
}

}  // namespace
}  // namespace taleon
