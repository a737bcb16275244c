// The dialogue log of the default GUI: what a seen line adds, trimming to
// the character limit, and following a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/IDialogueTextHandler.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/RectTransform.h"
#include "presenters/common/GameSession.h"
#include "presenters/common/UiInput.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

std::string Line(const std::string& name, const std::string& text) {
    return R"({ "type": "TA_Dialogue", "characterName": ")" + name + R"(", "text": ")" + text + R"(" })";
}

struct LogGame : TestGame {
    explicit LogGame(const std::string& actions) : TestGame(Story({{"Hall", actions}})) {
        EXPECT_TRUE(loaded);
        TaleonGUI::Instance->ShowPanelAdditive("Log");
        Frame();  // the log's first frame
        host().PlayTestScene(0);
    }
    std::string Text() const { return world->Find("GUI/Log/Text")->GetComponent<taleon::Text>()->text; }
    // A click on the page shown whole (a first click while it types
    // would show it whole).
    void Next() {
        Frame();
        if (IDialogueTextHandler* h = TaleonGUI::Instance->dialogueTextHandler) h->Finish();
        TaleonGUI::Instance->dialogueController->TriggerClick();
    }
};

TEST(DialogueLog, SeenLinesAreAddedWithTheSpeakerInBoldAbovePages) {
    LogGame g(Line("Guard", "Halt.") + "," + Line("", "Silence.") + "," + Line("Ann", "One.\\n\\nTwo.") + "," +
              Line("Ann", "end"));
    g.Frame();
    EXPECT_EQ(g.Text(), "<b>Guard</b>\n\nHalt.\n\n");
    g.Next();
    g.Next();
    g.Next();
    EXPECT_EQ(g.Text(), "<b>Guard</b>\n\nHalt.\n\nSilence.\n\n<b>Ann</b>\n\nOne.\n\n<b>Ann</b>\n\nTwo.\n\n");
}

TEST(DialogueLog, TheTextKeepsItsLastWholeEntriesAndALimitOfZeroIsTheDefault) {
    struct Case {
        int32_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {10, "Halt.\n\n"},  // fewer than the limit: all of it
        {5, "Halt.\n\n"},   // whole entries: the newest stays whole past the limit
    };
    for (const auto& c : cases) {
        LogGame g(Line("", "Halt."));
        auto* log = g.world->Find("GUI/Log/Text")->GetComponent<LogTextUpdater>();
        log->MaxCharacters = c.limit;
        g.Frame();
        EXPECT_EQ(g.Text(), c.expected) << c.limit;
    }
    // An author's 0 becomes 5000 on the first frame.
    TestGame g(Story({{"Hall", Line("A", "x")}}));
    auto* log = g.world->FindIncludingInactive("GUI/Log/Text")->GetComponent<LogTextUpdater>();
    log->MaxCharacters = 0;
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame();
    EXPECT_EQ(log->MaxCharacters, 5000);
}

TEST(DialogueLog, ALoadEmptiesTheLogAndShowsTheLoadedLinesOnly) {
    LogGame g(Line("Ann", "First.") + "," + Line("Bo", "Second."));
    g.Frame();
    LoadSaveController::Instance()->SaveToSlot(1);  // saved with one seen line
    g.Next();
    g.Frame();
    ASSERT_EQ(g.Text(), "<b>Ann</b>\n\nFirst.\n\n<b>Bo</b>\n\nSecond.\n\n");
    TaleonGUI::Instance->LoadGameFromSlot(1);
    EXPECT_EQ(g.Text(), "");
    // The load restored the one line seen at save time.
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame();
    EXPECT_EQ(g.Text(), "<b>Ann</b>\n\nFirst.\n\n");
    // Saving and loading the slot again and again shows its line once.
    for (int cycle = 0; cycle < 3; ++cycle) {
        LoadSaveController::Instance()->SaveToSlot(1);
        TaleonGUI::Instance->LoadGameFromSlot(1);
        TaleonGUI::Instance->ShowPanelAdditive("Log");
        g.Frame();
    }
    EXPECT_EQ(g.Text(), "<b>Ann</b>\n\nFirst.\n\n");
}

TEST(DialogueLog, ALongLogOpenedLateShowsItsLastLinesAndPagesOnlyThem) {
    // GIVEN 2,000 lines seen while the log was hidden: a line with bad
    // markup 1,000 times, then a good one 1,000 times
    TestGame g(Story({{"Hall", Line("Ann", "<x>bad") + "," + Line("Ann", "Fine.")}}));
    auto* log = g.world->FindIncludingInactive("GUI/Log/Text")->GetComponent<LogTextUpdater>();
    log->MaxCharacters = 60;
    std::vector<ObjectSaveData> seen(2000);
    for (size_t i = 0; i < seen.size(); ++i) seen[i].sceneIdx = 0, seen[i].actionIdx = i < 1000 ? 0 : 1;
    g.ctrl().dialogueSeen = std::move(seen);
    g.log->Clear();
    // WHEN the log opens
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame();
    // THEN it shows the last whole entries within the limit, and pages only
    // the lines it keeps: the bad line, long gone, is not paged (nor its
    // error logged) once for each time it was seen
    std::string whole;
    for (int i = 0; i < 3; ++i) whole += "<b>Ann</b>\n\nFine.\n\n";
    EXPECT_EQ(g.world->Find("GUI/Log/Text")->GetComponent<Text>()->text, whole);
    EXPECT_EQ(log->idx, 1999);
    EXPECT_EQ(g.Lines(), std::vector<std::string>{});
}

// GIVEN thirty lines seen, more than the log's box holds
struct LongLog : TestGame {
    LogTextUpdater* log = nullptr;
    static std::string Lines30() {
        std::string actions;
        for (int i = 1; i <= 30; ++i) actions += (i > 1 ? "," : "") + Line("A", "Line " + std::to_string(i) + ".");
        return Story({{"Hall", actions}});
    }
    LongLog() : TestGame(Lines30()) {
        std::vector<ObjectSaveData> seen(30);
        for (size_t i = 0; i < seen.size(); ++i) seen[i].sceneIdx = 0, seen[i].actionIdx = static_cast<int32_t>(i);
        ctrl().dialogueSeen = std::move(seen);
        log = world->FindIncludingInactive("GUI/Log/Text")->GetComponent<LogTextUpdater>();
        TaleonGUI::Instance->ShowPanel("Log");
        Frame();
    }
    std::string Shown() const { return world->Find("GUI/Log/Text")->GetComponent<Text>()->text; }
    std::string Last() const {
        const std::string t = Shown();
        const size_t at = t.rfind("Line ");
        return t.substr(at, t.find('.', at) - at);
    }
    std::string First() const {
        const std::string t = Shown();
        const size_t at = t.find("Line ");
        return t.substr(at, t.find('.', at) - at);
    }
    void Input(const std::function<void(InputState&)>& set) {
        set(world->input());
        Frame();
        world->input() = {};
    }
};

TEST(DialogueLog, OpensAtTheNewestWholeEntriesAndScrollsByWheelKeysDragAndScrollbar) {
    LongLog g;
    // THEN the newest entry is at the bottom and every entry shown is whole
    const int shown = g.log->shownEntries();
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 30);
    EXPECT_EQ(g.Last(), "Line 30");
    EXPECT_TRUE(g.Shown().starts_with("<b>A</b>")) << g.Shown();
    EXPECT_EQ(g.First(), "Line " + std::to_string(31 - shown));
    struct Case {
        const char* what;
        std::function<void(InputState&)> input;
        std::string last;  // the entry at the bottom ("top: ..." the one at the top)
    };
    const Slider* bar = g.world->Find("GUI/Log/Scrollbar")->GetComponent<Slider>();
    const Case cases[] = {
        {"the wheel up", [](InputState& in) { in.scrollDelta.y = 1; }, "Line 29"},
        {"the up arrow", [](InputState& in) { in.keysReleased.insert("up"); }, "Line 28"},
        {"the wheel down", [](InputState& in) { in.scrollDelta.y = -1; }, "Line 29"},
        {"home", [](InputState& in) { in.keysReleased.insert("home"); }, "top: Line 1"},
        {"end", [](InputState& in) { in.keysReleased.insert("end"); }, "Line 30"},
        {"page up", [](InputState& in) { in.keysReleased.insert("pageup"); }, "Line " + std::to_string(31 - shown)},
        {"page down", [](InputState& in) { in.keysReleased.insert("pagedown"); }, "Line 30"},
    };
    for (const Case& c : cases) {
        g.Input(c.input);
        if (c.last.starts_with("top: ")) {
            EXPECT_EQ(g.First(), c.last.substr(5)) << c.what;
        } else {
            EXPECT_EQ(g.Last(), c.last) << c.what;
        }
    }
    EXPECT_EQ(bar->value(), 0);
    // A drag down on the text by two entries' pixels shows older entries.
    std::string error;
    const Vector2 at = *ClickPointOf(*g.world, "GUI/Log/Text", error);
    g.Input([&](InputState& in) {
        in.pointer = at;
        in.primaryPressed = in.primaryHeld = true;
    });
    g.Input([&](InputState& in) {
        in.pointer = {at.x, at.y - 85};
        in.primaryHeld = true;
    });
    EXPECT_EQ(g.Last(), "Line 28");
    EXPECT_EQ(bar->value(), 2);
    // The scrollbar moved by the player.
    g.world->Find("GUI/Log/Scrollbar")->GetComponent<Slider>()->SetValue(10);
    g.Frame();
    EXPECT_EQ(g.Last(), "Line 20");
}

TEST(DialogueLog, WhileItIsOpenATimedChoiceAndAutoModeWait) {
    const std::string choice =
        R"({ "type": "TA_Buttons", "timeoutOpt": 0, "timeoutTime": 2, "buttons": [ { "text": "Stay" } ] })";
    TestGame g(Story({{"Hall", Line("A", "Go.") + "," + choice}}));
    g.host().PlayTestScene(0);
    g.Frame();
    TaleonGUI::Instance->dialogueController->SetDialogueAuto(true);
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame(600);
    EXPECT_EQ(TaleonGUI::Instance->dialogueController->curr, 0);  // the line waits
    TaleonGUI::Instance->HidePanel("Log");
    g.Frame(100);  // typed, and a second of auto mode
    ASSERT_TRUE(TaleonGUI::Instance->buttonsDefs.has_value());  // the choice came
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame(600);
    EXPECT_TRUE(TaleonGUI::Instance->buttonsDefs.has_value());  // its countdown waits
    EXPECT_GT(TaleonGUI::Instance->buttonsTimer, 1.0f);
}

TEST(DialogueLog, WhileHiddenEachEntryIsMadeAsItsLineReadThenAndWhatItDropsIsNotPaged) {
    // GIVEN the log hidden, a line with a variable changed after it, a line
    // read before the box shrinks to a sliver, and a line with bad markup
    const std::string setGold = R"({ "type": "TA_Variable", "varName": "gold", "value": "5" })";
    const std::string moreGold = R"({ "type": "TA_Variable", "varName": "gold", "value": "7" })";
    TestGame g(Story({{"Hall", setGold + "," + Line("Ann", "I have _gold_ coins.") + "," + moreGold + "," +
                                   Line("Bo", "One page, then a sliver.") + "," + Line("Ann", "Thin.") + "," +
                                   Line("Ann", "<x>bad")}}));
    auto* log = g.world->FindIncludingInactive("GUI/Log/Text")->GetComponent<LogTextUpdater>();
    g.host().PlayTestScene(0);
    const auto next = [&] {
        g.Frame();
        if (IDialogueTextHandler* h = TaleonGUI::Instance->dialogueTextHandler) h->Finish();
        TaleonGUI::Instance->dialogueController->TriggerClick();
    };
    next();
    next();
    auto* box = TaleonGUI::Instance->conversationText->gameObject().GetComponent<RectTransform>();
    const Vector2 roomy = box->Size();
    box->SetSize({roomy.x, 1});
    for (int page = 0; page < 5; ++page) next();  // "Thin." a character a page
    g.Frame();
    // THEN the bad line's error and the sliver's warning for each line in it
    // are logged once for its box and once for its entry
    const auto said = [&](const std::string& start) {
        const auto lines = g.Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    const auto errors = [&] { return said("error: Text formating invalid"); };
    EXPECT_EQ(errors(), 2);
    const auto sliver = [&] { return said("warning: The conversation text box cannot show a single character"); };
    const auto warned = sliver();
    EXPECT_EQ(warned, 4);
    // WHEN the log opens, THEN the entries read as their lines did
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame();
    std::string read = "<b>Ann</b>\n\nI have 5 coins.\n\n<b>Bo</b>\n\nOne page, then a sliver.\n\n";
    for (const char c : std::string("Thin.")) read += "<b>Ann</b>\n\n" + std::string(1, c) + "\n\n";
    EXPECT_EQ(g.world->Find("GUI/Log/Text")->GetComponent<Text>()->text, read);
    EXPECT_EQ(sliver(), warned);  // nothing was left to say
    // WHEN a thousand lines more are read hidden (far more than the log
    // keeps), THEN it shows the newest that fit, as the box pages them now
    TaleonGUI::Instance->HidePanel("Log");
    box->SetSize(roomy);
    log->MaxCharacters = 80;
    std::vector<ObjectSaveData> seen(3000);
    for (size_t i = 0; i < seen.size(); ++i) seen[i].sceneIdx = 0, seen[i].actionIdx = i < 1000 ? 5 : 3;
    g.ctrl().dialogueSeen = std::move(seen);
    g.Frame();
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    g.Frame();
    std::string newest;
    for (int i = 0; i < 2; ++i) newest += "<b>Bo</b>\n\nOne page, then a sliver.\n\n";
    EXPECT_EQ(g.world->Find("GUI/Log/Text")->GetComponent<Text>()->text, newest);
    EXPECT_EQ(errors(), 2);  // the bad lines, long gone, were not paged
}

TEST(DialogueLog, EachEntryKeepsTheLanguageItsLineWasReadInThroughARollback) {
    // GIVEN the demo, its first line read in English, the second in French
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    LogCapture quiet;
    GameSession session;
    SessionOptions options;
    options.keepInstalledStore = true;
    ASSERT_TRUE(session.Open(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/demo", options));
    std::string error;
    session.Call("StartNewGame", std::nullopt, error);
    const auto frames = [&](int n, InputState input = {}) {
        for (int i = 0; i < n; ++i) {
            session.Step(1.0f / 60.0f, input);
            input = {};
        }
    };
    InputState space;
    space.keysReleased = {"space"};
    frames(400);             // the first line, typed out
    frames(1, space);        // on to Tom's
    session.Call("SetLanguage", "fr", error);
    frames(400);
    frames(1, space);        // Eli's, in French
    frames(400);
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    frames(1);
    const Text& log = *session.world().Find("GUI/Log/Text")->GetComponent<Text>();
    EXPECT_NE(log.text.find("The early boat"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("Bonjour"), std::string::npos) << log.text;
    // WHEN the player steps back a line with the log closed, THEN the entries kept keep their language
    TaleonGUI::Instance->HidePanel("Log");
    ASSERT_TRUE(session.controls().RollBack());
    frames(1);
    TaleonGUI::Instance->ShowPanelAdditive("Log");
    frames(1);
    EXPECT_NE(log.text.find("The early boat"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("Bonjour"), std::string::npos) << log.text;
}

}  // namespace
}  // namespace taleon
