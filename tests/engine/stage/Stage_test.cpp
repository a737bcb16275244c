// The stage through the scene controller: backgrounds, characters entering,
// laid out, posed, sorted and leaving, in a loaded game with real images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "content/GameProject.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "tests/support/Png.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

using testing::TempDir;

// Images: a 2 x 4 character body and poses, a 3 x 3 pose with half a unit
// of margin at each side (100 pixels per unit), and backgrounds of 16 x 10 and
// 8 x 10 units (10 pixels per unit).
const char* kTemplates = R"([
  { "name": "Ann", "components": [ { "type": "SpriteRenderer", "sprite": "img/body.png" } ],
    "children": [
      { "name": "smile", "components": [ { "type": "SpriteRenderer", "sprite": "img/body.png" } ],
        "children": [ { "name": "blush", "components": [ { "type": "SpriteRenderer", "sprite": "img/body.png" } ] } ] },
      { "name": "frown", "active": false, "components": [ { "type": "SpriteRenderer", "sprite": "img/body.png" } ] } ] },
  { "name": "Box",
    "children": [
      { "name": "big", "components": [ { "type": "SpriteRenderer", "sprite": "img/big.png" },
                                       { "type": "SpritePadding", "padding": { "left": 0.5, "right": 0.5 } } ] },
      { "name": "small", "components": [ { "type": "SpriteRenderer", "sprite": "img/small.png" } ] } ] },
  { "name": "Ghost" }
])";

// A game with a view of height 10 on a 2000 x 1000 screen: the usable
// half-width is 10 while no background narrows it.
struct StageGame {
    // Declared first, so it is destroyed last: members go in reverse order, and the image files
    // and game.json belong to a directory that outlives the world loaded from them.
    TempDir dir;
    std::unique_ptr<World> world;
    std::unique_ptr<LogCapture> log;
    // Filled by GameProject::Load; the constructor prints the first entry when the load fails.
    std::vector<LoadProblem> problems;

    // Builds a whole game on disk, loads it, steps one frame and clears the stage, so each test
    // starts with no characters. `scenes` is pasted in as raw JSON and must be a complete array;
    // `border` goes between quotes as the sceneBorder value.
    explicit StageGame(const std::string& scenes = R"([ { "name": "S", "actions": [] } ])",
                       const std::string& border = "Screen") {
        testing::WritePng(dir / "img/body.png", 200, 400);
        testing::WritePng(dir / "img/big.png", 300, 300);
        testing::WritePng(dir / "img/small.png", 100, 100);
        testing::WritePng(dir / "img/wide.png", 160, 100);  // at 10 pixels per unit
        testing::WritePng(dir / "img/narrow.png", 80, 100);
        dir.Write("game.json", R"({ "story": { "designWidth": 2000, "designHeight": 1000, "sceneBorder": ")" + border +
                                   R"(", "scenes": )" + scenes + R"( },
          "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ],
          "templates": )" + std::string(kTemplates) + " }");
        // Capturing starts before the world exists, so errors logged during the load show up in
        // Errors() too.
        log = std::make_unique<LogCapture>();
        world = std::make_unique<World>();
        // The screen shape is set before the load and the first frame, so nothing in them runs
        // with another view width.
        world->screen().width = 2000;
        world->screen().height = 1000;
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor. The problem list may be empty even when the load fails, hence the check
        // before the first entry is read.
        EXPECT_TRUE(GameProject::Load(dir.path(), *world, problems)) << (problems.empty() ? "" : problems[0].ToString());
        Frame();
        ctrl().ClearScenes(true);
    }
    // Goes through a static pointer, so it works only after the load, and only one StageGame
    // should be alive at a time. Tests that loop over cases therefore create the game inside the
    // loop body.
    TaleonSceneController& ctrl() const { return *TaleonSceneController::Instance; }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->Step(1.0f / 60);
    }
    // Rounds to whole frames instead of truncating, because a float product just below a whole
    // number would lose a frame: 0.55 s gives 33 steps, 0 s gives none.
    void Seconds(float s) { Frame(static_cast<int>(std::lround(s * 60))); }
    // Finds a template by exact name. An unknown name gives nullptr, and an entry with no template
    // does nothing and logs nothing, so a misspelt name shows up only later, when the character is
    // looked up.
    GameObject* Template(const std::string& name) const {
        for (GameObject* t : world->Templates())
            if (t->name == name) return t;
        return nullptr;
    }
    // The backgrounds are drawn at 10 pixels per unit.
    SpriteRef Image(const std::string& path) const {
        std::string error;
        // Overrides the scale with 10 pixels per unit and a centred pivot, so the 160 x 100 image
        // measures 16 x 10 units and the 80 x 100 one 8 x 10. The error text is dropped.
        return GameProject::Assets()->LoadSprite(path, {10, {0.5f, 0.5f}}, error);
    }
    // Dereferences the lookup directly, so the character must be on stage; tests that expect
    // absence use characters.Contains instead.
    CharacterInfo& Chara(const std::string& name) { return *ctrl().characters.Find(name); }
    // Where the object stands right now. The record's pos.x is where it is meant to stand: a
    // layout sets that at once, and the object catches up while its slide runs.
    float X(const std::string& name) { return Chara(name).go->WorldPosition().x; }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : log->Lines())
            if (l.level == LogLevel::Error) out.push_back(l.message);
        return out;
    }

    // Enters `name` (a clone of `templ`) between frames.
    void Enter(const std::string& name, TaleonSceneLocation location = TaleonSceneLocation::Middle,
               Vector2Optional offset = {0, 0}, const std::string& templ = "Ann", const std::string& pose = "smile",
               TaleonSceneSide from = TaleonSceneSide::InPlace, float fade = 0) {
        TA_CharaEnter ac;
        ac.characterFab = Template(templ);
        ac.characterName = name;
        ac.poseName = pose;
        ac.sceneLocation = location;
        ac.offset = offset;
        ac.enterFrom = from;
        // Only the fade time is set; the slide keeps the action's default easing. With the default
        // arguments, no fade and InPlace, the character is fully visible at its place as soon as
        // the call returns.
        ac.fadeEasing->time = fade;
        ctrl().EnterCharacter(ac);
    }
    // Puts a character at exactly x without pushing its neighbours, which lets a test build any
    // starting row, even an overlapping one.
    void Custom(const std::string& name, float x) { Enter(name, TaleonSceneLocation::Custom, Vector2Optional(x, 0)); }
};

TEST(CharacterLayoutTest, MiddleEntryGoesLeftOfTheOneOnStageAndPushesItRight) {
    // The other one stands wholly to the left: it is still pushed right of
    // the new one, and slides there in 0.3 s.
    StageGame g;
    g.Custom("X", -5);
    g.Enter("Y");
    EXPECT_FLOAT_EQ(g.Chara("Y").pos.x, 0);
    // Y is 2 units wide and spans -1 to 1, so X's left edge goes to 1 and its centre to 2.
    EXPECT_FLOAT_EQ(g.Chara("X").pos.x, 2);
    // No frame has run since the entry, so the object is still at its old place although its
    // target has changed.
    EXPECT_FLOAT_EQ(g.X("X"), -5);
    g.Seconds(0.25f);
    EXPECT_LT(g.X("X"), 2);
    g.Seconds(0.1f);
    EXPECT_FLOAT_EQ(g.X("X"), 2);
}

TEST(CharacterLayoutTest, MiddleEntryAmongThreePushesBothWaysLeftmostFirst) {
    StageGame g;
    // L spans -2.5 to -0.5 and overlaps M, which spans -1 to 1. Custom entries leave that overlap
    // alone; only the Middle entry below resolves it.
    g.Custom("L", -1.5f);
    g.Custom("M", 0);
    g.Custom("R", 4);
    g.Enter("N");  // row index 1, between L and M
    EXPECT_FLOAT_EQ(g.Chara("N").pos.x, 0);
    EXPECT_FLOAT_EQ(g.Chara("L").pos.x, -2);  // pushed left until it touches N
    EXPECT_FLOAT_EQ(g.Chara("M").pos.x, 2);   // pushed right
    EXPECT_FLOAT_EQ(g.Chara("R").pos.x, 4);   // M's right edge meets R's left: no push
    g.Seconds(0.3f);
    EXPECT_FLOAT_EQ(g.X("L"), -2);  // leftmost moved character: 0.3 s
    EXPECT_LT(g.X("M"), 2);         // the next: 0.4 s
    g.Seconds(0.1f);
    EXPECT_FLOAT_EQ(g.X("M"), 2);
    // A character whose target did not change gets no slide at all, not even one of zero distance.
    EXPECT_FALSE(g.Chara("R").moveTween.IsActive());
}

TEST(CharacterLayoutTest, LeftAndRightEntriesStandOneWidthAsideAndCountAsEndOfRow) {
    StageGame g;
    g.Custom("Far", -6);
    g.Enter("New", TaleonSceneLocation::Left, Vector2Optional(0, 0));
    EXPECT_FLOAT_EQ(g.Chara("New").pos.x, -2);  // one width left of its offset
    // New spans -3 to -1, so Far's left edge moves to -1 and its centre to 0, although Far started
    // out on the other side of New.
    EXPECT_FLOAT_EQ(g.Chara("Far").pos.x, 0);   // treated as right of it: pushed to touch
    g.Enter("Last", TaleonSceneLocation::Right, Vector2Optional(0, 0));
    EXPECT_FLOAT_EQ(g.Chara("Last").pos.x, 2);
    EXPECT_FLOAT_EQ(g.Chara("Far").pos.x, 0);  // touching exactly: nobody moves
    EXPECT_FLOAT_EQ(g.Chara("New").pos.x, -2);
}

TEST(CharacterLayoutTest, OneToEightCharactersNeverOverlapAndStayOnStage) {
    // Eight characters still fit with the newest at 0: at most four stand on one side, and 1 + 4 *
    // 2 = 9 units stays within the half-width of 10.
    for (int n = 1; n <= 8; ++n) {
        StageGame g;
        for (int i = 0; i < n; ++i) g.Enter("C" + std::to_string(i));
        // Long enough for every slide. They last 0.3 s for the first character moved and 0.1 s
        // more for each one after it, so seven moved characters need 0.9 s.
        g.Seconds(1.5f);
        std::vector<float> xs;
        g.ctrl().characters.ForEach([&](const std::string&, const CharacterInfo& c) {
            xs.push_back(c.go->WorldPosition().x);
            EXPECT_FLOAT_EQ(c.go->WorldPosition().x, c.pos.x) << n;
        });
        // The table is not visited in left-to-right order, so the positions are sorted before
        // neighbours are compared.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 2 - 1e-4) << n << " characters";
        EXPECT_GE(xs.front() - 1, -10 - 1e-4) << n;
        EXPECT_LE(xs.back() + 1, 10 + 1e-4) << n;
        EXPECT_FLOAT_EQ(g.Chara("C" + std::to_string(n - 1)).pos.x, 0) << "the newest stands where it entered";
    }
}

TEST(CharacterLayoutTest, ARowTooWideIsSpreadEdgeToEdgeWithEqualOverlaps) {
    StageGame g;
    for (int i = 0; i < 11; ++i) g.Enter("C" + std::to_string(i));  // 22 units on a 20-unit stage
    std::vector<float> xs;
    // Reads the targets, not the objects, so no frames need to run first.
    g.ctrl().characters.ForEach([&](const std::string&, const CharacterInfo& c) { xs.push_back(c.pos.x); });
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs.front() - 1, -10, 1e-4);
    EXPECT_NEAR(xs.back() + 1, 10, 1e-4);
    // The outer centres are at -9 and 9, which leaves 18 units over 10 gaps, or 1.8 each. With a
    // width of 2 that is an overlap of 0.2.
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 1.8f, 1e-4);  // 0.2 overlap each
}

TEST(CharacterLayoutTest, ACustomEntryComparesOnlyTheLeftmostEdgeAndSpreadsTheOthers) {
    StageGame g;
    g.Custom("B", 0);
    g.Custom("C", 4);
    g.Custom("A", -9.5f);  // sticks out, but A itself is never in its own row
    EXPECT_FLOAT_EQ(g.Chara("A").pos.x, -9.5f);
    g.Custom("D", 0);  // row A, B, C: A's left edge -10.5 < -10
    // Spread with total 0: A's left edge at -10, then gaps of 2w / (c - 1) = 10.
    EXPECT_FLOAT_EQ(g.Chara("A").pos.x, -9);
    // A ends at -8; a gap of 10 puts B's left edge at 2 and its centre at 3. B ends at 4, so C's
    // left edge is at 14 and its centre at 15.
    EXPECT_FLOAT_EQ(g.Chara("B").pos.x, 3);
    EXPECT_FLOAT_EQ(g.Chara("C").pos.x, 15);
    // The entering character is not part of the row being spread, so D keeps the place it asked
    // for.
    EXPECT_FLOAT_EQ(g.Chara("D").pos.x, 0);
}

TEST(CharacterLayoutTest, ARowThatFitsButSticksOutIsSpreadEvenlyWhenTheStageNarrows) {
    StageGame g("[ { \"name\": \"S\", \"actions\": [] } ]", "Background");
    g.Custom("A", -8);
    g.Custom("B", -4);
    g.Custom("C", 0);
    TA_ChangeBackground narrow;
    narrow.image = g.Image("img/narrow.png");  // 8 units: usable half-width 4
    // With None the image keeps its own 8 units; another type would resize it to the view and
    // change the usable width under test.
    narrow.scaleType = zel2DScaleType::None;
    narrow.fadeEasing->time = 0;
    g.ctrl().SetBackground(narrow);
    // Half the view is 10 units and half the image is 4, so 6 units are cut off at each side.
    EXPECT_FLOAT_EQ(g.ctrl().edgeOffs, 6);
    // Edges -4..-2, -1..1, 2..4: evenly spaced from edge to edge.
    EXPECT_FLOAT_EQ(g.Chara("A").pos.x, -3);
    EXPECT_FLOAT_EQ(g.Chara("B").pos.x, 0);
    EXPECT_FLOAT_EQ(g.Chara("C").pos.x, 3);
    g.Seconds(0.55f);
    EXPECT_FLOAT_EQ(g.X("C"), 3);  // the third slide takes 0.5 s
}

TEST(CharacterLayoutTest, ANarrowerBackgroundSpreadsOnlyWhatSticksOut) {
    StageGame g("[ { \"name\": \"S\", \"actions\": [] } ]", "Background");
    // Spans 2.5 to 4.5: inside a half-width of 8, but past one of 4.
    g.Custom("A", 3.5f);
    TA_ChangeBackground wide;
    wide.image = g.Image("img/wide.png");
    wide.scaleType = zel2DScaleType::None;
    wide.fadeEasing->time = 0;
    g.ctrl().SetBackground(wide);  // 16 units wide: usable half-width 8, A fits
    EXPECT_FLOAT_EQ(g.ctrl().edgeOffs, 2);
    EXPECT_FLOAT_EQ(g.Chara("A").pos.x, 3.5f);
    TA_ChangeBackground narrow;
    narrow.image = g.Image("img/narrow.png");
    narrow.scaleType = zel2DScaleType::None;
    narrow.fadeEasing->time = 1;
    g.ctrl().SetBackground(narrow);
    // While the new image fades in, the old stage width still applies and nobody is moved; the new
    // offset and the layout come with the end of the fade.
    EXPECT_FLOAT_EQ(g.ctrl().edgeOffs, 2);  // only when the fade completes
    g.Seconds(1.1f);
    EXPECT_FLOAT_EQ(g.ctrl().edgeOffs, 6);
    // A spread starts from the left edge, so a lone character lands there even though it stuck out
    // on the right.
    EXPECT_FLOAT_EQ(g.Chara("A").pos.x, -3);  // its left edge at -w = -4
}

TEST(CharacterLayoutTest, AChangeToNoImageGivesTheWholeViewAndLeavesTheRowStanding) {
    StageGame g("[ { \"name\": \"S\", \"actions\": [] } ]", "Background");
    TA_ChangeBackground narrow;
    narrow.image = g.Image("img/narrow.png");  // 8 units: usable half-width 4
    narrow.scaleType = zel2DScaleType::None;
    narrow.fadeEasing->time = 0;
    g.ctrl().SetBackground(narrow);
    g.Custom("A", -2);
    g.Custom("B", 2);
    for (const float fade : {0.0f, 1.0f}) {
        TA_ChangeBackground none;  // no image, at once and faded
        none.fadeEasing->time = fade;
        // Without an image there is nothing to narrow the stage, so the offset goes back to 0. The
        // row spans -3 to 3, fits the wider stage and is not re-centred.
        g.ctrl().SetBackground(none);
        g.Seconds(1.1f);
        EXPECT_FLOAT_EQ(g.ctrl().edgeOffs, 0) << fade;
        EXPECT_FLOAT_EQ(g.X("A"), -2) << fade;
        EXPECT_FLOAT_EQ(g.X("B"), 2) << fade;
    }
}

TEST(CharacterLayoutTest, TheSceneBorderSetsTheEdgeOffsetAndScreenNeverReArranges) {
    // A 3000 x 1000 screen: half the view is 15 units; the design area
    // (2000 x 1000) is 10 units each side, the wide background 8.
    struct Case {
        const char* border;
        float edgeOffs, x;
    };
    // The offset is half the view less the half-width of the border: 15 - 10 = 5 for Design and 15
    // - 8 = 7 for Background. A spread then puts A's left edge at -10 or -8, so its centre at -9
    // or -7. With Screen no layout runs and A stays at 14.5.
    for (const Case& c : {Case{"Screen", 0, 14.5f}, Case{"Design", 5, -9}, Case{"Background", 7, -7}}) {
        StageGame g("[ { \"name\": \"S\", \"actions\": [] } ]", c.border);
        g.world->screen().width = 3000;
        g.Custom("A", 14.5f);  // sticks out of every stage but the whole view
        TA_ChangeBackground wide;
        wide.image = g.Image("img/wide.png");
        wide.scaleType = zel2DScaleType::None;
        wide.fadeEasing->time = 0;
        // Wipes any offset left from the load, so a nonzero value checked below must come from
        // this SetBackground call.
        g.ctrl().edgeOffs = 0;
        g.ctrl().SetBackground(wide);
        EXPECT_FLOAT_EQ(g.ctrl().edgeOffs, c.edgeOffs) << c.border;
        EXPECT_FLOAT_EQ(g.Chara("A").pos.x, c.x) << c.border;
    }
}

TEST(CharacterLayoutTest, EveryEntrySideStartsJustOffScreenAndSlidesIn) {
    // Half the screen is 10 by 5 units; the sprite is 2 x 4 with a centred pivot.
    struct Case {
        TaleonSceneSide side;
        // The expected position before the first frame. A sprite just off screen has its centre at
        // 10 + 1 = 11 sideways or 5 + 2 = 7 up or down.
        float x, y;
    };
    const Case cases[] = {
        {TaleonSceneSide::InPlace, 0, -1}, {TaleonSceneSide::Left, -11, -1},    {TaleonSceneSide::Right, 11, -1},
        {TaleonSceneSide::Top, 0, 7},      {TaleonSceneSide::Bottom, 0, -7},    {TaleonSceneSide::TopLeft, -11, 7},
        {TaleonSceneSide::TopRight, 11, 7}, {TaleonSceneSide::BottomLeft, -11, -7},
        {TaleonSceneSide::BottomRight, 11, -7},
    };
    for (const Case& c : cases) {
        StageGame g;
        // The y offset of -1 tells the two axes apart: Left and Right must keep it, while Top,
        // Bottom and the corners replace it with 7 or -7.
        g.Enter("A", TaleonSceneLocation::Middle, Vector2Optional(0, -1), "Ann", "smile", c.side);
        const Vector3 at = g.Chara("A").go->WorldPosition();
        EXPECT_FLOAT_EQ(at.x, c.x) << EnumName(c.side);
        EXPECT_FLOAT_EQ(at.y, c.y) << EnumName(c.side);
        g.Seconds(1.05f);
        // An exact comparison: the slide has to end on the target itself, not merely near it.
        EXPECT_EQ(g.Chara("A").go->WorldPosition(), Vector3(0, -1, 0)) << EnumName(c.side);
    }
}

TEST(CharacterSortOrderTest, FrontBackAndCustomOrdersReachEveryLevel) {
    struct Case {
        // The orders already on stage. Front takes the highest divided by 10, plus one, times 10,
        // so 20 gives 30; Back takes the lowest, less one, so -10 gives -20. Custom multiplies its
        // own number by 10 and ignores the others.
        std::vector<int32_t> others;
        TaleonSceneSortOrder opt;
        int32_t order;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, TaleonSceneSortOrder::Front, 0, 10},
        {{}, TaleonSceneSortOrder::Back, 0, -10},
        {{-10, 20}, TaleonSceneSortOrder::Front, 0, 30},
        {{-10, 20}, TaleonSceneSortOrder::Back, 0, -20},
        {{-10, 20}, TaleonSceneSortOrder::Custom, 3, 30},
        {{15}, TaleonSceneSortOrder::Front, 0, 20},  // 15 / 10 truncates to 1
        {{-15}, TaleonSceneSortOrder::Back, 0, -20},
    };
    for (const Case& c : cases) {
        StageGame g;
        for (size_t i = 0; i < c.others.size(); ++i) {
            g.Custom("O" + std::to_string(i), static_cast<float>(i) * 3);
            // Overwrites the order the entry gave, so the case alone decides what A is compared
            // with.
            g.Chara("O" + std::to_string(i)).sortOrder = c.others[i];
        }
        g.Custom("A", -5);
        g.ctrl().SetCharacterSortOrder("A", c.opt, c.order);
        CharacterInfo& a = g.Chara("A");
        EXPECT_EQ(a.sortOrder, c.expected);
        auto* root = a.go->GetComponent<SpriteRenderer>();
        EXPECT_EQ(root->sortingLayerName, "Character");
        // The root is checked separately from its children because UpdateSpriteSortOrderRecursive
        // leaves the root's own renderer alone.
        EXPECT_EQ(root->sortingOrder, c.expected);
        // Each level adds one, so order 30 gives 30, 31 and 32 down the tree. Steps of ten between
        // characters keep such a tree from mixing with the next character's sprites.
        EXPECT_EQ(a.go->FindChild("smile")->GetComponent<SpriteRenderer>()->sortingOrder, c.expected + 1);
        EXPECT_EQ(a.go->FindChild("smile/blush")->GetComponent<SpriteRenderer>()->sortingOrder, c.expected + 2);
    }
}

TEST(CharacterPoseTest, PosesSwitchAtOnceOrFadeAndTheMeasuringSpriteFollowsThePose) {
    StageGame g;
    g.Enter("B", TaleonSceneLocation::Middle, {0, 0}, "Box", "big");
    CharacterInfo& b = g.Chara("B");
    // The Box template has no renderer on its root, so its size has to come from the pose that is
    // shown.
    EXPECT_TRUE(b.mainSpriteIsInPose);
    EXPECT_FLOAT_EQ(b.Width(), 2);  // 3 units less the margins
    // The sprite's edge is at -1.5, and the left margin of 0.5 moves the measured edge to -1.
    EXPECT_FLOAT_EQ(b.Left(), -1);
    // The template has both poses active; the entry has to switch off the one that was not asked
    // for.
    EXPECT_FALSE(b.go->FindChild("small")->activeSelf());

    TA_CharaPose pose;
    pose.characterName = "B";
    pose.poseName = "small";
    pose.fadeEasing->time = 0.5f;
    g.ctrl().SetCharacterPose(pose);
    // The measuring sprite changes when the pose is set, not when the cross-fade ends, so a layout
    // made during the fade already uses the new width.
    EXPECT_FLOAT_EQ(g.Chara("B").Width(), 1);  // the new pose measures, no margins
    GameObject* big = b.go->FindChild("big");
    EXPECT_TRUE(big->activeSelf());  // still fading out
    g.Seconds(0.6f);
    EXPECT_FALSE(big->activeSelf());
    EXPECT_EQ(b.go->FindChild("small")->GetComponent<SpriteRenderer>()->color.a, 1);

    // The pose already shown fades in again from 0.
    g.ctrl().SetCharacterPose(pose);
    EXPECT_EQ(b.go->FindChild("small")->GetComponent<SpriteRenderer>()->color.a, 0);
    g.Seconds(0.6f);
    EXPECT_EQ(b.go->FindChild("small")->GetComponent<SpriteRenderer>()->color.a, 1);

    // A pose no child has hides every pose, silently; no fade switches at once.
    pose.poseName = "nope";
    pose.fadeEasing->time = 0;
    // While loading, the record takes its scene and action index from the sim fields. The flag
    // must be set for the call itself and cleared right after it, or later calls would skip their
    // fades too.
    g.ctrl().loading = true;
    g.ctrl().simSceneIdx = 3;
    g.ctrl().simActionIdx = 4;
    g.ctrl().SetCharacterPose(pose);
    g.ctrl().loading = false;
    EXPECT_FALSE(b.go->FindChild("small")->activeSelf());
    EXPECT_FALSE(g.Chara("B").sprite);
    // With no pose sprite left to measure, the character counts as having no width.
    EXPECT_FLOAT_EQ(g.Chara("B").Width(), 0);
    EXPECT_EQ(g.Chara("B").pose_sceneIdx, 3);
    EXPECT_EQ(g.Chara("B").pose_actionIdx, 4);
    EXPECT_TRUE(g.Errors().empty());
}

TEST(CharacterPoseTest, SwitchingBackWhileAPoseCrossFadesShowsTheOldPoseAgain) {
    // Back in the same frame, and halfway through the cross-fade.
    for (const float after : {0.0f, 0.25f}) {
        StageGame g;
        g.Enter("B", TaleonSceneLocation::Middle, {0, 0}, "Box", "big");
        TA_CharaPose pose;
        pose.characterName = "B";
        pose.poseName = "small";
        pose.fadeEasing->time = 0.5f;
        g.ctrl().SetCharacterPose(pose);
        // For 0 s no frame runs, so the second switch meets a cross-fade that has not advanced at
        // all.
        g.Seconds(after);
        pose.poseName = "big";
        g.ctrl().SetCharacterPose(pose);
        // Outlasts both cross-fades. A fade-out deactivates its object on completion, so the first
        // one must not still end on "big" after that pose was asked for again.
        g.Seconds(0.6f);
        GameObject* big = g.Chara("B").go->FindChild("big");
        EXPECT_TRUE(big->activeSelf()) << after;
        EXPECT_EQ(big->GetComponent<SpriteRenderer>()->color.a, 1) << after;
        EXPECT_FALSE(g.Chara("B").go->FindChild("small")->activeSelf()) << after;
    }
}

TEST(CharacterExitTest, TheObjectIsDestroyedOnceTheFadeAndTheSlideAreDone) {
    struct Case {
        float fade, slide;
        TaleonSceneSide to;
        // About 0.1 s after the longer of the fade and the slide. The checks bracket it by 0.05 s:
        // for a 1.5 s slide the object is still there at 1.55 s and gone at 1.65 s.
        float destroyedAfter;
    };
    const Case cases[] = {
        {1, 1.5f, TaleonSceneSide::Left, 1.6f},
        {1, 0.5f, TaleonSceneSide::Right, 1.1f},
        {0, 0.5f, TaleonSceneSide::Top, 0.6f},
        {0, 2, TaleonSceneSide::InPlace, 0},  // no slide: the move time does not count
    };
    for (const Case& c : cases) {
        StageGame g;
        g.Enter("A");
        // Taken before the exit, because the table entry is gone afterwards. The handle turns
        // false once the object is destroyed.
        Handle<GameObject> go = g.Chara("A").go;
        zelEasing move{c.slide, 1}, fade{c.fade, 1};
        g.ctrl().ExitCharacter("A", c.to, move, fade);
        // The name is free as soon as the exit starts, while the object is still leaving.
        EXPECT_FALSE(g.ctrl().characters.Contains("A"));
        if (c.destroyedAfter > 0) {
            g.Seconds(c.destroyedAfter - 0.05f);
            EXPECT_TRUE(go) << c.fade << "/" << c.slide;
            g.Seconds(0.1f);
        } else {
            g.Frame();
        }
        EXPECT_FALSE(go) << c.fade << "/" << c.slide;
        EXPECT_EQ(TweenManager::Of(*g.world).ActiveCount(), 0u);
    }
}

TEST(CharacterTableTest, ErrorsOrderReEntryAndTheStageClear) {
    StageGame g;
    g.Enter("A");
    g.Enter("A");
    TA_CharaPose pose;
    pose.characterName = "Zed";
    g.ctrl().SetCharacterPose(pose);
    g.ctrl().ExitCharacter("Zed", TaleonSceneSide::InPlace, zelEasing{}, zelEasing{});
    g.ctrl().SetCharacterSortOrder("Zed", TaleonSceneSortOrder::Front, 0);
    // One error for the second A, then one each for the pose, the exit and the sort order of Zed.
    EXPECT_EQ(g.Errors(), (std::vector<std::string>{"The character is already present in the scene: A",
                                                    "The character is not present in the scene: Zed",
                                                    "The character is not present in the scene: Zed",
                                                    "The character is not present in the scene: Zed"}));
    EXPECT_EQ(g.ctrl().characters.size(), 1u);

    // Freed places are reused, most recent first; a name can enter again at once.
    g.Enter("B");
    g.Enter("C");
    // The one-second fade keeps the old B object alive, so the new B below enters while its
    // namesake is still fading out.
    g.ctrl().ExitCharacter("B", TaleonSceneSide::InPlace, zelEasing{}, zelEasing{1, 1});
    g.ctrl().ExitCharacter("A", TaleonSceneSide::InPlace, zelEasing{}, zelEasing{1, 1});
    g.Enter("B");
    g.Enter("D");
    std::vector<std::string> order;
    g.ctrl().characters.ForEach([&](const std::string& name, const CharacterInfo&) { order.push_back(name); });
    // A, B and C held places 0, 1 and 2. B's exit freed 1 and A's then freed 0, so the new B takes
    // 0 and D takes 1, with C still at 2.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "C"}));

    // An enter without a template does nothing, silently.
    TA_CharaEnter none;
    none.characterName = "Nobody";
    g.ctrl().EnterCharacter(none);
    EXPECT_FALSE(g.ctrl().characters.Contains("Nobody"));

    // A mirrored entry negates the clone's x scale.
    TA_CharaEnter mirrored;
    mirrored.characterFab = g.Template("Ann");
    mirrored.characterName = "M";
    mirrored.mirror = true;
    g.ctrl().EnterCharacter(mirrored);
    EXPECT_EQ(g.Chara("M").go->transform.localScale.x, -1);

    Handle<GameObject> c = g.Chara("C").go;
    g.ctrl().ClearScenes(false);
    EXPECT_TRUE(g.ctrl().characters.empty());
    g.Frame();
    EXPECT_FALSE(c);
    // Outlasts the one-second exits of A and B started above; they are no longer in the table, yet
    // their tweens must end as well.
    g.Seconds(1.2f);
    EXPECT_EQ(TweenManager::Of(*g.world).ActiveCount(), 0u);
    // Still the four from before: neither the entry without a template nor the clear logged an
    // error.
    EXPECT_EQ(g.Errors().size(), 4u);
}

TEST(CharacterEntryTest, FadeInRecordsAndLoadingPlacesAtOnce) {
    StageGame g;
    g.Enter("A", TaleonSceneLocation::Middle, {0, 0}, "Ann", "smile", TaleonSceneSide::Left, 0.5f);
    auto* body = g.Chara("A").go->GetComponent<SpriteRenderer>();
    EXPECT_EQ(body->color.a, 0);
    // The fade reaches nested sprites too, not just the root and the pose itself.
    EXPECT_EQ(g.Chara("A").go->FindChild("smile/blush")->GetComponent<SpriteRenderer>()->color.a, 0);
    g.Seconds(0.6f);
    EXPECT_EQ(body->color.a, 1);

    g.ctrl().loading = true;
    g.ctrl().simSceneIdx = 2;
    g.ctrl().simActionIdx = 7;
    g.Enter("L", TaleonSceneLocation::Middle, {0, 0}, "Ann", "smile", TaleonSceneSide::Left, 0.5f);
    g.ctrl().loading = false;
    CharacterInfo& l = g.Chara("L");
    // Loading overrides both the 0.5 s fade and the slide from the left that this entry asks for.
    EXPECT_EQ(l.go->GetComponent<SpriteRenderer>()->color.a, 1);  // no fade while loading
    EXPECT_EQ(l.go->WorldPosition().x, l.pos.x);                   // no slide either
    // A, pushed aside to make room, stands at its new place at once too.
    CharacterInfo& a = g.Chara("A");
    EXPECT_GT(a.pos.x, 0);
    EXPECT_FALSE(a.moveTween.IsActive());
    EXPECT_EQ(a.go->WorldPosition().x, a.pos.x);
    EXPECT_EQ(l.enter_sceneIdx, 2);
    EXPECT_EQ(l.enter_actionIdx, 7);
    // An entry records only its own indices, even though it also picks a pose; the pose indices
    // stay at -1 until SetCharacterPose runs.
    EXPECT_EQ(l.pose_sceneIdx, -1);
}

// Forty characters entering in one frame as the story runs them (a batch),
// among two on stage still sliding in: the row overflows, so every entry
// spreads it. Mixed with what ends a batch's pending layout (a pose, a
// custom place, a narrow character): every frame of their slides, places,
// sort orders and marks is what entering them one at a time gives, and
// the batch lays the row out a few times instead of once per entry.
TEST(CharacterLayoutTest, ManyEntriesInOneFrameEndAsEntriesOneByOne) {
    std::string before, frame;
    auto enter = [](std::string& to, const std::string& name, const std::string& fields) {
        to += std::string(to.empty() ? "" : ",") + R"({ "type": "TA_CharaEnter", "characterName": ")" + name +
              R"(", "waitComplete": false, )" + fields + " }";
    };
    enter(before, "A0", R"("characterFab": "Ann", "poseName": "smile", "enterFrom": "Left", "moveEasing": { "time": 1 })");
    enter(before, "A1", R"("characterFab": "Box", "poseName": "big", "moveEasing": { "time": 0 })");
    before += R"(, { "type": "TA_Wait", "waitTime": 1000 })";
    const char* locations[] = {"Middle", "Middle", "Left", "Right"};
    const char* sides[] = {"InPlace", "Left", "Right", "Top", "Bottom"};
    const char* orders[] = {"Front", "Back", "Front"};
    for (int i = 0; i < 40; ++i) {
        const bool box = i % 7 == 3;
        enter(frame, "C" + std::to_string(i),
              std::string(R"("characterFab": ")") + (box ? "Box" : "Ann") + R"(", "poseName": ")" +
                  (box ? "big" : "smile") + R"(", "sceneLocation": ")" + locations[i % 4] + R"(", "enterFrom": ")" +
                  sides[i % 5] + R"(", "sortOrder": ")" + orders[i % 3] + R"(", "moveEasing": { "time": 0.5, "ease": )" +
                  std::to_string(i % 3) + R"( }, "fadeEasing": { "time": )" + (i % 2 ? "0.25" : "0") + " }");
        if (i == 17)
            frame += R"(, { "type": "TA_CharaPose", "characterName": "C5", "poseName": "frown", "waitComplete": false })";
        if (i == 25) enter(frame, "K", R"("characterFab": "Ann", "sceneLocation": "Custom", "customLocation": { "x": 3, "y": 0 })");
    }
    enter(frame, "S", R"("characterFab": "Box", "poseName": "small")");
    const std::string scenes = R"([ { "name": "Before", "actions": [)" + before + R"(] },
                                    { "name": "Frame", "actions": [)" + frame + "] } ]";

    // Each frame: every character's layout place, object place, sort order
    // and marks, as exact floats.
    auto trace = [](StageGame& g, std::vector<std::string>& out) {
        g.ctrl().characters.ForEach([&](const std::string& name, const CharacterInfo& c) {
            const Vector3 at = c.go->WorldPosition();
            char line[256];
            std::snprintf(line, sizeof line, "%s pos %a %a at %a %a order %d move %d slide %d mark %d", name.c_str(),
                          c.pos.x, c.pos.y, at.x, at.y, c.sortOrder, c.moveTween.IsActive(), c.enterSlide.IsActive(),
                          c._move);
            out.push_back(line);
        });
    };
    // Each way: the trace of 90 frames and the layouts the entries made. As
    // the story runs them, or one at a time; and as a load replays them (no
    // slides), in a batch or one at a time.
    struct Run {
        bool batch, loading;
        std::vector<std::string> trace;
        int64_t layouts = 0;
    };
    Run runs[] = {{false, false, {}, 0}, {true, false, {}, 0}, {false, true, {}, 0}, {true, true, {}, 0}};
    for (Run& run : runs) {
        StageGame g(scenes);
        g.ctrl().RunScene(0, -1, true);
        g.Frame(20);
        const int64_t layouts = g.ctrl().rowLayouts;
        g.ctrl().loading = run.loading;
        if (run.batch && !run.loading) {
            g.ctrl().RunScene(1, -1, true);
        } else {
            std::optional<TaleonSceneController::CharacterLayoutBatch> batch;
            if (run.batch) batch.emplace(g.ctrl());
            for (int32_t i = 0; TaleonAction* ac = g.ctrl().GetAction(1, i); ++i) {
                if (auto* e = dynamic_cast<TA_CharaEnter*>(ac)) g.ctrl().EnterCharacter(*e);
                if (auto* p = dynamic_cast<TA_CharaPose*>(ac)) g.ctrl().SetCharacterPose(*p);
            }
        }
        g.ctrl().loading = false;
        run.layouts = g.ctrl().rowLayouts - layouts;
        for (int f = 0; f < 90; ++f) {
            trace(g, run.trace);
            g.Frame();
        }
        EXPECT_EQ(g.ctrl().characters.size(), 44u);
        EXPECT_TRUE(g.Errors().empty()) << g.Errors()[0];
    }
    for (size_t r : {0, 2}) {
        const Run &oneByOne = runs[r], &inOneRun = runs[r + 1];
        ASSERT_EQ(oneByOne.trace.size(), inOneRun.trace.size());
        for (size_t i = 0; i < oneByOne.trace.size(); ++i)
            ASSERT_EQ(oneByOne.trace[i], inOneRun.trace[i]) << "loading " << r << ", line " << i;
        // One layout per entry one at a time; in a batch, one per entry
        // until the row overflows and again after the pose and the custom
        // place, then two as each of the three pending runs ends.
        EXPECT_EQ(oneByOne.layouts, 42);
        EXPECT_EQ(inOneRun.layouts, 17);
    }
}

// ------------------------------------------------------------- background

struct BackgroundGame : StageGame {
    std::unique_ptr<TA_ChangeBackground> Change(const std::string& image, float fade,
                                                zel2DScaleType type = zel2DScaleType::FitToHeight) {
        auto ac = std::make_unique<TA_ChangeBackground>();
        ac->image = Image(image);
        ac->scaleType = type;
        ac->fadeEasing->time = fade;
        return ac;
    }
    // Layer 0 holds the settled image; layer 1 lies over it and holds the incoming one while it
    // fades in. At the end of the fade the image moves down to layer 0 and layer 1 is emptied and
    // hidden.
    SpriteRenderer& Layer(int i) { return *ctrl().background[static_cast<size_t>(i)].Get(); }
};

TEST(BackgroundTest, ASecondFadeStartsOverTheFinishedFirst) {
    BackgroundGame g;
    auto first = g.Change("img/wide.png", 1);
    auto second = g.Change("img/narrow.png", 1);
    g.ctrl().SetBackground(*first);
    g.Seconds(0.5f);
    EXPECT_NEAR(g.Layer(1).color.a, 0.5f, 0.05f);
    // Starting a fade first completes the running one, so the half-faded wide image jumps to full
    // opacity on layer 0 before the narrow one starts from 0 on layer 1.
    g.ctrl().SetBackground(*second);
    EXPECT_EQ(g.Layer(0).sprite->path, "img/wide.png");
    EXPECT_EQ(g.Layer(0).color, Color::White());
    EXPECT_TRUE(g.Layer(0).gameObject().activeSelf());
    EXPECT_EQ(g.Layer(1).sprite->path, "img/narrow.png");
    EXPECT_EQ(g.Layer(1).color.a, 0);
    g.Seconds(1.05f);
    EXPECT_EQ(g.Layer(0).sprite->path, "img/narrow.png");
    EXPECT_FALSE(g.Layer(1).gameObject().activeSelf());
    EXPECT_FALSE(g.Layer(1).sprite);
    EXPECT_FALSE(g.ctrl().backgroundFadeTween.IsActive());
}

TEST(BackgroundTest, AnImmediateChangeAfterAFadeFinishesItAndStays) {
    BackgroundGame g;
    auto faded = g.Change("img/wide.png", 1);
    auto now = g.Change("img/narrow.png", 0);
    g.ctrl().SetBackground(*faded);
    g.Frame(10);
    g.ctrl().SetBackground(*now);
    EXPECT_EQ(g.Layer(0).sprite->path, "img/narrow.png");
    EXPECT_FALSE(g.Layer(1).gameObject().activeSelf());
    // Runs past the time the one-second fade would have ended, to show that its completion does
    // not bring the wide image back.
    g.Seconds(1.5f);
    EXPECT_EQ(g.Layer(0).sprite->path, "img/narrow.png");
    EXPECT_EQ(TweenManager::Of(*g.world).ActiveCount(), 0u);
}

TEST(BackgroundTest, TheFadedImageKeepsTheScaleComputedForItAndLoadingAppliesAtOnce) {
    BackgroundGame g;
    auto stretched = g.Change("img/narrow.png", 0.5f, zel2DScaleType::StretchWidth);
    g.ctrl().SetBackground(*stretched);
    g.Seconds(0.6f);
    // 8 units wide stretched to the 20-unit view; the height scale is 1.
    EXPECT_EQ(g.Layer(0).gameObject().transform.localScale, Vector3(2.5f, 1, 1));

    auto later = g.Change("img/wide.png", 2);
    g.ctrl().loading = true;
    g.ctrl().simSceneIdx = 5;
    g.ctrl().simActionIdx = 1;
    g.ctrl().SetBackground(*later);
    g.ctrl().loading = false;
    EXPECT_EQ(g.Layer(0).sprite->path, "img/wide.png");
    EXPECT_FALSE(g.Layer(1).gameObject().activeSelf());
    EXPECT_EQ(g.ctrl().backSetSceneIdx, 5);
    EXPECT_EQ(g.ctrl().backSetActionIdx, 1);

    // No image empties the background; the clear hides both layers.
    TA_ChangeBackground none;
    none.fadeEasing->time = 0;
    g.ctrl().SetBackground(none);
    EXPECT_FALSE(g.Layer(0).sprite);
    g.ctrl().ClearScenes(false);
    EXPECT_FALSE(g.Layer(0).gameObject().activeSelf());
    // -1 marks that no action has set the background, so the clear also forgets the indices
    // recorded while loading.
    EXPECT_EQ(g.ctrl().backSetSceneIdx, -1);
}

TEST(BackgroundTest, TheActionWaitsOnItsOwnTimerOnlyWhenAskedAndWhenItFades) {
    struct Case {
        bool wait;
        float fade;
        int framesUntilNext;  // 0: the next action runs in the same call
    };
    // A wait with nothing to fade, or a fade nobody waits for, lets the story go on at once; only
    // the last case holds it, for 0.5 s or 30 frames.
    const Case cases[] = {{true, 0, 0}, {false, 1, 0}, {true, 0.5f, 30}};
    for (const Case& c : cases) {
        const std::string story = R"([ { "name": "S", "actions": [
            { "type": "TA_ChangeBackground", "image": { "path": "img/wide.png", "pixelsPerUnit": 10 }, "waitComplete": )" +
                                  std::string(c.wait ? "true" : "false") + R"(, "fadeEasing": { "time": )" +
                                  std::to_string(c.fade) + R"( } },
            { "type": "TA_Console", "message": "next" } ] } ])";
        StageGame g(story);
        g.ctrl().StartNewGame();
        // Looks for the console action's message in the log, which shows whether the story got
        // past the background action.
        auto said = [&] {
            for (const auto& l : g.log->Lines())
                if (l.message == "next") return true;
            return false;
        };
        EXPECT_EQ(g.ctrl().backSetSceneIdx, 0);
        EXPECT_EQ(g.ctrl().backSetActionIdx, 0);
        if (c.framesUntilNext == 0) {
            EXPECT_TRUE(said()) << c.wait << " " << c.fade;
            continue;
        }
        // Checks at 29 and at 31 frames, leaving one frame of tolerance on either side of the
        // expected 30.
        g.Frame(c.framesUntilNext - 1);
        EXPECT_FALSE(said());
        g.Frame(2);
        EXPECT_TRUE(said());
    }
}

TEST(BackgroundTest, AChangeToNoImageFadesTheImageOut) {
    BackgroundGame g;
    g.ctrl().SetBackground(*g.Change("img/wide.png", 0));
    TA_ChangeBackground none;
    none.fadeEasing->time = 1;
    g.ctrl().SetBackground(none);
    g.Seconds(0.5f);
    EXPECT_EQ(g.Layer(0).sprite->path, "img/wide.png");
    EXPECT_NEAR(g.Layer(0).color.a, 0.5f, 0.05f);
    EXPECT_FALSE(g.Layer(1).gameObject().activeSelf());
    g.Seconds(0.55f);
    EXPECT_FALSE(g.Layer(0).sprite);
    EXPECT_EQ(g.Layer(0).color, Color::White());  // the next image shows opaque
    EXPECT_FALSE(g.ctrl().backgroundFadeTween.IsActive());
    // With no image on show there is nothing to fade.
    g.ctrl().SetBackground(none);
    EXPECT_FALSE(g.ctrl().backgroundFadeTween.IsActive());
}

TEST(BackgroundTest, AStageClearDropsAFadeStillRunning) {
    // Its image would otherwise come over the cleared stage, recorded as no
    // scene's background.
    struct Case {
        std::string name;
        std::string to;  // "" for no image
    };
    const std::vector<Case> cases = {{"a fade in", "img/narrow.png"}, {"a fade out", ""}};
    for (const auto& c : cases) {
        BackgroundGame g;
        g.ctrl().SetBackground(*g.Change("img/wide.png", 0));
        auto change = c.to.empty() ? std::make_unique<TA_ChangeBackground>() : g.Change(c.to, 1);
        change->fadeEasing->time = 1;
        g.ctrl().SetBackground(*change);
        g.Seconds(0.5f);
        g.ctrl().ClearScenes(false);
        EXPECT_FALSE(g.ctrl().backgroundFadeTween.IsActive()) << c.name;
        g.Seconds(1);
        EXPECT_FALSE(g.Layer(0).gameObject().activeSelf()) << c.name;
        EXPECT_FALSE(g.Layer(1).gameObject().activeSelf()) << c.name;
        EXPECT_EQ(g.Layer(0).color, Color::White()) << c.name;
        EXPECT_EQ(g.ctrl().backSetSceneIdx, -1) << c.name;
    }
}

TEST(CharacterTableTest, AnAnimationOnACharacterPlaysOnItsObjectWhileItIsOnStage) {
    StageGame g;
    g.Enter("A");
    // Added to the clone after the entry, since the Ann template has no animator. The states have
    // no clips; only the name of the current state is checked.
    auto& animator = g.Chara("A").go->AddComponent<Animator>();
    animator.states = {{"Idle", nullptr}, {"Wave", nullptr}};
    TA_Animation ac;
    ac.opt = TaleonTargetObject::Character;
    ac.targetChara = "A";
    ac.aniName = "Wave";
    g.ctrl().PlayAnimation(ac);
    // The message after << is evaluated only on failure, and then the list has at least one entry
    // to index.
    EXPECT_TRUE(g.Errors().empty()) << g.Errors()[0];
    EXPECT_EQ(animator.currentState(), "Wave");
    // An ASSERT, because the next line indexes the list and must not run if it is empty.
    ASSERT_EQ(g.ctrl().animActionChanges.size(), 1u);
    EXPECT_EQ(g.ctrl().animActionChanges[0].charaName, std::optional<std::string>("A"));

    // One that is leaving is no longer in the table.
    g.ctrl().ExitCharacter("A", TaleonSceneSide::InPlace, zelEasing{}, zelEasing{1, 1});
    ac.aniName = "Idle";
    g.ctrl().PlayAnimation(ac);
    EXPECT_EQ(g.Errors(), (std::vector<std::string>{"[PlayAnimation] The character is not present in the scene: A"}));
    // No frame has run since the exit and its fade lasts a second, so the object and this
    // reference to its animator are still alive, and the refused call left the state unchanged.
    EXPECT_EQ(animator.currentState(), "Wave");
}

}  // namespace
}  // namespace taleon
