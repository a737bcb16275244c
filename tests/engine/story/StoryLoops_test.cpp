// Stories that loop without waiting: found before they run, and stopped at
// the per-frame action budget when they do.
#include "engine/story/StoryLoops.h"

#include <gtest/gtest.h>

#include "tests/support/TestGame.h"

namespace taleon {
namespace {
using testing::Console;
using testing::Story;
using testing::TestGame;

// The fields are spliced in as raw JSON members, so they need at least one member and no trailing
// comma. With only a labelName given, the goto jumps to that label.
std::string Goto(const std::string& fields) { return R"({ "type": "TA_Goto", )" + fields + " }"; }
std::string Label(const std::string& name) { return R"({ "type": "TA_Label", "labelName": ")" + name + R"(" })"; }

TEST(StoryLoops, OnlyLoopsThatCertainlySpinAreFound) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> scenes;
        std::vector<std::string> loops;
    };
    // Adds 1 to n and branches back to L while n is below 3. Going round again depends on a value,
    // so the loop can end and must not be reported.
    const std::string count = R"({ "type": "TA_Variable", "varName": "n", "opt": "Add", "value": "1" },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "L", "conditions": [
          { "chectType": "Variable", "opt1": "n", "varOpt": "SmallerThan", "opt2": "3" } ] } ] })";
    // Places count from 0, and a description starts and ends with the same action. In the first
    // case "x" is A[0], which runs once before the loop, so the loop reads A[1] to A[3] and back
    // to A[1]. In the third, scene A leads into B but is left out for the same reason.
    for (const Case& c : std::vector<Case>{
             {"a goto back to its label", {{"A", Console("x") + "," + Label("L") + "," + Console("y") + "," +
                                                   Goto(R"("labelName": "L")")}},
              {"A[1] TA_Label 'L' -> A[2] TA_Console -> A[3] TA_Goto -> A[1] TA_Label 'L'"}},
             {"two scenes that go to each other",
              {{"A", Goto(R"("gotoOpt": "Scene", "sceneName": "B")")}, {"Empty", ""},
               {"B", Goto(R"("gotoOpt": "Scene", "sceneName": "A")")}},
              {"A[0] TA_Goto -> B[0] TA_Goto -> A[0] TA_Goto"}},
             {"a jump to its own scene's top, reached from before", {{"A", Console("x")}, {"B", Console("y") + "," + Goto(R"("gotoOpt": "SceneTop")")}},
              {"B[0] TA_Console -> B[1] TA_Goto -> B[0] TA_Console"}},
             {"the last scene goes back to the first", {{"A", Console("x")}, {"B", Goto(R"("gotoOpt": "Scene", "sceneName": "A")")}},
              {"A[0] TA_Console -> B[0] TA_Goto -> A[0] TA_Console"}},
             {"a counting loop ends through its branch", {{"A", Label("L") + "," + count}}, {}},
             {"a wait breaks the loop", {{"A", Label("L") + R"(, { "type": "TA_Wait", "opt": "MouseClick" },)" +
                                                   Goto(R"("labelName": "L")")}},
              {}},
             {"a name from a variable is not followed", {{"A", Label("L") + "," + Goto(R"("labelName": "@where")")}}, {}},
             {"a failing jump stands still", {{"A", Label("L") + "," + Goto(R"("labelName": "Nowhere")")}}, {}},
             {"the story's end is no loop", {{"A", Console("x")}, {"B", Goto(R"("gotoOpt": "SceneEnd")")}}, {}},
         }) {
        SCOPED_TRACE(c.what);
        // The story is loaded but not started, so the loops have to be found from the asset alone.
        TestGame g(Story(c.scenes));
        ASSERT_TRUE(g.loaded);
        std::vector<std::string> found;
        for (const auto& loop : FindLoopsWithoutWait(*g.ctrl().asset())) found.push_back(loop.description);
        EXPECT_EQ(found, c.loops);
    }
}

// The Set, 1,000,000 rounds of label, add and branch, and the console action take 3,000,002
// actions of the budget. The 6,999,998 left are spent on label and goto in turn. That number is
// even, so the last action run is a goto, and the error names the label at place 5 that would come
// next.
TEST(StoryLoops, ALoopWithoutAWaitStopsAtTheBudgetAndALongCountFinishes) {
    // A million rounds of three actions each run to the end in one frame;
    // the goto loop after them is stopped, with its place.
    auto game = std::make_unique<TestGame>(Story({{"Count", R"({ "type": "TA_Variable", "varName": "n", "opt": "Set", "value": "0" },)" +
                                    Label("Again") +
                                    R"(, { "type": "TA_Variable", "varName": "n", "opt": "Add", "value": "1" },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "Again", "conditions": [
          { "chectType": "Variable", "opt1": "n", "varOpt": "SmallerThan", "opt2": "1000000" } ] } ] },
        { "type": "TA_Console", "message": "counted", "opt": "Variable", "varName": "n" },)" +
                                    Label("Spin") + "," + Goto(R"("labelName": "Spin")")}}));
    ASSERT_TRUE(game->loaded);
    game->ctrl().StartNewGame();
    game->Frame(3);
    // The error is the last line although the game ran on after it: a stopped story neither
    // resumes nor reports the same loop again.
    EXPECT_EQ(game->Lines(),
              (std::vector<std::string>{
                  "log: counted [ n = 1000000 ]",
                  "error: The story ran 10000000 actions in one frame without waiting and stops at scene 'Count', "
                  "label 'Spin', action 5 (TA_Label): it loops without a wait."}));

    // The next game of the process has the whole budget, at the same frame
    // and even with its world where this one's was.
    game.reset();
    TestGame next(Story({{"One", Console("next")}}));
    next.ctrl().StartNewGame();
    // Both lines are there without a frame having been run, because a story that never waits
    // reaches its end inside StartNewGame.
    EXPECT_EQ(next.Lines(), (std::vector<std::string>{"log: next", "log: Reached end of game."}));
}

}  // namespace
}  // namespace taleon
