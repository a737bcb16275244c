// Asking before what loses or overwrites something: quitting, going back to
// the main menu and saving over a slot, on the default GUI's confirm panel.
#include <gtest/gtest.h>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

// A store of the test's own, in memory, installed before the game loads:
// slots other tests saved are not there.
struct OwnStore {
    PreferenceStore store;
    ScopedPreferenceStore use{store};
};

struct ConfirmGame : OwnStore, TestGame {
    ConfirmGame()
        : TestGame(Story({{"Hall", testing::SetVariable("x", "1") +
                                       R"(, { "type": "TA_Dialogue", "text": "One." },)" +
                                       testing::SetVariable("x", "2") +
                                       R"(, { "type": "TA_Dialogue", "text": "Two." })"}})) {
        EXPECT_TRUE(loaded);
        gui().StartNewGame();
        Frame(2);
    }
    TaleonGUI& gui() const { return *TaleonGUI::Instance; }
    bool Asking() const { return gui().confirmPanel->activeSelf(); }
    std::string Question() const { return gui().confirmText->text; }
    // The next line: once the one shown has typed out whole (a press while
    // it types would only show it whole).
    void Next() {
        Frame(120);
        Release("space");
        Frame(2);
    }
};

TEST(Confirm, QuittingAndLeavingForTheMenuAskFirst) {
    {
        ConfirmGame g;
        g.gui().Call("Confirm", "QuitGame");
        EXPECT_TRUE(g.Asking());
        EXPECT_EQ(g.Question(), "Quit the game?");
        g.gui().Call("ConfirmNo", std::nullopt);
        EXPECT_FALSE(g.Asking());
        EXPECT_FALSE(g.session->quitRequested());
        g.gui().Call("Confirm", "QuitGame");
        g.gui().Call("ConfirmYes", std::nullopt);
        EXPECT_FALSE(g.Asking());
        EXPECT_TRUE(g.session->quitRequested());
    }
    {
        ConfirmGame g;
        g.gui().Call("Confirm", "ReturnToMainMenu");
        EXPECT_EQ(g.Question(), "Return to the main menu? What was not saved is lost.");
        EXPECT_EQ(g.ctrl().activeSceneIdx, 0);  // nothing happens while it asks
        g.gui().Call("ConfirmYes", std::nullopt);
        g.Frame(2);
        EXPECT_EQ(g.ctrl().activeSceneIdx, -1);
        EXPECT_EQ(g.ctrl().RunningAction(), nullptr);
        const nlohmann::json panels = g.session->Dump()["panels"]["visible"];
        EXPECT_EQ(panels["MainMenu"], true);
        EXPECT_EQ(panels["InGameMenu"], false);
        EXPECT_EQ(panels["DialoguePanel"], false);
        // A yes with nothing asked does nothing.
        g.gui().Call("ConfirmYes", std::nullopt);
        EXPECT_FALSE(g.session->quitRequested());
    }
}

// A save to an empty slot overwrites nothing and is made at once; over a
// save it asks, and only a yes replaces what the slot held.
TEST(Confirm, ASaveOverASlotThatHoldsOneAsksFirst) {
    ConfirmGame g;
    g.gui().Call("Confirm", "SaveGameToSlot 2");
    EXPECT_FALSE(g.Asking());
    g.Next();  // x = 2
    g.gui().Call("Confirm", "SaveGameToSlot 2");
    EXPECT_TRUE(g.Asking());
    EXPECT_EQ(g.Question(), "Overwrite this save?");
    g.gui().Call("ConfirmNo", std::nullopt);
    g.gui().LoadGameFromSlot(2);
    g.Frame(2);
    EXPECT_EQ(g.Var("x"), "1");
    g.Next();
    g.gui().Call("Confirm", "SaveGameToSlot 2");
    g.gui().Call("ConfirmYes", std::nullopt);
    g.gui().LoadGameFromSlot(2);
    g.Frame(2);
    EXPECT_EQ(g.Var("x"), "2");
}

// The built-in save and load screens hold six slots a page: on the second
// page their first button is slot 7, its caption and date label say so, a
// save over it asks as slot 7, and a load from it loads slot 7.
TEST(Confirm, SaveSlotsComeInPages) {
    ConfirmGame g;
    auto caption = [&](const char* panel) {
        return TaleonGUI::Instance->gameObject().FindChild(panel)->FindChild("Slot1")->FindChild("Text")->GetComponent<Text>()->text;
    };
    g.gui().Call("PreviousSlotPage", std::nullopt);
    EXPECT_EQ(g.gui().slotPage, 0);
    g.gui().Call("NextSlotPage", std::nullopt);
    EXPECT_EQ(g.gui().slotPage, 1);
    EXPECT_EQ(caption("Save"), "Slot 7");
    EXPECT_EQ(caption("Load"), "Slot 7");
    g.gui().Call("Confirm", "SaveGameToPageSlot 1");  // empty: saved at once
    EXPECT_FALSE(g.Asking());
    EXPECT_TRUE(LoadSaveController::Instance()->SlotHasData(7));
    EXPECT_FALSE(LoadSaveController::Instance()->SlotHasData(1));
    g.Next();  // x = 2
    g.gui().Call("Confirm", "SaveGameToPageSlot 1");
    EXPECT_EQ(g.gui().pendingConfirm(), "SaveGameToSlot 7");
    g.gui().Call("ConfirmNo", std::nullopt);
    g.gui().Call("LoadGameFromPageSlot", "1");
    g.Frame(2);
    EXPECT_EQ(g.Var("x"), "1");
    g.gui().Call("PreviousSlotPage", std::nullopt);
    EXPECT_EQ(caption("Save"), "Slot 1");
}

TEST(Confirm, WhatItCannotAskBeforeIsRefused) {
    ConfirmGame g;
    for (const char* operation : {"DeleteAllSaveData", "SaveGameToSlot two", "QuitGame now", ""}) {
        SCOPED_TRACE(operation);
        g.log->Clear();
        g.gui().Call("Confirm", std::string(operation));
        EXPECT_FALSE(g.Asking());
        ASSERT_FALSE(g.Lines().empty());
        EXPECT_EQ(g.Lines().back().rfind("error: Confirm", 0), 0u) << g.Lines().back();
        EXPECT_FALSE(g.session->quitRequested());
    }
}

}  // namespace
}  // namespace taleon
