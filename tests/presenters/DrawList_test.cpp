// The UI part of the draw list: how a widget's image shows the pointer.
#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presenters/draw/DrawList.h"

namespace taleon {
namespace {

// GIVEN a light and a dark button side by side on a 400x100 screen.
struct TwoButtons : ::testing::Test {
    World world;
    Button* light = nullptr;
    Button* dark = nullptr;
    void SetUp() override {
        world.screen().width = 400;
        world.screen().height = 100;
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>().referenceResolution = {400, 100};
        light = &Make(canvas, "Light", 0, {0.9f, 0.9f, 0.9f, 1});
        dark = &Make(canvas, "Dark", 200, {0.2f, 0.2f, 0.2f, 1});
    }
    Button& Make(GameObject& canvas, const char* name, float x, Color color) {
        GameObject& o = world.CreateObject(name, &canvas);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.offsetMin = {x, 0};
        rt.offsetMax = {x + 200, 100};
        o.AddComponent<Image>().color = color;
        return o.AddComponent<Button>();
    }
    // The fill colours of the light and the dark button, in that order.
    std::pair<Color, Color> Fills() {
        DrawList list;
        BuildDrawList(world, list);
        std::vector<Color> fills;
        for (const DrawItem& item : list.items)
            if (item.kind == DrawItem::Kind::Fill) fills.push_back(item.color);
        EXPECT_EQ(fills.size(), 2u);
        return fills.size() == 2 ? std::pair{fills[0], fills[1]} : std::pair<Color, Color>{};
    }
    void Frame(Vector2 pointer, bool pressed) {
        world.input().pointer = pointer;
        world.input().primaryPressed = pressed;
        world.input().primaryHeld = pressed;
        world.Step(1.0f / 60);
        world.input().EndFrame();
    }
};

TEST_F(TwoButtons, UnderThePointerALightImageDarkensAndADarkOneLightens) {
    auto near = [](Color a, float grey) {
        return std::abs(a.r - grey) < 1e-3f && std::abs(a.g - grey) < 1e-3f && std::abs(a.b - grey) < 1e-3f;
    };
    // WHEN nothing is under the pointer THEN both show their own colour.
    Frame({-10, -10}, false);
    auto [l, d] = Fills();
    EXPECT_TRUE(near(l, 0.9f) && near(d, 0.2f));
    // WHEN the pointer rests on each THEN that one changes, the other not.
    Frame({100, 50}, false);
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(l, 0.81f) && near(d, 0.2f)) << l.r << " " << d.r;
    Frame({300, 50}, false);
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(l, 0.9f) && near(d, 0.296f)) << l.r << " " << d.r;
    // WHEN it is pressed THEN the change is stronger.
    Frame({300, 50}, true);
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(d, 0.4f)) << d.r;
    // WHEN a button takes no input THEN it is dimmed and half transparent.
    Frame({300, 50}, false);
    light->interactable = false;
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(l, 0.648f)) << l.r;
    EXPECT_FLOAT_EQ(l.a, 0.5f);
}

}  // namespace
}  // namespace taleon
