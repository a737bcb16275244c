// The terminal player in a real terminal (tmux): keys go in with
// send-keys, the screen comes back with capture-pane.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/store/PreferenceStore.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/Image.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

// The terminal player is played in tmux; a machine without it skips the test.
#define SKIP_WITHOUT_TMUX()                                    \
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) \
    GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it): the terminal player is not tested"

const std::filesystem::path kSource = TALEON_SOURCE_DIR;

std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int s = pclose(pipe);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// A tmux session of its own (its own server socket), killed at the end.
// `before` runs in the player's shell first (a limit, for one); what the
// player writes on standard error goes to a file.
class TmuxPlayer {
public:
    TmuxPlayer(const std::filesystem::path& game, const testing::TempDir& dir, const std::string& before = "")
        : tmux_("tmux -S " + (dir.path() / "tmux.sock").string() + " "), done_(dir.path() / "done"),
          stderr_(dir.path() / "stderr") {
        const std::string player = std::string(TALEON_BINARY) + " play --terminal " + game.string() + " --store " +
                                   (dir.path() / "store.sqlite").string() + " 2>" + stderr_.string();
        std::ofstream(dir.path() / "player.sh") << before << player << "; echo $? > " << done_.string()
                                                << "; sleep 30\n";
        Shell(tmux_ + "new-session -d -x 100 -y 40 -s player \"TERM=tmux-256color sh " +
              (dir.path() / "player.sh").string() + "\"");
    }
    ~TmuxPlayer() { Shell(tmux_ + "kill-server"); }

    std::string Screen() { return Shell(tmux_ + "capture-pane -p -t player"); }
    void Keys(const std::string& keys) { Shell(tmux_ + "send-keys -t player " + keys); }
    // Waits (up to `seconds`) until the screen shows `text`; the last screen.
    std::string WaitFor(const std::string& text, int seconds = 10) {
        std::string screen;
        for (int i = 0; i < seconds * 10; ++i) {
            screen = Screen();
            if (screen.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return screen;
    }
    // The player's exit status once it ended (up to 10 s), else -1.
    int ExitStatus() {
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(done_);
            int status = -1;
            if (in >> status) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    std::string Stderr() const {
        std::ifstream in(stderr_);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

private:
    std::string tmux_;
    std::filesystem::path done_, stderr_;
};

// The fixture has no GUI of its own: the default one shows its main menu,
// whose buttons are listed by letter; a is "New Game".
TEST(TerminalPlayer, ListsTheMenuAndPressesAButtonByItsKey) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "tests/fixtures/render", dir);
    const std::string menu = player.WaitFor("New Game");
    ASSERT_NE(menu.find("a. New Game"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("log: on stage"), std::string::npos) << menu;
    player.Keys("a");
    // The story starts: its log line shows, and the menu has gone.
    const std::string playing = player.WaitFor("log: on stage");
    EXPECT_NE(playing.find("log: on stage"), std::string::npos) << playing;
    EXPECT_EQ(playing.find("New Game"), std::string::npos) << playing;
    // Main menu asks first; Esc answers no, and the game goes on.
    player.Keys("f");
    const std::string asked = player.WaitFor("0. No");
    EXPECT_NE(asked.find("Return to the main menu?"), std::string::npos) << asked;
    player.Keys("Escape");
    std::string declined = player.Screen();
    for (int wait = 0; wait < 40 && declined.find("0. No") != std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        declined = player.Screen();
    }
    EXPECT_EQ(declined.find("0. No"), std::string::npos) << declined;
    EXPECT_EQ(declined.find("New Game"), std::string::npos) << declined;
    // The save screen by its key.
    const std::string save = (player.Keys("s"), player.WaitFor("Slot 1"));
    EXPECT_NE(save.find("Slot 1"), std::string::npos) << save;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// A story edited while it plays in the terminal: the player reloads it and
// comes back on the line it showed, and R reloads it on demand.
TEST(TerminalPlayer, ReloadsAnEditedStoryOnTheSameLine) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    const std::filesystem::path game = dir.path() / "game";
    ASSERT_EQ(testing::RunTaleon("new " + game.string()).status, 0);
    TmuxPlayer player(game, dir);
    player.WaitFor("New Game");
    player.Keys("a");
    player.WaitFor("story/story.tale.");  // the line shown whole: a press goes on
    player.Keys("Space");
    ASSERT_NE(player.WaitFor("Shall we go inside?").find("Shall we go inside?"), std::string::npos);
    std::string story = testing::ReadFile(game / "story/story.tale");
    story.replace(story.find("  ava: Hello!"), 0, "  ava: A new first line.\n  wait 0.5\n");
    dir.Write("game/story/story.tale", story);
    const std::string reloaded = player.WaitFor("log: reloaded");
    EXPECT_NE(reloaded.find("log: reloaded: found again by identity: the resume position (scene 0, action 5 -> ac"),
              std::string::npos)
        << reloaded;
    // The line types itself out again, as after a load.
    const std::string line = player.WaitFor("Shall we go inside?");
    EXPECT_NE(line.find("Shall we go inside?"), std::string::npos) << line;
    player.Keys("R");
    player.WaitFor("log: reloaded\n");
    const std::string again = player.WaitFor("Shall we go inside?");
    EXPECT_NE(again.find("log: reloaded\n"), std::string::npos) << again;
    EXPECT_NE(again.find("Shall we go inside?"), std::string::npos) << again;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// The dialogue example: the speaker and the page show as text, space goes
// on page by page, and the choice comes up as numbered lines.
TEST(TerminalPlayer, ShowsTheSpeakerThePageAndTheChoicesByNumber) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "examples/dialogue", dir);
    player.WaitFor("a. New Game");
    player.Keys("a");
    const std::string line = player.WaitFor("captain's word.");
    EXPECT_NE(line.find(" Guard\n"), std::string::npos) << line;
    EXPECT_NE(line.find("Halt! Your name is Mira"), std::string::npos) << line;
    // The texts are written as text, not drawn into the picture as well.
    EXPECT_EQ(line.find("Halt!"), line.rfind("Halt!")) << line;
    std::string screen;
    for (int page = 0; page < 6 && screen.find("Show him the ring") == std::string::npos; ++page) {
        player.Keys("Space");
        screen = player.WaitFor("Show him the ring", 2);
    }
    EXPECT_NE(screen.find("1. Show him the ring"), std::string::npos) << screen;
    EXPECT_NE(screen.find("2. Wait in silence"), std::string::npos) << screen;
    EXPECT_NE(screen.find("3. Walk away"), std::string::npos) << screen;
    // The menu keeps its keys while the choice shows, as before it came.
    EXPECT_NE(line.find("a. Log"), std::string::npos) << line;
    EXPECT_NE(screen.find("a. Log"), std::string::npos) << screen;
    EXPECT_NE(screen.find("b. Save"), std::string::npos) << screen;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// The NVL page lists its lines one under the other (not run together), and
// a choice of more answers than the GUI shows at a time lists them all,
// each pressed by its number, scrolled away or not.
TEST(TerminalPlayer, ListsTheNvlPageLineByLineAndEveryAnswerOfALongChoice) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "examples/nvl", dir);
    player.WaitFor("a. New Game");
    player.Keys("a");
    player.WaitFor("three days.");
    std::string screen;
    for (int line = 0; line < 6 && screen.find("2. Put them back") == std::string::npos; ++line) {
        player.Keys("Space");
        screen = player.WaitFor("2. Put them back", 2);
    }
    EXPECT_NE(screen.find(" The rain had not stopped for three days.\n Ada   Tom, come"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\n Tom   Ours?\n"), std::string::npos) << screen;
    player.Keys("2");
    for (int line = 0; line < 4 && screen.find("7. The river") == std::string::npos; ++line) {
        player.Keys("Space");
        screen = player.WaitFor("7. The river", 2);
    }
    EXPECT_NE(screen.find("6. The mill"), std::string::npos) << screen;
    // Every answer is listed: the GUI's arrows that scroll them are not.
    EXPECT_EQ(screen.find("▼"), std::string::npos) << screen;
    player.Keys("7");
    screen = player.WaitFor("The bells rang twice.");
    EXPECT_NE(screen.find("The bells rang twice."), std::string::npos) << screen;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// Enter goes on as space does; on the demo's title screen, whose Load button
// sits in the middle of the stage, it presses nothing.
TEST(TerminalPlayer, EnterGoesOnWithoutPressingTheButtonInTheMiddle) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "examples/demo", dir);
    player.WaitFor("a. New Game");
    player.Keys("Enter");
    const std::string menu = player.WaitFor("Slot 1", 2);
    EXPECT_EQ(menu.find("Slot 1"), std::string::npos) << menu;
    EXPECT_NE(menu.find("a. New Game"), std::string::npos) << menu;
    player.Keys("a");
    player.WaitFor("The early boat");
    std::string screen;
    for (int press = 0; press < 4 && screen.find("Morning!") == std::string::npos; ++press) {
        player.Keys("Enter");
        screen = player.WaitFor("Morning!", 2);
    }
    EXPECT_NE(screen.find("Morning!"), std::string::npos) << screen;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// The settings screen's Back is 0 however many controls it has, and the
// keys a player tries to leave a screen by go back as well.
TEST(TerminalPlayer, LeavesTheSettingsScreenByEachKeyForBack) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "tests/fixtures/render", dir);
    player.WaitFor("a. New Game");
    // Tab moves to a choice (Shift+Tab backwards, from the last), Enter presses it.
    const std::string fourteenTabs = "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Enter";
    for (const std::string& keys : {std::string("0"), std::string("Escape"), std::string("BSpace"),
                                   std::string("BTab Enter"), fourteenTabs}) {
        player.Keys("c");
        const std::string settings = player.WaitFor("0. Back");
        ASSERT_NE(settings.find("o. Apply"), std::string::npos) << keys << "\n" << settings;
        player.Keys(keys);
        const std::string menu = player.WaitFor("a. New Game");
        EXPECT_NE(menu.find("a. New Game"), std::string::npos) << keys << "\n" << menu;
        EXPECT_EQ(menu.find("Apply"), std::string::npos) << keys << "\n" << menu;
    }
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// Each settings control reads with its name and value; a slider's key moves
// to it and the arrows step it by a tenth of its range.
TEST(TerminalPlayer, LabelsTheSettingsWithTheirValuesAndStepsTheSliders) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "tests/fixtures/render", dir);
    player.WaitFor("a. New Game");
    player.Keys("c");
    const std::string settings = player.WaitFor("0. Back");
    for (const char* label : {"a. Resolution: 1024x768 <", "b. Resolution: 1024x768 >", "c. Quality: High <",
                              "e. [ ] Full screen", "f. Volume: 100% [##########]", "j. Text speed: 30 [###",
                              "k. Auto-forward: 1.0 [#", "m. [ ] Skip all text", "n. Language Change"})
        EXPECT_NE(settings.find(label), std::string::npos) << label << "\n" << settings;
    player.Keys("f");
    player.Keys("Left");
    player.Keys("Left");
    const std::string stepped = player.WaitFor("Volume: 80%");
    EXPECT_NE(stepped.find("f. Volume: 80% [########--]"), std::string::npos) << stepped;
    player.Keys("j");
    player.Keys("Right");
    const std::string faster = player.WaitFor("Text speed: 40");
    EXPECT_NE(faster.find("j. Text speed: 40"), std::string::npos) << faster;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// The room's hotspots and its clickable lantern are choices by number,
// named by the label each jumps to (else by its object), and pressing one
// clicks it; the menu's letters follow them.
TEST(TerminalPlayer, ListsTheHotspotsAndClickableObjectsAsNumberedChoices) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "examples/room", dir);
    player.WaitFor("a. New Game");
    player.Keys("a");
    const std::string room = player.WaitFor("3. Hotspot 2");
    EXPECT_NE(room.find("1. Lantern"), std::string::npos) << room;
    EXPECT_NE(room.find("2. Leave"), std::string::npos) << room;
    EXPECT_NE(room.find("a. Log"), std::string::npos) << room;
    player.Keys("3");
    const std::string searched = player.WaitFor("log: You search the drawer.");
    EXPECT_NE(searched.find("log: You search the drawer. [ found = 1 ]"), std::string::npos) << searched;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// Every key reaches the game: each of these finishes a wait for any
// button (a key held, as a window sees it before its release).
TEST(TerminalPlayer, EveryKeyFinishesAWaitForAnyButton) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    const char* const keys[] = {"Space", "x", "Escape", "F5"};
    // The first wait lets the key that started the game go.
    std::string actions = R"({ "type": "TA_Wait", "waitTime": 1 }, { "type": "TA_Console", "message": "ready" })";
    for (const char* key : keys)
        actions += R"(, { "type": "TA_Wait", "opt": "AnyButton" }, { "type": "TA_Console", "message": "after )" +
                   std::string(key) + "\" }";
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [)" + actions +
                                    R"(, { "type": "TA_Wait", "opt": "Forever" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    TmuxPlayer player(dir / "game", dir);
    player.WaitFor("a. New Game");
    player.Keys("a");
    ASSERT_NE(player.WaitFor("log: ready").find("log: ready"), std::string::npos) << player.Screen();
    for (const char* key : keys) {
        player.Keys(key);
        const std::string after = "log: after " + std::string(key);
        const std::string screen = player.WaitFor(after, 3);
        EXPECT_NE(screen.find(after), std::string::npos) << key << "\n" << screen;
    }
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

// What a library writes on standard error (libpng's warning about an image
// whose text chunk is damaged) is shown as a log line, not written over the
// screen.
TEST(TerminalPlayer, ShowsWhatTheLibrariesSayAsLogLines) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    std::ifstream in(kSource / "tests/fixtures/render/images/block.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), {});
    // After the header chunk (8 bytes of signature, 25 of IHDR): a tEXt
    // chunk whose check sum is wrong.
    png.insert(33, std::string("\0\0\0\x0atEXtComment\0hi\0\0\0\0", 22));
    dir.Write("game/images/damaged.png", png);
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [
        { "type": "TA_Console", "message": "on stage" }, { "type": "TA_Wait", "opt": "Forever" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_", "children": [
        { "name": "Block", "components": [ { "type": "SpriteRenderer", "sprite": "images/damaged.png" } ] } ] } ] })");
    TmuxPlayer player(dir / "game", dir);
    player.WaitFor("a. New Game");
    player.Keys("a");
    const std::string screen = player.WaitFor("libpng warning");
    EXPECT_NE(screen.find("\n libpng warning: tEXt: CRC error"), std::string::npos) << screen;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
    EXPECT_EQ(player.Stderr(), "");
}

// With little address space the picture's drawing must not take the
// player down: the story plays and q quits. (A sanitizer build reserves far
// more address space than this limit.)
TEST(TerminalPlayer, PlaysWithLittleAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "examples/demo", dir, "ulimit -v 350000; ");
    player.WaitFor("a. New Game");
    player.Keys("a");
    // Page by page to the first choice: a picture drawn for each.
    std::string screen;
    for (int press = 0; press < 20 && screen.find("What is the keeper like?") == std::string::npos; ++press) {
        player.Keys("Space");
        screen = player.WaitFor("What is the keeper like?", 1);
    }
    EXPECT_NE(screen.find("What is the keeper like?"), std::string::npos) << screen;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0) << player.Screen();
}

// A screen size stored in the settings that no picture could be made in
// (ten gigabytes of pixels, under a limit of one): it is not taken, so the
// player draws the stage at its own size and the texts go on. (A sanitizer
// build reserves far more address space than this limit.)
TEST(TerminalPlayer, PlaysAtItsOwnSizeWhenTheStoredScreenIsTooLargeToDraw) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    {
        std::string error;
        auto store = PreferenceStore::Open(dir / "store.sqlite", error);
        ASSERT_NE(store, nullptr) << error;
        store->SetInt("ScreenWidth", 50000);
        store->SetInt("ScreenHeight", 50000);
        ASSERT_TRUE(store->Save(error)) << error;
    }
    TmuxPlayer player(kSource / "tests/fixtures/render", dir, "ulimit -v 1000000; ");
    const std::string menu = player.WaitFor("a. New Game");
    EXPECT_EQ(menu.find("the picture cannot be drawn"), std::string::npos) << menu;
    EXPECT_NE(menu.find("▅"), std::string::npos) << menu;  // the stage, in block symbols
    player.Keys("a");
    const std::string playing = player.WaitFor("log: on stage");
    EXPECT_NE(playing.find("log: on stage"), std::string::npos) << playing;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0) << player.Screen();
}

TEST(TerminalPlayer, DrawsTheStageAsTextArtAndQuitsOnQ) {
    SKIP_WITHOUT_TMUX();
    testing::TempDir dir;
    TmuxPlayer player(kSource / "tests/fixtures/render", dir);
    const std::string screen = player.WaitFor("q: quit");
    ASSERT_NE(screen.find("space/enter: next"), std::string::npos) << screen;
    // The two figures' heads stand side by side in block symbols.
    size_t blocks = 0;
    for (const char* symbol : {"▀", "▄", "▅", "▆", "▌", "▐", "▊", "▎", "▖", "▗", "▘", "▝"})
        for (size_t at = screen.find(symbol); at != std::string::npos; at = screen.find(symbol, at + 1)) ++blocks;
    EXPECT_GT(blocks, 20u) << screen;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0) << player.Screen();
}

// A terminal that shows sixel graphics (WezTerm says so by its
// TERM_PROGRAM) gets the frame as a sixel image: its sky and figures are
// there in their colours. `script` gives the player a terminal and keeps
// what it wrote.
TEST(TerminalPlayer, DrawsTheFrameInSixelsWhereTheTerminalShowsThem) {
    for (const char* tool : {"script", "convert"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it): sixels are not tested";
    testing::TempDir dir;
    const auto log = dir.path() / "typescript", sixel = dir.path() / "frame.six", png = dir.path() / "frame.png";
    const std::string player = std::string(TALEON_BINARY) + " play --terminal " +
                               (kSource / "tests/fixtures/render").string() + " --store " +
                               (dir.path() / "store.sqlite").string();
    Shell("(sleep 3; printf q) | env -u TMUX -u STY TERM=xterm-256color TERM_PROGRAM=WezTerm script -q -e -c \"stty "
          "cols 100 rows 40; " + player + "\" " + log.string() + " >/dev/null");
    std::ifstream in(log, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    const size_t begin = written.find("\033P"), end = written.find("\033\\", begin);
    ASSERT_NE(begin, std::string::npos) << "no sixel image was written";
    ASSERT_NE(end, std::string::npos);
    std::ofstream(sixel, std::ios::binary) << written.substr(begin, end + 2 - begin);
    ASSERT_EQ(Shell("convert sixel:" + sixel.string() + " " + png.string()), "");
    const testing::Image frame = testing::LoadImage(png);
    ASSERT_GT(frame.width, 100);
    // The sky at the top, a blue, and the left figure's red body.
    const testing::Rgba sky = frame.At(frame.width / 2, 2);
    EXPECT_GT(sky.b, sky.r + 40) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
    const testing::Rgba body = frame.At(frame.width * 260 / 850, frame.height * 420 / 636);
    EXPECT_GT(body.r, body.b + 80) << int(body.r) << "," << int(body.g) << "," << int(body.b);
    // No symbols: the picture is not drawn twice.
    EXPECT_EQ(written.find("▀"), std::string::npos);
}

// Without a display and without a terminal (standard output is a pipe
// here) there is nothing to play in: each way says why and fails.
TEST(TaleonPlay, WithNeitherDisplayNorTerminalSaysWhy) {
    testing::TempDir dir;
    // A player that does not give up in time fails the test (status 124).
    const std::string player = "timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(TALEON_BINARY) +
                               " play " + (kSource / "tests/fixtures/render").string() + " --store " +
                               (dir.path() / "store.sqlite").string();
    struct Case {
        const char* flag;
        const char* says;
    } const cases[] = {
        {"", "the terminal player needs a terminal"},
        {" --terminal", "the terminal player needs a terminal"},
        {" --window", "no window can be shown here"},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string out = Shell(player + c.flag + " < /dev/null", &status);
        EXPECT_EQ(status, 1) << c.flag << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.flag << ": " << out;
    }
}

}  // namespace
}  // namespace taleon
