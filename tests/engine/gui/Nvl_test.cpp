// NVL mode on the default GUI: the lines of a page kept one under the other
// on the full-screen panel, cleared, left, a page too full for the next
// line, and the page kept by a save.
#include <gtest/gtest.h>

#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

std::string Line(const std::string& name, const std::string& text) {
    return R"({ "type": "TA_Dialogue", "characterName": ")" + name + R"(", "text": ")" + text + R"(" })";
}
std::string Nvl(const std::string& opt) { return R"({ "type": "TA_Nvl", "opt": ")" + opt + R"(" })"; }

struct OwnStore {
    PreferenceStore store;
    ScopedPreferenceStore use{store};
};

struct NvlGame : OwnStore, TestGame {
    explicit NvlGame(const std::string& actions, const std::string& objects = testing::kStandardObjects)
        : TestGame(Story({{"Hall", actions}}), objects) {
        EXPECT_TRUE(loaded) << (problems.empty() ? "" : problems[0].ToString());
        host().PlayTestScene(0);
        Frame();
    }
    TaleonGUI& gui() const { return *TaleonGUI::Instance; }
    nlohmann::json Dialogue() { return session->Dump()["dialogue"]; }
    nlohmann::json Page() { return Dialogue()["nvl"]["page"]; }
    void Next() { Release("space"); }
};

// Each line goes under the ones before it, its speaker in front, and stays
// when it ends; a clear starts an empty page; off closes the panel and the
// next line shows in the dialogue panel again.
TEST(NvlMode, LinesStayOneUnderTheOtherUntilClearedAndOffGoesBackToTheDialoguePanel) {
    NvlGame g(Nvl("On") + "," + Line("Ada", "One.") + "," + Line("", "Two.") + "," + Nvl("Clear") + "," +
              Line("Tom", "Three.") + "," + Nvl("Off") + "," + Line("Ada", "Four."));
    struct Step {
        nlohmann::json page;
        bool panel, dialogue;
    } steps[] = {
        {{"Ada: One."}, true, false},
        {{"Ada: One.", "Two."}, true, false},
        {{"Tom: Three."}, true, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(g.Page(), s.page);
        EXPECT_EQ(g.gui().nvlPanel->activeSelf(), s.panel) << s.page;
        EXPECT_EQ(g.gui().dialoguePanel->activeSelf(), s.dialogue) << s.page;
        g.Next();
    }
    EXPECT_FALSE(g.Dialogue().contains("nvl"));
    EXPECT_FALSE(g.gui().nvlPanel->activeSelf());
    EXPECT_TRUE(g.gui().dialoguePanel->activeSelf());
    EXPECT_EQ(g.Dialogue()["text"], "Four.");
    EXPECT_EQ(g.gui().nvlText->text, "");  // emptied with it
}

TEST(NvlMode, TheTextShowsEachSpeakerInBoldAndALineThatDoesNotFitStartsAFreshPage) {
    std::string lines;
    const std::string long_text =
        "This line is long enough to take three or four lines of the page on its own, so that a few of them "
        "fill the page: the next one does not fit below them.";
    for (int i = 1; i <= 12; ++i) lines += "," + Line("Ada", std::to_string(i) + " " + long_text);
    NvlGame g(Nvl("On") + lines);
    EXPECT_EQ(g.gui().nvlText->text, "<b>Ada</b>   1 " + long_text);
    size_t most = 0;
    int fresh = 0;
    for (int i = 2; i <= 12; ++i) {
        g.Next();
        const auto page = g.Page();
        most = std::max(most, page.size());
        // The line shown is always the last on its page, whole.
        EXPECT_EQ(page.back(), "Ada: " + std::to_string(i) + " " + long_text);
        if (page.size() == 1) ++fresh;
    }
    EXPECT_GT(most, 1u);
    EXPECT_GE(fresh, 1);
}

// A line too long for the dialogue panel's box is cut to the NVL page's,
// which holds it whole: one entry, its speaker once.
TEST(NvlMode, ALineIsCutToTheNvlPageNotToTheDialoguePanel) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "A sentence of the long letter that goes on. ";
    NvlGame g(Nvl("On") + "," + Line("Ada", text));
    // The dialogue panel would page it.
    EXPECT_GT(g.gui().dialogueController->GenerateDialogueParts("Ada", text, false).size(), 1u);
    EXPECT_EQ(g.Dialogue()["pages"], 1);
    EXPECT_EQ(g.Page().size(), 1u);
}

// A choice in NVL mode shows over the page; its own caption goes under the
// lines as its question.
TEST(NvlMode, AChoiceShowsOverThePageWithItsCaptionUnderTheLines) {
    NvlGame g(Nvl("On") + "," + Line("Ada", "One.") +
              R"(, { "type": "TA_Buttons", "caption": "Where to?", "buttons": [ { "text": "North" } ] },)" +
              Line("Ada", "Two."));
    g.Next();
    EXPECT_EQ(g.Page(), nlohmann::json({"Ada: One.", "Where to?"}));
    EXPECT_TRUE(g.gui().responseButtonsPanel->activeSelf());
    EXPECT_FALSE(g.gui().dialoguePanel->activeSelf());
    g.gui().OnResponseButton(1);
    g.Frame();
    EXPECT_EQ(g.Page(), nlohmann::json({"Ada: One.", "Where to?", "Ada: Two."}));
    // A load puts the question back with the lines.
    g.gui().Call("SaveGameToSlot", "4");
    g.gui().Call("StartNewGame", std::nullopt);
    g.Frame();
    g.gui().Call("LoadGameFromSlot", "4");
    g.Frame(2);
    EXPECT_EQ(g.Page(), nlohmann::json({"Ada: One.", "Where to?", "Ada: Two."}));
}

// A choice in NVL mode stands below the page: its buttons go down to the
// bottom of the screen, and a page too full to leave them room shows its
// last lines (the question among them) above them until the answer.
TEST(NvlMode, AChoiceStandsBelowThePageWhichShowsItsLastLinesAboveIt) {
    std::string lines;
    for (int i = 1; i <= 6; ++i)
        lines += "," + Line("Ada", "Line " + std::to_string(i) +
                                       " of the page, long enough to take two lines of it: the words go on and on "
                                       "until they wrap.");
    NvlGame g(Nvl("On") + lines +
              R"(, { "type": "TA_Buttons", "caption": "Where to?", "buttons": [ { "text": "North" }, { "text": "South" } ] })");
    const GameObject& north = g.gui().responseButtons[0]->gameObject();
    const Rect authored = north.GetComponent<RectTransform>()->ScreenRect();
    for (int i = 1; i <= 6; ++i) g.Next();
    ASSERT_TRUE(g.gui().responseButtonsPanel->activeSelf());
    const Rect below = north.GetComponent<RectTransform>()->ScreenRect();
    EXPECT_LT(below.y, authored.y);
    const Rect page = g.gui().nvlText->gameObject().GetComponent<RectTransform>()->ScreenRect();
    EXPECT_LT(below.yMax(), page.yMax());
    const std::string shown = g.gui().nvlText->text;
    EXPECT_TRUE(shown.ends_with("Where to?")) << shown;
    EXPECT_EQ(shown.find("Line 1 "), std::string::npos) << shown;
    EXPECT_EQ(g.Page().size(), 7u);  // the page itself keeps them all
    g.gui().OnResponseButton(2);
    EXPECT_EQ(north.GetComponent<RectTransform>()->ScreenRect(), authored);
    EXPECT_NE(g.gui().nvlText->text.find("Line 1 "), std::string::npos);
}

// A save keeps the page (a load shows it again under the resumed line);
// a save without NVL mode over the same slot leaves none of it there.
TEST(NvlMode, ASaveKeepsThePageAndALoadShowsItAgain) {
    NvlGame g(Nvl("On") + "," + Line("Ada", "One.") + "," + Line("Tom", "Two.") + "," + Line("Ada", "Three.") + "," +
              Nvl("Off") + "," + Line("Ada", "Four."));
    g.Next();
    g.Next();
    ASSERT_EQ(g.Page(), nlohmann::json({"Ada: One.", "Tom: Two.", "Ada: Three."}));
    g.gui().Call("SaveGameToSlot", "3");
    g.gui().Call("StartNewGame", std::nullopt);
    g.Frame();
    ASSERT_EQ(g.Page(), nlohmann::json({"Ada: One."}));
    g.gui().Call("LoadGameFromSlot", "3");
    g.Frame(2);
    EXPECT_EQ(g.Page(), nlohmann::json({"Ada: One.", "Tom: Two.", "Ada: Three."}));
    EXPECT_TRUE(g.gui().nvlPanel->activeSelf());
    g.Next();
    EXPECT_EQ(g.Dialogue()["text"], "Four.");
    g.gui().Call("SaveGameToSlot", "3");
    g.gui().Call("ConfirmYes", std::nullopt);
    g.gui().Call("LoadGameFromSlot", "3");
    g.Frame(2);
    EXPECT_FALSE(g.Dialogue().contains("nvl"));
    EXPECT_EQ(g.Dialogue()["text"], "Four.");
}

// A GUI of its own without the NVL panel shows the lines in its dialogue
// panel, one at a time, as without NVL mode.
TEST(NvlMode, AGuiWithoutTheNvlPanelShowsTheLinesInItsDialoguePanel) {
    NvlGame g(Nvl("On") + "," + Line("Ada", "One.") + "," + Line("Tom", "Two."),
              R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
                   { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "TaleonGUI",
                       "dialoguePanel": "UI/Talk", "conversationText": "UI/Talk/Text" } ],
                     "children": [ { "name": "Talk", "components": [ { "type": "RectTransform" }, { "type": "CanvasGroup" } ],
                       "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] } ])");
    EXPECT_EQ(g.Dialogue()["text"], "One.");
    EXPECT_TRUE(g.gui().dialoguePanel->activeSelf());
    g.Next();
    EXPECT_EQ(g.Dialogue()["text"], "Two.");
    EXPECT_EQ(g.Dialogue()["nvl"]["page"], nlohmann::json::array());
}

}  // namespace
}  // namespace taleon
