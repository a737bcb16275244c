// The window player under a virtual X display (Xvfb): real X events go in,
// a screenshot of the window comes out and is compared with `taleon render`
// of the same state.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/Image.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

const std::filesystem::path kSource = TALEON_SOURCE_DIR;
const std::filesystem::path kStage = kSource / "tests/fixtures/render";

bool Have(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell script and returns its output and status.
testing::CommandResult Shell(const std::string& script) {
    testing::CommandResult r;
    FILE* pipe = popen(("/bin/sh -c '" + script + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Plays `game` in a window on a fresh virtual display, runs the xdotool
// commands `actions` against its window (WINDOW names it), takes a picture
// of the window into `shot` and closes the game as a window manager would
// (SIGTERM, which SDL turns into a quit). The player's exit status ends the
// output as "status: N".
testing::CommandResult PlayAndShoot(const std::filesystem::path& game, const std::string& actions,
                                    const testing::TempDir& dir, const std::filesystem::path& shot) {
    const std::string player = std::string(TALEON_BINARY) + " play --window " + game.string() + " --store " +
                               (dir.path() / "store.sqlite").string();
    // The X and GL client libraries that SDL loads keep a few allocations to
    // the end and are unloaded before a leak check could name them, so the
    // leak check is off for the player here (the renderer's own code is
    // leak-checked by the render and terminal tests, which share it).
    const std::string inner = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_AUDIODRIVER=dummy " + player + " & pid=$!; " +
                              "WINDOW=$(xdotool search --sync --onlyvisible --pid $pid | head -n 1); " +
                              "sleep 1; " + actions + " " +
                              "import -window $WINDOW " + shot.string() + "; " +
                              "kill -TERM $pid; wait $pid; echo status: $?";
    std::ofstream(dir.path() / "play.sh") << inner << '\n';
    return Shell("timeout 60 xvfb-run -a -s \"-screen 0 1280x1024x24\" /bin/sh " + (dir.path() / "play.sh").string());
}

class WindowUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "import"})
            if (!Have(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs xvfb, xdotool and "
                             << "imagemagick): the window is not tested";
    }
};

TEST_F(WindowUnderXvfb, ShowsWhatTheRenderShows) {
    testing::TempDir dir;
    // The X pointer starts in the middle of the screen, over a menu button,
    // which would show its hover look; the render has no pointer there.
    const auto played = PlayAndShoot(kStage, "xdotool mousemove 0 0; sleep 0.5;", dir, dir.path() / "window.png");
    ASSERT_NE(played.output.find("status: 0"), std::string::npos) << played.output;
    dir.Write("first.script", "shot first\n");
    const auto rendered = testing::RunTaleon("render " + kStage.string() + " --script " +
                                             (dir.path() / "first.script").string() + " --out " + dir.path().string() +
                                             " --store " + (dir.path() / "render.sqlite").string());
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    const auto window = testing::LoadImage(dir.path() / "window.png");
    const auto render = testing::LoadImage(dir.path() / "first.png");
    ASSERT_EQ(window.width, 1024) << played.output;
    ASSERT_EQ(window.height, 768);
    EXPECT_LE(testing::DifferingShare(window, render, 12), 0.01);
}

// The window is named by the game's title; a game without one by its
// identifier.
TEST_F(WindowUnderXvfb, IsNamedByTheGamesTitle) {
    for (const auto& [game, name] : {std::pair{R"("title": "The Lamp & the Tide", "id": "lamp")", "The Lamp & the Tide"},
                                     std::pair{R"("id": "lamp-keeper")", "lamp-keeper"}}) {
        testing::TempDir dir;
        dir.Write("game/game.json", std::string("{ ") + game + R"(, "story": { "scenes": [] },
          "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
        const auto played = PlayAndShoot(dir.path() / "game", "echo \"name: $(xdotool getwindowname $WINDOW)\";", dir,
                                         dir.path() / "window.png");
        ASSERT_NE(played.output.find("status: 0"), std::string::npos) << played.output;
        EXPECT_NE(played.output.find("name: " + std::string(name) + "\n"), std::string::npos) << played.output;
    }
}

// The settings screen steps through window sizes from the first frame on:
// the display under Xvfb offers a single mode, and the sizes a window may
// take are more than that. One step up and two down from 1024x768 reach
// the smallest size, which Apply gives the window.
TEST_F(WindowUnderXvfb, TheSettingsStepThroughTheWindowSizes) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "title": "Sizes", "story": { "scenes": [] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    const auto game = dir.path() / "game";
    // Where each button is in a window of the headless screen's size
    // (1024x768, the size the window opens at), from a headless run.
    const std::vector<std::string> buttons{"GUI/MainMenu/Settings", "GUI/Settings/Resolution/Next",
                                           "GUI/Settings/Resolution/Previous", "GUI/Settings/Resolution/Previous",
                                           "GUI/Settings/Apply"};
    std::string script = "click-on GUI/MainMenu/Settings\nframes 1\n";
    for (const auto& b : buttons) script += "dump " + b + "\n";
    dir.Write("where.script", script);
    const auto where = testing::RunTaleon("run " + game.string() + " --script " + (dir.path() / "where.script").string() +
                                          " --store " + (dir.path() / "where.sqlite").string());
    ASSERT_EQ(where.status, 0) << where.output;
    std::istringstream lines(where.output);
    std::string clicks;
    for (std::string line; std::getline(lines, line);) {
        const size_t brace = line.find('{');
        if (!line.starts_with("object: ") || brace == std::string::npos) continue;
        const auto rect = nlohmann::json::parse(line.substr(brace))["rect"];
        const int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2);
        const int y = 768 - static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2);
        clicks += "xdotool mousemove --window $WINDOW " + std::to_string(x) + " " + std::to_string(y) +
                  " click 1; sleep 0.3; ";
    }
    ASSERT_NE(clicks, "") << where.output;
    const auto played = PlayAndShoot(game, clicks + "sleep 0.5; xdotool getwindowgeometry $WINDOW;", dir,
                                     dir.path() / "window.png");
    ASSERT_NE(played.output.find("status: 0"), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("Geometry: 800x600"), std::string::npos) << played.output;
}

// A real click (X events from xdotool) on the fixture's button starts the
// story, which shows a green marker; the window then shows what a render
// of the same click shows.
TEST_F(WindowUnderXvfb, AClickOnAButtonPlaysOnAsInTheRender) {
    const auto game = kSource / "tests/fixtures/render-ui";
    testing::TempDir dir;
    // A busy machine may take a while to play the click: the window is
    // looked at until the marker shows (at most 10 s), then shot.
    const std::string probe = (dir.path() / "probe.png").string();
    const std::string waitForMarker =
        "for i in $(seq 40); do import -window $WINDOW " + probe + "; " +
        "[ \"$(convert " + probe + " -format \"%[fx:p{812,184}.g>0.6 && p{812,184}.r<0.3]\" info:)\" = 1 ] && break; " +
        "sleep 0.25; done; sleep 0.2;";
    const auto played = PlayAndShoot(game, "xdotool mousemove --window $WINDOW 512 384 click 1; " + waitForMarker, dir,
                                     dir.path() / "window.png");
    ASSERT_NE(played.output.find("status: 0"), std::string::npos) << played.output;
    const auto rendered = testing::RunTaleon("render " + game.string() + " --script " + (game / "ui.script").string() +
                                             " --out " + dir.path().string() + " --store " +
                                             (dir.path() / "render.sqlite").string());
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    const auto window = testing::LoadImage(dir.path() / "window.png");
    const auto render = testing::LoadImage(dir.path() / "clicked.png");
    ASSERT_EQ(window.width, 1024) << played.output;
    EXPECT_LE(testing::Distance(window.At(812, 184), {32, 192, 64}), 12) << "the story did not start";
    EXPECT_LE(testing::DifferingShare(window, render, 12), 0.01);
}

// The window player picks up a change to the story while it plays: two
// lines inserted above the line on screen bring it back on that line; a
// line that does not read is reported, and the game goes on.
TEST_F(WindowUnderXvfb, AStoryEditedWhileItPlaysIsReloadedOnTheSameLine) {
    testing::TempDir dir;
    const std::filesystem::path game = dir.path() / "game";
    ASSERT_EQ(testing::RunTaleon("new " + game.string()).status, 0);
    const std::string story = (game / "story/story.tale").string();
    // New Game (the menu's first button), a line on, then the edits.
    const std::string actions =
        "eval $(xdotool getwindowgeometry --shell $WINDOW); "
        "xdotool mousemove --window $WINDOW $((WIDTH/2)) $((HEIGHT/2 - 120*HEIGHT/720)) click 1; sleep 2; "
        // The first press shows the line being typed whole, the second goes on.
        "xdotool key --window $WINDOW space; sleep 0.5; xdotool key --window $WINDOW space; sleep 2; "
        "sed -i \"s/  ava: Hello!/  ava: A new first line.\\n  wait 0.5\\n  ava: Hello!/\" " + story + "; sleep 2; "
        "printf \"  ely: broken\\n\" >> " + story + "; sleep 2; ";
    const auto played = PlayAndShoot(game, actions, dir, dir.path() / "window.png");
    EXPECT_NE(played.output.find("status: 0"), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("reloaded " + game.string() + ": found again by identity: the resume position "
                                 "(scene 0, action 5 -> action 7)"),
              std::string::npos)
        << played.output;
    EXPECT_NE(played.output.find("was not reloaded: its files do not read; the game goes on as it was\n"
                                 "error: story/story.tale:25:3: no character \"ely\" is declared"),
              std::string::npos)
        << played.output;
}

}  // namespace
}  // namespace taleon
