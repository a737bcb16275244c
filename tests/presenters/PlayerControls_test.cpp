// The player's keys through the run script: skipping (held, toggled, seen
// lines only or all text, stopping at choices and unseen lines), rollback
// and roll forward over lines and choices, across a save and a load, and
// the keys of the game menu, the hidden interface, full screen, quick save
// and load, choices by number and moving between buttons.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/host/TaleonGameGlobal.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/headless/HeadlessRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;

std::string Line(const std::string& name, const std::string& text) {
    return R"({ "type": "TA_Dialogue", "characterName": ")" + name + R"(", "text": ")" + text + R"(" })";
}
std::string Choice(const std::string& a, const std::string& b) {
    return R"({ "type": "TA_Buttons", "buttons": [
        { "text": ")" + a + R"(", "actions": [ )" + testing::SetVariableOption("c", a) + R"( ] },
        { "text": ")" + b + R"(", "actions": [ )" + testing::SetVariableOption("c", b) + R"( ] } ] })";
}

// A game in a folder of its own and its store, played by run scripts.
struct ScriptedGame {
    testing::TempDir dir;
    explicit ScriptedGame(const std::string& story) {
        dir.Write("game.json", "{ \"story\": " + story + ", \"objects\": " + testing::kStandardObjects + " }");
    }
    // The dumps of one run of `script` (one JSON object each), with the
    // log lines of the run in `lines`.
    std::vector<nlohmann::json> Run(const std::string& script, std::vector<std::string>* lines = nullptr) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_TRUE(ParseRunScript(script, "test.script", commands, error)) << error;
        std::ostringstream out, err;
        RunOptions options;
        options.store = dir.path() / "store.sqlite";
        HeadlessRunner runner(out, err);
        EXPECT_EQ(runner.Run(dir.path(), commands, options), 0) << err.str();
        std::vector<nlohmann::json> states;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("state: ")) states.push_back(nlohmann::json::parse(line.substr(7)));
            else if (lines != nullptr) lines->push_back(line);
        }
        return states;
    }
};

std::string Text(const nlohmann::json& state) {
    const auto& t = state["dialogue"]["text"];
    return t.is_null() ? "-" : t.get<std::string>();
}

const std::string kLines = Story({{"Hall", Line("A", "One.") + "," + Line("A", "Two.") + "," + Line("A", "Three.") +
                                               "," + Line("A", "Four.") + "," + Choice("Left", "Right") + "," +
                                               Line("A", "Five.")}});

TEST(PlayerControls, SkippingPassesOverLinesReadBeforeAndStopsAtUnseenOnesAndChoices) {
    // GIVEN a player who was shown the first three lines in an earlier run
    ScriptedGame game(kLines);
    game.Run("call PlayTestScene 0\nframes 30\nkey space\nframes 30\nkey space\nframes 30\n");
    // WHEN the next run holds the skip key
    auto states = game.Run("call PlayTestScene 0\nframes 1\nhold ctrl\nframes 3\ndump\nrelease ctrl\nframes 1\n"
                           "key tab\nframes 3\ndump\n");
    // THEN it passes over the lines read and stops at the first one unseen;
    // the toggle stops there too
    EXPECT_EQ(Text(states[0]), "Four.");
    EXPECT_EQ(Text(states[1]), "Four.");
    EXPECT_EQ(states[1]["reading"]["skip"], false);

    // WHEN the player has read up to the choice, THEN the toggle skips to it and stops there
    game.Run("call PlayTestScene 0\nframes 30\nkey tab\nframes 3\nkey space\nframes 30\nkey space\nframes 30\n"
             "key space\nframes 30\n");
    states = game.Run("call PlayTestScene 0\nframes 1\nkey tab\nframes 5\ndump\n");
    EXPECT_EQ(states[0]["buttons"]["visible"], true);
    EXPECT_EQ(states[0]["reading"]["skip"], false);
}

TEST(PlayerControls, SkipAllPassesOverUnseenLinesToTheChoiceAndShowsThemWhole) {
    // GIVEN the skip-all setting in the store of a player who read nothing
    ScriptedGame game(kLines);
    {
        std::string error;
        auto store = PreferenceStore::Open(game.dir.path() / "store.sqlite", error);
        ASSERT_TRUE(store) << error;
        store->SetInt(TaleonGameGlobal::kSkipAllKey, 1);
        store->Save();
    }
    // WHEN the skip key is held for one frame, and then for two more
    auto states = game.Run("call PlayTestScene 0\nframes 1\nhold ctrl\nframes 1\ndump\nframes 2\ndump\n");
    // THEN the lines pass, each shown whole, and it stops at the choice
    EXPECT_EQ(states[0]["settings"]["skipAll"], true);
    EXPECT_EQ(states[1]["buttons"]["visible"], true);
    EXPECT_EQ(states[1]["log"]["lines"], 4);
}

TEST(PlayerControls, RollbackRestoresLinesAndChoicesAndAChoiceCanBeMadeAgain) {
    ScriptedGame game(Story({{"Hall", Line("A", "One.") + "," + testing::SetVariable("x", "1") + "," +
                                          Line("A", "Two.") + "," + testing::SetVariable("x", "2") + "," +
                                          Choice("Left", "Right") + "," + Line("A", "Three.")}}));
    const auto states = game.Run(
        "call PlayTestScene 0\nframes 20\nkey space\nframes 20\nkey space\nframes 20\nkey 1\nframes 20\ndump\n"
        "wheel 1\nframes 1\ndump\n"     // back to the choice
        "wheel 1\nframes 1\ndump\n"     // back to the second line
        "key pageup\nframes 1\ndump\n"  // the first
        "key pageup\nframes 1\ndump\n"  // nothing before it
        "wheel -1\nframes 1\ndump\n"    // forward: the second again
        "key pagedown\nframes 1\ndump\n"  // the choice again
        "key 2\nframes 20\ndump\n");      // chosen differently
    ASSERT_EQ(states.size(), 8u);
    struct Expect {
        std::string text;
        bool choice;
        nlohmann::json variables;
        size_t logLines;
    };
    const Expect expected[] = {
        {"Three.", false, {{"x", "2"}, {"c", "Left"}}, 3},
        {"Two.", true, {{"x", "2"}}, 2},  // the line before a choice stays: its question
        {"Two.", false, {{"x", "1"}}, 2},
        {"One.", false, nlohmann::json::object(), 1},
        {"One.", false, nlohmann::json::object(), 1},
        {"Two.", false, {{"x", "1"}}, 2},
        {"Two.", true, {{"x", "2"}}, 2},
        {"Three.", false, {{"x", "2"}, {"c", "Right"}}, 3},
    };
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(states[i]), expected[i].text);
        EXPECT_EQ(states[i]["buttons"]["visible"], expected[i].choice);
        EXPECT_EQ(states[i]["variables"], expected[i].variables);
        EXPECT_EQ(states[i]["log"]["lines"], expected[i].logLines);
        // A line stepped to shows whole at once.
        if (i >= 2 && i <= 5) {
            EXPECT_EQ(states[i]["dialogue"]["shown"], expected[i].text.size());
        }
    }
}

TEST(PlayerControls, ANewGameCannotBeSteppedBackIntoTheOneBefore) {
    ScriptedGame game(Story({{"Hall", Line("A", "One.") + "," + Line("A", "Two.")}}));
    const auto states = game.Run("call StartNewGame\nframes 20\nkey space\nframes 20\ncall StartNewGame\nframes 20\n"
                                 "wheel 1\nframes 1\ndump\n");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(Text(states[0]), "One.");
    EXPECT_EQ(states[0]["reading"]["rollback"]["kept"], 1);
}

TEST(PlayerControls, RollbackGoesOnAcrossASaveAndALoad) {
    ScriptedGame game(Story({{"Hall", Line("A", "One.") + "," + testing::SetVariable("x", "1") + "," +
                                          Line("A", "Two.") + "," + testing::SetVariable("x", "2") + "," +
                                          Line("A", "Three.")}}));
    game.Run("call PlayTestScene 0\nframes 20\nkey space\nframes 20\nkey space\nframes 20\ncall SaveGameToSlot 1\n");
    {
        // The slot holds the captures at "One." and "Two.": each value once
        // while it stays the same from one capture to the next.
        std::string error;
        const auto store = PreferenceStore::Open(game.dir.path() / "store.sqlite", error);
        ASSERT_TRUE(store) << error;
        const std::string captures = store->GetString("1.rollback", "");
        const auto count = [&](std::string_view what) {
            size_t n = 0;
            for (size_t at = captures.find(what); at != std::string::npos; at = captures.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count(":.story"), 1u) << captures;
        EXPECT_EQ(count(":.vars"), 1u) << captures;
    }
    const auto states = game.Run("call LoadGameFromSlot 1\nframes 2\ndump\nwheel 1\nframes 1\ndump\nwheel 1\nframes 1\n"
                                 "dump\nwheel -1\nframes 1\ndump\n");
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(Text(states[0]), "Three.");
    EXPECT_EQ(Text(states[1]), "Two.");
    EXPECT_EQ(states[1]["variables"], (nlohmann::json{{"x", "1"}}));
    EXPECT_EQ(Text(states[2]), "One.");
    EXPECT_EQ(states[2]["variables"], nlohmann::json::object());
    EXPECT_EQ(Text(states[3]), "Two.");
}

TEST(PlayerControls, TheGameMenuHidingFullScreenQuickSaveAndLoadAndChoicesByKey) {
    ScriptedGame game(Story({{"Hall", Line("A", "One.") + "," + Choice("Left", "Right") + "," + Line("A", "Two.")}}));
    const auto states = game.Run(
        "call PlayTestScene 0\nframes 20\n"
        "key escape\nframes 1\ndump\n"       // 0: the game menu (the Save screen of the default GUI)
        "key mouse_right\nframes 1\ndump\n"  // 1: closed again
        "key h\nframes 1\ndump\n"            // 2: the interface hidden
        "key space\nframes 1\ndump\n"        // 3: shown again, the line not advanced
        "key mouse_middle\nframes 1\nclick 500 500\nframes 1\ndump\n"  // 4: a click shows it, no more
        "key f11\nframes 1\ndump\n"          // 5: full screen
        "hold alt\nkey return\nframes 1\nrelease alt\nframes 1\ndump\n"  // 6: and back
        "key f5\nframes 1\ndump\n"           // 7: quick saved
        "key space\nframes 5\nkey 2\nframes 20\ndump\n"  // 8: the second choice by its number
        "key f9\nframes 2\ndump\n");         // 9: quick loaded: the first line again
    ASSERT_EQ(states.size(), 10u);
    EXPECT_EQ(states[0]["panels"]["active"], "Save");
    EXPECT_EQ(states[1]["panels"]["active"], nullptr);
    EXPECT_EQ(states[2]["reading"]["interfaceHidden"], true);
    EXPECT_EQ(states[3]["reading"]["interfaceHidden"], false);
    EXPECT_EQ(Text(states[3]), "One.");
    EXPECT_EQ(states[4]["reading"]["interfaceHidden"], false);
    EXPECT_EQ(Text(states[4]), "One.");
    EXPECT_EQ(states[5]["settings"]["fullscreen"], true);
    EXPECT_EQ(states[6]["settings"]["fullscreen"], false);
    EXPECT_EQ(states[7]["slots"], nlohmann::json::array({0}));
    EXPECT_EQ(states[8]["variables"]["c"], "Right");
    EXPECT_EQ(Text(states[8]), "Two.");
    EXPECT_EQ(Text(states[9]), "One.");
    EXPECT_EQ(states[9]["variables"].contains("c"), false);
}

TEST(PlayerControls, ArrowsMoveBetweenButtonsAndReturnPressesTheOneMovedTo) {
    ScriptedGame game(Story({{"Hall", Line("A", "One.")}}));
    // The main menu: its first button (New game) by the down arrow, pressed by return.
    const auto states = game.Run("frames 1\nkey down\nframes 1\nkey return\nframes 20\ndump\n");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(Text(states[0]), "One.");
}

// Over a choice of more buttons than the default GUI's five places the
// wheel scrolls them (instead of stepping back), and the arrows past the
// last one on screen bring in the next.
TEST(PlayerControls, TheWheelAndTheArrowsScrollAChoiceOfMoreButtonsThanFit) {
    std::string buttons;
    for (int k = 1; k <= 7; ++k)
        buttons += std::string(k > 1 ? "," : "") + R"({ "text": "O)" + std::to_string(k) + R"(", "actions": [ )" +
                   testing::SetVariableOption("c", std::to_string(k)) + " ] }";
    ScriptedGame game(Story({{"Hall", Line("A", "One.") + "," + Line("A", "Which?") +
                                          R"(, { "type": "TA_Buttons", "buttons": [ )" + buttons + " ] }"}}));
    const auto states = game.Run(
        "call PlayTestScene 0\nadvance until choice\n"
        "wheel -1\nframes 1\ndump\n"                                      // 0: one down
        "wheel 1\nframes 1\nwheel 1\nframes 1\ndump\n"                     // 1: back at the top, the choice still there
        "key up\nframes 1\nkey up\nframes 1\nkey down\nframes 1\ndump\n"  // 2: from the fifth to the sixth
        "key return\nframes 2\ndump\n");                                  // 3: the sixth chosen
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0]["buttons"]["scroll"], 1);
    EXPECT_EQ(states[1]["buttons"]["scroll"], 0);
    EXPECT_EQ(states[1]["buttons"]["captions"].size(), 7u);
    EXPECT_EQ(Text(states[1]), "Which?");
    EXPECT_EQ(states[2]["buttons"]["scroll"], 1);
    EXPECT_EQ(states[3]["variables"]["c"], "6");
}

// In NVL mode a step back takes the last line off the page (the line
// before is the running one again) and a step forward puts it back.
TEST(PlayerControls, RollbackInNvlModeTakesTheLinesOffThePageAndPutsThemBack) {
    ScriptedGame game(Story({{"Hall", R"({ "type": "TA_Nvl" },)" + Line("A", "One.") + "," + Line("B", "Two.") + "," +
                                          Line("A", "Three.")}}));
    const auto states = game.Run(
        "call PlayTestScene 0\nframes 2\nkey space\nframes 2\nkey space\nframes 2\ndump\n"
        "wheel 1\nframes 2\ndump\nwheel 1\nframes 2\ndump\nwheel -1\nframes 2\ndump\n");
    ASSERT_EQ(states.size(), 4u);
    const auto page = [&](size_t i) { return states[i]["dialogue"]["nvl"]["page"]; };
    EXPECT_EQ(page(0), nlohmann::json({"A: One.", "B: Two.", "A: Three."}));
    EXPECT_EQ(page(1), nlohmann::json({"A: One.", "B: Two."}));
    EXPECT_EQ(page(2), nlohmann::json({"A: One."}));
    EXPECT_EQ(page(3), nlohmann::json({"A: One.", "B: Two."}));
    EXPECT_EQ(Text(states[3]), "Two.");
}

TEST(PlayerControls, WithNoScreenOpenTheArrowsReachTheHotspotsAndReturnClicksThem) {
    // GIVEN the room example: the in-game menu's seven buttons at the top,
    // then the door and the drawer (hotspots), then the lantern
    testing::TempDir dir;
    const std::string script = "call StartNewGame\nseconds 2\n" + [] {
        std::string keys;
        for (int i = 0; i < 9; ++i) keys += "key right\nframes 1\n";
        return keys;
    }() + "dump\nkey return\nseconds 0.6\ndump\n";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseRunScript(script, "test.script", commands, error)) << error;
    std::ostringstream out, err;
    RunOptions options;
    options.store = dir.path() / "store.sqlite";
    HeadlessRunner runner(out, err);
    ASSERT_EQ(runner.Run(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/room", commands, options), 0);
    std::vector<nlohmann::json> states;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("state: ")) states.push_back(nlohmann::json::parse(line.substr(7)));
    ASSERT_EQ(states.size(), 2u);
    // THEN the ninth is the drawer, shown as the pointer shows it, and return searches it
    EXPECT_EQ(states[0]["hotspots"][0]["hotspots"][1]["hover"], true);
    EXPECT_EQ(states[0]["variables"]["found"], "0");
    EXPECT_EQ(states[1]["variables"]["found"], "1");
}

}  // namespace
}  // namespace taleon
