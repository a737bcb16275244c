// The GUI root's panels: which are visible, which is active and which is
// the previous one after each sequence of panel operations.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/gui/TaleonGUI.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

// A GUI of panels Menu (the start panel), Save, Hud (shown during play),
// Title (shown on the menu), Keep (left alone by resets).
struct Gui {
    World world;
    LogCapture log;
    GameObject* root = nullptr;
    TaleonGUI* gui = nullptr;
    explicit Gui(bool withPanels = true) {
        root = &world.CreateObject("GUI");
        root->SetActive(false);
        if (withPanels) {
            world.CreateObject("Menu", root);
            world.CreateObject("Save", root);
            world.CreateObject("Hud", root).AddComponent<AutoPanelVisibility>().option =
                AutoPanelVisibility::Option::VisibleDuringGameScenes;
            world.CreateObject("Title", root).AddComponent<AutoPanelVisibility>().option =
                AutoPanelVisibility::Option::VisibleDuringNotGameScenes;
            world.CreateObject("Keep", root).AddComponent<AutoPanelVisibility>().option =
                AutoPanelVisibility::Option::RememberState;
            world.CreateObject("Always", root).AddComponent<AutoPanelVisibility>().option =
                AutoPanelVisibility::Option::AlwaysVisible;
        }
        gui = &root->AddComponent<TaleonGUI>();
        root->SetActive(true);
    }
    // "visible panels | active | previous"
    std::string State() const {
        std::ostringstream out;
        gui->panels.ForEach([&](const std::string& name, const Handle<GameObject>& p) {
            if (p->activeSelf()) out << name << " ";
        });
        auto name = [](const Handle<GameObject>& h) { return h ? h->name : std::string("-"); };
        out << "| " << name(gui->activePanel) << " | " << name(gui->previousPanel);
        return out.str();
    }
    void Run(const std::string& ops) {
        std::istringstream in(ops);
        for (std::string op; in >> op;) {
            const auto colon = op.find(':');
            const std::string verb = op.substr(0, colon);
            const std::string arg = colon == std::string::npos ? "" : op.substr(colon + 1);
            if (verb == "show") gui->ShowPanel(arg);
            else if (verb == "add") gui->ShowPanelAdditive(arg);
            else if (verb == "hide") gui->HidePanel(arg);
            else if (verb == "hideActive") gui->HideActivePanel();
            else if (verb == "back") gui->HideActiveAndShowPreviousPanel();
            else if (verb == "hideAll") gui->HideAllPanels();
            else if (verb == "play") gui->ResetPanels(true);
            else if (verb == "menu") gui->ResetPanels(false);
            else if (verb == "on") gui->panels.Find(arg)->Get()->SetActive(true);
            else FAIL() << "unknown op " << op;
        }
    }
};

TEST(Panels, SequencesOfOperationsGiveTheVisibleActiveAndPreviousPanels) {
    struct Case {
        const char* ops;
        const char* state;
    } cases[] = {
        {"", "Menu | Menu | -"},  // creation: every panel hidden, then the start panel shown
        {"show:Save", "Save | Save | Menu"},
        {"show:Save back", "Menu | Menu | -"},
        {"show:Save back back", "| - | -"},
        {"show:Menu", "Menu | Menu | Menu"},       // re-showing the active panel makes it its own previous
        {"show:Menu back", "Menu | Menu | -"},
        {"add:Save", "Menu Save | Menu | -"},
        {"add:Save hide:Save", "Menu | Menu | -"},  // an additive panel hides without touching the pair
        {"hide:Menu", "| - | Menu"},
        {"hide:Menu back", "Menu | Menu | -"},
        {"show:Save hideActive", "| - | -"},
        {"add:Save hideAll", "| - | -"},
        {"show:", "Menu | Menu | -"},  // an empty name does nothing
        {"hide:", "Menu | Menu | -"},
        {"show:Nope hide:Nope add:Nope", "Menu | Menu | -"},
        // Resets: Hud for play, Title for the menu, Keep and panels without
        // the component left as they are, Always shown.
        {"play", "Menu Hud Always | - | -"},
        {"play menu", "Menu Title Always | - | -"},
        {"on:Keep play menu", "Menu Title Keep Always | - | -"},
        {"show:Save play", "Save Hud Always | - | -"},
    };
    for (const auto& c : cases) {
        Gui g;
        g.Run(c.ops);
        EXPECT_EQ(g.State(), c.state) << "after: " << c.ops;
    }
}

TEST(Panels, UnknownNamesAreReportedAndAnEmptyNameOnlyByTheAdditiveShow) {
    Gui g;
    g.Run("show:Nope hide:Nope add:Nope show: hide: add:");
    std::vector<std::string> lines;
    for (const auto& l : g.log.Lines()) lines.push_back(l.message);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ShowPanel failed. The panel [Nope] could not be found in the list of panels.",
                         "HidePanel failed. The panel [Nope] could not be found in the list of panels.",
                         "ShowPanelAdditive failed. The panel [Nope] could not be found in the list of panels.",
                         "ShowPanelAdditive failed. The panel [] could not be found in the list of panels.",
                     }));
}

TEST(Panels, ADuplicateNameIsReportedAndTheFirstPanelWins) {
    World world;
    LogCapture log;
    GameObject& root = world.CreateObject("GUI");
    root.SetActive(false);
    GameObject& first = world.CreateObject("Menu", &root);
    GameObject& second = world.CreateObject("Menu", &root);
    auto& gui = root.AddComponent<TaleonGUI>();
    root.SetActive(true);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].message,
              "The panel named [Menu] was already added. You should not use duplicate names for the UI panels.");
    EXPECT_EQ(gui.panels.size(), 1u);
    EXPECT_TRUE(first.activeSelf());
    // The duplicate is never hidden or shown by the GUI.
    EXPECT_TRUE(second.activeSelf());
    gui.HideAllPanels();
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(second.activeSelf());
}

TEST(Panels, AGuiWithoutChildrenHasNoPanels) {
    Gui g(false);
    g.Run("show:Menu back play menu hideAll");
    EXPECT_EQ(g.State(), "| - | -");
    EXPECT_TRUE(g.gui->panels.empty());
}

}  // namespace
}  // namespace taleon
