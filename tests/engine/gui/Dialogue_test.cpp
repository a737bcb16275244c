// Lines of dialogue played through the default GUI: opening, paging in the
// real text box, advancing by space, click and auto mode, the seen list,
// the typewriter hand-over, and a line that completes at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/gui/TaleonTypewriter.h"
#include "engine/host/TaleonGameGlobal.h"
#include "presenters/common/UiInput.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;

std::string Line(const std::string& name, const std::string& text) {
    return R"({ "type": "TA_Dialogue", "characterName": ")" + name + R"(", "text": ")" + text + R"(" })";
}

struct DialogueGame : TestGame {
    explicit DialogueGame(const std::string& actions, const std::string& options = "")
        : TestGame(Story({{"Hall", actions}}, options)) {
        EXPECT_TRUE(loaded);
        host().PlayTestScene(0);
    }
    TaleonDialogueController& dialogue() const { return *TaleonGUI::Instance->dialogueController; }
    nlohmann::ordered_json State() { return session->Dump(); }
    void Space() { Release("space"); }
};

TEST(Dialogue, LinesOpenPageAndAdvanceWithSpaceThenTheStoryGoesOn) {
    // GIVEN a line by a speaker with a variable in its text, then a console line
    DialogueGame g(R"({ "type": "TA_Variable", "varName": "who", "value": "Ann" },)" +
                   Line(" Clerk ", "Hello _who_\\n\\n{Guard} Stop there.") + "," + Console("after"));
    // WHEN the frame in which it starts ends
    g.Frame();
    // THEN the first page shows, the speaker trimmed and the variable substituted
    auto d = g.State()["dialogue"];
    EXPECT_EQ(d["visible"], true);
    EXPECT_EQ(d["speaker"], "Clerk");
    EXPECT_EQ(d["text"], "Hello Ann");
    EXPECT_EQ(d["page"], 0);
    EXPECT_EQ(d["pages"], 2);
    // WHEN space is released, the named block shows under its own speaker
    g.Space();
    d = g.State()["dialogue"];
    EXPECT_EQ(d["speaker"], "Guard");
    EXPECT_EQ(d["text"], "Stop there.");
    EXPECT_EQ(g.ctrl().dialogueSeen.size(), 1u);
    // WHEN space is released on the last page, the panel closes and the story goes on
    g.Space();
    EXPECT_EQ(g.State()["dialogue"]["visible"], false);
    EXPECT_TRUE(g.Logged("log: after"));
}

TEST(Dialogue, ALongLineIsCutIntoPagesThatFitTheRealTextBox) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "word" + std::to_string(i) + " ";
    DialogueGame g(Line("Ann", text));
    g.Frame();
    const auto& parts = g.dialogue().parts;
    ASSERT_GT(parts.size(), 1u);
    const Text& box = *TaleonGUI::Instance->conversationText;
    const DialogueFitCount fit = FitCountOf(box);
    std::string joined;
    for (const auto& p : parts) {
        EXPECT_TRUE(fit(p.text).complete) << p.text;  // each page fits the box
        joined += (joined.empty() ? "" : " ") + p.text;
    }
    EXPECT_EQ(joined + " ", text);  // nothing lost, cut at spaces
}

TEST(Dialogue, EmptyTextAndBadMarkupCompleteInTheFrameTheyStart) {
    for (const char* text : {"", "a<b"}) {
        DialogueGame g(Line("Ann", text) + "," + Console("next"));
        g.Frame();
        EXPECT_TRUE(g.Logged("log: next")) << text;
        EXPECT_EQ(g.State()["dialogue"]["visible"], false) << text;
    }
}

TEST(Dialogue, AutoModeHoldsEachPageForItsTimeAndAClickRestartsIt) {
    DialogueGame g(Line("Ann", "One.\\n\\nTwo.\\n\\nThree.\\n\\nFour.") + "," + Console("done"),
                   R"("autoDialogueSpeed": 2)");
    g.dialogue().SetDialogueAuto(true);
    g.Frame();  // page 0 shown in the late phase
    g.Frame(119);
    EXPECT_EQ(g.dialogue().curr, 0);
    g.Frame(2);  // 2 s after it was shown
    EXPECT_EQ(g.dialogue().curr, 1);
    g.Frame(60);
    g.dialogue().TriggerClick();  // a click advances at once and restarts the time
    EXPECT_EQ(g.dialogue().curr, 2);
    g.Frame(119);
    EXPECT_EQ(g.dialogue().curr, 2);
    // Space and the end of the time in one frame advance one page, not two.
    g.Space();
    EXPECT_EQ(g.dialogue().curr, 3);
    g.Frame(125);
    EXPECT_EQ(g.dialogue().curr, -1);
    EXPECT_TRUE(g.Logged("log: done"));
}

TEST(Dialogue, AutoModeFollowsTheToggleThatCallsItAndNothingElse) {
    // GIVEN a line on screen and the in-game menu's Auto toggle
    DialogueGame g(Line("Ann", "One.\\n\\nTwo."));
    g.Frame();
    std::string error;
    const auto toggle = ClickPointOf(*g.world, "GUI/InGameMenu/Auto", error);
    ASSERT_TRUE(toggle) << error;
    // WHEN the player switches the toggle on, THEN auto mode is on
    g.Click(*toggle);
    EXPECT_TRUE(g.dialogue().autoOn);
    // WHEN the operation is called by name, with no toggle to follow
    EXPECT_TRUE(g.session->Call("ToggleDialogueAuto", std::nullopt, error)) << error;
    // THEN it says so and auto mode stays as the toggle set it
    EXPECT_TRUE(g.Logged("error: ToggleDialogueAuto follows the toggle that calls it: put it on a Toggle's "
                         "onValueChanged."));
    EXPECT_TRUE(g.dialogue().autoOn);
}

TEST(Dialogue, AClickOnThePanelAdvancesAndAClickWhileIdleDoesNothing) {
    DialogueGame g(Line("Ann", "One.\\n\\nTwo.") + "," + Console("done"));
    g.Frame();
    std::string error;
    const auto point = ClickPointOf(*g.world, "GUI/DialoguePanel", error);
    ASSERT_TRUE(point) << error;
    g.world->input().pointer = *point;
    g.world->input().primaryPressed = g.world->input().primaryReleased = true;
    g.Frame();
    g.world->input().primaryPressed = g.world->input().primaryReleased = false;
    EXPECT_EQ(g.dialogue().curr, 1);
    g.dialogue().TriggerClick();
    EXPECT_EQ(g.dialogue().curr, -1);
    // Idle: nothing, and the release is not marked handled.
    TaleonInputManager::MouseHandled = false;
    g.dialogue().TriggerClick();
    EXPECT_FALSE(TaleonInputManager::MouseHandled);
    EXPECT_TRUE(g.Logged("log: done"));
}

TEST(Dialogue, TheSameLineShownTwiceInARowIsSeenOnce) {
    // Label, line, jump back once (a counter), another line, then the first again.
    DialogueGame g(R"({ "type": "TA_Label", "labelName": "top" },)" + Line("Ann", "Hi.") +
                   R"(, { "type": "TA_Variable", "varName": "n", "opt": "Add", "value": "1" },
                      { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "top",
                        "conditions": [ { "opt1": "n", "varOpt": "EqualTo", "opt2": "1" } ] } ] },)" +
                   Line("Bo", "Yes.") +
                   R"(, { "type": "TA_Goto", "gotoOpt": "Label", "labelName": "again" },
                      { "type": "TA_Label", "labelName": "again" },)" +
                   Line("Ann", "Hi."));
    for (int i = 0; i < 4; ++i) {
        g.Frame();
        g.dialogue().TriggerClick();
    }
    std::vector<std::pair<int, int>> seen;
    for (const auto& s : g.ctrl().dialogueSeen) seen.emplace_back(s.sceneIdx, s.actionIdx);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {0, 7}}));
}

TEST(Dialogue, TheTypewriterRevealsThePageAndAdvancingDoesNotWaitForIt) {
    DialogueGame g(Line("Ann", "Hello.\\n\\nBye."));
    auto* tw = dynamic_cast<TaleonTypewriter*>(TaleonGUI::Instance->dialogueTextHandler);
    ASSERT_NE(tw, nullptr);  // the default GUI draws pages through it
    g.Frame();
    EXPECT_EQ(g.State()["dialogue"]["shown"], 0);
    g.Frame(3);
    const int shown = g.State()["dialogue"]["shown"];
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 6);
    g.Space();
    EXPECT_EQ(g.State()["dialogue"]["text"], "Bye.");
}

}  // namespace
}  // namespace taleon
