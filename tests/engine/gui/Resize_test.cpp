// The side-bar offsets the GUI computes for its panels, and the panels that
// follow them.
#include <gtest/gtest.h>

#include "engine/gui/TaleonGUI.h"
#include "engine/stage/SpriteHelpers.h"
#include "engine/story/TaleonSceneController.h"
#include "tests/support/Png.h"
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

namespace taleon {
namespace {

// A game whose GUI scales its canvas by the screen height (1.5 pixels per
// canvas unit on a 2560 x 1080 screen) and holds one panel of each width
// adapter setting, plus one without a rectangle. The story shows a
// background 9.6 units wide (960 pixels at 100 per unit) in a view 17.07
// units wide: its left edge is 560 screen pixels in; the design area's
// side bar is 320.
TEST(WidthAdaptController, PanelsFollowTheBackgroundSetByTheStory) {
    const char* objects = R"([
      { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
      { "name": "GUI",
        "components": [ { "type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1 },
                        { "type": "TaleonGUI" } ],
        "children": [
          { "name": "Design", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [7, 10], "offsetMax": [-7, -20] },
            { "type": "WidthAdaptController" } ] },
          { "name": "Image", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [7, 10], "offsetMax": [-7, -20] },
            { "type": "WidthAdaptController", "widthAdap": "Background" } ] },
          { "name": "Screen", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [7, 10], "offsetMax": [-7, -20] },
            { "type": "WidthAdaptController", "widthAdap": "Screen" } ] },
          { "name": "Bare", "components": [ { "type": "WidthAdaptController" } ] } ] } ])";
    // The scene border is the whole screen: the panels follow all the same.
    testing::TestGame g(testing::Story({{"S", R"({ "type": "TA_ChangeBackground", "image": "back.png",
                                                  "scaleType": "None", "fadeEasing": { "time": 0 } },
                                                { "type": "TA_Wait", "opt": "Forever" })"}},
                                       R"("designWidth": 1280, "designHeight": 720, "pixelsPerUnit": 100,
                                          "sceneBorder": "Screen")"),
                        objects);
    testing::WritePng(g.dir / "back.png", 960, 720);
    g.Load();
    ASSERT_TRUE(g.loaded) << (g.problems.empty() ? "" : g.problems[0].ToString());
    g.world->screen().width = 2560;
    g.world->screen().height = 1080;
    auto rect = [&](const char* panel) {
        return TaleonGUI::Instance->panels.Find(panel)->Get()->GetComponent<RectTransform>();
    };
    struct Case {
        const char* panel;
        float left;  // canvas units, pulled in at both sides
    };
    auto expect = [&](std::initializer_list<Case> cases, const char* when) {
        for (const Case& c : cases) {
            const RectTransform* r = rect(c.panel);
            EXPECT_NEAR(r->offsetMin.x, c.left, 0.01) << c.panel << " " << when;
            EXPECT_NEAR(r->offsetMax.x, -c.left, 0.01) << c.panel << " " << when;
            EXPECT_EQ(r->offsetMin.y, 10) << c.panel;  // the vertical edges stay
            EXPECT_EQ(r->offsetMax.y, -20) << c.panel;
        }
    };
    TaleonGUI::Instance->ReziseUI(nullptr);  // the GUI's first frame, on this screen
    expect({{"Design", 320 / 1.5f}, {"Image", 0}, {"Screen", 7}}, "without a background");

    g.ctrl().StartNewGame();
    expect({{"Design", 320 / 1.5f}, {"Image", 560 / 1.5f}, {"Screen", 7}}, "with the background");
    EXPECT_EQ(g.ctrl().edgeOffs, 0);
}

}  // namespace
}  // namespace taleon
