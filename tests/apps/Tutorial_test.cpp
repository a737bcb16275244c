// The tutorial works as written: its commands, game.json, story script and
// run script, taken from the page, make a game that checks clean and plays
// to the line the page says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

using testing::ReadFile;

const std::filesystem::path kSource = TALEON_SOURCE_DIR;

TEST(Tutorial, TheGameOnThePageChecksAndPlaysAsThePageSays) {
    const std::string page = ReadFile(kSource / "docs/tutorial.md");
    std::vector<std::string> blocks;
    const std::regex fence("```[a-z]*\n([\\s\\S]*?)```");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), fence); it != std::sregex_iterator(); ++it)
        blocks.push_back((*it)[1].str());
    ASSERT_GE(blocks.size(), 7u);
    testing::TempDir dir;
    // The first block makes the folder and copies the pictures from the demo.
    const std::string setup = "cd '" + dir.path().string() + "' && ln -s '" + (kSource / "examples").string() +
                              "' examples && " + blocks[0];
    ASSERT_EQ(std::system(setup.c_str()), 0) << blocks[0];
    dir.Write("mygame/game.json", blocks[1]);
    dir.Write("mygame/story/story.tale", blocks[2]);
    dir.Write("mygame/walk.script", blocks[6]);
    const auto check = testing::RunTaleon("check " + (dir / "mygame").string());
    EXPECT_EQ(check.output, (dir / "mygame").string() + ": ok (0 warnings)\n");
    const auto run = testing::RunTaleon("run " + (dir / "mygame").string() + " --script " +
                                        (dir / "mygame/walk.script").string() + " --store " +
                                        (dir / "store.sqlite").string());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\"variables\":{\"way\":\"beach\"}"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"text\":\"The long way, then. The tide is out.\""), std::string::npos) << run.output;
    // The slip the page shows is reported as it shows it.
    std::string story = blocks[2];
    story.replace(story.find("  eli: So this"), 6, "  ely:");
    dir.Write("mygame/story/story.tale", story);
    std::string slip = testing::RunTaleon("check " + (dir / "mygame").string()).output;
    slip.replace(slip.find((dir / "mygame").string() + ": "), (dir / "mygame").string().size(), "mygame");
    EXPECT_NE(page.find("```\n" + slip + "```"), std::string::npos) << slip;
}

}  // namespace
}  // namespace taleon
