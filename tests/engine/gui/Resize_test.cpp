// The side-bar offsets the GUI computes for its panels.
#include <gtest/gtest.h>

#include "engine/gui/TaleonGUI.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

TEST(ReziseUI, TheDesignOffsetIsTheSideBarOfAWiderScreen) {
    testing::TestGame g(R"({ "designWidth": 1280, "designHeight": 720, "scenes": [] })");
    ASSERT_TRUE(g.loaded);
    struct Case {
        int width, height;
        float designOffs;
    } cases[] = {
        {1280, 720, 0},    // the design aspect
        {1024, 768, 0},    // narrower
        {2560, 1080, 320},  // 1920 of design width, 320 on each side
        {1281, 720, 0.5f},
    };
    for (const auto& c : cases) {
        g.world->screen().width = c.width;
        g.world->screen().height = c.height;
        EXPECT_FLOAT_EQ(TaleonGUI::Instance->ReziseUI(nullptr).second, c.designOffs) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(TaleonGUI::Instance->ReziseUI(nullptr).first, 0);
    }
}

TEST(ReziseUI, TheImageOffsetIsTheScreenXOfTheBackgroundsLeftEdge) {
    testing::TestGame g(R"({ "designWidth": 1280, "designHeight": 720, "pixelsPerUnit": 100, "scenes": [] })");
    ASSERT_TRUE(g.loaded);
    g.world->screen().width = 2560;
    g.world->screen().height = 1080;
    // The camera shows 7.2 units of height, 17.07 of width; a background of
    // 12.8 units centred leaves 2.13 units, 320 pixels, on each side.
    GameObject& back = g.world->CreateObject("Back");
    auto& renderer = back.AddComponent<SpriteRenderer>();
    auto sprite = std::make_shared<Sprite>();
    sprite->pixelWidth = 1280;
    sprite->pixelHeight = 720;
    renderer.sprite = sprite;
    EXPECT_NEAR(TaleonGUI::Instance->ReziseUI(&renderer).first, 320, 0.01);
    // A background wider than the screen: never below 0.
    back.transform.localScale = {3, 3, 1};
    EXPECT_FLOAT_EQ(TaleonGUI::Instance->ReziseUI(&renderer).first, 0);
}

}  // namespace
}  // namespace taleon
