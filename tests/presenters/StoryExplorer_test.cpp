// The route explorer: every path of a story walked headless through the game
// session, and what the walk reports.
#include "presenters/common/StoryExplorer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/gui/TaleonGUI.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::TestGame;

std::vector<std::string> Options(const ExplorePath& path) {
    std::vector<std::string> out;
    for (const ExploreStep& step : path) out.push_back(step.option);
    return out;
}

std::vector<std::string> Names(const std::vector<ExplorePlace>& places) {
    std::vector<std::string> out;
    for (const ExplorePlace& p : places) out.push_back(p.actionIdx < 0 ? p.scene : p.scene + "/" + p.label);
    return out;
}

const ExploreValues* ValuesOf(const std::vector<ExploreValues>& list, const std::string& name) {
    for (const ExploreValues& v : list)
        if (v.name == name) return &v;
    return nullptr;
}

// A purse on the road: taking it adds to the coins and goes on to the end;
// leaving it jumps to a label that does not exist, and the story stands
// there. A label nothing jumps to, a line behind it and a scene the story
// jumps past are never reached.
constexpr const char* kPurse = R"({ "scenes": [
  { "name": "Road", "actions": [
    { "type": "TA_Variable", "varName": "coins", "value": "0" },
    { "type": "TA_Dialogue", "text": "A purse lies on the road." },
    { "type": "TA_Buttons", "buttons": [
        { "text": "Take it", "actions": [ { "act": "Variable", "s_opt1": "coins", "s_opt2": "5", "varOpt": "Add" } ] },
        { "text": "Leave it", "actions": [ { "act": "Goto", "s_opt2": "Away" } ] } ] },
    { "type": "TA_Dialogue", "text": "It is heavy." },
    { "type": "TA_Goto", "labelName": "Done" },
    { "type": "TA_Label", "labelName": "Away" },
    { "type": "TA_Goto", "labelName": "Nowhere" },
    { "type": "TA_Label", "labelName": "Orphan" },
    { "type": "TA_Dialogue", "text": "Nobody reads this." },
    { "type": "TA_Label", "labelName": "Done" },
    { "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "End" } ] },
  { "name": "Never", "actions": [ { "type": "TA_Dialogue", "text": "Skipped." } ] },
  { "name": "End", "actions": [ { "type": "TA_Dialogue", "text": "The end." } ] } ] })";

// Two calls of one part with a choice in it: at that choice the story
// stands at the same place with the same variables on both paths, and
// only the call stack tells where its return goes.
constexpr const char* kTwoCalls = R"({ "scenes": [
  { "name": "Main", "actions": [
    { "type": "TA_Buttons", "buttons": [ { "text": "Left", "actions": [ { "act": "Goto", "s_opt2": "L" } ] },
                                         { "text": "Right", "actions": [ { "act": "Goto", "s_opt2": "R" } ] } ] },
    { "type": "TA_Label", "labelName": "L" },
    { "type": "TA_Call", "labelName": "Part" },
    { "type": "TA_Dialogue", "text": "Left end." },
    { "type": "TA_Return" },
    { "type": "TA_Label", "labelName": "R" },
    { "type": "TA_Call", "labelName": "Part" },
    { "type": "TA_Dialogue", "text": "Right end." },
    { "type": "TA_Return" },
    { "type": "TA_Label", "labelName": "Part" },
    { "type": "TA_Buttons", "buttons": [ { "text": "On" } ] },
    { "type": "TA_Return" } ] } ] })";

TEST(StoryExplorer, FollowsEachCallBackToWhereItWasMade) {
    TestGame game(kTwoCalls);
    ASSERT_TRUE(game.loaded);
    const ExploreReport r = ExploreStory(*game.session);
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.endings.size(), 2u);
    std::vector<std::string> last{r.endings[0].last.text, r.endings[1].last.text};
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{":: Left end.", ":: Right end."}));
    EXPECT_TRUE(r.deadEnds.empty());
    EXPECT_TRUE(r.problems.empty());
}

TEST(StoryExplorer, FindsTheUnreachedLabelTheDeadEndTheErrorOnItsPathAndTheValuesOfAVariable) {
    // GIVEN the purse story
    TestGame game(kPurse);
    ASSERT_TRUE(game.loaded);
    // WHEN it is walked
    const ExploreReport r = ExploreStory(*game.session);
    // THEN taking the purse ends the story, after the end scene's line
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.endings.size(), 1u);
    EXPECT_EQ(r.endings[0].last.scene, "End");
    EXPECT_EQ(Options(r.endings[0].choices), std::vector<std::string>{"choose 1: Take it"});
    // AND leaving it strands the player at the jump that went nowhere
    ASSERT_EQ(r.deadEnds.size(), 1u);
    EXPECT_EQ(r.deadEnds[0].kind, "stands");
    EXPECT_EQ(r.deadEnds[0].at.actionIdx, 6);
    EXPECT_EQ(Options(r.deadEnds[0].choices), std::vector<std::string>{"choose 2: Leave it"});
    // AND the jump's error is reported with the choice that meets it
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_FALSE(r.problems[0].warning);
    EXPECT_EQ(r.problems[0].message, "The named label was not found: Nowhere");
    EXPECT_EQ(r.problems[0].option, "choose 2: Leave it");
    EXPECT_EQ(r.problems[0].at.actionIdx, 2);
    // AND the label and the scene no path runs are listed, the others not
    EXPECT_EQ(Names(r.unreachedLabels), std::vector<std::string>{"Road/Orphan"});
    EXPECT_EQ(Names(r.unreachedScenes), std::vector<std::string>{"Never"});
    // AND the coins take both their values
    const ExploreValues* coins = ValuesOf(r.variables, "coins");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->values, (std::vector<std::string>{"0", "5"}));
}

TEST(StoryExplorer, ListsBothEndingsOfTheDemoWithTheChoicesThatReachThem) {
    GameSession session;
    SessionOptions options;
    options.keepInstalledStore = true;
    ASSERT_TRUE(session.Open(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/demo", options));
    const ExploreReport r = ExploreStory(session);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.unreachedScenes.empty());
    // The lantern's label too, which only a click on the lantern (a
    // clickable object, not a hotspot) reaches.
    EXPECT_TRUE(r.unreachedLabels.empty());
    EXPECT_TRUE(r.deadEnds.empty());
    EXPECT_TRUE(r.problems.empty());
    // The dawn and the storm: both end in the credits, after their last line.
    ASSERT_EQ(r.endings.size(), 2u);
    EXPECT_EQ(r.endings[0].last.scene, "Dawn");
    EXPECT_EQ(r.endings[1].last.scene, "Storm");
    for (const ExploreEnding& e : r.endings) {
        EXPECT_EQ(e.ended.scene, "Credits");
        ASSERT_FALSE(e.choices.empty());
        EXPECT_EQ(e.choices.front().at.scene, "Shore");
    }
    // The lamp decides, as the last choice on each way.
    EXPECT_EQ(r.endings[0].choices.back().option, "choose 1: Light the lamp");
    EXPECT_EQ(r.endings[1].choices.back().option, "choose 2: Wait for Mara");
    // The room is searched through its hotspots on the way.
    size_t clicks = 0;
    for (const ExploreStep& step : r.endings[0].choices) clicks += step.option.starts_with("click hotspot");
    EXPECT_EQ(clicks, 3u);
}

// A story of one scene of these actions.
std::string OneScene(const std::string& actions) {
    return R"({ "scenes": [ { "name": "S", "actions": [ )" + actions + " ] } ] }";
}

TEST(StoryExplorer, ReportsEachKindOfDeadEndAndLoopWithoutAChoice) {
    struct Case {
        const char* what;
        std::string story;
        const char* deadEnd;  // nullptr: none
        size_t loopStops;     // 0: no loop
    };
    const std::vector<Case> cases = {
        {"a wait for ever", OneScene(R"({ "type": "TA_Wait", "opt": "Forever" })"), "wait", 0},
        {"a wait of no time", OneScene(R"({ "type": "TA_Wait", "opt": "Seconds", "waitTime": 0 })"), "wait", 0},
        {"a choice without buttons", OneScene(R"({ "type": "TA_Buttons", "buttons": [] })"), "choice", 0},
        {"a line and a wait, again and again",
         OneScene(R"({ "type": "TA_Label", "labelName": "L" },
                    { "type": "TA_Dialogue", "text": "Once more." }, { "type": "TA_Wait", "waitTime": 3 },
                    { "type": "TA_Goto", "labelName": "L" })"),
         nullptr, 2},
        {"a line that says itself again",
         OneScene(R"({ "type": "TA_Label", "labelName": "L" }, { "type": "TA_Dialogue", "text": "Again." },
                    { "type": "TA_Goto", "labelName": "L" })"),
         nullptr, 1},
        {"an ending", OneScene(R"({ "type": "TA_Dialogue", "text": "Bye." })"), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game(c.story);
        ASSERT_TRUE(game.loaded);
        const ExploreReport r = ExploreStory(*game.session);
        if (c.deadEnd != nullptr) {
            ASSERT_EQ(r.deadEnds.size(), 1u);
            EXPECT_EQ(r.deadEnds[0].kind, c.deadEnd);
        } else {
            EXPECT_TRUE(r.deadEnds.empty());
        }
        if (c.loopStops > 0) {
            ASSERT_EQ(r.loops.size(), 1u);
            EXPECT_EQ(r.loops[0].stops, c.loopStops);
        } else {
            EXPECT_TRUE(r.loops.empty());
        }
        EXPECT_EQ(r.endings.size(), c.deadEnd == nullptr && c.loopStops == 0 ? 1u : 0u);
    }
}

TEST(StoryExplorer, TakesTheTimeoutOfAChoiceWhoseButtonIsNotShown) {
    // GIVEN a choice of six answers on a GUI of five buttons, whose timeout
    // picks the sixth
    std::string buttons;
    for (int i = 1; i <= 6; ++i)
        buttons += std::string(i > 1 ? ", " : "") + R"({ "text": "Answer )" + std::to_string(i) +
                   R"(", "actions": [ { "act": "Goto", "s_opt2": "A)" + std::to_string(i) + R"(" } ] })";
    std::string labels;
    for (int i = 1; i <= 6; ++i)
        labels += R"(, { "type": "TA_Label", "labelName": "A)" + std::to_string(i) +
                  R"(" }, { "type": "TA_Dialogue", "text": "Said." }, { "type": "TA_Goto", "labelName": "End" })";
    // (the default GUI with its growth turned off), and on the default GUI,
    // which makes a sixth button and scrolls
    for (const bool more : {false, true}) {
        TestGame game(OneScene(R"({ "type": "TA_Buttons", "timeoutOpt": 5, "timeoutTime": 3, "buttons": [ )" + buttons +
                               " ] }" + labels + R"(, { "type": "TA_Label", "labelName": "End" })"));
        ASSERT_TRUE(game.loaded);
        TaleonGUI::Instance->moreResponseButtons = more;
        // WHEN it is walked
        const ExploreReport r = ExploreStory(*game.session);
        // THEN the sixth answer is reached by letting the time run out, or by its button
        EXPECT_TRUE(r.unreachedLabels.empty());
        ASSERT_EQ(r.endings.size(), 6u);
        std::vector<std::string> last;
        for (const ExploreEnding& e : r.endings) last.push_back(e.choices.back().option);
        EXPECT_NE(std::find(last.begin(), last.end(), more ? "choose 6: Answer 6" : "let the time run out: button 6"),
                  last.end())
            << more;
    }
}

// `choices` two-way choices in a row, each option with a line of its own,
// both ways rejoining before the next: 2^choices paths.
std::string RejoiningChoices(int choices) {
    std::string actions;
    for (int i = 0; i < choices; ++i) {
        const std::string n = std::to_string(i);
        actions += R"({ "type": "TA_Dialogue", "text": "Choice )" + n + R"(" },
          { "type": "TA_Buttons", "buttons": [ { "text": "A" }, { "text": "B", "actions": [ { "act": "Goto", "s_opt2": "B)" +
                   n + R"(" } ] } ] },
          { "type": "TA_Dialogue", "text": "A." }, { "type": "TA_Goto", "labelName": "J)" + n + R"(" },
          { "type": "TA_Label", "labelName": "B)" + n + R"(" }, { "type": "TA_Dialogue", "text": "B." },
          { "type": "TA_Label", "labelName": "J)" + n + R"(" }, )";
    }
    return OneScene(actions + R"({ "type": "TA_Dialogue", "text": "The end." })");
}

TEST(StoryExplorer, WalksAMillionPathsOfRejoiningChoicesAsOneStatePerStop) {
    TestGame game(RejoiningChoices(20));
    ASSERT_TRUE(game.loaded);
    const ExploreReport r = ExploreStory(*game.session);
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.endings.size(), 1u);
    // A line, a choice and two answers a choice; the menu, the last line and the end.
    EXPECT_EQ(r.states, 20u * 4 + 3);
    EXPECT_EQ(r.endings[0].choices.size(), 20u);
}

TEST(StoryExplorer, BoundsTheWalkByStatesAndByChoices) {
    {
        TestGame game(RejoiningChoices(20));
        ExploreOptions options;
        options.maxStates = 10;
        const ExploreReport r = ExploreStory(*game.session, options);
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.stoppedBy, "max-states");
        EXPECT_EQ(r.states, 10u);
    }
    {
        TestGame game(RejoiningChoices(20));
        ExploreOptions options;
        options.depth = 3;
        const ExploreReport r = ExploreStory(*game.session, options);
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.stoppedBy, "depth");
        EXPECT_TRUE(r.endings.empty());
        // The menu, three choices made and the fourth offered: its answers
        // are reached, not walked on.
        EXPECT_EQ(r.states, 1u + 4 * 4);
    }
}

// A die rolled at the start and a line that says the roll; then, after a
// choice, a fraction drawn (no whole number: left to the seeds).
constexpr const char* kDice = R"({ "scenes": [ { "name": "S", "actions": [
    { "type": "TA_Variable", "varName": "roll", "value": "1", "value2": "6", "opt": "Random" },
    { "type": "TA_Dialogue", "text": "You rolled _roll_." },
    { "type": "TA_Variable", "varName": "wind", "value": "0.5", "value2": "1.5", "opt": "Random" },
    { "type": "TA_Dialogue", "text": "The wind is _wind_." } ] } ] })";

TEST(StoryExplorer, TakesEveryPickOfASmallRangeAndAFractionWithFixedSeedsTheSameOnEveryWalk) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TestGame game(kDice);
        ASSERT_TRUE(game.loaded);
        ExploreOptions options;
        options.randomTries = 3;
        const ExploreReport r = ExploreStory(*game.session, options);
        // Each face of the die, not a sample of them.
        const ExploreValues* roll = ValuesOf(r.variables, "roll");
        ASSERT_NE(roll, nullptr);
        EXPECT_EQ(roll->values, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
        // Three winds, one a seed, for each roll.
        const ExploreValues* wind = ValuesOf(r.variables, "wind");
        ASSERT_NE(wind, nullptr);
        EXPECT_EQ(wind->values.size(), 3u);
        std::ostringstream json;
        WriteExploreReport(r, json, true);
        if (run == 0) first = json.str();
        else EXPECT_EQ(json.str(), first);
    }
}

TEST(StoryExplorer, TheCommandPrintsTheReportAsJson) {
    const auto r = testing::RunTaleon("explore " + std::string(TALEON_SOURCE_DIR) + "/examples/demo --json");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto report = nlohmann::json::parse(r.output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << r.output;
    EXPECT_EQ(report["endings"].size(), 2u);
    EXPECT_EQ(report["endings"][1]["choices"].back()["option"], "choose 2: Wait for Mara");
    EXPECT_EQ(report["variables"]["lamp"], (nlohmann::json{"lit", "waited"}));
    EXPECT_TRUE(report["complete"].get<bool>());
}

}  // namespace
}  // namespace taleon
