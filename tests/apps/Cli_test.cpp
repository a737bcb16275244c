// The taleon command as a user runs it: exit status and output.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "presenters/headless/HeadlessRunner.h"
#include "tests/support/Png.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::RunTaleon;
using Result = testing::CommandResult;
using testing::CommandResult;

using testing::ReadFile;

const std::filesystem::path kSource = TALEON_SOURCE_DIR;

// The demo game's runs: both endings, every GUI screen, and a save in one
// run loaded in the next on the same store (so each group of scripts shares
// one store, in order). Each output is recorded next to its script.
TEST(TaleonRun, TheDemoPlaysAsRecorded) {
    const auto demo = kSource / "examples/demo";
    const std::vector<std::vector<std::string>> runs = {{"dawn"}, {"storm"}, {"gui"}, {"save", "load"},
                                                                {"keys-dawn"}, {"keys-storm"}};
    for (const auto& group : runs) {
        testing::TempDir dir;
        for (const std::string& name : group) {
            SCOPED_TRACE(name);
            const Result r = RunTaleon("run " + demo.string() + " --script " + (demo / (name + ".script")).string() +
                                       " --store " + (dir.path() / "store.sqlite").string());
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.output, ReadFile(demo / (name + ".expected")));
        }
    }
    // Nothing to report in any language, the text fit included.
    const Result check = RunTaleon("check " + demo.string());
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, demo.string() + ": ok (0 warnings)\n");
}

TEST(TaleonRun, TheStageExamplePlaysAsRecorded) {
    // Backgrounds set and cross-faded, characters sliding in and making
    // room, poses, an exit, and two logged mistakes; every frame dumped.
    const auto game = kSource / "examples/stage";
    testing::TempDir dir;
    const Result r = RunTaleon("run " + game.string() + " --script " + (game / "stage.script").string() +
                               " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadFile(game / "stage.expected"));
}

TEST(TaleonCheck, ListsMissingAndDamagedImagesAndUnknownPoses) {
    testing::TempDir dir;
    testing::WritePng(dir / "img/ok.png", 4, 4);
    dir.Write("img/cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIH", 14));
    dir.Write("game.json", R"({
      "story": { "scenes": [ { "name": "S", "actions": [
        { "type": "TA_ChangeBackground", "image": "img/none.png" },
        { "type": "TA_ChangeBackground", "image": "img/cut.png" },
        { "type": "TA_CharaEnter", "characterFab": "Ann", "characterName": "Ann", "poseName": "smyle" },
        { "type": "TA_CharaPose", "characterName": "Ann", "poseName": "sad" },
        { "type": "TA_CharaPose", "characterName": "Bob", "poseName": "sad" },
        { "type": "TA_CharaPose", "characterName": "Ann", "poseName": "smile" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ],
      "templates": [ { "name": "Ann", "components": [ { "type": "SpriteRenderer", "sprite": "img/ok.png" } ],
                       "children": [ { "name": "smile" } ] } ] })");
    const Result r = RunTaleon("check " + dir.path().string());
    EXPECT_EQ(r.status, 1);
    const std::string a = "game.json: story.scenes[0].actions[";
    EXPECT_EQ(r.output,
              "error: " + a + "0] (TA_ChangeBackground).image: the image file 'img/none.png' was not found in the game "
              "folder\n"
              "error: " + a + "1] (TA_ChangeBackground).image: the image file 'img/cut.png' cannot be used: the PNG "
              "header is truncated\n" +
              dir.path().string() + ": 2 errors\n");

    // With the images fixed, the poses are listed as warnings.
    std::string fixed = ReadFile(dir / "game.json");
    fixed.replace(fixed.find("img/none.png"), 12, "img/ok.png");
    fixed.replace(fixed.find("img/cut.png"), 11, "img/ok.png");
    dir.Write("game.json", fixed);
    const Result poses = RunTaleon("check " + dir.path().string());
    EXPECT_EQ(poses.status, 0);
    EXPECT_EQ(poses.output, "warning: " + a + "2].poseName: the template \"Ann\" has no pose \"smyle\" (did you mean \"smile\"?)\n"
                            "warning: " + a + "3].poseName: the template \"Ann\" of the character \"Ann\" has no "
                            "pose \"sad\"\n"
                            "warning: " + a + "4].poseName: no enter action brings on the character \"Bob\"\n" +
                                dir.path().string() + ": ok (3 warnings)\n");
}

TEST(TaleonCheck, DecodesEveryImageAndListsTheOnesThatDoNotDecodeWithWhy) {
    // GIVEN images whose headers read but whose pixels do not: a PNG cut in
    // its image data and a GIF whose only frame has no pixels; the cut one
    // is used twice
    testing::TempDir dir;
    testing::WritePng(dir / "img/ok.png", 4, 4);
    const std::vector<std::uint8_t> png = testing::MakePng(4, 4);
    dir.Write("img/cut.png", std::string(png.begin(), png.begin() + 45));
    std::string gif = std::string("GIF89a\x04\0\x04\0\x80\0\0", 13) + std::string("\0\0\0\xff\xff\xff", 6);
    gif += std::string("\x2c\0\0\0\0\0\0\0\0\0", 10) + std::string("\x02\x02\x44\x01\0\x3b", 6);
    dir.Write("img/empty.gif", gif);
    dir.Write("game.json", R"({
      "story": { "scenes": [ { "name": "S", "actions": [
        { "type": "TA_ChangeBackground", "image": "img/ok.png" },
        { "type": "TA_ChangeBackground", "image": "img/cut.png" },
        { "type": "TA_ChangeBackground", "image": "img/empty.gif" },
        { "type": "TA_ChangeBackground", "image": "img/cut.png" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");

    // WHEN the game is checked
    const Result r = RunTaleon("check " + dir.path().string());

    // THEN each is an error once, with what is wrong
    EXPECT_EQ(r.status, 1) << r.output;
    const std::vector<std::string> errors = {
        "error: game.json: the image file 'img/cut.png' could not be decoded: Error reading the PNG file.\n",
        "error: game.json: the image file 'img/empty.gif' could not be decoded: its image data cannot be read (the "
        "image decoder gives no reason)\n",
        dir.path().string() + ": 2 errors\n"};
    size_t at = 0;
    for (const std::string& e : errors) {
        at = r.output.find(e, at);
        EXPECT_NE(at, std::string::npos) << e << "in\n" << r.output;
    }
    EXPECT_EQ(r.output.find("'img/cut.png'", r.output.find("'img/cut.png'") + 1), std::string::npos) << r.output;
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

TEST(TaleonRun, TheMenusExamplePlaysAsRecorded) {
    // A player goes through a game's own GUI with the pointer: typing a
    // name, stepping and applying settings, a new game, a notice that lets
    // clicks through, saving from the in-game menu, the menu at the end.
    const auto game = kSource / "examples/menus";
    testing::TempDir dir;
    const Result r = RunTaleon("run " + game.string() + " --script " + (game / "menus.script").string() +
                               " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadFile(game / "menus.expected"));
}

TEST(TaleonRun, TheDialogueExamplePlaysAsRecorded) {
    // Lines paged and revealed in the default GUI, space, clicks on the
    // panel, a choice made by its timeout, one clicked, auto mode, the log.
    const auto game = kSource / "examples/dialogue";
    testing::TempDir dir;
    const Result r = RunTaleon("run " + game.string() + " --script " + (game / "dialogue.script").string() +
                               " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadFile(game / "dialogue.expected"));
}

TEST(TaleonCheck, TextsThatDoNotFitOrHaveNoGlyphAreReportedPerLanguage) {
    // GIVEN a caption far too long for its button, a line with a character no
    // font draws, a long line, and a French table whose caption overflows
    testing::TempDir dir;
    std::string longLine;
    for (int i = 0; i < 200; ++i) longLine += "word ";
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "Hall", "actions": [
        { "type": "TA_Buttons", "buttons": [ { "text": "Yes", "langId_text": 1 },
          { "text": ")" + std::string(300, 'x') + R"(" } ] },
        { "type": "TA_Dialogue", "characterName": "Ann", "text": "Odd \ue000 sign" },
        { "type": "TA_Dialogue", "characterName": "Ann", "text": ")" + longLine + R"(" } ] } ] },
        "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"] })");
    dir.Write("game/Resources/Languages/fr/strings.json",
              R"({ "strings": [ { "id": 1, "str": ")" + std::string(300, 'o') + R"(" } ] })");
    const std::string game = (dir.path() / "game").string();
    // WHEN it is checked with a page limit
    const Result text = RunTaleon("check " + game + " --max-pages 1");
    // THEN each problem names scene, action, language and string id
    EXPECT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find("warning: scene \"Hall\" action 0, language default: the caption of button 2 does "
                               "not fit its button"),
              std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("action 0, language fr, string 1: the caption of button 1 does not fit"),
              std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("action 1, language default: no font has a glyph for U+E000"), std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("action 2, language default: the line needs"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find("language fr: no font"), std::string::npos);  // untranslated lines once
    // AND --json gives them in one document, at the action's line
    const Result json = RunTaleon("check " + game + " --json --max-pages 1");
    const auto doc = nlohmann::json::parse(json.output);
    ASSERT_EQ(doc["problems"].size(), 4u) << json.output;
    for (const auto& j : doc["problems"]) {
        EXPECT_EQ(j["severity"], "warning");
        EXPECT_EQ(j["file"], "game.json");
        EXPECT_EQ(j["line"], j["action"] == 0 ? 2 : j["action"] == 1 ? 4 : 5) << j;
        EXPECT_TRUE(j.contains("kind") && j.contains("scene") && j.contains("stringId")) << j;
    }
    EXPECT_EQ(doc["warnings"], 4);
}

TEST(TaleonCheck, BrokenJumpsFailWarningsFailOnlyWhenStrictAndJsonPlacesThemByLine) {
    // GIVEN a story with a broken jump, one with only a warning (a variable
    // nothing sets) and a note (a label no jump names), and one with a note
    testing::TempDir dir;
    const auto game = [&](const std::string& name, const std::string& actions) {
        dir.Write(name + "/game.json", "{ \"story\": { \"scenes\": [ { \"name\": \"S\", \"actions\": [\n" + actions +
                                           "\n] } ] },\n\"objects\": [ { \"name\": \"_CustomScripts_\" } ] }");
        return (dir.path() / name).string();
    };
    const std::string broken = game("broken", R"(  { "type": "TA_Label", "labelName": "Paused" },
  { "type": "TA_Goto", "labelName": "Pased" },
  { "type": "TA_Dialogue", "text": "end" })");
    const std::string warned = game("warned", R"(  { "type": "TA_Dialogue", "text": "Hello _name_" })");
    const std::string noted = game("noted", R"(  { "type": "TA_Label", "labelName": "Once" },
  { "type": "TA_Dialogue", "text": "end" })");
    struct Case {
        std::string game, flags;
        int status;
        std::string last;
    };
    const std::vector<Case> cases = {
        {broken, "", 1, broken + ": 1 error"},
        {warned, "", 0, warned + ": ok (1 warning)"},
        {warned, " --strict", 1, warned + ": 1 warning (--strict)"},
        {noted, " --strict", 0, noted + ": ok (0 warnings, 1 note)"},
    };
    for (const Case& c : cases) {
        // WHEN each is checked
        const Result r = RunTaleon("check " + c.game + c.flags);
        // THEN errors fail, warnings only with --strict, notes never
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find("\n" + c.last + "\n"), std::string::npos) << r.output;
    }
    // AND the texts of a story with a broken jump are still laid out
    const std::string both = game("both", R"(  { "type": "TA_Goto", "labelName": "Nowhere" },
  { "type": "TA_Buttons", "buttons": [ { "text": ")" + std::string(300, 'x') + R"(" } ] })");
    const Result r = RunTaleon("check " + both);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("the caption of button 1 does not fit its button"), std::string::npos) << r.output;
    // AND --json gives the broken jump with its line, column and severity
    const Result json = RunTaleon("check " + broken + " --json");
    EXPECT_EQ(json.status, 1);
    const auto doc = nlohmann::json::parse(json.output);
    EXPECT_EQ(doc["ok"], false);
    ASSERT_EQ(doc["problems"].size(), 2u) << json.output;  // and the note on the label no jump names
    EXPECT_EQ(doc["problems"][1]["severity"], "info");
    const auto& p = doc["problems"][0];
    EXPECT_EQ(p["severity"], "error");
    EXPECT_EQ(p["file"], "game.json");
    EXPECT_EQ(p["line"], 3);
    EXPECT_EQ(p["column"], 3);
    EXPECT_EQ(p["message"], "scene 'S', label 'Paused', action 1 (TA_Goto): jumps to the label \"Pased\", which scene "
                            "'S' does not have; did you mean \"Paused\"?");
}

TEST(TaleonRun, PointerCommandsOnObjectsThatCannotTakeThemFailTheScriptAtTheirLine) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "story": { "scenes": [] },
        "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    const auto run = [&](const std::string& script) {
        dir.Write("bad.script", script);
        return RunTaleon("run " + (dir.path() / "game").string() + " --script " + (dir.path() / "bad.script").string() +
                         " --store " + (dir.path() / "store.sqlite").string());
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"type GUI/Nowhere hello", "type: no active object at the path GUI/Nowhere"},
        {"click-on GUI/Settings/Apply", "click-on: no active object at the path GUI/Settings/Apply"},  // hidden
        {"call ShowPanel Settings\ndrag GUI/Settings/Apply 0.5", "drag: the object GUI/Settings/Apply is not a slider"},
        {"call ShowPanel Settings\ntype GUI/Settings/Apply hi", "type: the object GUI/Settings/Apply is not an input field"},
    };
    for (const auto& [command, problem] : cases) {
        // GIVEN a script whose second line cannot be done; WHEN it runs
        const Result r = run("frames 1\n" + command + "\ndump\n");
        // THEN the run stops there with the line and status 2
        const std::string line = command.find('\n') != std::string::npos ? ":3: " : ":2: ";
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.output, "error: " + (dir.path() / "bad.script").string() + line + problem + "\n") << command;
    }
    // A dump of an object that is not there only says so; a drag that can
    // be done is done.
    const Result r = run("dump GUI/Nowhere\ncall ShowPanel Settings\ndrag GUI/Settings/SfxVolume/Slider 0\nframes 1\n"
                         "dump GUI/Settings/SfxVolume/Slider\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "error: dump: no object at the path GUI/Nowhere\n"
              // At 0 the fill is empty and the handle stands at the start.
              "object: GUI/Settings/SfxVolume/Slider {\"active\":true,\"children\":["
              "{\"active\":true,\"image\":{\"raycastTarget\":false,\"sprite\":null},\"name\":\"Fill\","
              "\"rect\":[438.099,408.018,0.0,22.17]},"
              "{\"active\":true,\"image\":{\"raycastTarget\":false,\"sprite\":null},\"name\":\"Handle\","
              "\"rect\":[431.633,402.475,12.933,33.255]}],"
              "\"image\":{\"raycastTarget\":true,"
              "\"sprite\":null},\"name\":\"Slider\",\"rect\":[438.099,408.018,397.217,22.17],\"slider\":{"
              "\"interactable\":true,\"value\":0.0}}\n");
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
    const Result version = RunTaleon("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("taleon ", 0), 0u) << version.output;
}

// Past the first hundred problems one line stands for the rest; the closing
// total counts every problem, not that line.
TEST(TaleonCheck, TheTotalCountsTheProblemsPastTheListedHundred) {
    testing::TempDir dir;
    dir.Write("game.json", testing::GameWithTooManyProblems());
    const Result r = RunTaleon("check " + dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("error: game.json: and 151 more problems (150 errors, 1 warnings) after the first 100\n"),
              std::string::npos);
    EXPECT_NE(r.output.find(dir.path().string() + ": 250 errors\n"), std::string::npos) << r.output.substr(r.output.size() - 200);
}

// Counts no run could finish are refused with the script's file and line,
// before anything runs (and before a double is cast to a count it does not
// fit in).
TEST(TaleonRun, CountsPastTheLimitAreRefusedWithTheirLine) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "story": { "scenes": [] } })");
    struct Case {
        const char* script;
        const char* dt;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"frames 1e19\n", "", "s.script:1: frames takes at most 10000000 frames"},
             {"dump\nframes 1e18\n", "", "s.script:2: frames takes at most 10000000 frames"},
             {"seconds 1e30\n", "", "s.script:1: seconds takes at most 1000000 seconds"},
             {"seconds 100\n", " --dt 0.00001", "s.script:1: seconds 100 at a step of 0.00001 s is more than the 10000000 frames a command may run"},
         }) {
        SCOPED_TRACE(c.script);
        dir.Write("s.script", c.script);
        Result r = RunTaleon("run " + (dir.path() / "game").string() + " --store " + (dir.path() / "st.sqlite").string() +
                             " --script " + (dir.path() / "s.script").string() + c.dt);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, "error: " + dir.path().string() + "/" + c.error + "\n");
    }
    // The limits themselves are fine.
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(ParseRunScript("frames 10000000\nseconds 1000000\n", "s.script", commands, error)) << error;
    EXPECT_TRUE(CheckRunScript(commands, "s.script", 0.1f, error)) << error;
}

// The window, terminal and picture players are a module beside the program,
// loaded for `play` and `render` only: without it those say so, and every
// other command works as before.
TEST(TaleonPlayers, WithoutTheirModulePlayAndRenderSaySoAndTheRestWorks) {
    testing::TempDir dir;
    const auto program = dir.path() / "taleon";
    std::filesystem::copy_file(TALEON_BINARY, program);
    const auto demo = kSource / "examples/demo";
    const auto run = [&](const std::string& arguments) {
        CommandResult r;
        FILE* pipe = popen((program.string() + " " + arguments + " 2>&1").c_str(), "r");
        if (pipe == nullptr) return r;
        std::array<char, 4096> buffer{};
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) r.output.append(buffer.data(), n);
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    };
    const std::string missing = "error: cannot load the window, terminal and picture players: ";
    const Result render = run("render " + demo.string() + " --script " + (demo / "dawn.script").string() + " --out " +
                              (dir.path() / "shots").string() + " --store " + (dir.path() / "a.sqlite").string());
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(render.output.rfind(missing, 0), 0u) << render.output;
    EXPECT_NE(render.output.find("taleon_players.so"), std::string::npos) << render.output;
    const Result play = run("play " + demo.string() + " --terminal --store " + (dir.path() / "b.sqlite").string());
    EXPECT_EQ(play.status, 1);
    EXPECT_EQ(play.output.rfind(missing, 0), 0u) << play.output;
    // A check loads the game without them; it only cannot decode the images.
    const Result check = run("check " + demo.string());
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.rfind("warning: game.json: the images were not decoded: ", 0), 0u) << check.output;

    const Result played = run("run " + demo.string() + " --script " + (demo / "dawn.script").string() + " --store " +
                              (dir.path() / "c.sqlite").string());
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.output, ReadFile(demo / "dawn.expected"));
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// A morning scene: two lines, a choice that sets a variable, a line, a
// wait for a click and a last line; `extra` goes in before the choice.
std::string MorningGame(const std::string& extra = "") {
    return R"({ "story": { "scenes": [ { "name": "Intro", "actions": [
        { "type": "TA_Dialogue", "characterName": "Ann", "text": "Good morning." },
        { "type": "TA_Dialogue", "characterName": "Ann", "text": "Shall we go?" },)" +
           extra + R"(
        { "type": "TA_Buttons", "buttons": [
          { "text": "To the hall", "actions": [ { "act": "Variable", "s_opt1": "went", "s_opt2": "hall" } ] },
          { "text": "Stay" } ] },
        { "type": "TA_Dialogue", "characterName": "Ann", "text": "So be it." },
        { "type": "TA_Wait", "opt": "MouseClick" },
        { "type": "TA_Dialogue", "characterName": "Ann", "text": "The end." } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
}

TEST(TaleonRun, ScriptsThatSayWhatMustBeSeenKeepPassingWhenLinesAreAdded) {
    testing::TempDir dir;
    dir.Write("test.script", R"(call StartNewGame
advance until line Shall
expect go?
advance until choice
expect Stay
choose To the hall
expect-var went hall
advance
advance until wait
click 10 10
advance until end
expect-panel MainMenu
expect New Game
)");
    const auto run = [&](const std::string& script) {
        return RunTaleon("run " + (dir.path() / "game").string() + " --script " + (dir.path() / script).string() +
                         " --store " + (dir.path() / "store.sqlite").string());
    };
    // GIVEN the story, and the same story with two lines more before the choice
    for (const std::string& extra :
         {std::string(), std::string(R"({ "type": "TA_Dialogue", "text": "A gull." },
                                       { "type": "TA_Dialogue", "text": "Another gull." },)")}) {
        dir.Write("game/game.json", MorningGame(extra));
        // WHEN the script runs THEN every expectation holds
        const Result r = run("test.script");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "log: Reached end of game.\n");
    }
    // AND each that does not hold stops the run at its line with what was shown
    const std::vector<std::pair<std::string, std::string>> failing = {
        {"expect Nope", "expect: \"Nope\" is not shown; shown: the line \"Good morning.\" (Ann), the panels "
                        "DialoguePanel, InGameMenu"},
        {"advance until choice max 1\nchoose 3", "choose: no choice 3 is shown; shown: the line \"Shall we go?\" (Ann), the "
                                                 "choices \"To the hall\", \"Stay\", the panels DialoguePanel, "
                                                 "InGameMenu, ResponseButtons"},
        {"advance\nchoose Nowhere", "choose: no choice \"Nowhere\" is shown; shown: the line \"Shall we go?\" "
                                    "(Ann), the choices \"To the hall\", \"Stay\", the panels DialoguePanel, "
                                    "InGameMenu, ResponseButtons"},
        {"advance\nchoose 2\nexpect-var went hall", "expect-var: the variable \"went\" holds no value"},
        {"advance\nchoose 1\nexpect-var went home", "expect-var: the variable \"went\" holds \"hall\", not \"home\""},
        {"advance until line Zebra max 2", "advance: reached no line with \"Zebra\" within 2 seconds; shown: the "
                                           "line \"Shall we go?\" (Ann), the choices \"To the hall\", \"Stay\", "
                                           "the panels DialoguePanel, InGameMenu, ResponseButtons"},
        {"expect-panel Settings", "expect-panel: the panel \"Settings\" is not shown; shown: the line \"Good "
                                  "morning.\" (Ann), the panels DialoguePanel, InGameMenu"},
        {"expect-panel Nope", "expect-panel: the GUI has no panel named \"Nope\""},
    };
    dir.Write("game/game.json", MorningGame());
    for (const auto& [commands, problem] : failing) {
        dir.Write("bad.script", "call StartNewGame\nframes 2\n" + commands + "\nexpect never reached\n");
        const Result r = run("bad.script");
        const int line = 3 + static_cast<int>(std::count(commands.begin(), commands.end(), '\n'));
        EXPECT_EQ(r.status, 2) << commands;
        EXPECT_EQ(r.output, "error: " + (dir.path() / "bad.script").string() + ":" + std::to_string(line) + ": " +
                                problem + "\n")
            << commands;
    }
    // AND a malformed one is refused before the run
    dir.Write("bad.script", "advance until dawn\n");
    EXPECT_EQ(run("bad.script").status, 2);
}

TEST(TaleonRun, StrictFailsARunWhoseGameLoggedAnErrorOrAWarning) {
    testing::TempDir dir;
    dir.Write("broken/game.json", MorningGame(R"({ "type": "TA_Goto", "labelName": "Nowhere" },)"));
    dir.Write("fine/game.json", MorningGame());
    // The first press shows the line whole, the second goes on to the jump.
    dir.Write("run.script", "call StartNewGame\nadvance until line Shall\nkey space\nframes 1\nkey space\nframes 3\n");
    const auto run = [&](const std::string& game, const std::string& flags) {
        return RunTaleon("run " + (dir.path() / game).string() + " --script " + (dir.path() / "run.script").string() +
                         " --store " + (dir.path() / (game + ".sqlite")).string() + flags);
    };
    EXPECT_EQ(run("broken", "").status, 0);
    const Result strict = run("broken", " --strict");
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.output, "error: The named label was not found: Nowhere\n"
                             "error: the game logged 1 error and 0 warnings (--strict)\n");
    EXPECT_EQ(run("fine", " --strict").status, 0);
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

TEST(TaleonTest, EveryExamplePassesItsScripts) {
    for (const char* example : {"branching", "demo", "dialogue", "menus", "room", "stage", "motion"}) {
        const Result r = RunTaleon("test " + (kSource / "examples" / example).string());
        EXPECT_EQ(r.status, 0) << example << "\n" << r.output;
        EXPECT_NE(r.output.find(" passed, 0 failed\n"), std::string::npos) << r.output;
    }
}

TEST(TaleonTest, ComparesEachScriptsOutputWithItsRecordAndUpdatesThem) {
    // GIVEN a game whose tests/ folder holds a script that passes, one whose
    // record is out of date, one with no record, and one that plays on the
    // store another leaves (a save loaded in the next run)
    testing::TempDir dir;
    dir.Write("game/game.json", MorningGame());
    dir.Write("game/tests/a.script", "call StartNewGame\nadvance until choice\nexpect Stay\n");
    dir.Write("game/tests/a.expected", "");
    dir.Write("game/tests/b.script",
              "call StartNewGame\nadvance until choice\nchoose 1\nadvance until wait\nclick 9 9\nadvance until end\n");
    dir.Write("game/tests/b.expected", "log: Reached the end of the game.\n");
    dir.Write("game/tests/c.script", "frames 1\n");
    dir.Write("game/tests/d.script", "call StartNewGame\nframes 2\ncall SaveGameToSlot 3\n");
    dir.Write("game/tests/d.expected", "");
    dir.Write("game/tests/e.script", "# test: after d.script\ncall LoadGameFromSlot 3\nframes 2\nexpect morning\n");
    dir.Write("game/tests/e.expected", "");
    const std::string game = (dir.path() / "game").string();

    // WHEN they run THEN each has its line, the out-of-date one with the first difference
    const Result r = RunTaleon("test " + game);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "pass a.script\n"
                        "FAIL b.script: the output differs from b.expected\n"
                        "  at line 1, character 14:\n"
                        "  - log: Reached the end of the game.\n"
                        "  + log: Reached end of game.\n"
                        "FAIL c.script: no c.expected beside it (--update records one)\n"
                        "pass d.script\n"
                        "pass e.script\n"
                        "3 passed, 2 failed\n");
    // AND the named ones alone run, with the one a named one plays after
    const Result named = RunTaleon("test " + game + " e.script a.script");
    EXPECT_EQ(named.output, "pass a.script\npass d.script\npass e.script\n3 passed, 0 failed\n");
    // AND --update records the outputs, after which all pass
    EXPECT_EQ(RunTaleon("test " + game + " --update").status, 0);
    EXPECT_EQ(ReadFile(dir.path() / "game/tests/b.expected"), "log: Reached end of game.\n");
    EXPECT_EQ(RunTaleon("test " + game).output, "pass a.script\npass b.script\npass c.script\npass d.script\n"
                                                "pass e.script\n5 passed, 0 failed\n");
    // AND a script that names one that is not there is refused
    dir.Write("game/tests/f.script", "# test: after nowhere.script\n");
    const Result refused = RunTaleon("test " + game);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("f.script: plays after nowhere.script, which is not there"), std::string::npos)
        << refused.output;
}

}  // namespace
}  // namespace taleon
