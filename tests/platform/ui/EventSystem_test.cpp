// The UI model: rectangles from anchors and offsets, the canvas scale, the
// hit order of the event system and what widgets make of pointer events.
#include <gtest/gtest.h>

#include <array>

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {
namespace {

// A 1000x500 screen and a canvas of the same reference size (scale 1).
struct UiFixture : ::testing::Test {
    World world;
    GameObject* canvas = nullptr;
    void SetUp() override {
        world.screen().width = 1000;
        world.screen().height = 500;
        canvas = &world.CreateObject("Canvas");
        auto& c = canvas->AddComponent<Canvas>();
        c.referenceResolution = {1000, 500};
    }
    // A widget object with a rectangle of lower-left (x, y) and size (w, h)
    // in its parent, anchored at the parent's lower-left corner.
    GameObject& Box(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        GameObject& o = world.CreateObject(name, parent ? parent : canvas);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.offsetMin = {x, y};
        rt.offsetMax = {x + w, y + h};
        return o;
    }
    GameObject& ImageBox(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        GameObject& o = Box(name, parent, x, y, w, h);
        o.AddComponent<Image>();
        return o;
    }
    std::string HitAt(float x, float y) {
        GameObject* hit = EventSystem::Of(world).Raycast({x, y});
        return hit ? hit->name : "-";
    }
    void Click(float x, float y) {
        world.input().pointer = {x, y};
        world.input().primaryPressed = world.input().primaryReleased = true;
        world.Step(1.0f / 60);
        world.input().EndFrame();
    }
};

TEST_F(UiFixture, RectanglesFollowAnchorsOffsetsPivotAndTheCanvasScale) {
    GameObject& panel = world.CreateObject("Panel", canvas);
    auto& prt = panel.AddComponent<RectTransform>();
    prt.StretchToParent();
    prt.offsetMin = {10, 20};
    prt.offsetMax = {-10, -20};
    GameObject& child = world.CreateObject("Child", &panel);
    auto& crt = child.AddComponent<RectTransform>();
    crt.anchorMin = crt.anchorMax = {1, 1};  // upper-right corner of the panel
    crt.pivot = {1, 1};
    crt.offsetMin = {-100, -50};
    crt.offsetMax = {0, 0};

    EXPECT_EQ(prt.ScreenRect(), (Rect{10, 20, 980, 460}));
    EXPECT_EQ(crt.ScreenRect(), (Rect{890, 430, 100, 50}));
    // Growing keeps the pivot (the upper-right corner) in place.
    crt.SetSize({200, 60});
    EXPECT_EQ(crt.ScreenRect(), (Rect{790, 420, 200, 60}));
    EXPECT_EQ(crt.Size(), (Vector2{200, 60}));

    // A screen twice the reference size doubles everything.
    world.screen().width = 2000;
    world.screen().height = 1000;
    EXPECT_EQ(crt.ScreenRect(), (Rect{1580, 840, 400, 120}));
    // Matching the width only: a screen as wide as the design but twice as
    // high keeps the scale at 1.
    auto& c = *canvas->GetComponent<Canvas>();
    c.matchWidthOrHeight = 0;
    world.screen().width = 1000;
    EXPECT_FLOAT_EQ(c.Scale(), 1);
    c.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(c.Scale(), 2);
}

TEST_F(UiFixture, TheTopmostRaycastTargetIsHit) {
    GameObject& back = ImageBox("Back", nullptr, 0, 0, 500, 500);
    ImageBox("Inner", &back, 100, 100, 100, 100);   // child: above its parent
    ImageBox("Front", nullptr, 150, 150, 100, 100);  // later sibling of Back: above all of Back
    GameObject& label = Box("Label", nullptr, 0, 0, 1000, 500);
    label.AddComponent<Text>();  // a text is not a raycast target
    GameObject& ghost = ImageBox("Ghost", nullptr, 0, 0, 50, 50);
    ghost.GetComponent<Image>()->raycastTarget = false;

    struct Case {
        float x, y;
        const char* hit;
    } cases[] = {
        {50, 50, "Back"},     // under the ghost and the label
        {120, 120, "Inner"},  // Inner over Back
        {160, 160, "Front"},  // Front over Inner
        {260, 260, "Back"},   // just outside Front (its rectangle is [150, 250))
        {600, 100, "-"},      // only the label
    };
    for (const auto& c : cases) EXPECT_EQ(HitAt(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(UiFixture, InactiveObjectsAndCanvasGroupsDecideWhatCanBeHit) {
    GameObject& back = ImageBox("Back", nullptr, 0, 0, 400, 400);
    GameObject& hidden = Box("Hidden", nullptr, 0, 0, 400, 400);
    ImageBox("InHidden", &hidden, 0, 0, 400, 400);
    hidden.SetActive(false);
    EXPECT_EQ(HitAt(10, 10), "Back");  // an inactive parent hides its children

    GameObject& glass = Box("Glass", nullptr, 0, 0, 400, 400);
    ImageBox("Pane", &glass, 0, 0, 400, 400);
    auto& group = glass.AddComponent<CanvasGroup>();
    EXPECT_EQ(HitAt(10, 10), "Pane");
    group.blocksRaycasts = false;
    EXPECT_EQ(HitAt(10, 10), "Back");
    // A group that ignores its parents opens a subtree again.
    GameObject& inner = Box("Inner", &glass, 0, 0, 100, 100);
    ImageBox("Spot", &inner, 0, 0, 100, 100);
    inner.AddComponent<CanvasGroup>().ignoreParentGroups = true;
    EXPECT_EQ(HitAt(10, 10), "Spot");
    EXPECT_EQ(HitAt(200, 200), "Back");
    // Alpha does not stop hits.
    group.blocksRaycasts = true;
    group.alpha = 0;
    EXPECT_EQ(HitAt(200, 200), "Pane");
    (void)back;
}

TEST_F(UiFixture, TheCanvasWithTheHigherSortingOrderIsOnTop) {
    ImageBox("Low", nullptr, 0, 0, 100, 100);
    GameObject& top = world.CreateObject("Overlay");
    auto& c2 = top.AddComponent<Canvas>();
    c2.referenceResolution = {1000, 500};
    GameObject& o = world.CreateObject("High", &top);
    auto& rt = o.AddComponent<RectTransform>();
    rt.StretchToParent();
    o.AddComponent<Image>();
    EXPECT_EQ(HitAt(10, 10), "High");  // enabled later
    canvas->GetComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(HitAt(10, 10), "Low");
    EXPECT_EQ(HitAt(500, 300), "High");
}

TEST_F(UiFixture, AClickNeedsPressAndReleaseOverTheSameInteractableButton) {
    GameObject& b = ImageBox("Button", nullptr, 0, 0, 100, 100);
    auto& button = b.AddComponent<Button>();
    GameObject& caption = ImageBox("Caption", &b, 10, 10, 50, 50);  // a graphic child: the click bubbles up
    int clicks = 0;
    button.onClickListeners.push_back(Callback::FromClosure([&] { ++clicks; }));

    Click(20, 20);
    EXPECT_EQ(clicks, 1);
    Click(500, 300);  // elsewhere
    EXPECT_EQ(clicks, 1);

    // Pressed over the button, released elsewhere: no click.
    world.input().pointer = {50, 50};
    world.input().primaryPressed = true;
    world.input().primaryHeld = true;
    world.Step(1.0f / 60);
    world.input().EndFrame();
    world.input().pointer = {500, 300};
    world.input().primaryHeld = false;
    world.input().primaryReleased = true;
    world.Step(1.0f / 60);
    world.input().EndFrame();
    EXPECT_EQ(clicks, 1);

    button.interactable = false;
    Click(20, 20);
    EXPECT_EQ(clicks, 1);
    button.interactable = true;
    b.AddComponent<CanvasGroup>().interactable = false;
    Click(20, 20);
    EXPECT_EQ(clicks, 1);
    b.GetComponent<CanvasGroup>()->interactable = true;
    caption.SetActive(false);
    Click(90, 90);
    EXPECT_EQ(clicks, 2);
}

// Frame code that shows (or hides) an object when the pointer is let go,
// as the end of a click wait brings the main menu back.
class ShowOnRelease final : public Component {
public:
    Handle<GameObject> target;
    bool show = true;

protected:
    void Update() override {
        if (world().input().primaryReleased && target) target->SetActive(show);
    }
};

TEST_F(UiFixture, APressGoesToWhatWasUnderThePointerAsTheFrameBegan) {
    GameObject& b = ImageBox("Settings", nullptr, 0, 0, 100, 100);
    int clicks = 0;
    b.AddComponent<Button>().onClickListeners.push_back(Callback::FromClosure([&] { ++clicks; }));
    b.SetActive(false);
    auto& shows = world.CreateObject("Story").AddComponent<ShowOnRelease>();
    shows.target = &b;

    // The click that brings the button up was not made on it.
    Click(50, 50);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_EQ(clicks, 0);
    // Once it is there, it takes the next.
    Click(50, 50);
    EXPECT_EQ(clicks, 1);
    // A button that the same frame hides is not clicked either.
    shows.show = false;
    Click(50, 50);
    EXPECT_FALSE(b.activeSelf());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, EnterAndExitFollowThePointer) {
    struct Probe final : Selectable {
        std::vector<std::string>* events = nullptr;
        void OnPointerEnter(const PointerEventData& e) override {
            Selectable::OnPointerEnter(e);
            events->push_back("enter " + name());
        }
        void OnPointerExit(const PointerEventData& e) override {
            Selectable::OnPointerExit(e);
            events->push_back("exit " + name());
        }
    };
    std::vector<std::string> events;
    ImageBox("A", nullptr, 0, 0, 100, 100).AddComponent<Probe>().events = &events;
    ImageBox("B", nullptr, 200, 0, 100, 100).AddComponent<Probe>().events = &events;
    for (float x : {50.0f, 60.0f, 250.0f, 500.0f}) {
        world.input().pointer = {x, 50};
        world.Step(1.0f / 60);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B"}));
    EXPECT_FALSE(world.IsPointerOverUI());
    world.input().pointer = {250, 50};
    EXPECT_TRUE(world.IsPointerOverUI());
}

TEST_F(UiFixture, TogglesSlidersAndInputFieldsTakeTheirValuesFromThePointer) {
    auto& toggle = ImageBox("Toggle", nullptr, 0, 0, 50, 50).AddComponent<Toggle>();
    std::vector<bool> states;
    toggle.onValueChangedListeners.push_back(Delegate<bool>::FromClosure([&](bool on) { states.push_back(on); }));
    Click(10, 10);
    Click(10, 10);
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(states.size(), 2u);

    auto& slider = ImageBox("Slider", nullptr, 100, 0, 200, 20).AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    std::vector<float> values;
    slider.onValueChangedListeners.push_back(Delegate<float>::FromClosure([&](float v) { values.push_back(v); }));
    Click(150, 10);  // a quarter of the way
    EXPECT_FLOAT_EQ(slider.value(), 2.5f);
    // Dragging past the end holds the value at the maximum.
    world.input().pointer = {250, 10};
    world.input().primaryPressed = world.input().primaryHeld = true;
    world.Step(1.0f / 60);
    world.input().EndFrame();
    world.input().pointer = {900, 10};
    world.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(slider.value(), 10);
    world.input().primaryHeld = false;
    world.input().primaryReleased = true;
    world.Step(1.0f / 60);
    world.input().EndFrame();
    EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10}));
    slider.wholeNumbers = true;
    slider.SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider.value(), 3);
    slider.SetValue(-5);
    EXPECT_FLOAT_EQ(slider.value(), 0);

    GameObject& fieldObject = ImageBox("Field", nullptr, 400, 0, 200, 40);
    auto& field = fieldObject.AddComponent<InputField>();
    auto& shown = Box("Shown", &fieldObject, 0, 0, 200, 40).AddComponent<Text>();
    field.textComponent = &shown;
    field.characterLimit = 4;
    std::vector<std::string> ends;
    field.onEndEditListeners.push_back(
        Delegate<const std::string&>::FromClosure([&](const std::string& t) { ends.push_back(t); }));
    field.Type("ignored");  // not focused
    EXPECT_EQ(field.text(), "");
    Click(450, 20);
    EXPECT_TRUE(field.isFocused());
    field.Type("héllo");  // cut at four characters, never inside one
    EXPECT_EQ(field.text(), "héll");
    EXPECT_EQ(shown.text, "héll");
    Click(900, 400);  // a press elsewhere ends the edit
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"héll"}));
}

// The fill reaches from the slider's start to its value and the handle
// stands at the value, in every direction; the other axis stays as authored.
TEST_F(UiFixture, ASlidersFillAndHandleFollowItsValue) {
    struct Case {
        Slider::Direction direction;
        Rect fill, handle;  // screen rectangles at a value of 2.5 of 0..10
    };
    // The slider is 200x100 at (100, 0); the handle is 10 wide (or high)
    // around the value, the fill 20 high (or wide) at the axis' centre.
    const Case cases[] = {
        {Slider::Direction::LeftToRight, {100, 40, 50, 20}, {145, 0, 10, 100}},
        {Slider::Direction::RightToLeft, {250, 40, 50, 20}, {245, 0, 10, 100}},
        {Slider::Direction::BottomToTop, {100, 0, 200, 25}, {100, 20, 200, 10}},
        {Slider::Direction::TopToBottom, {100, 75, 200, 25}, {100, 70, 200, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        GameObject& object = ImageBox("Slider", nullptr, 100, 0, 200, 100);
        auto& slider = object.AddComponent<Slider>();
        const bool vertical =
            c.direction == Slider::Direction::BottomToTop || c.direction == Slider::Direction::TopToBottom;
        auto part = [&](const char* name, Vector2 offsetMin, Vector2 offsetMax) {
            auto& rt = world.CreateObject(name, &object).AddComponent<RectTransform>();
            rt.anchorMin = {0, 0};
            rt.anchorMax = {1, 1};
            rt.offsetMin = offsetMin;
            rt.offsetMax = offsetMax;
            return &rt;
        };
        // The fill is 20 across the axis, the handle 10 along it.
        slider.fillRect = vertical ? part("Fill", {0, 0}, {0, 0}) : part("Fill", {0, 40}, {0, -40});
        slider.handleRect = vertical ? part("Handle", {0, -5}, {0, 5}) : part("Handle", {-5, 0}, {5, 0});
        slider.direction = c.direction;
        slider.minValue = 0;
        slider.maxValue = 10;
        slider.SetValue(2.5f);
        const Rect fill = slider.fillRect.Get()->ScreenRect(), handle = slider.handleRect.Get()->ScreenRect();
        EXPECT_EQ((std::array{fill.x, fill.y, fill.width, fill.height}),
                  (std::array{c.fill.x, c.fill.y, c.fill.width, c.fill.height}));
        EXPECT_EQ((std::array{handle.x, handle.y, handle.width, handle.height}),
                  (std::array{c.handle.x, c.handle.y, c.handle.width, c.handle.height}));
        world.DestroyImmediate(object);
    }
}

TEST_F(UiFixture, ASliderCopiedFromATemplateMovesItsOwnFillAndHandle) {
    GameObject& tmpl = world.CreateTemplate("Volume");
    auto& rt = tmpl.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.offsetMax = {200, 20};
    tmpl.AddComponent<Image>();
    auto& slider = tmpl.AddComponent<Slider>();
    auto part = [&](const char* name) {
        auto& p = world.CreateObject(name, &tmpl).AddComponent<RectTransform>();
        p.anchorMin = {0, 0};
        p.anchorMax = {1, 1};
        return &p;
    };
    slider.fillRect = part("Fill");
    slider.handleRect = part("Handle");
    slider.SetValue(0.25f);

    GameObject& copy = world.Instantiate(tmpl, canvas);
    auto& copied = *copy.GetComponent<Slider>();
    copied.SetValue(0.75f);
    EXPECT_EQ(copied.fillRect.Get(), copy.GetChild(0)->GetComponent<RectTransform>());
    EXPECT_EQ(copied.handleRect.Get(), copy.GetChild(1)->GetComponent<RectTransform>());
    EXPECT_EQ(copied.fillRect->anchorMax.x, 0.75f);
    EXPECT_EQ(copied.handleRect->anchorMin.x, 0.75f);
    // The template's parts stay where its own value put them.
    EXPECT_EQ(slider.fillRect->anchorMax.x, 0.25f);
    EXPECT_EQ(slider.handleRect->anchorMin.x, 0.25f);
}

TEST_F(UiFixture, AuthoredCallsGoToTheDispatcherWithTheirArgument) {
    auto& button = ImageBox("Save", nullptr, 0, 0, 100, 100).AddComponent<Button>();
    button.onClick.push_back({"SaveGameToSlot", "2", {}});
    button.onClick.push_back({"Beep", std::nullopt, {}});
    LogCapture log;
    button.Press();
    ASSERT_EQ(log.Lines().size(), 2u);  // no dispatcher yet: each call is reported
    EXPECT_EQ(log.Lines()[0].message, "The widget Canvas/Save calls SaveGameToSlot, but nothing answers calls from widgets.");

    std::vector<std::string> calls;
    EventSystem::Of(world).SetCallDispatcher([&](const UiCall& c, Component& sender) {
        calls.push_back(sender.name() + ":" + c.call + "(" + c.arg.value_or("") + ")");
    });
    button.Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"Save:SaveGameToSlot(2)", "Save:Beep()"}));

    // A listener that destroys its own button ends the list safely.
    auto& selfDestroying = ImageBox("Gone", nullptr, 0, 0, 10, 10).AddComponent<Button>();
    selfDestroying.onClick.push_back({"Destroy", std::nullopt, {}});
    selfDestroying.onClick.push_back({"After", std::nullopt, {}});
    calls.clear();
    EventSystem::Of(world).SetCallDispatcher([&](const UiCall& c, Component& sender) {
        calls.push_back(c.call);
        if (c.call == "Destroy") world.DestroyImmediate(sender.gameObject());
    });
    selfDestroying.Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"Destroy"}));
}

}  // namespace
}  // namespace taleon
