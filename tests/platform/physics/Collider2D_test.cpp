// Box colliders under the pointer: hover, press and release, stacking order.
#include "platform/physics/Collider2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Camera.h"

namespace taleon {
namespace {

// Writes every pointer event of its object to a shared journal.
class Recorder final : public Component, public PointerHandler2D {
public:
    std::vector<std::string>* journal = nullptr;
    void OnPointerEnter2D() override { journal->push_back("enter " + name()); }
    void OnPointerExit2D() override { journal->push_back("exit " + name()); }
    void OnPointerClick2D() override { journal->push_back("click " + name()); }
};

// A 1000 x 500 screen over a camera of orthographic size 5 at the origin:
// 100 pixels per world unit, the screen centre (500, 250) at (0, 0).
struct Stage {
    World world;
    std::vector<std::string> journal;
    Stage() {
        world.screen().width = 1000;
        world.screen().height = 500;
        Camera::Main(world).orthographicSize = 2.5f;
    }
    GameObject& Box(const std::string& name, Vector3 at, Vector2 size = {1, 1}) {
        GameObject& o = world.CreateObject(name);
        o.transform.localPosition = at;
        o.AddComponent<BoxCollider2D>().size = size;
        o.AddComponent<Recorder>().journal = &journal;
        return o;
    }
    // One frame with the pointer at screen pixel (x, y).
    void Frame(float x, float y, bool press = false, bool release = false) {
        world.input().pointer = {x, y};
        world.input().primaryPressed = press;
        world.input().primaryReleased = release;
        world.input().primaryHeld = press && !release;
        world.Step(1.0f / 60.0f);
    }
};

TEST(Collider2D, ScreenAndWorldPointsMapThroughTheCamera) {
    Stage s;
    const Camera& cam = Camera::Main(s.world);
    EXPECT_EQ(cam.ScreenToWorldPoint({500, 250}), Vector2(0, 0));
    EXPECT_EQ(cam.ScreenToWorldPoint({0, 0}), Vector2(-5, -2.5f));
    EXPECT_EQ(cam.WorldToScreenPoint({5, 2.5f, 0}), Vector2(1000, 500));
    EXPECT_EQ(cam.WorldToScreenRect({-1, -1, 2, 1}), (Rect{400, 150, 200, 100}));
}

TEST(Collider2D, HoverEntersAndExitsAndAClickNeedsPressAndReleaseOnTheSameBox) {
    Stage s;
    s.Box("A", {-2, 0});  // screen x 250..350, y 200..300
    s.Box("B", {2, 0});   // screen x 650..750
    struct Step {
        float x, y;
        bool press, release;
        std::vector<std::string> events;
    };
    const std::vector<Step> steps = {
        {10, 10, false, false, {}},
        {300, 250, false, false, {"enter A"}},
        {320, 260, false, false, {}},                 // still over A
        {320, 260, true, true, {"click A"}},          // press and release in one frame
        {300, 250, true, false, {}},                  // press on A ...
        {700, 250, false, true, {"exit A", "enter B"}},  // ... release on B: no click
        {700, 250, true, false, {}},                  // press on B ...
        {10, 10, false, false, {"exit B"}},           // ... drag away ...
        {700, 250, false, true, {"enter B", "click B"}},  // ... and back: still a click
        {10, 10, true, false, {"exit B"}},            // press on nothing ...
        {700, 250, false, true, {"enter B"}},         // ... release on B: no click
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        s.journal.clear();
        s.Frame(steps[i].x, steps[i].y, steps[i].press, steps[i].release);
        EXPECT_EQ(s.journal, steps[i].events) << "step " << i;
    }
}

TEST(Collider2D, TheNearestAndThenTheLatestBoxIsOnTop) {
    Stage s;
    GameObject& back = s.Box("Back", {0, 0, 1}, {4, 4});
    s.Box("Front", {0, 0, 0}, {2, 2});
    s.Frame(500, 250, true, true);
    EXPECT_EQ(s.journal, (std::vector<std::string>{"enter Front", "click Front"}));

    s.journal.clear();
    s.Frame(500 + 150, 250, true, true);  // outside Front, inside Back
    EXPECT_EQ(s.journal, (std::vector<std::string>{"exit Front", "enter Back", "click Back"}));

    // Same depth: the box enabled last wins.
    back.transform.localPosition.z = 0;
    s.Box("Later", {0, 0, 0}, {4, 4});
    s.journal.clear();
    s.Frame(500 + 150, 250, true, true);
    EXPECT_EQ(s.journal, (std::vector<std::string>{"exit Back", "enter Later", "click Later"}));
}

TEST(Collider2D, HiddenOrDestroyedBoxesAreNotHitAndGetNoEvents) {
    Stage s;
    GameObject& a = s.Box("A", {0, 0});
    s.Frame(500, 250);
    ASSERT_EQ(s.journal, std::vector<std::string>{"enter A"});

    s.journal.clear();
    a.SetActive(false);
    s.Frame(500, 250, true, true);
    EXPECT_TRUE(s.journal.empty());
    EXPECT_EQ(ColliderPointer2D::Of(s.world).Hovered(), nullptr);

    a.SetActive(true);
    s.Frame(500, 250, true, false);  // pressed on A
    s.journal.clear();
    s.world.DestroyImmediate(a);
    s.Frame(500, 250, false, true);  // released where A was
    EXPECT_TRUE(s.journal.empty());
    EXPECT_EQ(ColliderPointer2D::Of(s.world).ColliderCount(), 0u);
}

TEST(Collider2D, TheBoxFollowsTheObjectsScaleAndOffset) {
    Stage s;
    GameObject& parent = s.world.CreateObject("Parent");
    parent.transform.localScale = {2, 3, 1};
    GameObject& child = s.world.CreateObject("Child", &parent);
    child.transform.localPosition = {1, 0};
    auto& box = child.AddComponent<BoxCollider2D>();
    box.size = {1, 1};
    box.offset = {0.5f, 0};
    // Centre: parent scale applied to the local position and to the offset.
    EXPECT_EQ(box.WorldRect(), (Rect{2, -1.5f, 2, 3}));
}

}  // namespace
}  // namespace taleon
