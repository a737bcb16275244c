// Running stories: hand-over, scenes, jumps, flow actions and action lists.
#include <gtest/gtest.h>

#include <functional>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;
using Lines = std::vector<std::string>;

// The story runs only on request. Loading leaves the controller's object inactive and the scene
// index at -1, and StartNewGame() switches the object on.
TEST(SceneRunner, TheMenuWaitsUntilTheStoryIsStarted) {
    TestGame g(Story({{"One", Console("hello")}}));
    ASSERT_TRUE(g.loaded);
    EXPECT_EQ(g.ctrl().activeSceneIdx, -1);
    EXPECT_FALSE(g.ctrl().gameObject().activeSelf());  // no frame ticks until the story starts
    g.ctrl().StartNewGame();
    EXPECT_TRUE(g.ctrl().gameObject().activeSelf());
    // No Frame() has been called. Actions that finish at once are run inside StartNewGame(), so
    // the whole story, including its end, is logged by the time the call returns.
    EXPECT_EQ(g.Lines(), (Lines{"log: hello", "log: Reached end of game."}));
}

TEST(SceneRunner, InactiveActionsArePassedOverAndEmptyScenesSkipped) {
    // Each scene is a name and the inside of a JSON action list, so an empty string makes a scene
    // with no actions. Further actions are joined to Console() with commas written by hand.
    TestGame g(Story({{"Empty", ""},
                      {"One", Console("a") + R"(, { "type": "TA_Console", "message": "skipped", "active": false }, )" +
                                  Console("b")},
                      {"AlsoEmpty", ""},
                      {"Two", Console("c")}}));
    g.ctrl().StartNewGame();
    // The line for "skipped" is absent, and neither empty scene ends the story early: the end is
    // logged once, after "Two".
    EXPECT_EQ(g.Lines(), (Lines{"log: a", "log: b", "log: c", "log: Reached end of game."}));
}

TEST(SceneRunner, OnlyEmptyScenesLeftEndTheStoryAsItsLastSceneDoes) {
    // However the story reaches its empty last scenes, it ends with the
    // menu, on the last scene.
    struct Case {
        std::string name;
        // Scene name and its actions as JSON text, in story order.
        std::vector<std::pair<std::string, std::string>> scenes;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"after a scene", {{"One", Console("a")}, {"Empty", ""}, {"Empty2", ""}}, {"log: a", "log: Reached end of game."}},
        {"only empty scenes", {{"Empty", ""}, {"Empty2", ""}}, {"log: Reached end of game."}},
        {"a jump to the empty last scene",
         {{"One", R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "Empty" })"}, {"Two", Console("two")},
          {"Empty", ""}},
         {"log: Reached end of game."}},
    };
    for (const auto& c : cases) {
        TestGame g(Story(c.scenes));
        g.ctrl().StartNewGame();
        EXPECT_EQ(g.Lines(), c.expected) << c.name;
        // The index stays on the last scene rather than one past it: with two empty scenes it ends
        // at 1. A failed SceneEnd jump differs, as GotoThroughAVariableAndFailedJumpsStandStill
        // shows.
        EXPECT_EQ(g.ctrl().activeSceneIdx, static_cast<int>(c.scenes.size()) - 1) << c.name;
        GameObject* menu = TaleonGUI::Instance->panels.Find("MainMenu")->Get();
        EXPECT_TRUE(menu->activeSelf()) << c.name;
        // The end of the story is followed by one more tick, so a frame without a story action to
        // run is covered too.
        g.Frame();
    }
}

// Scene "Two" logs a line on either side of its label "L", so the log tells where a jump landed:
// "top of two" first means the scene's start, "in two" alone means the label.
TEST(SceneRunner, GotoFindsLabelsScenesAndReportsWhatIsMissing) {
    const std::string gotoLabel = R"({ "type": "TA_Goto", "gotoOpt": "Label", "labelName": "L" })";
    struct Case {
        std::string name;
        std::string first;  // actions of scene "One"
        Lines expected;
    };
    // A case that ends in an error has no end-of-game line after it. The failed goto does not
    // finish, so neither the next action nor the next scene runs. The variable case logs two
    // errors: the unresolved "@next" is kept as the scene name, and then that name is not found
    // either.
    const std::vector<Case> cases = {
        {"label in the active scene",
         gotoLabel + "," + Console("skipped") + R"(, { "type": "TA_Label", "labelName": "L" }, )" + Console("after"),
         {"log: after", "log: top of two", "log: in two", "log: Reached end of game."}},
        {"label of another scene is not found", gotoLabel, {"error: The named label was not found: L"}},
        {"scene and label",
         R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "Two", "gotoSceneLabel": true, "labelName": "L" })",
         {"log: in two", "log: Reached end of game."}},
        {"scene without its label flag starts at the top",
         R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "Two", "labelName": "L" })",
         {"log: top of two", "log: in two", "log: Reached end of game."}},
        {"scene names are exact",
         R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "two" })",
         {"error: The named scene was not found: two"}},
        {"label missing in the named scene",
         R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "Two", "gotoSceneLabel": true, "labelName": "X" })",
         {"error: The label [X] was not found in the scene: Two"}},
        {"variable indirection without the variable",
         R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "@next" })",
         {"error: Could not find Variable: next", "error: The named scene was not found: @next"}},
        {"scene end", R"({ "type": "TA_Goto", "gotoOpt": "SceneEnd" }, )" + Console("skipped"),
         {"log: top of two", "log: in two", "log: Reached end of game."}},
    };
    for (const auto& c : cases) {
        // Only the first scene varies. "Two" is the last scene, so a jump that succeeds runs on to
        // the end of the story inside StartNewGame().
        TestGame g(Story({{"One", c.first},
                          {"Two", Console("top of two") + R"(, { "type": "TA_Label", "labelName": "L" }, )" +
                                      Console("in two")}}));
        ASSERT_TRUE(g.loaded) << c.name;
        g.ctrl().StartNewGame();
        EXPECT_EQ(g.Lines(), c.expected) << c.name;
    }
}

// Three separate games: a scene name read from a variable, a jump to the next scene from the last
// one, and a jump to a label that does not exist.
TEST(SceneRunner, GotoThroughAVariableAndFailedJumpsStandStill) {
    TestGame g(Story({{"One", R"({ "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "@next" })"},
                      {"Chapter2", Console("chapter two")}}));
    // The variable is set before the story starts and is still there when the goto reads it, so
    // starting a new game does not empty the variables set beforehand.
    g.ctrl().variables["next"] = "Chapter2";
    g.ctrl().StartNewGame();
    EXPECT_EQ(g.Lines(), (Lines{"log: chapter two", "log: Reached end of game."}));

    // SceneEnd asks for the scene after the active one. Here there is none, so the action after
    // the goto must not run and the end of the story is not logged.
    TestGame last(Story({{"Only", R"({ "type": "TA_Goto", "gotoOpt": "SceneEnd" }, )" + Console("never")}}));
    last.ctrl().StartNewGame();
    EXPECT_EQ(last.Lines(), (Lines{"error: There was no next scene to goto."}));
    // The index has already moved on when the missing scene is noticed, so it stays at 1 in a
    // story whose only scene is 0. Code that reads activeSceneIdx after such a jump must allow for
    // a value outside the scene list.
    EXPECT_EQ(last.ctrl().activeSceneIdx, 1);  // one past the last scene

    TestGame stuck(Story({{"Only", R"({ "type": "TA_Goto", "labelName": "Nowhere" }, )" + Console("never")}}));
    stuck.ctrl().StartNewGame();
    stuck.Frame(3);
    // After three frames the goto is still the active action. A failed jump neither finishes nor
    // lets "never" run.
    EXPECT_EQ(stuck.ActiveLabel(), "Goto: [ Nowhere ]");
}

TEST(SceneRunner, SceneTopRestartsTheActiveScene) {
    // The wait between the log and the jump is what stops the loop. Without it the scene would
    // restart again and again inside one call and StartNewGame() would not return.
    TestGame g(Story({{"One", Console("top") + R"(, { "type": "TA_Wait", "opt": "MouseClick" },
                               { "type": "TA_Goto", "gotoOpt": "SceneTop" })"}}));
    g.ctrl().StartNewGame();
    g.world->input().primaryReleased = true;
    g.Frame();
    // One "top" comes from the start and one from the restart. The release that ended the first
    // wait did not end the second one in the same frame, or there would be a third "top".
    EXPECT_EQ(g.Lines(), (Lines{"log: top", "log: top"}));
    EXPECT_EQ(g.ActiveLabel(), "Wait for Mouse Click");
}

// One scene with five actions, so the only valid positions are scene 0 with actions 0 to 4.
// Outside them GetAction() returns null instead of reading past a list.
TEST(SceneRunner, GetActionChecksTheBounds) {
    TestGame g(Story({{"One", Console("1") + "," + Console("2") + "," + Console("3") + "," + Console("4") + "," +
                                  Console("5")}}));
    EXPECT_EQ(g.ctrl().GetAction(0, 5), nullptr);
    EXPECT_EQ(g.ctrl().GetAction(-1, 0), nullptr);
    EXPECT_EQ(g.ctrl().GetAction(1, 0), nullptr);
    ASSERT_NE(g.ctrl().GetAction(0, 4), nullptr);
    EXPECT_EQ(g.ctrl().GetAction(0, 4)->ToString(), "Log: 5");
    // An empty name counts as no name: both searches return -1.
    EXPECT_EQ(g.ctrl().FindSceneIdxByName(""), -1);
    EXPECT_EQ(g.ctrl().FindLabelActionIdx(0, ""), -1);
}

// The story is parked on an endless wait, so what is logged later comes from the PerformActions()
// call alone.
TEST(SceneRunner, PerformActionsTakesOnlyTheFirstGoto) {
    TestGame g(Story({{"One", R"({ "type": "TA_Wait", "opt": "Forever" })"},
                      {"Two", Console("two")},
                      {"Three", Console("three")}}));
    g.ctrl().StartNewGame();
    std::vector<TaleonActionOptDef> list(2);
    list[0].act = Action::Goto;
    list[0].goOpt = TaleonGotoOption::Scene;
    list[0].s_opt1 = "Three";
    // The second entry is a copy that differs only in its scene, so both are complete jumps and
    // only their order decides which is taken.
    list[1] = list[0];
    list[1].s_opt1 = "Two";
    // The warning comes before the jump's own lines, so the surplus goto is noticed before the
    // first is carried out. "Three" is the last scene, and its actions and the end of the story
    // run before the call returns.
    EXPECT_TRUE(g.ctrl().PerformActions(list));
    EXPECT_EQ(g.Lines(), (Lines{"warning: There can be only one goto action in a hotspot. The first one will now be "
                                "performed and the rest ignored.",
                                "log: three", "log: Reached end of game."}));
    // A default-made entry asks for nothing, and the result is false just as for an empty list.
    // The true above came with a jump that was performed.
    std::vector<TaleonActionOptDef> none(1);
    EXPECT_FALSE(g.ctrl().PerformActions(none));
    EXPECT_FALSE(g.ctrl().PerformActions({}));
}

TEST(SceneRunner, ConsolePrintsVariablesAndSwitches) {
    // Five actions but four console lines: the last one has an option value, 7, that is not a
    // known one. It logs nothing, and the story still goes on to its end.
    TestGame g(Story({{"One", R"({ "type": "TA_Console", "message": "m", "opt": "Variable", "varName": "gold" },
                               { "type": "TA_Console", "message": "m", "opt": "Variable", "varName": "none" },
                               { "type": "TA_Console", "message": "m", "opt": "Switch", "varName": "door" },
                               { "type": "TA_Console", "message": "m", "opt": "Switch", "varName": "none" },
                               { "type": "TA_Console", "message": "m", "opt": 7 })"}}));
    g.ctrl().variables["gold"] = "12";
    g.ctrl().switches["door"] = true;
    g.ctrl().StartNewGame();
    // A missing name is printed in place of the value instead of being reported as an error.
    // Switch states are written with a capital letter, "True".
    EXPECT_EQ(g.Lines(), (Lines{"log: m [ gold = 12 ]", "log: m [ none = variable-not-found ]", "log: m [ door = True ]",
                                "log: m [ none = switch-not-found ]", "log: Reached end of game."}));
}

TEST(SceneRunner, ScriptsAreCalledByNameOnTheCustomScriptsObject) {
    // The three calls are a plain name, a name read from the variable "op", and a name nobody
    // registered.
    TestGame g(Story({{"One", R"({ "type": "TA_Script", "functionName": "Open" },
                               { "type": "TA_Script", "functionName": "@op" },
                               { "type": "TA_Script", "functionName": "Missing" })"}}));
    int opened = 0;
    // The operation has to be registered before StartNewGame(), because the script actions run
    // inside that call.
    auto& scripts = g.world->Find("_CustomScripts_")->AddComponent<Component>();
    scripts.RegisterOperation("Open", [&] { ++opened; });
    g.ctrl().variables["op"] = "Open";
    g.ctrl().StartNewGame();
    // Two calls: one by the name "Open" and one through "@op", which stands for the same name.
    EXPECT_EQ(opened, 2);
    // An unknown operation is an error in the log but not a stop. The action finishes and the
    // story reaches its end, unlike a goto whose target is missing.
    EXPECT_EQ(g.Lines(), (Lines{"error: No script on the object '_CustomScripts_' has an operation named 'Missing'.",
                                "log: Reached end of game."}));
}

TEST(SceneRunner, MissingRootsAreReportedAndScriptCallsStillFinish) {
    // The second argument lists the objects of the world as JSON. An empty list leaves the game
    // without either root object.
    TestGame g(Story({{"One", R"({ "type": "TA_Script", "functionName": "Open" })"}}), "[]");
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    // The first two errors come from looking up the roots, the third from the script action that
    // has no object to call. The action finishes all the same, so the end of the story follows.
    EXPECT_EQ(g.Lines(),
              (Lines{"error: The _CustomScripts_ object was not found.", "error: The _GameObjects_ object was not found.",
                     "error: There is no 'CustomScripts' object in the scene. All custom scripts must be attached to "
                     "the game object named, CustomScript.",
                     "log: Reached end of game."}));
}

TEST(SceneRunner, AlternativeRootNamesAreFound) {
    // The same two roots under their other accepted names, one in brackets and one without
    // underscores. The references are set by loading alone, as StartNewGame() is not called here.
    TestGame g(Story({{"One", ""}}), R"([{ "name": "[CustomScripts]" }, { "name": "GameObjects" }])");
    EXPECT_TRUE(g.ctrl().customScriptsObject);
    EXPECT_TRUE(g.ctrl().gameObjectsRoot);
    EXPECT_EQ(g.Lines(), Lines{});
}

TEST(SceneRunner, GameObjectActionsAndStageClears) {
    // The text after the scenes is a further member of the story's JSON. It turns off the clearing
    // of game objects on a scene change, which the door is then used to observe.
    TestGame g(Story({{"One", R"({ "type": "TA_GameObject", "target": "_GameObjects_/Lamp" },
                               { "type": "TA_Wait", "opt": "Forever" })"},
                      {"Two", R"({ "type": "TA_Wait", "opt": "Forever" })"}},
                     R"("gameObjectsToo": false)"));
    g.ctrl().StartNewGame();
    // Door is inactive at this point, so both objects are fetched with the lookup that includes
    // inactive ones.
    GameObject* lamp = g.world->FindIncludingInactive("_GameObjects_/Lamp");
    GameObject* door = g.world->FindIncludingInactive("_GameObjects_/Door");
    // Lamp is active although the new game hid the game objects, so the clear comes before the
    // first scene's actions. In the other order it would undo what the scene had just shown.
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_FALSE(door->activeSelf());  // the new game's forced clear hid it
    door->SetActive(true);
    // SceneEnd goes from "One" to "Two", a scene change that follows the story's gameObjectsToo
    // setting.
    g.ctrl().Goto(TaleonGotoOption::SceneEnd, "", "");
    EXPECT_TRUE(door->activeSelf());  // a scene change keeps them with gameObjectsToo off
    // The argument forces the clear: Door is hidden although gameObjectsToo is off. The first
    // background layer is hidden as well.
    g.ctrl().ClearScenes(true);
    EXPECT_FALSE(door->activeSelf());
    EXPECT_FALSE(g.ctrl().background[0]->gameObject().activeSelf());
}

TEST(Waits, EachOptionEndsAsItShould) {
    const std::string after = ", " + Console("done");
    // Builds a game whose only scene is the given wait followed by a log of "done", so that log
    // line shows the wait has ended. Each block gets a game of its own.
    auto game = [&](const std::string& wait) {
        return std::make_unique<TestGame>(Story({{"One", wait + after}}));
    };
    {  // A click ends a MouseClick wait, but not over the UI nor when already handled.
        auto g = game(R"({ "type": "TA_Wait", "opt": "MouseClick" })");
        g->ctrl().StartNewGame();
        g->world->SetPointerOverUITest([] { return true; });
        // A release is set anew before each frame that should see one. This first one comes while
        // the pointer test reports the UI, and the wait goes on.
        g->world->input().primaryReleased = true;
        g->Frame();
        EXPECT_EQ(g->ActiveLabel(), "Wait for Mouse Click");
        // Without a pointer test the UI no longer claims the pointer, so from here on only
        // MouseHandled can hold back the click.
        g->world->SetPointerOverUITest(nullptr);
        g->world->input().primaryReleased = true;
        TaleonInputManager::MouseHandled = true;  // another handler took this release
        g->Frame();
        EXPECT_EQ(g->ActiveLabel(), "Wait for Mouse Click");
        EXPECT_FALSE(TaleonInputManager::MouseHandled);  // cleared late in the frame
        g->world->input().primaryReleased = true;
        g->Frame();
        // The front line is checked because the end of the story is logged right after "done" in
        // the same frame.
        EXPECT_EQ(g->Lines().front(), "log: done");
    }
    {  // A key held down ends an AnyButton wait.
        auto g = game(R"({ "type": "TA_Wait", "opt": "AnyButton" })");
        g->ctrl().StartNewGame();
        // A frame with no key held leaves the wait running, so it is the key added next that ends
        // it.
        g->Frame();
        EXPECT_EQ(g->ActiveLabel(), "Wait for Any Button");
        g->world->input().keysHeld.insert("a");
        g->Frame();
        EXPECT_EQ(g->Lines().front(), "log: done");
    }
    {  // Seconds counts frame time; 0 seconds never ends.
        auto g = game(R"({ "type": "TA_Wait", "waitTime": 0.5 })");
        // 0.125 and 0.5 are exact in binary, so the sum has no rounding error: three frames make
        // 0.375 s and the wait goes on, the fourth makes exactly 0.5 s and ends it. Reaching the
        // time is enough, it need not be exceeded.
        g->dt = 0.125f;
        g->ctrl().StartNewGame();
        g->Frame(3);
        EXPECT_TRUE(g->Lines().empty());
        g->Frame();
        EXPECT_EQ(g->Lines().front(), "log: done");
        auto never = game(R"({ "type": "TA_Wait", "waitTime": 0 })");
        never->ctrl().StartNewGame();
        never->Frame(100);
        EXPECT_EQ(never->ActiveLabel(), "Wait for 0 second(s)");
    }
}

// The slide takes 3 s and the fade 1 s. From the left both run, so the longer counts: 3 / 0.25 =
// 12 frames. In place there is no slide to wait for and the move time is ignored: 1 / 0.25 = 4
// frames.
TEST(Waits, CharacterEntranceWaitsForTheLongerOfFadeAndSlide) {
    struct Case {
        std::string from;
        int framesToFinish;  // frames of 0.25 s
    };
    for (const Case& c : {Case{"InPlace", 4}, Case{"Left", 12}}) {
        TestGame g(Story({{"One", R"({ "type": "TA_CharaEnter", "characterName": "Ann", "enterFrom": ")" + c.from +
                                      R"(", "moveEasing": { "time": 3 }, "fadeEasing": { "time": 1 } }, )" +
                                      Console("done")}}));
        g.dt = 0.25f;
        g.ctrl().StartNewGame();
        // One frame short of the expected count the entrance must still be active, and the next
        // frame must finish it. Checking both sides fixes the exact frame.
        g.Frame(c.framesToFinish - 1);
        EXPECT_EQ(g.ActiveLabel(), "Enter: Ann") << c.from;
        g.Frame();
        EXPECT_EQ(g.Lines().back(), "log: Reached end of game.") << c.from;
    }
}

// A run of actions that finish at once is as long as the story: it must not
// grow the C++ stack, and its effects keep the order of the nested calls.
TEST(HandOver, AMillionInstantActionsRunInOneFrameInOrder) {
    constexpr int kActions = 1'000'000;
    std::string actions;
    // Each action takes at most 40 characters with its comma, so 50 for each is enough and the
    // text is not copied while it grows.
    actions.reserve(kActions * 50);
    for (int i = 0; i < kActions; ++i) {
        if (i) actions += ',';
        // Triples of A, B and a label. The label has no effect of its own, but the hand-over has
        // to pass through it like any other action.
        actions += (i % 3 == 2) ? R"({"type":"TA_Label","labelName":"x"})"
                                : (i % 3 == 0 ? R"({"type":"TA_Script","functionName":"A"})"
                                              : R"({"type":"TA_Script","functionName":"B"})");
    }
    // The second scene shows that the chain also crosses a scene border within the same call.
    TestGame g(Story({{"Long", actions}, {"Next", R"({"type":"TA_Script","functionName":"End"})"}}));
    ASSERT_TRUE(g.loaded);
    std::string calls;
    calls.reserve(kActions);
    auto& scripts = g.world->Find("_CustomScripts_")->AddComponent<Component>();
    scripts.RegisterOperation("A", [&] { calls += 'A'; });
    scripts.RegisterOperation("B", [&] { calls += 'B'; });
    scripts.RegisterOperation("End", [&] { calls += 'E'; });
    g.ctrl().StartNewGame();
    // 1,000,000 actions are 333,333 whole triples with two calls each, plus a last A: 666,667
    // calls, and one more for "End". The size is asserted first because back() on an empty string
    // is undefined.
    ASSERT_EQ(calls.size(), static_cast<size_t>(kActions / 3 * 2 + 1) + 1);
    // With the labels left out, A stands at the even places and B at the odd ones. One call out of
    // turn would break the pattern at its index.
    for (size_t i = 0; i + 1 < calls.size(); ++i) ASSERT_EQ(calls[i], i % 2 == 0 ? 'A' : 'B') << i;
    EXPECT_EQ(calls.back(), 'E');
    EXPECT_EQ(g.Lines(), (Lines{"log: Reached end of game."}));
}

// Jumps made from outside a Run() (a custom script, a callback) nest as
// calls do: the caller's later steps come after the whole jumped-to chain.
// A script's operation that takes the story elsewhere leaves its action
// unfinished: the action after the script never runs beside the story's new
// place.
TEST(HandOver, AScriptThatTakesTheStoryElsewhereDoesNotGoOnToItsNextAction) {
    struct Case {
        const char* what;
        // What the script's operation does in the middle of its own action to move the story.
        std::function<void(TestGame&)> elsewhere;
        Lines lines;  // after the new game's start
    };
    // "script goes on" stands last in each case because the operation logs it after the jump has
    // returned, and by then the jumped-to actions have run. The loaded game logs nothing of its
    // own: it resumes at the saved wait without repeating "in two".
    const Case cases[] = {
        {"a jump to a scene", [](TestGame& g) { g.ctrl().Goto(TaleonGotoOption::Scene, "Two", ""); },
         {"log: in two", "log: script goes on"}},
        {"a jump to a label", [](TestGame& g) { g.ctrl().Goto(TaleonGotoOption::Label, "", "Far"); },
         {"log: at far", "log: script goes on"}},
        {"a scene started", [](TestGame& g) { g.ctrl().RunScene(1, -1, false); },
         {"log: in two", "log: script goes on"}},
        // The new game calls the script again, which then goes on.
        {"a new game", [](TestGame& g) { g.ctrl().StartNewGame(); }, {"log: after script", "log: script goes on"}},
        {"a game loaded", [](TestGame&) { LoadSaveController::Instance()->LoadFromSlot(1); },
         {"log: script goes on"}},
    };
    // An endless wait closes each stretch of the story, so no case runs into the next stretch or
    // logs the end of the game.
    const std::string wait = R"({ "type": "TA_Wait", "opt": "Forever" })";
    const std::string story =
        Story({{"One", R"({ "type": "TA_Script", "functionName": "Hand" }, )" + Console("after script") + ", " + wait +
                           R"(, { "type": "TA_Label", "labelName": "Far" }, )" + Console("at far") + ", " + wait},
               {"Two", Console("in two") + ", " + wait}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own store, so a slot saved in one case is not seen by the next. The
        // store is declared first and so outlives both its scope object and the game.
        PreferenceStore store;
        ScopedPreferenceStore use{store};
        TestGame g(story);
        ASSERT_TRUE(g.loaded);
        // Slot 1 holds a game waiting in the second scene.
        g.ctrl().RunScene(1, -1, false);
        ASSERT_TRUE(LoadSaveController::Instance()->SaveToSlot(1));
        int calls = 0;
        auto& scripts = g.world->Find("_CustomScripts_")->AddComponent<Component>();
        scripts.RegisterOperation("Hand", [&] {
            // The new-game case runs the script again from inside itself. Without this check the
            // second call would start a third game and the recursion would not end.
            if (calls++ > 0) return;
            c.elsewhere(g);
            Log::Info("script goes on");
        });
        // Preparing slot 1 has already logged "in two", so only lines added after this point are
        // compared.
        const size_t before = g.Lines().size();
        g.ctrl().StartNewGame();
        const Lines lines = g.Lines();
        EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), c.lines);
        // One action runs at a time (the runner's cursor): the story waits
        // where the operation took it.
        EXPECT_NE(g.ctrl().RunningAction(), nullptr) << "the story waits where it was taken";
    }
}

}  // namespace
}  // namespace taleon
