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
        { "type": "TA_MoveObj", "targetObj": "_GameObjects_/Door", "targetTr": "_GameObjects_/Lamp" })"}},
                     R"("hotspotOverlays": [ { "name": "A", "ident": 1 }, { "name": "B", "ident": 1 } ])"));
    ASSERT_TRUE(g.loaded);
    GameObject& lamp = *g.world->FindIncludingInactive("_GameObjects_/Lamp");
    lamp.AddComponent<Image>();
    lamp.AddComponent<Text>();
    lamp.AddComponent<Animator>().states = {{"Glow", nullptr}};

    std::vector<LoadProblem> problems;
    CheckStory(*g.ctrl().asset(), StoryPlaces{}, problems);
    std::vector<std::string> lines;
    for (const auto& p : problems) lines.push_back((p.warning ? "warning: " : "error: ") + p.ToString());
    const std::string at = "game.json: story.scenes[0].actions[";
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
                     }));
}

TEST(StoryCheck, TheCheckCommandListsTheProblemsAndFails) {
    testing::TempDir dir;
    dir.Write("game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [
        { "type": "TA_Hotspots", "overlayIdent": 2 } ] } ] },
        "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    const auto r = testing::RunTaleon("check " + dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("error: game.json: story.scenes[0].actions[0]: TA_Hotspots: there is no hotspot overlay "
                            "with the ident 2 in story.hotspotOverlays\n"),
              std::string::npos)
        << r.output;
}

}  // namespace
}  // namespace taleon
