// Widgets bound to variables and switches, read from a game project: one
// way and two way, the locks that stop feedback, conversion failures.
#include <gtest/gtest.h>

#include "engine/gui/UIBindings.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

// A canvas with one widget of each bound kind, and a lamp shown by a switch.
const char* kObjects = R"([
  { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
  { "name": "Hud", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Score", "components": [ { "type": "RectTransform" }, { "type": "Text" },
        { "type": "UITextUpdater", "variableName": "score" } ] },
    { "name": "Volume", "components": [ { "type": "RectTransform" },
        { "type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 1 },
        { "type": "UISliderUpdater", "variableName": "level", "twoWayLink": true } ] },
    { "name": "Fine", "components": [ { "type": "RectTransform" }, { "type": "Slider" },
        { "type": "UISliderUpdater", "variableName": "fine", "twoWayLink": true } ] },
    { "name": "Name", "components": [ { "type": "RectTransform" }, { "type": "InputField" },
        { "type": "UIInputUpdater", "variableName": "name", "twoWayLink": true } ] },
    { "name": "Door", "components": [ { "type": "RectTransform" }, { "type": "Toggle", "isOn": true },
        { "type": "UIToggleUpdater", "switchName": "door", "twoWayLink": true } ] },
    { "name": "Watcher", "components": [ { "type": "UIActiveStateUpdater", "switchName": "lamp",
        "target": "Hud/Lamp" } ] },
    { "name": "Lamp" }
  ] }
])";

struct BindingGame : TestGame {
    BindingGame() : TestGame(Story({{"Hall", ""}}), kObjects) { EXPECT_TRUE(loaded) << (problems.empty() ? "" : problems[0].message); }
    template <class T>
    T& W(const std::string& path) { return *world->FindIncludingInactive(path)->GetComponent<T>(); }
    void Set(const std::string& var, const std::string& value) {
        ctrl().PerformOperationOnVariable(var, value, "", TaleonVarOperation::Set);
    }
    std::string Var(const std::string& name) {
        std::string v = "-";
        ctrl().TryGetVariableValue(name, v);
        return v;
    }
};

TEST(UIBindings, OneWayWidgetsFollowTheirVariableAndSwitch) {
    BindingGame g;
    g.Set("score", "_x_ 12");  // shown as it stands, not substituted
    EXPECT_EQ(g.W<Text>("Hud/Score").text, "_x_ 12");
    g.ctrl().PerformOperationOnSwitch("lamp", TaleonSwitchOperation::Off);
    EXPECT_FALSE(g.world->FindIncludingInactive("Hud/Lamp")->activeSelf());
    g.ctrl().PerformOperationOnSwitch("lamp", TaleonSwitchOperation::On);
    EXPECT_TRUE(g.world->FindIncludingInactive("Hud/Lamp")->activeSelf());
}

TEST(UIBindings, TwoWayWidgetsWriteOnceAndAreNotMovedBack) {
    BindingGame g;
    // Slider to variable: the general form, one operation.
    int notified = 0;
    g.ctrl().LinkToVariable("fine", Delegate<const std::string&>::FromClosure([&](const std::string&) { ++notified; }));
    g.W<Slider>("Hud/Fine").SetValue(0.25f);
    EXPECT_EQ(g.Var("fine"), "0.25");
    EXPECT_EQ(notified, 1);
    // Variable to slider.
    g.Set("level", "7");
    EXPECT_EQ(g.W<Slider>("Hud/Volume").value(), 7.0f);
    // Input field to variable and back.
    g.W<InputField>("Hud/Name").SetText("Mia");
    EXPECT_EQ(g.Var("name"), "Mia");
    g.Set("name", "Ann");
    EXPECT_EQ(g.W<InputField>("Hud/Name").text(), "Ann");
    // Toggle switched off by the player: the switch goes off and the toggle stays off.
    g.W<Toggle>("Hud/Door").SetIsOn(false);
    bool door = true;
    ASSERT_TRUE(g.ctrl().TryGetSwitchState("door", door));
    EXPECT_FALSE(door);
    EXPECT_FALSE(g.W<Toggle>("Hud/Door").isOn());
}

TEST(UIBindings, AWholeNumberSliderRefusesAFractionAndSaysSo) {
    BindingGame g;
    g.Set("level", "4");
    g.Set("level", "3.5");
    EXPECT_EQ(g.W<Slider>("Hud/Volume").value(), 4.0f);
    EXPECT_EQ(g.Lines().back(), "log: Could not convert the variable [level] value [3.5] to a number.");
}

TEST(UIBindings, ABindingDestroyedIsUnlinked) {
    BindingGame g;
    g.world->Destroy(*g.world->FindIncludingInactive("Hud/Score"));
    g.Frame();
    g.Set("score", "1");  // no listener left to call into the destroyed widget
    const auto* links = g.ctrl().variableLinks.Find("score");
    EXPECT_TRUE(links == nullptr || links->empty());
}

}  // namespace
}  // namespace taleon
