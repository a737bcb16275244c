// The GUI in game.json: widgets, references by object path, widget calls,
// and the messages for each kind of bad input.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "content/GuiExport.h"
#include "content/StringsExport.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::TestGame;

// A GUI root with a menu panel of one button and a settings panel, plus
// `extraComponents` on the root and `extraButton` fields on the button.
std::string GuiObjects(const std::string& rootComponents, const std::string& buttonFields = "") {
    // Both arguments are spliced into the JSON as raw text. rootComponents lands inside the
    // TaleonGUI object, after its type, so it must start with a comma or close that object and
    // open another component. buttonFields lands inside the Button object, after its onClick list.
    // The component order matters to the tests: TaleonGUI is [1] on UI, and Button is [2] on
    // Start, after RectTransform and Image.
    return R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
      { "name": "UI", "components": [ { "type": "Canvas", "referenceResolution": [1024, 768] },
                                       { "type": "TaleonGUI")" +
           rootComponents + R"( } ],
        "children": [
          { "name": "Menu", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                              "offsetMin": [0, 0], "offsetMax": [0, 0] } ],
            "children": [ { "name": "Start", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "position": [100, 100], "size": [200, 50] },
              { "type": "Image" },
              { "type": "Button", "onClick": [ { "call": "ShowPanel", "arg": "Options" } ])" +
           buttonFields + R"( } ] } ] },
          { "name": "Options", "children": [ { "name": "Volume", "components": [ { "type": "Slider" } ] },
                                             { "name": "Label", "components": [ { "type": "Text", "text": "x" } ] } ] }
        ] } ])";
}

// The panels are never listed in the JSON: Menu and Options become panels as the children of the
// GUI root. The label starts as "x" in the fixture, so reading "High" shows that the GUI wrote to
// the object the path refers to.
TEST(GuiProject, WidgetsAndReferencesAreRead) {
    TestGame g(R"({ "scenes": [] })", GuiObjects(R"(, "mainVolumeSlider": "UI/Options/Volume",
                                                   "qualityLabel": "UI/Options/Label")"));
    ASSERT_TRUE(g.loaded) << (g.problems.empty() ? "" : g.problems[0].ToString());
    TaleonGUI& gui = *TaleonGUI::Instance;
    EXPECT_EQ(gui.mainVolumeSlider->gameObject().Path(), "UI/Options/Volume");
    EXPECT_EQ(gui.qualityLabel->text, "High");  // filled on the first frame
    EXPECT_EQ(gui.panels.Keys(), (std::vector<std::string>{"Menu", "Options"}));
    // Only the game's own GUI: no default one beside it.
    EXPECT_EQ(g.world->Find("GUI"), nullptr);
    auto* rt = g.world->Find("UI/Menu/Start")->GetComponent<RectTransform>();
    // Menu stretches over the whole root, and Start has its anchors and pivot at [0, 0], so the
    // authored position and size come back unchanged as the screen rectangle. A canvas scale other
    // than 1 would change these numbers.
    EXPECT_EQ(rt->ScreenRect(), (Rect{100, 100, 200, 50}));

    // A click on the button runs its call as the GUI's entry point.
    g.world->input().pointer = {150, 120};
    // Press and release are set together so that one frame sees a whole click. The pointer at
    // (150, 120) lies inside the button, which spans x 100 to 300 and y 100 to 150.
    g.world->input().primaryPressed = g.world->input().primaryReleased = true;
    g.Frame();
    EXPECT_EQ(gui.activePanel->name, "Options");
    EXPECT_EQ(gui.previousPanel->name, "Menu");
}

// Each case breaks one thing in the fixture, through the root's fields or the button's, and names
// the place the problem must be reported at. The argument 4294967297 is 2^32 + 1, which would turn
// into slot 1 if it were cut to 32 bits. The last case closes the TaleonGUI object early and opens
// a third component, hence the index [2].
TEST(GuiProject, BadReferencesAndCallsAreReportedWithTheirPlace) {
    struct Case {
        std::string root, button, message;
    } cases[] = {
        {R"(, "fullscreenToggle": "UI/Nowhere")", "",
         "game.json: components (UI)[1].fullscreenToggle: no scene object at the path \"UI/Nowhere\""},
        {R"(, "fullscreenToggle": "UI/Options/Volume")", "",
         "game.json: components (UI)[1].fullscreenToggle: the object \"UI/Options/Volume\" has no Toggle component"},
        {R"(, "responseButtons": ["UI/Menu/Start", "UI/Options"])", "",
         "game.json: components (UI)[1].responseButtons[1]: the object \"UI/Options\" has no Button component"},
        {"", R"(, "onClick": [ { "call": "Explode" } ])",
         "game.json: components (UI/Menu/Start)[2].onClick[0].call: no GUI operation is named \"Explode\""},
        {"", R"(, "onClick": [ { "call": "SaveGameToSlot", "arg": "two" } ])",
         "game.json: components (UI/Menu/Start)[2].onClick[0].arg: expected a whole number (a slot number) but "
         "found a string"},
        {"", R"(, "onClick": [ { "call": "LoadGameFromSlot", "arg": 4294967297 } ])",
         "game.json: components (UI/Menu/Start)[2].onClick[0].arg: the integer 4294967297 does not fit in 32 bits"},
        {"", R"(, "onClick": [ { "call": "LoadGameFromSlot" } ])",
         "game.json: components (UI/Menu/Start)[2].onClick[0]: LoadGameFromSlot needs an \"arg\": a slot number"},
        {"", R"(, "onClick": [ { "call": "QuitGame", "arg": 1 } ])",
         "game.json: components (UI/Menu/Start)[2].onClick[0].arg: QuitGame takes no argument"},
        {"", R"(, "onClick": [ { "call": "ShowPanel", "arg": "Extras" } ])",
         "game.json: components (UI/Menu/Start)[2].onClick[0].arg: the GUI UI has no panel named \"Extras\""},
        {R"(}, { "type": "Languages_UIText")", "",
         "game.json: components (UI)[2]: Languages_UIText has no \"target\" and its object has no Text component"},
    };
    // A new game is built for each case, so problems from one case cannot satisfy the next.
    for (const auto& c : cases) {
        // A case's onClick list is read after the button's own valid one.
        TestGame g(R"({ "scenes": [] })", GuiObjects(c.root, c.button));
        EXPECT_FALSE(g.loaded) << c.message;
        bool found = false;
        // rfind with position 0 matches only at the start, so the expected message is a prefix:
        // more text may follow it, and other problems may be reported before or after it.
        for (const auto& p : g.problems) found = found || p.ToString().rfind(c.message, 0) == 0;
        EXPECT_TRUE(found) << "expected: " << c.message << "\nfirst: " << (g.problems.empty() ? "" : g.problems[0].ToString());
    }
}

TEST(GuiProject, AStoryOnlyGameGetsTheDefaultGui) {
    // The store is declared before the game, so it is destroyed after it and outlives whatever the
    // game still does with its preferences.
    PreferenceStore memory;  // saves of this test stay in it
    ScopedPreferenceStore useMemory(memory);
    // No objects are passed, so the default GUI has to supply the panels. The second panel action
    // names a panel that does not exist, and the wait after it gives the story a place to stop
    // where the state can be checked.
    TestGame g(R"({ "scenes": [ { "name": "S", "actions": [
                   { "type": "TA_UIPanel", "panelName": "Save", "additive": false },
                   { "type": "TA_UIPanel", "panelName": "Nowhere", "additive": false },
                   { "type": "TA_Wait", "opt": "MouseClick" } ] } ] })");
    ASSERT_TRUE(g.loaded) << (g.problems.empty() ? "" : g.problems[0].ToString());
    EXPECT_TRUE(g.log->Lines().empty());  // the default GUI loads without a word
    TaleonGUI& gui = *TaleonGUI::Instance;
    // Loading alone leaves the main menu up; the story's first action, which shows Save, has not
    // run yet.
    EXPECT_EQ(gui.activePanel->name, "MainMenu");
    EXPECT_TRUE(gui.conversationText);
    EXPECT_EQ(gui.responseButtons.size(), 5u);
    for (const auto& b : gui.responseButtons) EXPECT_TRUE(b);

    // Loading a slot without data changes nothing.
    const bool musicPlaying = g.host().musicSources[1]->isPlaying();
    // An empty slot still counts as a valid call: the result is true although nothing is loaded.
    // The result is false only for the argument below, which is not a number, and that one also
    // logs an error.
    EXPECT_TRUE(gui.Call("LoadGameFromSlot", "7"));
    EXPECT_EQ(gui.activePanel->name, "MainMenu");
    EXPECT_EQ(g.host().musicSources[1]->isPlaying(), musicPlaying);
    EXPECT_FALSE(gui.Call("LoadGameFromSlot", "seven"));
    EXPECT_EQ(g.Lines().back(), "error: LoadGameFromSlot takes a slot number, but was given \"seven\".");

    // No frame is run between this call and the checks below, so the story must get through both
    // panel actions and reach the wait within the call itself.
    gui.Call("StartNewGame", std::nullopt);
    // The story shows the save screen; the unknown panel is reported and the
    // story goes on to the wait.
    EXPECT_EQ(gui.activePanel->name, "Save");
    // Find passes over inactive objects, so these two checks tell which menu is showing. The main
    // menu is hidden, not destroyed: the same path is found again at the end of the test.
    EXPECT_FALSE(g.world->Find("GUI/MainMenu"));
    EXPECT_TRUE(g.world->Find("GUI/InGameMenu"));
    EXPECT_EQ(g.Lines().back(), "error: ShowPanel failed. The panel [Nowhere] could not be found in the list of panels.");
    EXPECT_EQ(g.ActiveLabel(), "Wait for Mouse Click");

    // A click on the GUI does not end the wait; one beside it does.
    auto* slot = g.world->Find("GUI/Save/Slot1")->GetComponent<RectTransform>();
    // The click is aimed at the middle of the slot's rectangle, so the test does not depend on the
    // layout of the default GUI.
    const Rect r = slot->ScreenRect();
    g.world->input().pointer = {r.x + r.width / 2, r.y + r.height / 2};
    g.world->input().primaryPressed = g.world->input().primaryReleased = true;
    g.Frame();
    EXPECT_EQ(g.ActiveLabel(), "Wait for Mouse Click");
    // The click did reach the button: slot 1 now holds a save, written to the store in memory, and
    // its date caption has replaced the "-empty-" placeholder.
    EXPECT_TRUE(LoadSaveController::Instance()->SlotHasData(1));
    EXPECT_NE(g.world->Find("GUI/Save/Slot1/Date")->GetComponent<Text>()->text, "-empty-");

    // The pointer stays where it was. Hiding the panel is what takes the slot from under it, so
    // the same click now falls beside the GUI and ends the wait, which was the story's last
    // action.
    gui.HideActivePanel();
    g.world->input().primaryPressed = g.world->input().primaryReleased = true;
    g.Frame();
    EXPECT_EQ(g.Lines().back(), "log: Reached end of game.");
    // At the end of the game the main menu is visible again, yet activePanel is the empty handle.
    // Code that needs to know whether the menu shows cannot rely on activePanel alone.
    EXPECT_EQ(gui.activePanel, Handle<GameObject>());
    EXPECT_TRUE(g.world->Find("GUI/MainMenu"));
    EXPECT_FALSE(g.world->Find("GUI/InGameMenu"));
}

TEST(GuiProject, TheDefaultLanguageScreenListsTheGamesLanguages) {
    // The constructor already loads the game once and creates its directory. The language files
    // can only be written after that, so a second Load is needed for the GUI to see them.
    testing::TestGame g(R"({ "scenes": [] })");
    g.dir.Write("Resources/Languages/languages.json", R"({ "languages": ["fr", "de"], "nextStringId": 1 })");
    g.dir.Write("Resources/Languages/fr/strings.json", R"({ "strings": [] })");
    g.Load();  // again, with the language list
    ASSERT_TRUE(g.loaded);
    std::vector<std::string> captions;
    // The language screen is not open yet, so a plain Find would not reach its list.
    for (GameObject* b : g.world->FindIncludingInactive("GUI/Language/List")->children())
        captions.push_back(b->FindChild("Text")->GetComponent<Text>()->text);
    // The list has one button more than there are languages: "Default" comes first, then the
    // languages in the order of the file. That makes Language1 the button for "fr".
    EXPECT_EQ(captions, (std::vector<std::string>{"Default", "fr", "de"}));
    // Its buttons choose the language, as a call does.
    TaleonGUI::Instance->ShowPanel("Language");
    // Press runs the button's action directly, without pointer or layout, so it works while the
    // screen's position is of no interest.
    g.world->FindIncludingInactive("GUI/Language/List/Language1")->GetComponent<Button>()->Press();
    EXPECT_EQ(TaleonGUI::Instance->chosenLanguage, std::optional<std::string>("fr"));
    EXPECT_TRUE(g.log->Lines().empty()) << g.Lines().front();
}

// Ten translations: every button sits inside the screen's list box, clear
// of the others and of Back, captioned as Back is; a click on the last one
// chooses its language, and the button of the chosen language is marked.
TEST(GuiProject, TheDefaultLanguageScreenReachesEveryLanguageAndMarksTheChosenOne) {
    PreferenceStore store;  // no language chosen by a test before
    ScopedPreferenceStore use(store);
    testing::TestGame g(R"({ "scenes": [] })");
    const std::vector<std::string> offered{"fr", "de", "es", "it", "pt", "nl", "sv", "pl", "ja", "ko"};
    g.dir.Write("Resources/Languages/languages.json", nlohmann::json{{"languages", offered}, {"nextStringId", 1}}.dump());
    for (const auto& l : offered) g.dir.Write("Resources/Languages/" + l + "/strings.json", R"({ "strings": [] })");
    g.dir.Write("Resources/Languages/strings.json", R"({ "strings": [] })");  // the base texts, chosen last
    g.Load();
    ASSERT_TRUE(g.loaded);
    // The screen must be open before rectOf is used: it looks objects up with Find and uses the
    // result unchecked, so an inactive path would be a null dereference.
    TaleonGUI::Instance->ShowPanel("Language");
    g.Frame();
    const auto rectOf = [&](const std::string& path) {
        return g.world->Find(path)->GetComponent<RectTransform>()->ScreenRect();
    };
    // The comparisons are strict, so rectangles that only share an edge do not overlap: x from 0
    // to 10 and x from 10 to 20 are clear of each other.
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    const Rect box = rectOf("GUI/Language/List"), back = rectOf("GUI/Language/Back");
    const Text& backCaption = *g.world->Find("GUI/Language/Back/Text")->GetComponent<Text>();
    const std::vector<GameObject*> buttons = g.world->Find("GUI/Language/List")->children();
    // Ten languages and "Default" make eleven buttons. This is an ASSERT because the loop would
    // pass without checking anything on an empty list, and buttons.back() below needs at least
    // one.
    ASSERT_EQ(buttons.size(), offered.size() + 1);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(buttons[i]->name);
        const Rect r = buttons[i]->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_TRUE(r.x >= box.x && r.y >= box.y && r.xMax() <= box.xMax() && r.yMax() <= box.yMax());
        EXPECT_FALSE(overlap(r, back));
        // Comparing only with earlier buttons covers each pair once: 55 pairs for eleven buttons.
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, buttons[j]->GetComponent<RectTransform>()->ScreenRect()));
        const Text& caption = *buttons[i]->FindChild("Text")->GetComponent<Text>();
        EXPECT_EQ(caption.fontSize, backCaption.fontSize);
        EXPECT_EQ(caption.alignment, backCaption.alignment);
    }
    // A button counts as marked when its caption's colour differs from that of Back, so no
    // particular colour is fixed here. The captions are read anew on each call, which lets the
    // same lambda be used before and after a choice.
    const auto marked = [&] {
        std::vector<std::string> out;
        for (GameObject* b : buttons)
            if (b->FindChild("Text")->GetComponent<Text>()->color != backCaption.color)
                out.push_back(b->FindChild("Text")->GetComponent<Text>()->text);
        return out;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"Default"});
    const Rect last = buttons.back()->GetComponent<RectTransform>()->ScreenRect();
    g.Click({last.x + last.width / 2, last.y + last.height / 2});
    EXPECT_EQ(TaleonGUI::Instance->chosenLanguage, std::optional<std::string>("ko"));
    // The screen stays open after a choice, so the mark has to move on buttons that are already
    // showing.
    EXPECT_EQ(TaleonGUI::Instance->activePanel->name, "Language");
    EXPECT_EQ(marked(), std::vector<std::string>{"ko"});
    // The base language is accepted in capitals here and in lower case in the next test. No frame
    // is run before the check, so SetLanguage itself must move the mark.
    TaleonGUI::Instance->SetLanguage("DEFAULT");
    EXPECT_EQ(marked(), std::vector<std::string>{"Default"});
    EXPECT_TRUE(g.log->Lines().empty()) << g.Lines().front();
}

// A game's own GUI texts follow the language chosen in play, and come back
// to the base texts with "default".
TEST(GuiProject, UiTextsOfTheGamesGuiFollowTheLanguage) {
    // Languages_UIText has no "target" here, so it works on the Text of its own object. Its
    // langId_text of 1 is the key to the string in both files below: "Lighthouse" in the base
    // texts and "Phare" in French.
    testing::TestGame g(R"({ "scenes": [] })", R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
      { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "TaleonGUI" } ], "children": [
        { "name": "Menu", "children": [ { "name": "Title", "components": [
          { "type": "Text", "text": "Lighthouse" }, { "type": "Languages_UIText", "langId_text": 1 } ] } ] } ] } ])");
    g.dir.Write("Resources/Languages/languages.json", R"({ "languages": ["fr"], "nextStringId": 2 })");
    g.dir.Write("Resources/Languages/strings.json", R"({ "strings": [ { "id": 1, "str": "Lighthouse" } ] })");
    g.dir.Write("Resources/Languages/fr/strings.json", R"({ "strings": [ { "id": 1, "str": "Phare" } ] })");
    g.Load();
    ASSERT_TRUE(g.loaded);
    // The reference is taken once, after the second Load, and read after each change of language:
    // the component's text is replaced in place, with no reload.
    const Text& title = *g.world->Find("UI/Menu/Title")->GetComponent<Text>();
    TaleonGUI::Instance->SetLanguage("fr");
    EXPECT_EQ(title.text, "Phare");
    TaleonGUI::Instance->SetLanguage("default");
    EXPECT_EQ(title.text, "Lighthouse");
    EXPECT_TRUE(g.log->Lines().empty()) << g.Lines().front();
}

TEST(GuiProject, StringsExportCollectsTheUiTextsAndStoresTheirIds) {
    testing::TempDir dir;
    // Title has a Languages_UIText without an id and must be given one; Quit already has id 9 and
    // must keep it. The story has no texts, so these two are the whole export.
    dir.Write("game/game.json", R"({ "story": { "scenes": [] },
      "templates": [ { "name": "Ghost" } ],
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
        { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "TaleonGUI" } ], "children": [
          { "name": "Menu", "children": [
            { "name": "Title", "components": [ { "type": "Text", "text": "Lighthouse" },
                                               { "type": "Languages_UIText" } ] },
            { "name": "Quit", "components": [ { "type": "Text", "text": "Quit" },
                                              { "type": "Languages_UIText", "langId_text": 9 } ] } ] } ] } ] })");
    StringsExportResult result;
    std::string error;
    ASSERT_TRUE(ExportStrings(dir.path() / "game", dir.path() / "ui.pot", result, error)) << error;
    ASSERT_EQ(result.strings.size(), 2u);
    EXPECT_EQ(result.strings[0], (LanguageString{1, "Lighthouse", "UI Text"}));
    EXPECT_EQ(result.strings[1], (LanguageString{9, "Quit", "UI Text"}));
    // Only Title counts as assigned. It gets 1, the first id, although 9 is already in use.
    EXPECT_EQ(result.idsAssigned, 1);
    std::ifstream in(dir.path() / "game/game.json");
    const auto project = nlohmann::json::parse(in);
    // The new id must also be written back to game.json, or the exported strings would not match
    // the game. The path leads through UI, Menu and Title to its second component, the
    // Languages_UIText.
    EXPECT_EQ(project["objects"][2]["children"][0]["children"][0]["components"][1]["langId_text"], 1);
}

TEST(GuiProject, TheDefaultGuiExportsIntoTheGameOnce) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "story": { "scenes": [] }, "objects": [ { "name": "_CustomScripts_" } ] })");
    std::string error;
    ASSERT_TRUE(ExportDefaultGui(dir.path() / "game", error)) << error;
    // The first export added the object "GUI" to game.json, and finding it there is what makes the
    // second one refuse.
    EXPECT_FALSE(ExportDefaultGui(dir.path() / "game", error));
    EXPECT_NE(error.find("the game has a GUI of its own (the object \"GUI\")"), std::string::npos) << error;

    // The exported GUI is the game's own now, and loads as the default did.
    World world;
    std::vector<LoadProblem> problems;
    LogCapture log;
    ASSERT_TRUE(GameProject::Load(dir.path() / "game", world, problems)) << problems[0].ToString();
    size_t guis = 0;
    // The comparison adds 1 for each root object that carries a TaleonGUI. A total of one shows
    // that the default GUI is not added beside the exported one.
    for (GameObject* root : world.Roots()) guis += root->GetComponent<TaleonGUI>() != nullptr;
    EXPECT_EQ(guis, 1u);
    EXPECT_EQ(TaleonGUI::Instance->panels.size(), 11u);  // the NVL panel too
}

}  // namespace
}  // namespace taleon
