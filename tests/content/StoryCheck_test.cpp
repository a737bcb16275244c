// Static checks of the scene-object and hotspot actions.
#include "content/StoryCheck.h"
#include "content/StoryPlaces.h"

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Text.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

// Broken actions are mixed with sound ones of the same type, so the test covers false alarms as
// well as missed faults. Actions 0, 3, 5, 7, 10, 12 and 13 must give no report, which holds just
// because the expected list is compared as a whole. Action 10 animates a character rather than an
// object, and its "Wave" is left unreported.
TEST(StoryCheck, FindsWhatTheRuntimeWouldOnlyReportWhenTheStoryGetsThere) {
    TestGame g(Story({{"One", R"(
        { "type": "TA_Hotspots", "overlayIdent": 1 },
        { "type": "TA_Hotspots", "opt": "Disable", "overlayIdent": 4 },
        { "type": "TA_SetImage", "target": "_GameObjects_/Door" },
        { "type": "TA_SetImage", "target": "_GameObjects_/Lamp" },
        { "type": "TA_SetImage" },
        { "type": "TA_UIText", "target": "_GameObjects_/Lamp" },
        { "type": "TA_UIText", "target": "_GameObjects_/Door" },
        { "type": "TA_Animation", "targetObj": "_GameObjects_/Lamp", "aniName": "Glow" },
        { "type": "TA_Animation", "targetObj": "_GameObjects_/Lamp", "aniName": "Fly" },
        { "type": "TA_Animation", "targetObj": "_GameObjects_/Door", "aniName": "Glow" },
        { "type": "TA_Animation", "opt": "Character", "targetChara": "Ann", "aniName": "Wave" },
        { "type": "TA_MoveObj", "targetObj": "_GameObjects_/Door" },
        { "type": "TA_MoveObj", "targetObj": "_GameObjects_/Door", "targetTr": "_GameObjects_/Lamp" },
        { "type": "TA_Transform", "targetChara": "Ann", "steps": "to left 0.5 then shake" },
        { "type": "TA_Transform", "opt": "Object", "steps": "flip" },
        { "type": "TA_Transform", "targetChara": "Ann", "steps": "rotate 5 0.5 then rotaet 0" },
        { "type": "TA_Transform", "targetChara": "Ann", "steps": "float", "repeat": 0, "waitComplete": true })"}},
                     R"("hotspotOverlays": [ { "name": "A", "ident": 1 }, { "name": "B", "ident": 1 } ])"));
    // Missing targets, unknown idents and unreadable steps do not stop a story from loading. They
    // come out of the separate check below, so the load has to succeed first.
    ASSERT_TRUE(g.loaded);
    // The lamp is fitted out after loading and before the check, while the door is left as it is.
    // The same action aimed at both then gives one silent result and one report, as with actions 2
    // and 3 or 5 and 6.
    GameObject& lamp = *g.world->FindIncludingInactive("_GameObjects_/Lamp");
    lamp.AddComponent<Image>();
    lamp.AddComponent<Text>();
    // One state is enough for three outcomes: "Glow" on the lamp is found, "Fly" on the lamp is a
    // missing state, and "Glow" on the door fails earlier because there is no Animator to ask. The
    // null beside the name does not matter here, since action 7 must pass with it.
    lamp.AddComponent<Animator>().states = {{"Glow", nullptr}};

    std::vector<LoadProblem> problems;
    // The check is handed the asset and not the world, yet the components just added to the lamp
    // count. Findings go into the vector passed in; nothing is returned or thrown for a faulty
    // story.
    CheckStory(*g.ctrl().asset(), StoryPlaces{}, problems);
    std::vector<std::string> lines;
    // Severity is put in front of the text so that a finding which turns from error to warning
    // fails the comparison, even if its wording stays the same.
    for (const auto& p : problems) lines.push_back((p.warning ? "warning: " : "error: ") + p.ToString());
    // The prefix ends inside the open bracket. Each use adds the action's index counted from 0 and
    // the closing bracket, so at + "4]" is the fifth action of the first scene.
    const std::string at = "game.json: story.scenes[0].actions[";
    // The overlay finding comes first, then the actions in story order. Two overlays share the
    // ident 1, so the second is warned about, while action 0 still finds an overlay to show. In
    // action 15 the character is counted from 1: "rotate 5 0.5 then " takes 18 characters, so
    // "rotaet" starts at 19. Action 16 is a warning because the wait simply ends at once.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "warning: game.json: story.hotspotOverlays[1]: the ident 1 is taken by an earlier overlay, "
                         "which is the one shown",
                         "error: " + at + "1]: TA_Hotspots: there is no hotspot overlay with the ident 4 in "
                                          "story.hotspotOverlays",
                         "error: " + at + "2]: TA_SetImage: the target \"_GameObjects_/Door\" has neither an Image "
                                          "nor a SpriteRenderer",
                         "error: " + at + "4]: TA_SetImage: no target object",
                         "error: " + at + "6]: TA_UIText: the target \"_GameObjects_/Door\" has no Text",
                         "error: " + at + "8]: TA_Animation: the Animator of \"_GameObjects_/Lamp\" has no state "
                                          "\"Fly\"",
                         "error: " + at + "9]: TA_Animation: the target \"_GameObjects_/Door\" has no Animator",
                         "error: " + at + "11]: TA_MoveObj: no object to move onto (targetTr)",
                         "error: " + at + "14]: TA_Transform: no object to transform (targetObj)",
                         "error: " + at + "15]: TA_Transform: the steps do not read, at character 19: an unknown "
                                          "word \"rotaet\" in the steps (to, by, scale, rotate, alpha, flip, ease, "
                                          "seconds, then, or a preset: bounce, shake, zoom, float); did you mean "
                                          "\"rotate\"?",
                         "warning: " + at + "16]: TA_Transform: it waits for steps that repeat without end: it "
                                            "finishes at once",
                     }));
}

// A badly described transition still shows something, so the reports also say what the player will
// see in its place. Adding an action before the end of the fixture shifts the indices in the
// expected list.
TEST(StoryCheck, ATransitionThatCannotShowAsNamedIsReported) {
    // GIVEN stage changes with transitions, the first two sound.
    TestGame g(Story({{"One", R"(
        { "type": "TA_ChangeBackground", "transition": "Wipe", "transitionDirection": "Up" },
        { "type": "TA_CharaExit", "characterName": "A", "transition": "Fade", "transitionColor": "#102030" },
        { "type": "TA_ChangeBackground", "transition": "Iris", "fadeEasing": { "time": 0 } },
        { "type": "TA_CharaEnter", "transition": "Slide", "transitionDirection": "Out" },
        { "type": "TA_CharaPose", "transition": "Fade", "transitionColor": "blak" },
        { "type": "TA_ChangeBackground", "transition": "Dissolve", "transitionSoftness": 2 },
        { "type": "TA_ChangeBackground", "transitionColor": "blak" })"}}));
    // A direction that does not suit the transition, or a colour that cannot be read, must not
    // make loading fail. Both are left to the check.
    ASSERT_TRUE(g.loaded);
    // WHEN the story is checked
    std::vector<LoadProblem> problems;
    // One action may give several findings: actions 2 and 5 give two each, so the check cannot
    // stop at an action's first problem.
    CheckStory(*g.ctrl().asset(), StoryPlaces{}, problems);
    // THEN each one that would show otherwise is named at its place; a
    // cross-fade reads none of the transition's fields.
    std::vector<std::string> lines;
    for (const auto& p : problems) lines.push_back((p.warning ? "warning: " : "error: ") + p.ToString());
    const std::string at = "game.json: story.scenes[0].actions[";
    // Action 2 names no direction, yet the report says "not Left", since Left is what an omitted
    // direction becomes; an Iris then goes Out. Action 3 falls back the other way, from Out to
    // Left. Action 5 has both no mask and a softness of 2, outside 0 to 1. Action 6 has the same
    // unreadable colour as action 4 but names no transition, so it stays silent. The unreadable
    // colour is the one error among warnings.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "warning: " + at + "2]: TA_ChangeBackground: the transition Iris has no time to show: the "
                                            "fade's time is 0 (fadeEasing)",
                         "warning: " + at + "2]: TA_ChangeBackground: an Iris goes In or Out, not Left "
                                            "(transitionDirection); it goes Out",
                         "warning: " + at + "3]: TA_CharaEnter: a Slide moves Left, Right, Up or Down, not Out "
                                            "(transitionDirection); it moves Left",
                         "error: " + at + "4]: TA_CharaPose: the colour \"blak\" does not read (a name such as black "
                                          "or white, or #rrggbb); the fade goes through black (transitionColor)",
                         "warning: " + at + "5]: TA_ChangeBackground: a Dissolve without a mask image "
                                            "(transitionMask) is a cross-fade",
                         "warning: " + at + "5]: TA_ChangeBackground: the softness of a Dissolve is from 0 to 1 "
                                            "(transitionSoftness)",
                     }));
}

// This goes through the command line instead of calling the check directly, so it covers what the
// direct tests cannot: the exit status and the printed form of a report.
TEST(StoryCheck, TheCheckCommandListsTheProblemsAndFails) {
    testing::TempDir dir;
    // The story has a single fault, an overlay ident with no overlay defined, and is otherwise
    // complete enough to load. A failure to load could not produce the line expected below, so the
    // two kinds of failure stay apart.
    dir.Write("game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [
        { "type": "TA_Hotspots", "overlayIdent": 2 } ] } ] },
        "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    // The command is given the directory and not the file, so game.json must be written under that
    // name before this runs.
    const auto r = testing::RunTaleon("check " + dir.path().string());
    // An error in the story has to reach the caller as a status other than 0, so that a script
    // running the command can stop on it.
    EXPECT_EQ(r.status, 1);
    // A search is used in place of equality because the command may print other text around the
    // report. The line break at the end of the searched text makes sure nothing follows the
    // message on its line.
    EXPECT_NE(r.output.find("error: game.json: story.scenes[0].actions[0]: TA_Hotspots: there is no hotspot overlay "
                            "with the ident 2 in story.hotspotOverlays\n"),
              std::string::npos)
        << r.output;
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// The names a story uses, each fixture with the reports it must give, in
// the order the check gives them.
struct NamesCase {
    // Printed when a case fails. All cases run inside one test, so this text is what tells them
    // apart.
    const char* what;
    std::string story;
    // The complete list in order: an empty list means the story must give no report at all, as for
    // NVL mode on the built-in GUI.
    std::vector<std::string> reports;
    // Kept last with a default, so a case that lists three values gets the standard objects and
    // their built-in GUI. A case about a game's own GUI or objects gives a fourth.
    std::string objects = testing::kStandardObjects;
};

// Runs the name check on a loaded game and turns its findings into lines that can be compared. The
// game must have loaded, since both its asset and its world are read.
std::vector<std::string> NameReports(const TestGame& g) {
    std::vector<LoadProblem> problems;
    // This check takes the world as well as the asset, because names are also used outside the
    // scenes: by the GUI's panels and buttons, by clickable objects and by texts bound to a
    // variable.
    CheckStoryNames(*g.ctrl().asset(), *g.world, StoryPlaces{}, problems);
    std::vector<std::string> lines;
    // Info is asked first, so a finding marked as info prints that way whatever its warning flag
    // says. With neither flag set it is an error.
    for (const auto& p : problems)
        lines.push_back(std::string(p.info ? "info: " : p.warning ? "warning: " : "error: ") + p.ToString());
    return lines;
}

// Starts with a comma and a space so it can be added straight after other actions. A scene that
// has nothing else uses kEnd.substr(2), which drops those two characters to keep the JSON valid.
const std::string kEnd = R"(, { "type": "TA_Dialogue", "text": "The end." })";
// The defaults are counted from 0. In the first choice 5 means the sixth button, "Six": defined,
// but hidden on a GUI with five. In the second, 2 is past buttons 0 and 1 on any GUI. In the
// third, 1 is the last valid index and must stay silent. The built-in GUI therefore gives one
// report for these three choices, and the five-button GUI gives three.
const std::string kChoices = R"({ "type": "TA_Buttons", "timeoutOpt": 5, "buttons": [ { "text": "1" }, { "text": "2" },
                   { "text": "3" }, { "text": "4" }, { "text": "5" }, { "text": "Six" }, { "text": "Seven" } ] },
                 { "type": "TA_Buttons", "timeoutOpt": 2, "buttons": [ { "text": "1" }, { "text": "2" } ] },
                 { "type": "TA_Buttons", "timeoutOpt": 1, "buttons": [ { "text": "1" }, { "text": "2" } ] })";
// A game's own GUI with five response buttons, which makes no more.
const std::string kFiveButtonGui = [] {
    // The button objects and the paths that refer to them are built in the same loop, so their
    // names cannot drift apart.
    std::string buttons, paths;
    for (int i = 1; i <= 5; ++i) {
        // The number goes into both the object's name and its path: for 3 the object is "B3" and
        // the path is "UI/Choices/B3". The comma is put before every entry but the first, as JSON
        // allows none after the last.
        const std::string n = std::to_string(i);
        buttons += std::string(i > 1 ? "," : "") + R"({ "name": "B)" + n +
                   R"(", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] })";
        paths += std::string(i > 1 ? "," : "") + "\"UI/Choices/B" + n + "\"";
    }
    // The nesting has to match the paths: UI holds Choices, and Choices holds the buttons. The GUI
    // component names no nvlPanel or nvlText, which lets the NVL case use this same GUI.
    return R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" }, { "name": "UI", "components": [
               { "type": "Canvas" }, { "type": "TaleonGUI", "responseButtonsPanel": "UI/Choices", "responseButtons": [)" +
           paths + R"(] } ], "children": [ { "name": "Choices", "components": [ { "type": "RectTransform" } ],
               "children": [ )" + buttons + "] } ] } ]";
}();

// Reports are not sorted by place alone. In the case with calls and expressions, broken jumps and
// expressions come first in story order (actions 0 to 5), then the unset variable of action 4,
// then the unused labels. A misspelt jump does not count as a use: "Shpo" is reported, and "Shop"
// is still listed as a label no jump names.
TEST(StoryCheck, EveryNameTheStoryUsesIsResolvedWithItsPlace) {
    // This covers the first scene only. Reports in later scenes, in overlays and in objects write
    // out their whole place.
    const std::string at = "game.json: story.scenes[0].actions[";
    // Some silences matter as much as the reports. A jump to scene "B" with the label "Ignored"
    // passes because gotoSceneLabel is not set. The label "Nowhere" passes because its overlay is
    // shown in no scene, while the scene "Rom" beside it is still wrong. "coins" is never set, but
    // its expression does not compile, so just the syntax is reported. The variable "gold" is read
    // in a dialogue, a button text and a condition: one warning at the first place, counting 2
    // more.
    const std::vector<NamesCase> cases = {
        {"the three broken jumps an author makes first, with close names",
         Story({{"Intro", R"({ "type": "TA_Label", "labelName": "Paused" },
                 { "type": "TA_Goto", "labelName": "Pased" },
                 { "type": "TA_Buttons", "buttons": [ { "text": "Go", "actions": [
                   { "act": "Goto", "goOpt": "Scene", "s_opt1": "Hal" } ] } ] },
                 { "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "Cellar" },
                 { "type": "TA_Goto", "labelName": "Paused" })"},
                {"Hall", R"({ "type": "TA_Dialogue", "text": "Hall" })"}}),
         {"error: " + at + "1]: scene 'Intro', label 'Paused', action 1 (TA_Goto): jumps to the label \"Pased\", which "
                           "scene 'Intro' does not have; did you mean \"Paused\"?",
          "error: " + at + "2].buttons[0].actions[0]: scene 'Intro', label 'Paused', action 2 (TA_Buttons), button 1, "
                           "entry 1: jumps to the scene \"Hal\", which the story does not have; did you mean \"Hall\"?",
          "error: " + at + "3]: scene 'Intro', label 'Paused', action 3 (TA_Goto): jumps to the scene \"Cellar\", which "
                           "the story does not have"}},
        {"a label in another scene, a branch's jump, the next scene from the last one, a jump through a variable",
         Story({{"A", R"({ "type": "TA_Variable", "varName": "to", "value": "Top" },
                 { "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "B", "gotoSceneLabel": true, "labelName": "Top" },
                 { "type": "TA_Goto", "gotoOpt": "Scene", "sceneName": "B", "labelName": "Ignored" },
                 { "type": "TA_Branch", "branches": [ { "goOpt": "Scene", "sceneName": "B", "labelName": "Tip",
                   "conditions": [ { "opt1": "to", "opt2": "x" } ] } ] },
                 { "type": "TA_Goto", "labelName": "@to" }, { "type": "TA_Goto", "labelName": "Top" })"},
                {"B", R"({ "type": "TA_Label", "labelName": "Top" }, { "type": "TA_Goto", "gotoOpt": "SceneEnd" })"}}),
         {"error: " + at + "3].branches[0]: scene 'A', action 3 (TA_Branch), branch 1: jumps to the label \"Tip\", "
                           "which scene 'B' does not have; did you mean \"Top\"?",
          "info: " + at + "4]: scene 'A', action 4 (TA_Goto): jumps to the label the variable \"to\" holds, which is "
                          "not checked",
          "error: " + at + "5]: scene 'A', action 5 (TA_Goto): jumps to the label \"Top\", which scene 'A' does not "
                           "have (scene 'B' has it: a jump there names the scene too)",
          "error: game.json: story.scenes[1].actions[1]: scene 'B', label 'Top', action 1 (TA_Goto): jumps to the next "
          "scene, but scene 'B' is the last one"}},
        {"a hotspot's label jump is taken in the scenes that show its overlay (in none for one never shown)",
         Story({{"Room", R"({ "type": "TA_Hotspots", "overlayIdent": 1 }, { "type": "TA_Label", "labelName": "Look" })"},
                {"Yard", R"({ "type": "TA_Hotspots", "overlayIdent": 1 })" + kEnd}},
               R"("hotspotOverlays": [ { "name": "Desk", "ident": 1, "hotspots": [ { "actions": [
                  { "act": "Goto", "s_opt2": "Look" } ] } ] },
                  { "name": "Unseen", "ident": 2, "hotspots": [ { "actions": [
                  { "act": "Goto", "s_opt2": "Nowhere" }, { "act": "Goto", "goOpt": "Scene", "s_opt1": "Rom" } ] } ] } ])"),
         {"error: game.json: story.hotspotOverlays[0].hotspots[0].actions[0]: overlay \"Desk\" (ident 1), hotspot 1, "
          "entry 1: jumps to the label \"Look\", which scene 'Yard' does not have, where it is shown (scene 'Room' has "
          "it: a jump there names the scene too)",
          "error: game.json: story.hotspotOverlays[1].hotspots[0].actions[1]: overlay \"Unseen\" (ident 2), hotspot 1, "
          "entry 2: jumps to the scene \"Rom\", which the story does not have; did you mean \"Room\"?"}},
        {"variables and switches read that nothing sets, and those that are set",
         Story({{"S", R"({ "type": "TA_Dialogue", "text": "You have _gold_ coins and _score_ points" },
                 { "type": "TA_Buttons", "buttons": [ { "text": "Take _gold_", "actions": [
                   { "act": "Variable", "s_opt1": "score", "s_opt2": "1" } ] } ] },
                 { "type": "TA_Variable", "varName": "golds", "value": "1" },
                 { "type": "TA_Switch", "varName": "lamp" },
                 { "type": "TA_Branch", "branches": [ { "goOpt": "SceneTop", "conditions": [
                   { "opt1": "gold", "varOpt": "BiggerThan", "opt2": "2" },
                   { "chectType": "Switch", "opt1": "lamp" }, { "chectType": "Switch", "opt1": "door" } ] } ] })" +
                       kEnd}}),
         {"warning: " + at + "0]: scene 'S', action 0 (TA_Dialogue): the variable \"gold\" is read here (and at 2 more "
                             "places) but no action sets it; did you mean \"golds\"?",
          "warning: " + at + "4].branches[0]: scene 'S', action 4 (TA_Branch), branch 1: the switch \"door\" is read "
                             "here but no action sets it"}},
        {"a choice with more buttons than the game's own GUI shows, default buttons past the definitions or hidden",
         Story({{"S", kChoices + kEnd}}),
         {"warning: " + at + "0]: scene 'S', action 0 (TA_Buttons): the choice has 7 buttons but the GUI shows 5: "
                             "\"Six\" and the ones after it are never shown",
          "warning: " + at + "0]: scene 'S', action 0 (TA_Buttons): the default button (timeoutOpt 5, counted from 0) "
                             "is one the GUI does not show: the timeout chooses a hidden button",
          "warning: " + at + "1]: scene 'S', action 1 (TA_Buttons): the default button (timeoutOpt 2, counted from 0) "
                             "is past the 2 buttons defined, so the timeout chooses none"},
         kFiveButtonGui},
        {"NVL mode on a game's own GUI without an NVL panel, said at the first that turns it on",
         Story({{"S", R"({ "type": "TA_Nvl", "opt": "Off" }, { "type": "TA_Nvl" }, { "type": "TA_Nvl" })" + kEnd}}),
         {"warning: " + at + "1]: scene 'S', action 1 (TA_Nvl): NVL mode is turned on but the GUI \"UI\" has no NVL "
                             "panel (nvlPanel and nvlText): its lines show in the dialogue panel one at a time"},
         kFiveButtonGui},
        {"NVL mode on the built-in GUI, which has its panel",
         Story({{"S", R"({ "type": "TA_Nvl" })" + kEnd}}), {}},
        {"the same choices on the built-in GUI, which makes the buttons a choice needs",
         Story({{"S", kChoices + kEnd}}),
         {"warning: " + at + "1]: scene 'S', action 1 (TA_Buttons): the default button (timeoutOpt 2, counted from 0) "
                             "is past the 2 buttons defined, so the timeout chooses none"}},
        {"an empty last scene, labels no jump names, a panel the GUI does not have",
         Story({{"S", R"({ "type": "TA_Label", "labelName": "Once" }, { "type": "TA_Label", "labelName": "Twice" },
                 { "type": "TA_Label", "labelName": "Twice" }, { "type": "TA_Goto", "labelName": "Twice" },
                 { "type": "TA_UIPanel", "panelName": "Settngs" })"},
                {"Last", ""}}),
         {"warning: " + at + "4]: scene 'S', label 'Twice', action 4 (TA_UIPanel): the GUI \"GUI\" has no panel named "
                             "\"Settngs\"; did you mean \"Settings\"?",
          "warning: game.json: story.scenes[1]: scene 'Last': the last scene has no actions: a story that reaches it "
          "leaves the player with only the menu",
          "info: " + at + "0]: scene 'S', label 'Once', action 0 (TA_Label): no jump names the label \"Once\"",
          "info: " + at + "2]: scene 'S', label 'Twice', action 2 (TA_Label): an earlier label of scene 'S' is named "
                          "\"Twice\": jumps go there, never here"}},
        {"calls to labels and scenes not there, from the story and from a button; expressions that do not compile "
         "and the variables they read",
         Story({{"Main", R"({ "type": "TA_Call", "labelName": "Shpo" }, { "type": "TA_Call", "sceneName": "Inm" },
                 { "type": "TA_Buttons", "buttons": [ { "text": "Go", "actions": [
                   { "act": "Call", "goOpt": "Scene", "s_opt1": "Inn", "s_opt2": "Rom" },
                   { "act": "Variable", "s_opt1": "gold", "s_opt2": "gold + * 2", "varOpt": "Expression" } ] } ] },
                 { "type": "TA_Variable", "varName": "gold", "opt": "Expression", "value": "min(gold, coins) +" },
                 { "type": "TA_Variable", "varName": "gold", "opt": "Expression", "value": "golds + 1" },
                 { "type": "TA_Branch", "branches": [ { "goOpt": "SceneTop", "conditions": [
                   { "chectType": "Expression", "opt1": "gold > (1" } ] } ] },
                 { "type": "TA_Label", "labelName": "Shop" }, { "type": "TA_Return" })"},
                {"Inn", R"({ "type": "TA_Label", "labelName": "Room" }, { "type": "TA_Return" })"}}),
         {"error: " + at + "0]: scene 'Main', action 0 (TA_Call): jumps to the label \"Shpo\", which scene 'Main' does "
                           "not have; did you mean \"Shop\"?",
          "error: " + at + "1]: scene 'Main', action 1 (TA_Call): jumps to the scene \"Inm\", which the story does not "
                           "have; did you mean \"Inn\"?",
          "error: " + at + "2].buttons[0].actions[0]: scene 'Main', action 2 (TA_Buttons), button 1, entry 1: jumps to "
                           "the label \"Rom\", which scene 'Inn' does not have; did you mean \"Room\"?",
          "error: " + at + "2].buttons[0].actions[1].s_opt2: scene 'Main', action 2 (TA_Buttons), button 1, entry 2: in "
                           "the expression \"gold + * 2\": expected a value before \"*\"\n    gold + * 2\n           ^",
          "error: " + at + "3].value: scene 'Main', action 3 (TA_Variable): in the expression \"min(gold, coins) +\": "
                           "expected a value\n    min(gold, coins) +\n                      ^",
          "error: " + at + "5].branches[0].conditions[0].opt1: scene 'Main', action 5 (TA_Branch), branch 1: in the "
                           "expression \"gold > (1\": expected \")\" to close the \"(\" at byte 8\n    gold > (1\n"
                           "             ^",
          "warning: " + at + "4].value: scene 'Main', action 4 (TA_Variable): the variable \"golds\" is read here but no "
                             "action sets it; did you mean \"gold\"?",
          "info: " + at + "6]: scene 'Main', label 'Shop', action 6 (TA_Label): no jump names the label \"Shop\"",
          "info: game.json: story.scenes[1].actions[0]: scene 'Inn', label 'Room', action 0 (TA_Label): no jump names "
          "the label \"Room\""}},
        {"two panels of one name, a binding and a clickable",
         Story({{"S", kEnd.substr(2)}}),
         {"error: game.json: objects: _GameObjects_/Lamp (TaleonClickObj).actions[0]: the object "
          "\"_GameObjects_/Lamp\", entry 1: jumps to the label \"Lok\", which no scene has",
          "warning: game.json: objects: G/Menu: the GUI \"G\": two panels are named \"Menu\": only the first one is ever "
          "shown",
          "warning: game.json: objects: _GameObjects_/Door: the object \"_GameObjects_/Door\": the variable \"name\" is "
          "read here but no action sets it"},
         R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_", "children": [
              { "name": "Door", "components": [ { "type": "Text" }, { "type": "UITextUpdater", "variableName": "name" } ] },
              { "name": "Lamp", "components": [ { "type": "TaleonClickObj", "actions": [ { "act": "Goto", "s_opt2": "Lok" } ] } ] } ] },
              { "name": "G", "components": [ { "type": "Canvas" }, { "type": "TaleonGUI" } ],
                "children": [ { "name": "Menu" }, { "name": "Menu" } ] } ])"},
    };
    // A fresh game is made for each case, so labels, variables and objects of one fixture cannot
    // satisfy a name in the next.
    for (const NamesCase& c : cases) {
        TestGame g(c.story, c.objects);
        // A fixture that does not load ends the whole test here, leaving later cases unrun. The
        // first load problem is added to the message, with a test for an empty list before it is
        // indexed.
        ASSERT_TRUE(g.loaded) << c.what << "\n" << (g.problems.empty() ? "" : g.problems[0].ToString());
        // Missing, extra and reordered reports all fail the comparison, but the loop goes on, so
        // one run shows all the cases whose reports differ.
        EXPECT_EQ(NameReports(g), c.reports) << c.what;
    }
}

// Unlike a name that leads nowhere, an entry of the wrong shape is caught while loading. The
// problems come from the game itself, and no check is called.
TEST(StoryCheck, AButtonEntryWrittenAsAnActionIsAnErrorSayingWhatAnEntryIs) {
    // The entry uses the form of a scene's action, with "type" and "labelName", where a button's
    // entry is written with "act", "goOpt" and "s_opt2".
    TestGame g(Story({{"S", R"({ "type": "TA_Buttons", "buttons": [ { "text": "Stay", "actions": [
                                 { "type": "TA_Goto", "labelName": "Paused" } ] } ] })"}}));
    EXPECT_FALSE(g.loaded);
    // Exactly one problem: the wrong entry must not set off further errors. This has to stop the
    // test when it fails, because the lines below index the first problem.
    ASSERT_EQ(g.problems.size(), 1u);
    EXPECT_FALSE(g.problems[0].warning);
    // The path leads through the button down to the entry. It also carries the action's type in
    // brackets after its index, which the places in the check's reports do not.
    EXPECT_EQ(g.problems[0].location.path, "story.scenes[0].actions[0] (TA_Buttons).buttons[0].actions[0]");
    // Just the part that explains the difference and begins the example of a jump is matched, so
    // the rest of the message can be reworded without breaking the test.
    EXPECT_NE(g.problems[0].message.find("is not an action (it has no \"type\"): a jump is {\"act\": \"Goto\""),
              std::string::npos)
        << g.problems[0].message;
}

}  // namespace
}  // namespace taleon
