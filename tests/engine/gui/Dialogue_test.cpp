// Lines of dialogue played through the default GUI: opening, paging in the
// real text box, advancing by space, click and auto mode, the seen list,
// the typewriter hand-over, and a line that completes at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/gui/TaleonTypewriter.h"
#include "engine/gui/TextStyles.h"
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
        EXPECT_TRUE(loaded) << (problems.empty() ? std::string() : problems[0].ToString());
        host().PlayTestScene(0);
    }
    TaleonDialogueController& dialogue() const { return *TaleonGUI::Instance->dialogueController; }
    nlohmann::ordered_json State() { return session->Dump(); }
    // The page on screen shown whole, as a first press while it types does.
    void Reveal() {
        if (IDialogueTextHandler* h = TaleonGUI::Instance->dialogueTextHandler) h->Finish();
    }
    // A press on a page shown whole: the next page.
    void Space() {
        Reveal();
        Release("space");
    }
    using TestGame::Click;
    void Click() {
        Reveal();
        dialogue().TriggerClick();
    }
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
    g.Reveal();  // the time counts from the end of the reveal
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
    g.Frame(130);  // "Four." types for five frames, then the two seconds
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
    EXPECT_EQ(g.dialogue().curr, 0);  // the first click shows the page whole
    EXPECT_EQ(g.State()["dialogue"]["shown"], 4);
    g.world->input().primaryPressed = g.world->input().primaryReleased = true;
    g.Frame();
    g.world->input().primaryPressed = g.world->input().primaryReleased = false;
    EXPECT_EQ(g.dialogue().curr, 1);  // the next one advances
    g.Click();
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
        g.Click();
    }
    std::vector<std::pair<int, int>> seen;
    for (const auto& s : g.ctrl().dialogueSeen) seen.emplace_back(s.sceneIdx, s.actionIdx);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {0, 7}}));
}

TEST(Dialogue, APressWhileThePageTypesShowsItWholeAndTheNextAdvances) {
    // GIVEN a page being typed (the default GUI draws pages through the typewriter)
    struct Case {
        const char* name;
        std::function<void(DialogueGame&)> press;
    };
    const Case cases[] = {
        {"space", [](DialogueGame& g) { g.Release("space"); }},
        {"return", [](DialogueGame& g) { g.Release("return"); }},
        {"keypad enter", [](DialogueGame& g) { g.Release("keypadenter"); }},
        {"a click on the panel", [](DialogueGame& g) { g.dialogue().TriggerClick(); }},
        {"a click on the stage", [](DialogueGame& g) { g.Click(Vector2{5, 700}); }},
    };
    for (const Case& c : cases) {
        DialogueGame g(Line("Ann", "Hello <b>there</b>.\\n\\nBye."));
        ASSERT_NE(dynamic_cast<TaleonTypewriter*>(TaleonGUI::Instance->dialogueTextHandler), nullptr);
        g.Frame(4);
        const std::string partial = g.State()["dialogue"]["text"];
        EXPECT_LT(g.State()["dialogue"]["shown"].get<int>(), 10) << c.name;
        EXPECT_FALSE(g.dialogue().PageComplete()) << c.name;
        // WHEN the player presses once, THEN the page shows whole and stays
        c.press(g);
        EXPECT_EQ(g.dialogue().curr, 0) << c.name;
        EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "Hello <b>there</b>.") << c.name;
        EXPECT_TRUE(g.dialogue().PageComplete()) << c.name;
        // WHEN the player presses again, THEN the next page comes
        g.Frame();
        c.press(g);
        EXPECT_EQ(g.State()["dialogue"]["text"], "Bye.") << c.name;
    }
}

TEST(Dialogue, TheContinueMarkerShowsOnceThePageIsWhole) {
    DialogueGame g(Line("Ann", "Hello.\\n\\nBye."));
    const GameObject* marker = g.world->FindIncludingInactive("GUI/DialoguePanel/ContinueMarker");
    ASSERT_NE(marker, nullptr);
    g.Frame(2);
    EXPECT_FALSE(marker->activeSelf());  // still typing
    g.Frame(10);
    EXPECT_TRUE(marker->activeSelf());
    g.Space();
    EXPECT_FALSE(marker->activeSelf());  // the next page types
}

TEST(Dialogue, TheTypewriterNeverShowsATagWhileItTypes) {
    DialogueGame g(Line("Ann", "a <color=#ff0000>red</color> <b>b</b>"));
    const Text& box = *TaleonGUI::Instance->conversationText;
    std::vector<std::string> shown;
    for (int i = 0; i < 30; ++i) {
        g.Frame();
        if (shown.empty() || shown.back() != box.text) shown.push_back(box.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"", "a", "a ", "a <color=#ff0000>r", "a <color=#ff0000>re",
                                               "a <color=#ff0000>red", "a <color=#ff0000>red</color> ",
                                               "a <color=#ff0000>red</color> <b>b</b>"}));
}

TEST(Dialogue, APressWhileALineTypesShowsItToItsPauseAndTheNextPressGoesOn) {
    // GIVEN a line that waits for a press inside it
    DialogueGame g(Line("Ann", "Hello<w> there.\\n\\nBye."));
    const GameObject* marker = g.world->FindIncludingInactive("GUI/DialoguePanel/ContinueMarker");
    ASSERT_NE(marker, nullptr);
    g.Frame(2);
    // WHEN the player presses while it types, THEN it shows to the pause and waits there
    g.Release("space");
    EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "Hello");
    g.Frame(30);
    EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "Hello");
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(g.dialogue().PageComplete());
    // WHEN the player presses at the pause, THEN the rest of the page types
    g.Release("space");
    EXPECT_FALSE(marker->activeSelf());
    g.Frame(30);
    EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "Hello<w> there.");
    EXPECT_EQ(g.dialogue().curr, 0);
    g.Release("space");
    EXPECT_EQ(g.State()["dialogue"]["text"], "Bye.");
}

TEST(Dialogue, ALineWithNoWaitGoesOnByItselfOnceItShowsWhole) {
    // GIVEN a line ending with <nw>, then a line without
    DialogueGame g(Line("Ann", "Quick<nw>") + "," + Line("Ann", "Next.") + "," + Console("done"));
    g.Frame(12);  // typed at a character a frame, then on
    EXPECT_EQ(g.State()["dialogue"]["text"], "Next.");
    // The line without it waits for the player.
    g.Frame(60);
    EXPECT_EQ(g.State()["dialogue"]["text"], "Next.");
    EXPECT_FALSE(g.Logged("log: done"));
    // The log has both, without their tags.
    const auto last = g.State()["log"]["last"];
    EXPECT_EQ(last[0]["text"], "Quick");
}

TEST(Dialogue, AutoModeGoesOnFromAPauseAfterItsDelayAndSkippingPassesEveryPause) {
    DialogueGame g(Line("Ann", "A<w>B<w=3>C") + "," + Console("done"), R"("autoDialogueSpeed": 1)");
    g.dialogue().SetDialogueAuto(true);
    g.Frame(30);
    EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "A");
    g.Frame(45);  // a second after it stopped at <w>
    EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "A<w>B");
    g.Frame(175);  // the three seconds of <w=3> count by themselves
    EXPECT_EQ(TaleonGUI::Instance->conversationText->text, "A<w>B<w=3>C");
    EXPECT_FALSE(g.Logged("log: done"));
    g.Frame(70);  // a second on the whole page
    EXPECT_TRUE(g.Logged("log: done"));

    // Skipping waits at none of them.
    DialogueGame skip(Line("Ann", "A<w>B<w=3>C") + "," + Console("skipped"));
    TaleonGameGlobal::setting_skipAll = true;
    skip.dialogue().skipOn = true;
    skip.Frame(2);
    TaleonGameGlobal::setting_skipAll = false;
    EXPECT_TRUE(skip.Logged("log: skipped"));
}

TEST(Dialogue, ASpeakersStylesDressTheNameAndTheTextAndALineWithoutHasTheGuisOwnLook) {
    // The GUI's own look of the two widgets.
    TextLook nameOwn, textOwn;
    {
        DialogueGame plain(Line("Bo", "Ho."));
        nameOwn = LookOf(*TaleonGUI::Instance->conversationName);
        textOwn = LookOf(*TaleonGUI::Instance->conversationText);
    }
    // GIVEN styles for Ann's name and lines, and a line of hers, then one of Bo's
    DialogueGame g(Line("Ann", "Hi.") + "," + Line("Bo", "Ho."),
                   R"("styles": [ { "name": "n", "size": 30, "color": "#ff0000", "outline": 2, "shadowX": 1, "shadowY": 2 },
                                  { "name": "t", "color": "white", "outline": 1, "outlineColor": "#00ff00" } ],
                      "speakerStyles": [ { "speaker": "Ann", "nameStyle": "n", "textStyle": "t" } ])");
    const Text& name = *TaleonGUI::Instance->conversationName;
    const Text& text = *TaleonGUI::Instance->conversationText;
    // THEN her line shows in them, what a style leaves out as the GUI has it
    g.Frame();
    EXPECT_EQ(name.fontSize, 30);
    EXPECT_EQ(name.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(name.outlineWidth, 2);
    EXPECT_EQ(name.outlineColor, kStyleOutlineColor);
    EXPECT_EQ(name.shadowOffset, (Vector2{1, 2}));
    EXPECT_EQ(name.shadowColor, kStyleShadowColor);
    EXPECT_EQ(text.color, Color::White());
    EXPECT_EQ(text.fontSize, textOwn.fontSize);
    EXPECT_EQ(text.outlineColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(text.shadowColor.a, 0);
    // WHEN Bo speaks, THEN the widgets look as the GUI made them
    g.Space();
    EXPECT_EQ(g.State()["dialogue"]["text"], "Ho.");
    EXPECT_EQ(LookOf(name), nameOwn);
    EXPECT_EQ(LookOf(text), textOwn);
}

}  // namespace
}  // namespace taleon
