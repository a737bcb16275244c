// Calls and returns: where a return comes back to, the limit on the stack,
// and the stack in captures, saves and loads into an edited story; and the
// expressions of sets and conditions as the story plays them.
#include <gtest/gtest.h>

#include "common/loadsave/LoadSaveController.h"
#include "engine/story/SavedGame.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;
using Lines = std::vector<std::string>;

// Plays small stories written as JSON and compares the whole log, and often the call stack, with
// what is expected. The helpers return the text of one action, which the tests join with commas
// and pass through Story to a TestGame; StartNewGame then sets the story going and Frame moves
// time on. A stack entry is a scene index and an action index, both from 0, and names the action
// that made the call, not the one after it. The expression tests at the end use the same game,
// through story actions or directly on the controller.
std::string Call(const std::string& label, const std::string& scene = "") {
    return R"({ "type": "TA_Call", "labelName": ")" + label + R"(", "sceneName": ")" + scene + R"(" })";
}
const std::string kReturn = R"({ "type": "TA_Return" })";
// The name goes into the JSON as it is, so a quote or a backslash in it would break the story's
// text.
std::string Label(const std::string& name) { return R"({ "type": "TA_Label", "labelName": ")" + name + R"(" })"; }
// Half a second keeps a game inside a called part after one Frame(), where it can be saved or
// captured; the 60 frames run later are enough to leave it.
const std::string kWait = R"({ "type": "TA_Wait", "waitTime": 0.5 })";

// One story with its entire expected log, in order. A line too many fails as much as a missing
// one, which is how the "never" actions prove that they were not reached.
struct Flow {
    const char* what;
    std::string story;
    Lines lines;
};

TEST(Calls, AReturnGoesOnAfterTheCallAndAtTheBottomEndsTheStory) {
    // An empty scene name calls a label of the caller's own scene, and an empty label calls a
    // scene from its top. The first story has a second scene that must stay silent: a return with
    // an empty stack ends the story and does not go on to the next scene.
    const Flow cases[] = {
        {"a label of the scene, called twice",
         Story({{"Main", Console("a") + "," + Call("Part") + "," + Console("b") + "," + Call("Part") + "," +
                             Console("c") + "," + kReturn + "," + Label("Part") + "," + Console("part") + "," + kReturn},
                {"Never", Console("never")}}),
         {"log: a", "log: part", "log: b", "log: part", "log: c", "log: Reached end of game."}},
        {"a scene called whole and a label of another scene, returning into the caller's scene",
         Story({{"Main", Console("a") + "," + Call("", "Inn") + "," + Console("b") + "," + Call("Room", "Inn") + "," +
                             Console("c") + "," + kReturn},
                {"Inn", Console("inn") + "," + kReturn + "," + Label("Room") + "," + Console("room") + "," + kReturn}}),
         {"log: a", "log: inn", "log: b", "log: room", "log: c", "log: Reached end of game."}},
        {"a call that is its scene's last action goes on with the next scene",
         Story({{"Main", Console("a") + "," + Call("Sub", "Other")},
                {"Next", Console("next")},
                {"Other", Label("Sub") + "," + Console("sub") + "," + kReturn}}),
         // The next scene, then the scene after it from its top: its return,
         // with no call left, ends the story.
         {"log: a", "log: sub", "log: next", "log: sub", "log: Reached end of game."}},
        {"calls inside calls come back in turn",
         Story({{"Main", Call("A") + "," + Console("main") + "," + kReturn + "," + Label("A") + "," + Call("B") + "," +
                             Console("a") + "," + kReturn + "," + Label("B") + "," + Console("b") + "," + kReturn}}),
         {"log: b", "log: a", "log: main", "log: Reached end of game."}},
        {"a call whose part runs on to the story's end without returning leaves no stack behind",
         Story({{"Main", Call("Part") + "," + Console("never") + "," + Label("Part") + "," + Console("part")}}),
         {"log: part", "log: Reached end of game."}},
        {"a call to a label not there makes no call: the story stands at it",
         Story({{"Main", Console("a") + "," + Call("Nowhere") + "," + Console("b")}}),
         {"log: a", "error: The named label was not found: Nowhere"}},
    };
    for (const Flow& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each story, so neither log lines nor a leftover stack pass from one case
        // to the next.
        TestGame g(c.story);
        ASSERT_TRUE(g.loaded);
        g.ctrl().StartNewGame();
        g.Frame(3);
        EXPECT_EQ(g.Lines(), c.lines);
        // Holds for all the endings in the table, including the part that runs off the story's end
        // and the call whose label was not found.
        EXPECT_TRUE(g.ctrl().callStack.empty());
    }
}

TEST(Calls, ACallThatNeverReturnsStopsAtTheLimitWithAnErrorNamingItsPlace) {
    // The called part begins with the same call again, so the stack grows by one entry a round and
    // no return takes any off.
    TestGame g(Story({{"Main", Label("Again") + "," + Call("Again")}}));
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    g.Frame(2);
    // The stack is left full when the story stops. The size is checked against the constant, while
    // the message below spells the limit out as 1000, so a new limit means editing that text as
    // well.
    EXPECT_EQ(g.ctrl().callStack.size(), TaleonSceneController::kMaxCallDepth);
    // One error in all, although a second frame runs after the first: the stopped story does not
    // try the call again.
    EXPECT_EQ(g.Lines(), (Lines{"error: The story made 1000 calls without returning and stops at scene 'Main', label "
                                "'Again', action 1 (TA_Call): a call that calls itself again without end?"}));
    // The story still stands at the call that was refused.
    EXPECT_EQ(g.ActiveLabel(), "Call: [ Again ]");
}

TEST(Calls, AChoicesCallComesBackAfterTheChoice) {
    // The part called waits before it returns, which leaves time to look at the stack while the
    // call is open.
    TestGame g(Story({{"Main", R"({ "type": "TA_Buttons", "buttons": [ { "text": "Shop", "actions": [
                                    { "act": "Call", "s_opt2": "Shop" } ] } ] },)" +
                                   Console("after") + "," + kReturn + "," + Label("Shop") + "," + Console("shop") + "," +
                                   kWait + "," + kReturn}}));
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    g.Frame();
    std::string error;
    ASSERT_TRUE(g.session->Call("OnResponseButton", "1", error)) << error;
    // The entry is the choice itself, scene 0 and action 0. Returning goes on with the action
    // after it, so "after" is logged and the buttons are not shown a second time.
    EXPECT_EQ(g.ctrl().callStack, (std::vector<StoryPosition>{{0, 0}}));
    EXPECT_EQ(g.session->Dump()["calls"], nlohmann::ordered_json::parse(
                                                  R"([{"scene":"Main","action":0,"label":"Show Buttons"}])"));
    g.Frame(60);
    EXPECT_EQ(g.Lines(), (Lines{"log: shop", "log: after", "log: Reached end of game."}));
    // With an empty stack the dump has no "calls" key at all, not an empty list.
    EXPECT_FALSE(g.session->Dump().contains("calls"));
}

// The story of the saves below: the part called waits, so that the game is
// saved or captured inside the call. `before` is put before the call (an
// edit of the story).
std::string WaitingInACall(const std::string& before = "") {
    // The call is action 1 here, after the console line at 0, and the tests below count on that.
    // Text given as `before` has to end with a comma, because it is joined directly to the first
    // action.
    return Story({{"Main", before + Console("a") + "," + Call("Part") + "," + Console("back") + "," + kReturn + "," +
                               Label("Part") + "," + kWait + "," + kReturn}});
}

TEST(Calls, ACaptureInsideACallGoesOnToTheSameReturn) {
    TestGame g(WaitingInACall());
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    g.Frame();
    const std::optional<PlayState> inside = g.session->Capture();
    // The capture is an optional and may be empty, so it is checked before the lines below
    // dereference it.
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->calls, (std::vector<StoryPosition>{{0, 1}}));
    // Lets the call finish and the story end, so that the restore has to bring back a stack that
    // is really gone.
    g.Frame(60);
    ASSERT_TRUE(g.ctrl().callStack.empty());
    // Back inside the call, in this game and then in a fresh one (each
    // game's log is read while it is the last one made).
    ASSERT_TRUE(g.session->Restore(*inside));
    EXPECT_EQ(g.ctrl().callStack, inside->calls);
    // Drops what was logged up to here. "log: a" then must not come back, since the restored game
    // goes on from the wait and does not replay the start.
    g.log->Clear();
    g.Frame(60);
    EXPECT_EQ(g.Lines(), (Lines{"log: back", "log: Reached end of game."}));
    TestGame fresh(WaitingInACall());
    // This game was not started with StartNewGame: the capture alone puts it inside the call.
    ASSERT_TRUE(fresh.session->Restore(*inside));
    fresh.log->Clear();
    fresh.Frame(60);
    EXPECT_EQ(fresh.Lines(), (Lines{"log: back", "log: Reached end of game."}));
}

std::string Line(const std::string& text) { return R"({ "type": "TA_Dialogue", "text": ")" + text + R"(" })"; }

TEST(Calls, ARollbackAcrossACallPutsTheStackBackAsItWasAtTheLine) {
    // The call is action 1, between the lines "one" and "three"; "two" is spoken inside the called
    // part.
    TestGame g(Story({{"Main", Line("one") + "," + Call("Part") + "," + Line("three") + "," + kReturn + "," +
                                   Label("Part") + "," + Line("two") + "," + kReturn}}));
    ASSERT_TRUE(g.loaded);
    // Takes a new dump at each use, so it gives the line shown at that moment.
    const auto shown = [&] { return g.session->Dump()["dialogue"]["text"]; };
    // Moves on by one line: time passes for the line shown, the release of the space key asks for
    // the next, and two more frames let that one appear before it is read.
    const auto next = [&] {
        g.Frame(400);
        g.Release("space");
        g.Frame(2);
    };
    g.ctrl().StartNewGame();
    next();
    ASSERT_EQ(shown(), "two");
    next();
    ASSERT_EQ(shown(), "three");
    ASSERT_TRUE(g.ctrl().callStack.empty());
    // Back into the call: its return goes on to the line after it again.
    ASSERT_TRUE(g.session->controls().RollBack());
    g.Frame();
    EXPECT_EQ(shown(), "two");
    EXPECT_EQ(g.ctrl().callStack, (std::vector<StoryPosition>{{0, 1}}));
    next();
    EXPECT_EQ(shown(), "three");
    EXPECT_TRUE(g.ctrl().callStack.empty());
    // Back before the call: no stack.
    ASSERT_TRUE(g.session->controls().RollBack());
    // From "three" over "two" to "one": the second step leaves the call again and must take its
    // entry away.
    ASSERT_TRUE(g.session->controls().RollBack());
    g.Frame();
    EXPECT_EQ(shown(), "one");
    EXPECT_TRUE(g.ctrl().callStack.empty());
}

// Both versions of the story are one game's.
const std::string kSameGame = R"(, "id": "calls-test")";

TEST(Calls, ASlotSavedInsideACallLoadsIntoAnEditedStoryReturningToTheSameAction) {
    // Declared outside the block below, so the saved slot outlives the game that wrote it and is
    // there for the second one.
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    {
        // Closed in a block of its own: this game is gone before the edited one is made, and what
        // passes between them is in the store.
        TestGame g(WaitingInACall(), testing::kStandardObjects, kSameGame);
        ASSERT_TRUE(g.loaded);
        g.ctrl().StartNewGame();
        g.Frame();
        std::string error;
        ASSERT_TRUE(g.session->Call("SaveGameToSlot", "1", error)) << error;
    }
    // Scene 0 and action 1, with \x1f between the two numbers and \x1e after the entry. The
    // literal is split because a hex escape takes in all the hex digits that follow: "\x1f1" would
    // be read as one number.
    EXPECT_EQ(store.GetString("1.calls", "-"), "0\x1f" "1\x1e");
    // Two actions before the call: it is found again by its identity.
    TestGame edited(WaitingInACall(Console("new") + "," + Console("newer") + ","), testing::kStandardObjects, kSameGame);
    ASSERT_TRUE(edited.loaded);
    std::string error;
    ASSERT_TRUE(edited.session->Call("LoadGameFromSlot", "1", error)) << error;
    // The slot says action 1, which is now a console line; with two actions put in front, the same
    // call stands at 1 + 2 = 3.
    EXPECT_EQ(edited.ctrl().callStack, (std::vector<StoryPosition>{{0, 3}}));
    // The slot's listing shows the call where the load finds it.
    const auto listed = savedgame::SlotToJson(LoadSaveController::Instance()->provider(), 1, edited.ctrl().asset());
    EXPECT_EQ(listed["calls"], nlohmann::ordered_json::parse(
                                   R"([{"scene":0,"action":3,"sceneName":"Main","label":"Call: [ Part ]"}])"));
    edited.log->Clear();
    edited.Frame(60);
    EXPECT_EQ(edited.Lines(), (Lines{"log: back", "log: Reached end of game."}));
}

TEST(Calls, ASlotWithoutAStackLoadsWithNoneAndASaveOutsideACallWritesNone) {
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    // A wait inside the part and another after the call give one moment with a stack and one
    // without, both in a single run.
    TestGame g(Story({{"Main", Call("Part") + "," + kWait + "," + kReturn + "," + Label("Part") + "," + kWait + "," +
                                   kReturn}}));
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    g.Frame();
    std::string error;
    ASSERT_TRUE(g.session->Call("SaveGameToSlot", "1", error)) << error;
    ASSERT_TRUE(store.HasKey("1.calls"));
    g.Frame(31);  // returned: waiting after the call
    ASSERT_TRUE(g.ctrl().callStack.empty());
    // Saves over the slot that still holds the stack of the first save. The key has to be removed:
    // left behind, it would give this position a return it does not have.
    ASSERT_TRUE(g.session->Call("SaveGameToSlot", "1", error)) << error;
    EXPECT_FALSE(store.HasKey("1.calls"));
    // Inside the call again, a load of the slot leaves no stack behind.
    g.ctrl().StartNewGame();
    g.Frame();
    // Makes sure there is a stack to lose; otherwise the check after the load would pass without
    // showing anything.
    ASSERT_FALSE(g.ctrl().callStack.empty());
    ASSERT_TRUE(g.session->Call("LoadGameFromSlot", "1", error)) << error;
    EXPECT_TRUE(g.ctrl().callStack.empty());
}

// ---------------------------------------------------------------- expressions

std::string SetExpression(const std::string& name, const std::string& expression) {
    // The expression is put into the JSON unescaped, so one with quotes in it, such as code + "x",
    // cannot go through here as it stands.
    return R"({ "type": "TA_Variable", "varName": ")" + name + R"(", "opt": "Expression", "value": ")" + expression +
           R"(" })";
}
std::string IfExpression(const std::string& expression, const std::string& label) {
    // One branch with one condition: if it holds, the story goes to the label in the same scene,
    // otherwise it runs on with the next action.
    return R"({ "type": "TA_Branch", "branches": [ { "labelName": ")" + label +
           R"(", "conditions": [ { "chectType": "Expression", "opt1": ")" + expression + R"(" } ] } ] })";
}

TEST(Expressions, ASetOrAConditionThatCannotBeWorkedOutLogsItsPlaceAndTheStoryGoesOn) {
    // Actions count from 0, as in the messages. Action 0 sets n to 3, and actions 1 to 3 then fail
    // in three ways: a division by n - 3 = 0, a variable that is not set and a text that ends
    // after its operator. The failed condition counts as not met, since the story does not jump to
    // "Skipped".
    TestGame g(Story({{"Main", SetExpression("n", "3") + "," + SetExpression("n", "n / (n - 3)") + "," +
                                   IfExpression("missing > 1", "Skipped") + "," + SetExpression("n", "n +") + "," +
                                   R"({ "type": "TA_Console", "message": "n", "varName": "n", "opt": "Variable" },)" +
                                   Label("Skipped")}}));
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    // The unreadable expression is reported third, when the story reaches it, and not ahead of the
    // others. The caret stands just after the "+", where the value was expected. The last line
    // shows that n is still 3.
    EXPECT_EQ(g.Lines(),
              (Lines{"error: The expression \"n / (n - 3)\" at scene 'Main', action 1 (TA_Variable) cannot be worked "
                     "out: division by zero (3 / 0).",
                     "error: The expression \"missing > 1\" at scene 'Main', action 2 (TA_Branch) cannot be worked out: "
                     "the variable missing is not set.",
                     "error: The expression at scene 'Main', action 3 (TA_Variable) does not read, in the expression "
                     "\"n +\": expected a value\n    n +\n       ^",
                     "log: n [ n = 3 ]", "log: Reached end of game."}));
}

TEST(Expressions, ASetChangesItsVariableOnlyWithAWorkedOutValueAndTellsItsListeners) {
    // Waiting forever keeps the story from changing anything, so the variables change through the
    // calls below alone.
    TestGame g(Story({{"Main", R"({ "type": "TA_Wait", "opt": "Forever" })"}}));
    ASSERT_TRUE(g.loaded);
    auto& ctrl = g.ctrl();
    ctrl.variables["code"] = "007";
    Lines seen;
    int grown = 0;
    // A listener that adds variables: the store moves its entries.
    const auto listener = Delegate<const std::string&>::FromClosure([&](const std::string& v) {
        seen.push_back(v);
        for (int i = 0; i < 32; ++i) ctrl.variables["grown" + std::to_string(grown++)] = "";
    });
    // Linked to n alone; the sets of "code" and "fresh" must leave no trace in `seen`.
    ctrl.LinkToVariable("n", listener);
    struct Step {
        const char* name;
        const char* expression;
        const char* value;  // afterwards; "<none>": not set
    };
    // "code" set to itself stays "007", so a text passes through without becoming the number 7. A
    // failed step leaves the value before it, as n / 0 leaves 8, and "fresh" is not even created
    // by its failed set.
    const Step steps[] = {
        {"code", "code", "007"},
        {"code", "code + \"x\"", "007x"},
        {"code", "code - 1", "007x"},  // cannot be worked out
        {"fresh", "fresh + 1", "<none>"},
        {"n", "2 * 3", "6"},
        {"n", "n + 1", "7"},
        {"n", "n + 1", "8"},
        {"n", "n / 0", "8"},
    };
    // One place for each step, as the expressions differ, and declared outside the rounds so that
    // the second round gets what the first left in it.
    std::shared_ptr<const Expression> compiled[std::size(steps)];
    // The second round with the places the first remembered, n set again
    // after the entries the listener added.
    for (int round = 0; round < 2; ++round) {
        ctrl.variables["code"] = "007";
        // Takes n away again, so that the second round also begins with it unset and gives the
        // same values as the first.
        ctrl.variables.Erase("n");
        for (size_t i = 0; i < std::size(steps); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE(s.expression);
            ctrl.SetVariableFromExpression(s.name, s.expression, compiled[i], nullptr);
            // The lookup has to leave this text untouched when the variable is not set; that is
            // how "fresh" is seen to be missing.
            std::string value = "<none>";
            ctrl.TryGetVariableValue(s.name, value);
            EXPECT_EQ(value, s.value);
        }
    }
    // Three changes of n in each of two rounds. The failed n / 0 adds nothing, so listeners hear
    // of worked-out values and not of attempts.
    EXPECT_EQ(seen, (Lines{"6", "7", "8", "6", "7", "8"}));
}

TEST(Expressions, ACountingLoopOfExpressionsCountsAsTheOperationsDo) {
    // The condition comes down to i < 100000 however its parts are grouped. At i = 6 the remainder
    // is 6, the "and" half fails and the half after "or" decides; at 99999 the story still jumps
    // back, and at 100000 it falls through to the console.
    TestGame g(Story({{"Main", SetExpression("i", "0") + "," + Label("Loop") + "," + SetExpression("i", "i + 1") + "," +
                                   IfExpression("i < 100000 and i % 7 != 6 or i < 100000", "Loop") + "," +
                                   R"({ "type": "TA_Console", "message": "i", "varName": "i", "opt": "Variable" })"}}));
    ASSERT_TRUE(g.loaded);
    // No Frame follows, so all 100000 rounds have to run within this call.
    g.ctrl().StartNewGame();
    EXPECT_EQ(g.Lines(), (Lines{"log: i [ i = 100000 ]", "log: Reached end of game."}));
}

}  // namespace
}  // namespace taleon
