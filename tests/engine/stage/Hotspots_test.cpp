// Hotspot overlays and clickable objects: reference frames, hover, clicks,
// auto-disable, waiting actions and the overlay lookups.
#include "engine/stage/Hotspots.h"

#include <gtest/gtest.h>

#include "common/loadsave/LoadSaveController.h"
#include "platform/physics/Collider2D.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;
using Lines = std::vector<std::string>;

// Overlay 3: two hotspots side by side that count clicks in variables;
// overlay 5 has none; overlay 7 has a jump and a count. Hotspot 1 lies at (100, 50, 200, 100) pixels.
const std::string kOverlays = R"("hotspotOverlays": [
  { "name": "Room", "ident": 3, "hotspots": [
    { "position": [100, 50, 200, 100],
      "actions": [ { "act": "Variable", "s_opt1": "door", "s_opt2": "1", "varOpt": "Add" } ] },
    { "position": [600, 50, 200, 100],
      "actions": [ { "act": "Variable", "s_opt1": "lamp", "s_opt2": "1", "varOpt": "Add" } ] } ] },
  { "name": "Bare", "ident": 5, "hotspots": [] },
  { "name": "Exits", "ident": 7, "hotspots": [
    { "position": [100, 50, 200, 100], "actions": [ { "act": "Goto", "goOpt": "Label", "s_opt2": "Out" } ] },
    { "position": [600, 50, 200, 100],
      "actions": [ { "act": "Variable", "s_opt1": "lamp", "s_opt2": "1", "varOpt": "Add" } ] } ] } ],
  "nexthotspotOverlaysId": 8)";

// Splices `extra` in just before the closing brace, so it has to begin with its own comma: Show(3,
// R"(, "wait": false)") yields an object that ends in "refScale": "Screen", "wait": false }.
// Without `extra` the action waits for a click, and the click takes the overlay away.
std::string Show(int ident, const std::string& extra = "") {
    return R"({ "type": "TA_Hotspots", "overlayIdent": )" + std::to_string(ident) +
           R"(, "refScale": "Screen")" + extra + " }";
}
std::string Hide(int ident) {
    return R"({ "type": "TA_Hotspots", "opt": "Disable", "overlayIdent": )" + std::to_string(ident) + " }";
}

// Screen points of hotspots 1 and 2 of overlay 3 in the Screen frame of a
// 1024 x 768 screen (the camera shows 100 pixels per unit there).
constexpr Vector2 kDoor{200, 100}, kLamp{700, 100}, kNowhere{500, 600};

// Starts the story inside the constructor, so a test body begins with the first scene already run
// as far as it goes without input. Anything that must be in place before an overlay is shown has
// to go through `before`, which is called after loading and ahead of StartNewGame.
struct Play : TestGame {
    explicit Play(const std::string& actions, const std::function<void(Play&)>& before = {})
        : TestGame(Story({{"One", actions}, {"Two", Console("in two")}}, kOverlays)) {
        EXPECT_TRUE(loaded);
        if (before) before(*this);
        ctrl().StartNewGame();
        Frame();  // the hotspot objects start
    }
    // `i` counts from 0 while the object names count from 1, so HotspotObject(3, 1) is "Hotspot
    // 2". The result is null when the overlay is not listed as shown or has no object.
    GameObject* HotspotObject(int ident, size_t i) const {
        const HotspotOverlayInfo* info = ctrl().hotspots.Find(ident);
        return info != nullptr && info->obj ? info->obj->GetChild(i) : nullptr;
    }
};

TEST(Hotspots, ShowingAnOverlayMakesOneColliderObjectPerHotspotUnderTheHotspotsRoot) {
    Play g(Show(3));
    const HotspotOverlayInfo* info = g.ctrl().hotspots.Find(3);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->obj);
    EXPECT_EQ(info->obj->name, "Room");
    EXPECT_EQ(info->obj->parent(), g.ctrl().hotspotsRoot.Get());
    ASSERT_EQ(info->obj->childCount(), 2u);
    EXPECT_EQ(info->obj->GetChild(0)->name, "Hotspot 1");
    EXPECT_EQ(info->obj->GetChild(1)->name, "Hotspot 2");
    const auto* hs = info->obj->GetChild(1)->GetComponent<TaleonHotspotObj>();
    ASSERT_NE(hs, nullptr);
    EXPECT_EQ(hs->overlayIdent, 3);
    EXPECT_EQ(hs->hs->position, (Rect{600, 50, 200, 100}));
    EXPECT_EQ(g.ActiveLabel(), "Enable: -none-");  // waiting for a click
}

// Each case shows overlay 3 in one reference frame and turns the collider of its first hotspot
// back into screen pixels, so the expected rectangles are in the same units as pointer positions.
TEST(Hotspots, HotspotRectanglesFollowTheReferenceFrame) {
    auto sprite = [](int w, int h, float ppu) {
        auto s = std::make_shared<Sprite>();
        s->pixelWidth = w;
        s->pixelHeight = h;
        s->pixelsPerUnit = ppu;
        return SpriteRef(s);
    };
    struct Case {
        std::string name;
        std::string refScale;
        int screenW, screenH;
        // `current` goes to background slot 0 and `incoming` to slot 1; null leaves that slot
        // without an image.
        SpriteRef current, incoming;  // background images
        float currentScale;
        // The 16:9 Screen case by hand: the hotspot's centre (200, 100) lies (-440, -260) pixels
        // from the centre of a 1280 x 720 screen, which is (-4.4, -2.6) units. 720 pixels for 7.68
        // units make 93.75 pixels per unit, so the centre lands at (227.5, 116.25) and the size is
        // 187.5 x 93.75.
        Rect expected;  // hotspot 1 on screen, pixels
    };
    // Worked out by hand from the frame definitions: the camera shows a
    // design height of 768 pixels at 100 pixels per unit (7.68 units).
    const std::vector<Case> cases = {
        {"screen 4:3", "Screen", 1024, 768, nullptr, nullptr, 1, {100, 50, 200, 100}},
        {"screen 16:9", "Screen", 1280, 720, nullptr, nullptr, 1, {133.75f, 69.375f, 187.5f, 93.75f}},
        {"design on its own shape", "Design", 1024, 768, nullptr, nullptr, 1, {100, 50, 200, 100}},
        {"design on a wide screen", "Design", 1280, 720, nullptr, nullptr, 1, {315, 69.375f, 250, 93.75f}},
        {"background scaled 1.5", "Background", 1024, 768, sprite(2048, 1536, 200), nullptr, 1.5f,
         {-181, -154.5f, 150, 75}},
        {"the incoming background first", "Background", 1024, 768, sprite(2048, 1536, 200),
         sprite(1024, 768, 100), 1.5f, {100, 50, 200, 100}},
        {"no background image", "Background", 1024, 768, nullptr, nullptr, 1, {612, 434, 200, 100}},
    };
    // The scaled background by hand: 2048 x 1536 pixels at 200 per unit and scale 1.5 cover 1536 x
    // 1152 screen pixels, so the top left corner is at (-256, -192). One image pixel is 0.75
    // screen pixels, which puts the hotspot's corner at (-256 + 75, -192 + 37.5) = (-181, -154.5).
    // With no image at all the position counts from the screen centre: 512 + 100 = 612.
    for (const auto& c : cases) {
        TestGame g(Story({{"One", R"({ "type": "TA_Hotspots", "overlayIdent": 3, "refScale": ")" + c.refScale +
                                      R"(" })"}},
                         kOverlays));
        // Screen size and backgrounds are set before the story starts because the overlay is
        // placed while StartNewGame runs; the collider is read right after it, with no frame in
        // between.
        g.world->screen().width = c.screenW;
        g.world->screen().height = c.screenH;
        g.ctrl().background[0]->sprite = c.current;
        g.ctrl().background[0]->gameObject().transform.localScale = {c.currentScale, c.currentScale, 1};
        g.ctrl().background[1]->sprite = c.incoming;
        g.ctrl().StartNewGame();
        const HotspotOverlayInfo* info = g.ctrl().hotspots.Find(3);
        ASSERT_TRUE(info != nullptr && info->obj) << c.name;
        const auto* box = info->obj->GetChild(0)->GetComponent<BoxCollider2D>();
        const Rect r = Camera::Main(*g.world).WorldToScreenRect(box->WorldRect());
        EXPECT_NEAR(r.x, c.expected.x, 0.01) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 0.01) << c.name;
        EXPECT_NEAR(r.width, c.expected.width, 0.01) << c.name;
        EXPECT_NEAR(r.height, c.expected.height, 0.01) << c.name;
    }
}

TEST(Hotspots, TheHoverImageShowsWhileThePointerIsOverItsHotspot) {
    auto hover = std::make_shared<Sprite>();
    hover->pixelWidth = hover->pixelHeight = 10;
    // The image has to be in the asset before the overlay is shown: the renderer checked below
    // exists for the hotspot that has a hover image, and hotspot 1, which has none, gets no
    // renderer.
    Play g(Show(3), [&](Play& p) { p.ctrl().asset()->hotspotOverlays[0].hotspots[1].hoverSprite = hover; });
    GameObject* lamp = g.HotspotObject(3, 1);
    ASSERT_NE(lamp, nullptr);
    auto* sr = lamp->GetComponent<SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->sprite, hover);
    EXPECT_EQ(g.HotspotObject(3, 0)->GetComponent<SpriteRenderer>(), nullptr);
    EXPECT_EQ(sr->sortingLayerName, "Background");
    EXPECT_EQ(sr->sortingOrder, 3);
    EXPECT_FALSE(sr->enabled());
    g.Pointer(kLamp);
    EXPECT_TRUE(sr->enabled());
    g.Pointer(kDoor);
    EXPECT_FALSE(sr->enabled());
    // Back onto the lamp first, so that leaving for empty space is tested as well as leaving for
    // another hotspot.
    g.Pointer(kLamp);
    g.Pointer(kNowhere);
    EXPECT_FALSE(sr->enabled());
}

// Finishing the action twice would show in the log, since the list is compared whole: one "after",
// then scene two, then the end of the story.
TEST(Hotspots, AClickPerformsTheHotspotsActionsRemovesTheOverlayAndFinishesTheActionOnce) {
    Play g(Show(3) + "," + Console("after"));
    g.Click(kNowhere);
    // "-" is what Var gives for a variable that nothing has written yet.
    EXPECT_EQ(g.Var("door"), "-");
    g.Click(kDoor);
    EXPECT_EQ(g.Var("door"), "1");
    EXPECT_FALSE(g.ctrl().hotspots.Contains(3));
    EXPECT_EQ(g.Lines(), (Lines{"log: after", "log: in two", "log: Reached end of game."}));
    g.Frame();
    EXPECT_EQ(g.ctrl().hotspotsRoot->childCount(), 0u);  // the overlay object went at the end of the frame
    g.Click(kDoor);
    EXPECT_EQ(g.Var("door"), "1");
}

// The hotspot's click lets the story run on into a wait for a mouse click within the same frame.
// If that wait saw the same release it would end at once, and "after the wait" would be logged
// after one click instead of two.
TEST(Hotspots, TheClickOnAHotspotIsNotTakenAgainByTheActionsItStarts) {
    Play g(Show(3) + R"(, { "type": "TA_Wait", "opt": "MouseClick" }, )" + Console("after the wait"));
    g.Click(kDoor);
    EXPECT_EQ(g.ActiveLabel(), "Wait for Mouse Click");
    EXPECT_TRUE(g.Lines().empty());
    g.Click(kNowhere);
    EXPECT_EQ(g.Lines(), (Lines{"log: after the wait", "log: in two", "log: Reached end of game."}));
}

TEST(Hotspots, PressOnOneHotspotAndReleaseOnAnotherClicksNeither) {
    Play g(Show(3));
    // Press and release are set by hand in two separate frames, with the pointer moved in between.
    // Both variables must stay unset and the overlay must stay up, since neither hotspot had a
    // whole click.
    g.world->input().pointer = kDoor;
    g.world->input().primaryPressed = true;
    g.Frame();
    g.world->input().pointer = kLamp;
    g.world->input().primaryReleased = true;
    g.Frame();
    EXPECT_EQ(g.Var("door"), "-");
    EXPECT_EQ(g.Var("lamp"), "-");
    EXPECT_TRUE(g.ctrl().hotspots.Contains(3));
}

TEST(Hotspots, AClickOverTheUIOrAlreadyHandledNeverReachesAHotspot) {
    Play g(Show(3));
    bool overUI = true;
    // The test captures the local by reference, so changing `overUI` later switches the answer
    // without installing a new test.
    g.world->SetPointerOverUITest([&] { return overUI; });
    g.Click(kDoor);
    EXPECT_EQ(g.Var("door"), "-");
    overUI = false;
    TaleonInputManager::MouseHandled = true;  // as a click handled earlier in this frame
    g.world->input().pointer = kDoor;
    g.world->input().primaryPressed = g.world->input().primaryReleased = true;
    // The step is run by hand so that press, release and the flag fall into one and the same
    // frame. The host clears MouseHandled late in the frame, which is why the ordinary click
    // further down gets through.
    g.world->Step(g.dt);
    g.world->input().EndFrame();
    EXPECT_EQ(g.Var("door"), "-");
    g.Click(kDoor);
    EXPECT_EQ(g.Var("door"), "1");
}

// The first click finishes the action and the story moves on to its endless wait. The later clicks
// still perform the hotspots' actions, so door reaches 2 and lamp 1, but "after" is logged once.
TEST(Hotspots, AnOverlayThatStaysShownActsOnEveryClickButFinishesItsActionOnce) {
    Play g(Show(3, R"(, "autoDisable": false)") + "," + Console("after") + "," +
           R"({ "type": "TA_Wait", "opt": "Forever" })");
    g.Click(kDoor);
    g.Click(kDoor);
    g.Click(kLamp);
    EXPECT_EQ(g.Var("door"), "2");
    EXPECT_EQ(g.Var("lamp"), "1");
    EXPECT_EQ(g.Lines(), (Lines{"log: after"}));
    // The first click cleared this mark; it is what tells a click that finishes an action from one
    // that only performs the hotspot's own actions.
    EXPECT_FALSE(g.ctrl().hotspots.Find(3)->waiting);
}

// The overlay outlives the jump, so its second hotspot can still be clicked while the story is
// elsewhere. If the abandoned action were still waiting, that click would resume the story behind
// it and log "not reached".
TEST(Hotspots, AJumpGoesOnFromItsTargetAndAbandonsTheWait) {
    Play g(Show(7, R"(, "autoDisable": false)") + "," + Console("not reached") +
           R"(, { "type": "TA_Label", "labelName": "Out" }, )" + Console("out") +
           R"(, { "type": "TA_Wait", "opt": "Forever" })");
    g.Click(kDoor);  // jumps to Out
    EXPECT_EQ(g.Lines(), (Lines{"log: out"}));
    EXPECT_EQ(g.ActiveLabel(), "Wait Forever");
    g.Click(kLamp);  // no jump: the abandoned action must not finish now
    EXPECT_EQ(g.Var("lamp"), "1");
    EXPECT_EQ(g.Lines(), (Lines{"log: out"}));
    EXPECT_EQ(g.ActiveLabel(), "Wait Forever");
}

// In each case there is no click to wait for, so an action that waited anyway would leave the
// story stuck before "on". Overlay 5 is the plain example: it exists, but has no hotspot to click.
TEST(Hotspots, AWaitingActionWhoseCallShowsNothingGoesOnAtOnce) {
    struct Case {
        std::string name;
        std::string actions;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"unknown overlay", Show(9) + "," + Console("on"),
         {"error: The hotspots overlay definition could not be found. You might have removed it after having "
          "selected it in an action.",
          "log: on"}},
        {"already shown, not waited on", Show(3, R"(, "wait": false)") + "," + Show(3, R"(, "wait": false)") + "," +
                                              Console("on"),
         {"warning: Trying to activate a hotspots overlay that is already active: Room", "log: on"}},
        {"disable when not shown", Hide(3) + "," + Console("on"),
         {"warning: Trying to disable hotspots overlay that is not active.", "log: on"}},
        {"disable", Show(3, R"(, "wait": false)") + "," + Hide(3) + "," + Console("on"), {"log: on"}},
        {"no hotspots", Show(5) + "," + Console("on"), {"log: on"}},
    };
    for (const auto& c : cases) {
        // The endless wait holds the story in scene one, so the log contains the messages of the
        // case and nothing from scene two or the end of the game.
        Play g(c.actions + R"(, { "type": "TA_Wait", "opt": "Forever" })");
        EXPECT_EQ(g.Lines(), c.expected) << c.name;
        EXPECT_EQ(g.ActiveLabel(), "Wait Forever") << c.name;
    }
}

TEST(Hotspots, DisablingRemovesTheOverlayAndItsHotspots) {
    Play g(Show(3, R"(, "wait": false)") + R"(, { "type": "TA_Wait", "opt": "MouseClick" }, )" + Hide(3));
    // Without this check the test would also pass for an overlay that had never been shown.
    ASSERT_TRUE(g.ctrl().hotspots.Contains(3));
    g.Click(kNowhere);  // the wait goes on to the removal
    // The overlay leaves the list at once, while its object is looked for only after another frame
    // has run.
    EXPECT_FALSE(g.ctrl().hotspots.Contains(3));
    g.Frame();
    EXPECT_EQ(g.ctrl().hotspotsRoot->childCount(), 0u);
    g.Click(kDoor);
    EXPECT_EQ(g.Var("door"), "-");
}

TEST(Hotspots, AJumpWithdrawsTheChoiceLineOrWaitOfTheActionItLeaves) {
    // A hotspot's jump (PerformActions, as its click makes it) leaves the
    // waiting action for Out; nothing may finish that action later.
    struct Case {
        std::string name;
        std::string waiting;                // the action left
        // Run after the jump: it supplies the timeout, key releases or click that would have ended
        // the action had it still been waiting.
        std::function<void(Play&)> finish;  // what would have finished it
    };
    const std::vector<Case> cases = {
        {"a timed choice",
         R"({ "type": "TA_Buttons", "timeoutOpt": 0, "timeoutTime": 2, "buttons": [ { "text": "Stay", "actions": [)" +
             testing::SetVariableOption("stayed", "1") + "] } ] }",
         [](Play& g) { g.Frame(180); }},
        {"a line", R"({ "type": "TA_Dialogue", "text": "Wait here." })",
         [](Play& g) {
             for (int i = 0; i < 3; ++i) g.Release("space");
         }},
        {"a hotspot wait", Show(3, R"(, "autoDisable": false)"), [](Play& g) { g.Click(kDoor); }},
    };
    for (const auto& c : cases) {
        // "forked" stands directly behind the waiting action, so it is logged if that action
        // finishes after all. The jump skips it and goes on from Out, where the endless wait holds
        // the story.
        Play g(c.waiting + "," + Console("forked") + R"(, { "type": "TA_Label", "labelName": "Out" }, )" +
               Console("out") + R"(, { "type": "TA_Wait", "opt": "Forever" })");
        g.Frame();
        TaleonActionOptDef jump;
        jump.act = Action::Goto;
        jump.s_opt2 = "Out";
        // The jump is made directly instead of by a click, because the choice and the line have no
        // hotspot on screen to click.
        g.ctrl().PerformActions({jump});
        // Taken before another frame runs, so the choice and the line must be withdrawn by the
        // jump itself, not by a later update.
        const nlohmann::json dump = g.session->Dump();
        EXPECT_EQ(dump["buttons"]["visible"], false) << c.name;
        EXPECT_EQ(dump["dialogue"]["visible"], false) << c.name;
        // Applies to the hotspot case alone. Its overlay stays listed because a jump does not take
        // it down, but it must no longer hold a waiting action.
        if (const HotspotOverlayInfo* shown = g.ctrl().hotspots.Find(3)) {
            EXPECT_FALSE(shown->waiting) << c.name;
        }
        c.finish(g);
        EXPECT_EQ(g.Lines(), (Lines{"log: out"})) << c.name;
        // The button's action would set this variable, so "-" shows that the timeout did not pick
        // the button after the jump.
        EXPECT_EQ(g.Var("stayed"), "-") << c.name;
        EXPECT_EQ(g.ActiveLabel(), "Wait Forever") << c.name;
    }
}

// From the second round on the action meets an overlay that is already up. Going on at once there
// would make the loop spin without input; instead it has to take up the wait again.
TEST(Hotspots, AnActionThatShowsAShownOverlayAgainWaitsForTheNextClickOnIt) {
    // A loop round an overlay that stays shown: each round waits for a click.
    Play g(R"({ "type": "TA_Label", "labelName": "Round" }, )" + Show(3, R"(, "autoDisable": false)") + "," +
           Console("round") + R"(, { "type": "TA_Goto", "labelName": "Round" })");
    g.Frame(30);
    EXPECT_TRUE(g.Lines().empty());
    for (int click = 1; click <= 2; ++click) {
        g.Click(kDoor);
        EXPECT_EQ(g.Var("door"), std::to_string(click));
        // Builds a list of `click` equal lines, for example two times "log: round" after the
        // second click. The exact match also rules out a warning about an overlay that is already
        // active, which the case with "wait": false does log.
        EXPECT_EQ(g.Lines(), Lines(static_cast<size_t>(click), "log: round"));
        EXPECT_EQ(g.ActiveLabel(), "Enable: -none-");
        EXPECT_TRUE(g.ctrl().hotspots.Find(3)->waiting);
    }
}

TEST(Hotspots, AStageClearRemovesTheOverlaysOfTheStageItClears) {
    // The overlay is shown in Room; the slot was saved in Hall, which shows
    // none. After each clear the old overlay takes no click.
    struct Case {
        std::string name;
        std::function<void(TestGame&)> clear;
    };
    const std::vector<Case> cases = {
        {"a new game", [](TestGame& g) { g.ctrl().StartNewGame(); }},
        {"a load", [](TestGame&) { LoadSaveController::Instance()->LoadFromSlot(1); }},
        {"another scene", [](TestGame& g) { g.ctrl().RunScene(0, -1, false); }},
    };
    const std::string forever = R"({ "type": "TA_Wait", "opt": "Forever" })";
    for (const auto& c : cases) {
        // Hall is scene 0 and Room is scene 1. The overlay does not wait, so Room runs on to its
        // endless wait with the overlay still up.
        TestGame g(Story({{"Hall", forever}, {"Room", Show(3, R"(, "autoDisable": false, "wait": false)") + "," + forever}},
                         kOverlays));
        g.ctrl().StartNewGame();
        // Saved while still in Hall, so loading the slot from Room has to leave the overlay's
        // stage behind.
        LoadSaveController::Instance()->SaveToSlot(1);
        g.ctrl().RunScene(1, -1, false);
        g.Frame();
        // Makes sure there is an overlay for the clear to remove.
        ASSERT_TRUE(g.ctrl().hotspots.Contains(3)) << c.name;
        c.clear(g);
        EXPECT_FALSE(g.ctrl().hotspots.Contains(3)) << c.name;
        g.Frame();
        EXPECT_EQ(g.ctrl().hotspotsRoot->childCount(), 0u) << c.name;
        g.Click(kDoor);
        EXPECT_EQ(g.Var("door"), "-") << c.name;
        EXPECT_EQ(g.ActiveLabel(), "Wait Forever") << c.name;
    }
}

// The wait must survive a restart in the middle of it: the old wait may not finish the new run's
// action, and the new one must still accept a click. `load` chooses between restoring the slot and
// starting over.
TEST(Hotspots, AStoryResumedAtItsWaitWaitsForAClickAgain) {
    // A new game or a load of the same run, while the overlay is up.
    for (const bool load : {false, true}) {
        Play g(Show(3) + "," + Console("searched"));
        LoadSaveController::Instance()->SaveToSlot(1);
        if (load)
            LoadSaveController::Instance()->LoadFromSlot(1);
        else
            g.ctrl().StartNewGame();
        // Time alone must not finish the action; "searched" may appear only after the click.
        g.Frame(60);
        EXPECT_TRUE(g.Lines().empty()) << load;
        EXPECT_EQ(g.ActiveLabel(), "Enable: -none-") << load;
        g.Click(kDoor);
        EXPECT_EQ(g.Var("door"), "1") << load;
        EXPECT_TRUE(g.Logged("log: searched")) << load;
    }
}

TEST(Hotspots, AClickableObjectPerformsItsActionsOnAClick) {
    Play g(R"({ "type": "TA_Wait", "opt": "Forever" })");
    GameObject* door = g.world->FindIncludingInactive("_GameObjects_/Door");
    ASSERT_NE(door, nullptr);
    door->SetActive(true);  // the new game hid the scene objects
    door->AddComponent<BoxCollider2D>().size = {1, 1};  // around (0, 0): screen (462..562, 334..434)
    auto& clickable = door->AddComponent<TaleonClickObj>();
    TaleonActionOptDef add;
    add.act = Action::Variable;
    add.s_opt1 = "knocks";
    add.s_opt2 = "1";
    add.varOpt = TaleonVarOperation::Add;
    clickable.actions = {add};
    // World origin, where the collider sits, is at the centre of the 1024 x 768 screen.
    const Vector2 centre{512, 384};
    g.Click(centre);
    EXPECT_EQ(g.Var("knocks"), "1");
    g.world->SetPointerOverUITest([] { return true; });
    g.Click(centre);
    EXPECT_EQ(g.Var("knocks"), "1");
    // An empty function takes the UI test away again. The last click is therefore not blocked by
    // the UI, and the count stays at 1 because the action list is empty.
    g.world->SetPointerOverUITest({});
    clickable.actions.clear();
    g.Click(centre);
    EXPECT_EQ(g.Var("knocks"), "1");
}

TEST(Hotspots, TheStoryAssetLooksOverlaysUp) {
    TestGame g(Story({{"One", ""}}, kOverlays));
    TaleonDataAsset& a = *g.ctrl().asset();
    EXPECT_EQ(a.GetHotspotOverlay(5), &a.hotspotOverlays[1]);
    EXPECT_EQ(a.GetHotspotOverlay(4), nullptr);
    EXPECT_EQ(a.GetHotspotOverlayIDX(3), 0);
    EXPECT_EQ(a.GetHotspotOverlayIDX(4), -1);
    EXPECT_EQ(a.GetHotspotOverlayName(7), "Exits");
    EXPECT_EQ(a.GetHotspotOverlayName(4), "");
    // Index 3 is one past the last overlay and -1 lies before the first; both give 0 rather than
    // an overlay's ident.
    for (auto [idx, ident] : std::vector<std::pair<int, int>>{{0, 3}, {2, 7}, {3, 0}, {-1, 0}})
        EXPECT_EQ(a.GetHotspotOverlayIdent(idx), ident) << idx;
    // The counter starts at the 8 stored in the project as nexthotspotOverlaysId, hands that value
    // out and moves on, so the next call gives 9.
    EXPECT_EQ(a.CreateHotspotOverlayIdent(), 8);
    EXPECT_EQ(a.CreateHotspotOverlayIdent(), 9);
    EXPECT_EQ(a.HotspotOverlayNames(), (std::vector<std::string>{"Room", "Bare", "Exits"}));
    // The names set here are returned as long as their number matches the number of overlays.
    // Removing one overlay leaves three names for two overlays, and the list is then built afresh
    // from the overlays' own names.
    a.SetHotspotOverlayNames({"a", "b", "c"});
    EXPECT_EQ(a.HotspotOverlayNames(), (std::vector<std::string>{"a", "b", "c"}));  // same length: kept
    a.hotspotOverlays.pop_back();
    EXPECT_EQ(a.HotspotOverlayNames(), (std::vector<std::string>{"Room", "Bare"}));
}

}  // namespace
}  // namespace taleon
