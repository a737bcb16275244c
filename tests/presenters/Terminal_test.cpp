// The terminal player in a real terminal (tmux): keys go in with
// send-keys, the screen comes back with capture-pane.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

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
class TmuxPlayer {
public:
    TmuxPlayer(const std::filesystem::path& game, const testing::TempDir& dir)
        : tmux_("tmux -S " + (dir.path() / "tmux.sock").string() + " "), done_(dir.path() / "done") {
        const std::string player = std::string(TALEON_BINARY) + " play --terminal " + game.string() + " --store " +
                                   (dir.path() / "store.sqlite").string();
        std::ofstream(dir.path() / "player.sh") << player << "; echo $? > " << done_.string() << "; sleep 30\n";
        Shell(tmux_ + "new-session -d -x 100 -y 40 -s player \"TERM=tmux-256color sh " +
              (dir.path() / "player.sh").string() + "\"");
    }
    ~TmuxPlayer() { Shell(tmux_ + "kill-server"); }

    std::string Screen() { return Shell(tmux_ + "capture-pane -p -t player"); }
    void Keys(const std::string& keys) { Shell(tmux_ + "send-keys -t player " + keys); }
    // Waits (up to 10 s) until the screen shows `text`; the last screen.
    std::string WaitFor(const std::string& text) {
        std::string screen;
        for (int i = 0; i < 100; ++i) {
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

private:
    std::string tmux_;
    std::filesystem::path done_;
};

// The fixture has no GUI of its own: the default one shows its main menu,
// whose buttons are listed by number; 1 is "New Game".
TEST(TerminalPlayer, ListsTheMenuAndPressesAButtonByItsNumber) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it): the terminal player is not tested";
    testing::TempDir dir;
    TmuxPlayer player(kSource / "tests/fixtures/render", dir);
    const std::string menu = player.WaitFor("New Game");
    ASSERT_NE(menu.find("1. New Game"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("log: on stage"), std::string::npos) << menu;
    player.Keys("1");
    // The story starts: its log line shows, and the menu has gone.
    const std::string playing = player.WaitFor("log: on stage");
    EXPECT_NE(playing.find("log: on stage"), std::string::npos) << playing;
    EXPECT_EQ(playing.find("New Game"), std::string::npos) << playing;
    // The save screen by its key.
    const std::string save = (player.Keys("s"), player.WaitFor("Slot 1"));
    EXPECT_NE(save.find("Slot 1"), std::string::npos) << save;
    player.Keys("q");
    EXPECT_EQ(player.ExitStatus(), 0);
}

TEST(TerminalPlayer, DrawsTheStageAsTextArtAndQuitsOnQ) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it): the terminal player is not tested";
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
