// gui export: the default GUI copied into a game's own game.json, written
// as the project's other files are, with texts that translators get.
#include "content/GuiExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content/GameProject.h"
#include "content/StringsExport.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

const char* kGame = R"({ "story": { "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Dialogue", "characterName": "Keeper", "text": "The lamp is lit." } ] } ] },
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";

using testing::ReadFile;

TEST(GuiExport, APlantedTemporaryLinkIsNeitherWrittenThroughNorMadeTheProject) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    dir.Write("victim", "precious");
    fs::create_symlink(dir / "victim", dir / "game/game.json.tmp");
    std::string error;
    ASSERT_TRUE(ExportDefaultGui(dir / "game", error)) << error;
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "game/game.json"));
    EXPECT_NE(ReadFile(dir / "game/game.json").find("\"TaleonGUI\""), std::string::npos);
}

TEST(GuiExport, AKeyTwiceIsReportedAndTheFileLeftAlone) {
    testing::TempDir dir;
    const std::string project = R"({ "story": { "scenes": [] }, "objects": [ { "name": "_CustomScripts_" } ],
      "story": { "scenes": [ { "name": "Kept", "actions": [] } ] } })";
    dir.Write("game/game.json", project);
    std::string error;
    EXPECT_FALSE(ExportDefaultGui(dir / "game", error));
    EXPECT_EQ(error, (dir / "game/game.json").string() +
                         ": story: the key \"story\" appears more than once in this object");
    EXPECT_EQ(ReadFile(dir / "game/game.json"), project);
}

// The GUI goes into the author's file as one more item of "objects", laid
// out as the items before it: every byte around it stays as written.
TEST(GuiExport, TheGuiIsAddedToTheAuthorsTextAndNothingElseChanges) {
    testing::TempDir dir;
    const std::string head = R"({
  "story": { "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Dialogue", "text": "caf\u00e9 \"[x]\"", "balance": 0.50 } ] } ] },
  "objects": [
    { "name": "_CustomScripts_" },
    { "name": "_GameObjects_" })";
    const std::string tail = "\n  ]\n}\n";
    dir.Write("game/game.json", head + tail);
    std::string error;
    ASSERT_TRUE(ExportDefaultGui(dir / "game", error)) << error;
    const std::string exported = ReadFile(dir / "game/game.json");
    ASSERT_GT(exported.size(), head.size() + tail.size());
    EXPECT_EQ(exported.substr(0, head.size()), head);
    EXPECT_EQ(exported.substr(exported.size() - tail.size()), tail);
    const std::string joint = ",\n    {\n      \"name\": \"GUI\",\n";
    EXPECT_EQ(exported.substr(head.size(), joint.size()), joint);
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.createHost = false;
    EXPECT_TRUE(GameProject::Load(dir / "game", world, problems, options)) << problems.front().ToString();
    EXPECT_NE(world.FindIncludingInactive("GUI/MainMenu/NewGame"), nullptr);
}

// Once exported, the GUI is the game's own: its captions and titles go to
// translators with the story's texts; texts the GUI fills in as it plays
// (the slots' dates, the speaker, the line) do not.
TEST(GuiExport, TheExportedGuisCaptionsAreCollectedForTranslation) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    std::string error;
    ASSERT_TRUE(ExportDefaultGui(dir / "game", error)) << error;
    StringsExportResult result;
    ASSERT_TRUE(ExportStrings(dir / "game", dir / "game.pot", result, error)) << error;
    std::vector<std::string> uiTexts;
    for (const LanguageString& s : result.strings)
        if (s.context == "UI Text") uiTexts.push_back(s.str);
    for (const char* caption : {"New Game", "Quit", "Slot 6", "Full screen", "Back", "Auto"})
        EXPECT_NE(std::find(uiTexts.begin(), uiTexts.end(), caption), uiTexts.end()) << caption;
    EXPECT_EQ(std::find(uiTexts.begin(), uiTexts.end(), "-empty-"), uiTexts.end());
    EXPECT_NE(ReadFile(dir / "game.pot").find("msgid \"New Game\""), std::string::npos);
}

}  // namespace
}  // namespace taleon
