// The taleon command as a user runs it: exit status and output.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/RunTaleon.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::RunTaleon;
using Result = testing::CommandResult;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::filesystem::path kSource = TALEON_SOURCE_DIR;

TEST(TaleonRun, TheDemoPlaysAsRecorded) {
    const auto demo = kSource / "examples/demo";
    testing::TempDir dir;
    const Result r = RunTaleon("run " + demo.string() + " --script " + (demo / "demo.script").string() +
                               " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadFile(demo / "demo.expected"));
}

TEST(TaleonRun, TheBranchingExamplePlaysAsRecorded) {
    // A counting loop, a switch toggled on the way and a branch on both; the
    // dumps list variables and switches in the order they were made.
    const auto game = kSource / "examples/branching";
    testing::TempDir dir;
    const Result r = RunTaleon("run " + game.string() + " --script " + (game / "branching.script").string() +
                               " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadFile(game / "branching.expected"));
}

TEST(TaleonRun, TheRoomExamplePlaysAsRecorded) {
    // Hover over hotspots, a click that comes back to the same overlay, a
    // clickable object, a hotspot that jumps; images, texts, an animation
    // and a move recorded in the objects dump.
    const auto game = kSource / "examples/room";
    testing::TempDir dir;
    const Result r = RunTaleon("run " + game.string() + " --script " + (game / "room.script").string() +
                               " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadFile(game / "room.expected"));
    EXPECT_EQ(RunTaleon("check " + game.string()).status, 0);
}

TEST(TaleonRun, ScriptAndGameProblemsGiveTheirExitStatus) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [
        { "type": "TA_Console", "message": "hi" } ] } ] },
        "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    dir.Write("bad/game.json", "{ \"story\": 3 }");
    dir.Write("ok.script", "call StartNewGame\ndump\nquit\ndump\n");
    dir.Write("unknown.script", "frames 2\njump 3\n");
    dir.Write("badcount.script", "frames -1\n");
    const std::string game = (dir.path() / "game").string();
    const std::string store = " --store " + (dir.path() / "store.sqlite").string();

    Result ok = RunTaleon("run " + game + " --script " + (dir.path() / "ok.script").string() + store);
    EXPECT_EQ(ok.status, 0);
    // The log lines, then one dump; the run stops at quit.
    const std::string prefix = "log: hi\nlog: Reached end of game.\nstate: ";
    ASSERT_EQ(ok.output.rfind(prefix, 0), 0u) << ok.output;
    const auto state = nlohmann::json::parse(ok.output.substr(prefix.size()));
    EXPECT_EQ(state["frame"], 1);
    EXPECT_EQ(state["scene"], 0);
    EXPECT_EQ(state["sceneName"], "A");
    EXPECT_TRUE(state["action"].is_null());
    EXPECT_EQ(std::count(ok.output.begin(), ok.output.end(), '\n'), 3);

    Result unknown = RunTaleon("run " + game + " --script " + (dir.path() / "unknown.script").string() + store);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown.script:2: unknown command 'jump'"), std::string::npos) << unknown.output;

    Result count = RunTaleon("run " + game + " --script " + (dir.path() / "badcount.script").string() + store);
    EXPECT_EQ(count.status, 2);

    Result bad = RunTaleon("run " + (dir.path() / "bad").string() + " --script " + (dir.path() / "ok.script").string() + store);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output, "error: game.json: story: expected an object but found an integer\n");

    EXPECT_EQ(RunTaleon("check " + game).status, 0);
    Result check = RunTaleon("check " + (dir.path() / "bad").string());
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find("1 error"), std::string::npos);
    EXPECT_EQ(RunTaleon("--help").status, 0);
    EXPECT_NE(RunTaleon("run --help").output.find("--script"), std::string::npos);
}

}  // namespace
}  // namespace taleon
