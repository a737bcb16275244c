// Choices on the default GUI's response buttons: labels, the chosen
// button's operations and jump, the callback, the timeout, bad presses.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gui/TaleonGUI.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;
const auto SetVar = testing::SetVariableOption;
const auto Jump = testing::JumpOption;

// The arguments are pasted into the JSON unescaped, so a label must not hold a bare double quote.
// `actions` is a comma-separated list of JSON objects; an empty string gives a button with an
// empty actions array.
std::string Button(const std::string& text, const std::string& actions) {
    return R"({ "text": ")" + text + R"(", "actions": [)" + actions + "] }";
}
// `timeoutOpt` counts buttons from 0: with three buttons, 1 means the second. The default of -1
// names no button, so such a choice waits for a press.
std::string Choice(const std::vector<std::string>& buttons, int timeoutOpt = -1, float timeoutTime = 2) {
    std::string list;
    for (const auto& b : buttons) list += (list.empty() ? "" : ",") + b;
    return R"({ "type": "TA_Buttons", "timeoutOpt": )" + std::to_string(timeoutOpt) +
           R"(, "timeoutTime": )" + std::to_string(timeoutTime) + R"(, "buttons": [)" + list + "] }";
}

// Plays a story of one scene from its constructor. The choice is already on screen when the
// constructor returns, so tests can read or press buttons without running a frame first.
struct ChoiceGame : TestGame {
    explicit ChoiceGame(const std::string& actions) : TestGame(Story({{"Hall", actions}})) {
        // EXPECT, not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(loaded);
        host().PlayTestScene(0);
    }
    TaleonGUI& gui() const { return *TaleonGUI::Instance; }
    // Returns a snapshot by value, so it must be called again after a press or a frame to see the
    // new state.
    nlohmann::json Buttons() { return session->Dump()["buttons"]; }
};

TEST(ChoiceButtons, LabelsShowInOrderAndAChoiceRunsItsOperationsThenTheNextAction) {
    ChoiceGame g(R"({ "type": "TA_Variable", "varName": "who", "value": "Ann" },)" +
                 Choice({Button("Go left", SetVar("a", "1")), Button("Greet _who_", SetVar("a", "2") + "," + SetVar("b", "3"))}) +
                 "," + Console("after"));
    auto b = g.Buttons();
    EXPECT_EQ(b["visible"], true);
    EXPECT_EQ(b["captions"], nlohmann::json::array({"Go left", "Greet Ann"}));
    EXPECT_EQ(b["defaultButton"], -1);
    // Presses count from 1, unlike `timeoutOpt`, so 2 is the "Greet" button. The operations, the
    // hiding and the next action all happen inside this call; no frame runs before the checks.
    g.gui().OnResponseButton(2);
    EXPECT_EQ(g.Var("a"), "2");
    EXPECT_EQ(g.Var("b"), "3");
    EXPECT_EQ(g.Buttons()["visible"], false);
    EXPECT_TRUE(g.Logged("log: after"));
    // A second press on the same choice is refused and performs nothing.
    g.gui().OnResponseButton(1);
    EXPECT_EQ(g.Lines().back(),
              "error: The button ID is invalid, it should be from 1 to the number of buttons shown.");
    EXPECT_EQ(g.Var("a"), "2");
}

// Each of the default GUI's five buttons, clicked where it shows, chooses
// the option whose caption it shows.
TEST(ChoiceButtons, EachButtonClickedChoosesTheOptionItShows) {
    std::vector<std::string> options;
    for (int k = 1; k <= 5; ++k) options.push_back(Button("Option " + std::to_string(k), SetVar("c", std::to_string(k))));
    for (int k = 1; k <= 5; ++k) {
        ChoiceGame g(Choice(options) + "," + Console("chosen"));
        g.Frame();
        const std::string caption = "Option " + std::to_string(k);
        const RectTransform* shown = nullptr;
        for (const Handle<taleon::Button>& b : g.gui().responseButtons) {
            const taleon::Button* button = b.Get();
            const GameObject* text = button != nullptr ? button->gameObject().FindChild("Text") : nullptr;
            if (text != nullptr && text->GetComponent<Text>()->text == caption)
                shown = button->gameObject().GetComponent<RectTransform>();
        }
        ASSERT_NE(shown, nullptr) << caption;
        const Rect r = shown->ScreenRect();
        g.Click({r.x + r.width / 2, r.y + r.height / 2});
        EXPECT_EQ(g.Var("c"), std::to_string(k)) << caption;
        EXPECT_TRUE(g.Logged("log: chosen")) << caption;
    }
}

// The line just before a choice is its question: it stays in the dialogue
// panel while the choice waits, and goes with the answer unless a line
// follows. A line not followed by a choice closes the panel as before.
TEST(ChoiceButtons, TheQuestionStaysOnScreenWhileItsChoiceWaits) {
    const std::string question = R"({ "type": "TA_Dialogue", "characterName": "Ann", "text": "Left or right?" },)";
    const std::string choice = Choice({Button("Left", SetVar("c", "1"))});
    struct Case {
        const char* what;
        std::string actions;
        bool visibleAfterLine;    // once the question's page is done
        bool visibleAfterChoice;  // once the choice is answered
    };
    const Case cases[] = {
        {"a choice, then nothing", question + choice, true, false},
        {"a choice, then a line", question + choice + R"(, { "type": "TA_Dialogue", "text": "Then left." })", true, true},
        {"no choice", question + Console("next"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChoiceGame g(c.actions);
        g.Frame(2);
        g.Release("space");  // the line shows whole
        g.Frame(2);
        g.Release("space");  // and is done
        g.Frame(2);
        const nlohmann::json line = g.session->Dump()["dialogue"];
        EXPECT_EQ(line["visible"], c.visibleAfterLine);
        if (c.visibleAfterLine) {
            EXPECT_EQ(line["speaker"], "Ann");
            EXPECT_EQ(line["text"], "Left or right?");
            g.gui().OnResponseButton(1);
            g.Frame(2);
        }
        EXPECT_EQ(g.session->Dump()["dialogue"]["visible"], c.visibleAfterChoice);
    }
}

TEST(ChoiceButtons, AJumpComesAfterEveryOperationAndSkipsTheCallback) {
    // The jump is listed before SetVar on purpose: x still becomes 7, which shows the jump is held
    // back until the other operations are done. No label named "never" exists in this story.
    ChoiceGame g(Choice({Button("Run", Jump("end") + "," + SetVar("x", "7") + "," + Jump("never"))}) + "," +
                 Console("skipped") + R"(, { "type": "TA_Label", "labelName": "end" },)" + Console("at end"));
    g.gui().OnResponseButton(1);
    EXPECT_EQ(g.Var("x"), "7");
    EXPECT_TRUE(g.Logged("warning: There can be only one goto action in a button. The first one will now be performed "
                         "and the rest ignored."));
    EXPECT_TRUE(g.Logged("log: at end"));
    EXPECT_FALSE(g.Logged("log: skipped"));
}

TEST(ChoiceButtons, TheTimeoutChoosesTheDefaultButtonAndAClickCancelsIt) {
    // Default index 1 is button B, so a timeout sets c to 2.
    const std::string three =
        Choice({Button("A", SetVar("c", "1")), Button("B", SetVar("c", "2")), Button("C", SetVar("c", "3"))}, 1, 3);
    {
        ChoiceGame g(three + "," + Console("chosen"));
        g.Frame(90);
        // 90 frames at 60 a second use 1.5 s of the 3 s. The tolerance is a little over one frame.
        EXPECT_NEAR(static_cast<double>(g.Buttons()["timeLeft"]), 1.5, 0.02);
        g.Frame(91);  // 3 s of frame time (and the float rounding of 180 steps)
        EXPECT_EQ(g.Var("c"), "2");
        EXPECT_TRUE(g.Logged("log: chosen"));
    }
    {
        ChoiceGame g(three);
        g.Frame(30);
        g.gui().OnResponseButton(9);  // an invalid press cancels the timeout too
        // 330 frames in all, 5.5 s, well past the 3 s at which B would have been chosen.
        g.Frame(300);
        EXPECT_EQ(g.Var("c"), "-");
        EXPECT_EQ(g.Buttons()["timeLeft"], 0.0);
    }
}

// A timed choice shows its seconds left, counting down, and marks the
// button it takes by itself; one without a timeout shows neither, and both
// go with the answer.
TEST(ChoiceButtons, ATimedChoiceCountsDownAndMarksItsDefaultButton) {
    const std::vector<std::string> three = {Button("A", SetVar("c", "1")), Button("B", SetVar("c", "2")),
                                            Button("C", SetVar("c", "3"))};
    auto marked = [](ChoiceGame& g) {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) out.push_back(g.gui().responseButtons[static_cast<size_t>(i)]->gameObject().FindChild("Default")->activeSelf());
        return out;
    };
    {
        ChoiceGame g(Choice(three, 1, 3) + "," + Console("chosen"));
        const Text& countdown = *g.gui().choiceCountdown;
        EXPECT_TRUE(countdown.gameObject().activeSelf());
        EXPECT_EQ(countdown.text, "3");
        EXPECT_EQ(marked(g), (std::vector<bool>{false, true, false}));
        g.Frame(90);
        EXPECT_EQ(countdown.text, "2");
        g.Frame(60);
        EXPECT_EQ(countdown.text, "1");
        g.gui().OnResponseButton(1);
        EXPECT_FALSE(countdown.gameObject().activeSelf());
        EXPECT_EQ(marked(g), (std::vector<bool>{false, false, false}));
    }
    {
        ChoiceGame g(Choice(three));
        EXPECT_FALSE(g.gui().choiceCountdown->gameObject().activeSelf());
        EXPECT_EQ(marked(g), (std::vector<bool>{false, false, false}));
    }
}

TEST(ChoiceButtons, AChoiceLeftOpenByAClearedStageIsForgotten) {
    // GIVEN a timed choice on screen, and a slot saved before it
    const std::string story = Story(
        {{"Hall", R"({ "type": "TA_Dialogue", "characterName": "A", "text": "Before." },)" +
                      Choice({Button("Stay", SetVar("c", "1"))}, 0, 3) + "," + Console("chosen")},
         {"Yard", R"({ "type": "TA_Wait", "opt": "Forever" })"}});
    struct Case {
        const char* how;
        void (*leave)(TestGame&);
    } cases[] = {
        {"a test scene started", [](TestGame& g) { g.host().PlayTestScene(1); }},
        {"a slot loaded", [](TestGame&) { TaleonGUI::Instance->LoadGameFromSlot(1); }},
    };
    for (const auto& c : cases) {
        TestGame g(story);
        g.host().PlayTestScene(0);
        g.Frame();
        TaleonGUI::Instance->SaveGameToSlot(1);
        g.Release("space");  // the line shown whole
        g.Release("space");  // and on
        ASSERT_EQ(g.session->Dump()["buttons"]["visible"], true) << c.how;
        // WHEN the stage is cleared while the choice waits
        c.leave(g);
        g.Frame(300);
        // THEN neither its timeout nor a late press performs it in the new story
        TaleonGUI::Instance->OnResponseButton(1);
        EXPECT_EQ(g.Var("c"), "-") << c.how;
        EXPECT_FALSE(g.Logged("log: chosen")) << c.how;
        EXPECT_EQ(g.Lines().back(),
                  "error: The button ID is invalid, it should be from 1 to the number of buttons shown.")
            << c.how;
        const auto buttons = g.session->Dump()["buttons"];
        EXPECT_EQ(buttons["visible"], false) << c.how;
        EXPECT_EQ(buttons["timeLeft"], 0.0) << c.how;
    }
}

TEST(ChoiceButtons, ADefaultButtonOutsideTheChoiceWarnsAndRunsNoTimeout) {
    struct Case {
        std::vector<std::string> buttons;
        int timeoutOpt;
        float time;
        bool warns;
    };
    // Three buttons have indices 0 to 2, so 3 is the first one outside; with no buttons even 0 is
    // outside. The last case has a valid index and so gives no warning.
    const Case cases[] = {
        {{Button("A", ""), Button("B", ""), Button("C", "")}, 3, 2, true},
        {{}, 0, 2, true},
        {{Button("A", SetVar("c", "1"))}, 0, 0, false},  // no time: no timeout
    };
    for (const auto& c : cases) {
        ChoiceGame g(Choice(c.buttons, c.timeoutOpt, c.time));
        // 10 s, five times the longest timeout in the table.
        g.Frame(600);
        const auto lines = g.Lines();
        const bool warned = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("warning: A timeout was chosen for the buttons");
        });
        EXPECT_EQ(warned, c.warns) << c.timeoutOpt;
        EXPECT_EQ(g.Buttons()["visible"], true);  // still waiting
        EXPECT_EQ(g.Var("c"), "-");
    }
}

// A choice with a caption of its own shows it as its question, in place of
// the line before it; the answer closes it.
TEST(ChoiceButtons, AChoiceShowsItsOwnCaptionAsTheQuestion) {
    std::string choice = Choice({Button("Left", SetVar("c", "1"))});
    choice.insert(choice.size() - 1, R"(, "caption": "Which way now, _who_")");
    ChoiceGame g(R"({ "type": "TA_Variable", "varName": "who", "value": "Ann" },
                    { "type": "TA_Dialogue", "characterName": "Bo", "text": "Hello." },)" + choice);
    g.Frame();
    g.Release("space");
    g.Release("space");
    const auto d = g.session->Dump()["dialogue"];
    EXPECT_EQ(d["visible"], true);
    EXPECT_EQ(d["text"], "Which way now, Ann");
    EXPECT_EQ(d["speaker"], "");
    g.gui().OnResponseButton(1);
    EXPECT_EQ(g.session->Dump()["dialogue"]["visible"], false);
}

Vector2 Middle(const GameObject* o) {
    const Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}
std::vector<std::string> Options(int n) {
    std::vector<std::string> options;
    for (int k = 1; k <= n; ++k) options.push_back(Button("Option " + std::to_string(k), SetVar("c", std::to_string(k))));
    return options;
}
std::vector<std::string> Captions(int from, int to) {
    std::vector<std::string> captions;
    for (int k = from; k <= to; ++k) captions.push_back("Option " + std::to_string(k));
    return captions;
}

// The default GUI has five places for buttons: a choice of more gets a
// button for each, shows five at a time at the five places and scrolls
// through the rest, with a mark where more are above or below; the
// choice after it shows at the places as authored.
TEST(ChoiceButtons, AChoiceOfMoreButtonsThanPlacesShowsEachOneScrolling) {
    ChoiceGame g(Choice(Options(8)) + "," + Choice(Options(2)) + "," + Console("chosen"));
    std::vector<Vector2> authored;
    for (size_t i = 0; i < 5; ++i) authored.push_back(g.gui().responseButtons[i]->gameObject().GetComponent<RectTransform>()->AnchoredPosition());
    // The captions of the buttons on screen.
    const auto shown = [&] {
        std::vector<std::string> out;
        for (const Handle<taleon::Button>& b : g.gui().responseButtons)
            if (b->gameObject().activeSelf()) out.push_back(b->gameObject().FindChild("Text")->GetComponent<Text>()->text);
        return nlohmann::json(out);
    };
    const auto marks = [&] {
        return std::pair{g.gui().choicesUpMark->activeSelf(), g.gui().choicesDownMark->activeSelf()};
    };
    // The dump lists the whole choice, and where it is scrolled to.
    EXPECT_EQ(g.Buttons()["captions"], nlohmann::json(Captions(1, 8)));
    EXPECT_EQ(g.Buttons()["scroll"], 0);
    EXPECT_EQ(shown(), nlohmann::json(Captions(1, 5)));
    EXPECT_EQ(marks(), std::pair(false, true));
    struct Step {
        int scroll;
        int first, last;
        std::pair<bool, bool> marks;
    } steps[] = {{2, 3, 7, {true, true}}, {10, 4, 8, {true, false}}, {-1, 3, 7, {true, true}}, {-9, 1, 5, {false, true}}};
    for (const Step& s : steps) {
        g.gui().ScrollChoices(s.scroll);
        EXPECT_EQ(shown(), nlohmann::json(Captions(s.first, s.last))) << s.scroll;
        EXPECT_EQ(g.Buttons()["scroll"], s.first - 1) << s.scroll;
        EXPECT_EQ(marks(), s.marks) << s.scroll;
        // Each shown button stands at the place its rank on screen gives.
        for (int k = s.first; k <= s.last; ++k)
            EXPECT_EQ(g.gui().responseButtons[static_cast<size_t>(k - 1)]->gameObject().GetComponent<RectTransform>()->AnchoredPosition(),
                      authored[static_cast<size_t>(k - s.first)]);
    }
    // The wheel's way, a button below the places: Button8, clicked where it shows.
    g.Click(Middle(g.gui().choicesDownMark.Get()));
    EXPECT_EQ(shown(), nlohmann::json(Captions(2, 6)));
    g.gui().ScrollChoices(2);
    g.Click(Middle(g.world->Find("GUI/ResponseButtons/Button8")));
    EXPECT_EQ(g.Var("c"), "8");
    EXPECT_EQ(g.Buttons()["captions"], nlohmann::json(Captions(1, 2)));
    EXPECT_FALSE(g.Buttons().contains("scroll"));
    EXPECT_EQ(shown(), nlohmann::json(Captions(1, 2)));
    EXPECT_EQ(marks(), std::pair(false, false));
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(g.gui().responseButtons[i]->gameObject().GetComponent<RectTransform>()->AnchoredPosition(), authored[i]);
}

// A game's own GUI that makes no more buttons shows the ones it has and
// says which buttons of the choice it leaves out.
TEST(ChoiceButtons, AGuiOfFewerButtonsSaysWhichItCannotShow) {
    const std::string button = R"({ "name": "B%", "components": [ { "type": "RectTransform" }, { "type": "Image" },
        { "type": "Button", "onClick": [ { "call": "OnResponseButton", "arg": % } ] } ],
        "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] })";
    std::string b1 = button, b2 = button;
    for (char& ch : b1) if (ch == '%') ch = '1';
    for (char& ch : b2) if (ch == '%') ch = '2';
    TestGame g(Story({{"Hall", Choice(Options(3))}}),
               R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
                    { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "TaleonGUI",
                        "responseButtonsPanel": "UI/Choices", "responseButtons": ["UI/Choices/B1", "UI/Choices/B2"] } ],
                      "children": [ { "name": "Choices", "components": [ { "type": "RectTransform" } ], "children": [ )" +
                   b1 + "," + b2 + "] } ] } ]");
    ASSERT_TRUE(g.loaded) << (g.problems.empty() ? "" : g.problems[0].ToString());
    g.host().PlayTestScene(0);
    EXPECT_EQ(g.session->Dump()["buttons"]["captions"], nlohmann::json(Captions(1, 2)));
    EXPECT_TRUE(g.Logged("warning: The choice has 3 buttons but the GUI has 2 response buttons: the buttons from "
                         "[Option 3] on are not shown."));
    EXPECT_EQ(TaleonGUI::Instance->responseButtons.size(), 2u);
}

}  // namespace
}  // namespace taleon
