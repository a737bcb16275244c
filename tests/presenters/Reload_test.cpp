// The live reload of the game session: the files read again, the game back
// on the same line by the replay of a load; a story that no longer reads
// leaves the game running and says why over it.
#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

const std::string kGameJson = R"({ "storyScripts": ["story/story.tale"],
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";

std::string Script(const std::string& above) {
    return "character eli \"Eli\"\n\nscene Shore\n  set gold = 5\n" + above +
           "  eli: Line one.\n  eli: Line two.\n  eli: Line three.\n  eli: Line four.\n";
}

TEST(LiveReload, AnEditedStoryComesBackOnTheSameLineAndABrokenOneLeavesTheGameRunning) {
    testing::TestGame g("{ \"scenes\": [] }");
    g.dir.Write("game.json", kGameJson);
    g.dir.Write("story/story.tale", Script(""));
    g.Load();
    ASSERT_TRUE(g.loaded);
    std::string error;
    ASSERT_TRUE(g.session->Call("StartNewGame", std::nullopt, error));
    for (int i = 0; i < 2; ++i) {
        g.Frame(120);
        g.Release("space");
    }
    g.Frame(60);
    auto text = [&] { return g.session->Dump()["dialogue"]["text"]; };
    ASSERT_EQ(text(), "Line three.");

    // WHEN two lines are inserted above it and the game reloads
    g.dir.Write("story/story.tale", Script("  eli: A new first line.\n  wait 0.5\n"));
    std::vector<LoadProblem> problems;
    std::string report;
    ASSERT_TRUE(g.session->Reload(problems, report));
    g.world = &g.session->world();
    g.Frame(60);
    // THEN it is back on the same line, with what it had
    EXPECT_EQ(text(), "Line three.");
    EXPECT_EQ(g.Var("gold"), "5");
    EXPECT_NE(report.find("the resume position (scene 0, action 3 -> action 5)"), std::string::npos) << report;

    // WHEN the story no longer reads
    g.dir.Write("story/story.tale", Script("  ely: Who is this?\n"));
    EXPECT_FALSE(g.session->Reload(problems, report));
    // THEN the reason is given at its place, shown over the game, and the game goes on
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().ToString().find("story.tale:5:"), std::string::npos) << problems.front().ToString();
    GameObject* overlay = g.session->world().FindIncludingInactive("[ReloadProblems]/Panel/Text");
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->GetComponent<Text>()->text.find("story.tale:5:"), std::string::npos);
    g.Frame(30);
    EXPECT_EQ(text(), "Line three.");
    g.Release("space");
    g.Frame(120);
    EXPECT_EQ(text(), "Line four.");

    // WHEN it reads again, THEN the game reloads and the overlay is gone
    g.dir.Write("story/story.tale", Script(""));
    ASSERT_TRUE(g.session->Reload(problems, report));
    g.world = &g.session->world();
    g.Frame(60);
    EXPECT_EQ(text(), "Line four.");
    EXPECT_EQ(g.session->world().FindIncludingInactive("[ReloadProblems]"), nullptr);
}

}  // namespace
}  // namespace taleon
