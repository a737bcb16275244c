// The demo's story as a player sees it: who says each page of its lines,
// and whose portrait is shown with it.
#include <gtest/gtest.h>

#include <map>

#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "presenters/common/GameSession.h"

namespace taleon {
namespace {

// One page on screen: the name shown, the page's text and the portrait's
// image ("" when no portrait shows).
struct Page {
    std::string speaker, text, portrait;
};

// Every page of the first scene, played to its end with the space key;
// each choice takes its second button (the longer way, past every line
// but the other answer's).
std::vector<Page> PagesOfTheFirstScene() {
    GameSession session;
    SessionOptions options;
    options.keepInstalledStore = true;
    if (!session.Open(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/demo", options)) return {};
    std::string error;
    session.Call("PlayTestScene", "0", error);
    std::vector<Page> pages;
    for (int frame = 0; frame < 60 * 600 && TaleonSceneController::Instance->activeSceneIdx == 0; ++frame) {
        TaleonGUI& gui = *TaleonGUI::Instance;
        const TaleonDialogueController& dialogue = *gui.dialogueController;
        if (dialogue.curr >= 0 && (pages.empty() || pages.back().text != dialogue.PageText())) {
            const GameObject* portrait = dialogue.portraitGo.Get();
            const Image* image = portrait != nullptr && portrait->activeInHierarchy() ? portrait->GetComponent<Image>() : nullptr;
            pages.push_back({gui.conversationName->text, dialogue.PageText(),
                             image != nullptr && image->sprite ? image->sprite->path : ""});
        }
        if (gui.buttonsDefs) session.Call("OnResponseButton", "2", error);
        InputState input;
        if (frame % 30 == 29) input.keysReleased.insert("space");
        session.Step(1.0f / 60, input);
    }
    return pages;
}

TEST(DemoStory, EachPageShowsTheNameAndPortraitOfWhoSaysIt) {
    const std::map<std::string, std::string> portraits{{"", "images/portraits/narrator.png"},
                                                       {"Tom", "images/portraits/tom.png"},
                                                       {"Eli", "images/portraits/eli.png"},
                                                       {"Mara", "images/portraits/mara.png"}};
    const std::vector<Page> pages = PagesOfTheFirstScene();
    ASSERT_GT(pages.size(), 10u);
    for (const Page& page : pages) {
        SCOPED_TRACE(page.text);
        ASSERT_TRUE(portraits.contains(page.speaker)) << page.speaker;
        EXPECT_EQ(page.portrait, portraits.at(page.speaker));
        // The demo writes what no one says, the narration, in italics, and
        // nothing else wholly in italics.
        if (page.text.starts_with("<i>") && page.text.ends_with("</i>")) {
            EXPECT_EQ(page.speaker, "");
        }
    }
}

}  // namespace
}  // namespace taleon
