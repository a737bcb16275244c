// The dialogue log of the default GUI: what a seen line adds, trimming to
// the character limit, and following a load.
#include <gtest/gtest.h>

#include "engine/gui/IDialogueTextHandler.h"

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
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

TEST(DialogueLog, TheTextKeepsItsLastCharactersAndALimitOfZeroIsTheDefault) {
    struct Case {
        int32_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {10, "Halt.\n\n"},  // fewer than the limit: all of it
        {5, "lt.\n\n"},  // the cut may fall anywhere, even inside markup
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
    // THEN it shows the end of the text the whole list gives, and pages only
    // the lines it keeps: the bad line, long cut off, is not paged (nor its
    // error logged) once for each time it was seen
    std::string whole;
    for (int i = 0; i < 1000; ++i) whole += "<b>Ann</b>\n\nFine.\n\n";
    EXPECT_EQ(g.world->Find("GUI/Log/Text")->GetComponent<Text>()->text, whole.substr(whole.size() - 60));
    EXPECT_EQ(log->idx, 1999);
    EXPECT_EQ(g.Lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace taleon
