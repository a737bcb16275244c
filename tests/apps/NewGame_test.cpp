// `taleon new`: the game it makes checks clean and plays through both
// scenes; it never writes over a folder that holds anything.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "content/NewGame.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

TEST(NewGame, MakesAGameThatChecksAndPlaysThroughItsChoiceToTheSecondScene) {
    testing::TempDir dir;
    const std::string game = (dir.path() / "My Story").string();
    auto made = testing::RunTaleon("new \"" + game + "\"");
    ASSERT_EQ(made.status, 0) << made.output;
    for (const char* file : {"game.json", "story/story.tale", "README.md", "images/shore.png", "images/room.png",
                             "images/ava_calm.png", "images/ava_smile.png", "audio/theme.wav"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(game) / file)) << file;

    const auto checked = testing::RunTaleon("check \"" + game + "\"");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find(": ok (0 warnings)"), std::string::npos) << checked.output;

    // Two lines, the choice's second button (stay), the line after it, then the room.
    dir.Write("play.script", "call StartNewGame\nadvance until choice\nchoose 2\nadvance until line calm\ndump\n"
                             "advance until line second\ndump\n");
    const auto played = testing::RunTaleon("run \"" + game + "\" --script " + (dir.path() / "play.script").string());
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(played.output.find("error: "), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("warning: "), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("\"stayed\":\"1\""), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("The sea is calm tonight."), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("\"text\":\"This is the second scene."), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("\"clip\":\"theme\",\"looping\":true,\"muted\":false,\"playing\":true"), std::string::npos)
        << played.output;

    // A second new game in the same folder is refused, and the first is kept.
    const auto again = testing::RunTaleon("new \"" + game + "\"");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("the folder is not empty"), std::string::npos) << again.output;
    EXPECT_EQ(testing::RunTaleon("check \"" + game + "\"").status, 0);
}

TEST(NewGame, TheMusicLoopsWithoutASilentMoment) {
    const int rate = 22050;
    const std::vector<int16_t> music = NewGameMusic(rate);
    ASSERT_GT(music.size(), static_cast<size_t>(4 * rate));
    // Every 20 ms, the loop's seam included, is well above silence.
    const size_t window = rate / 50;
    double quietest = 1e9;
    for (size_t start = 0; start < music.size(); start += window / 2) {
        double sum = 0;
        for (size_t i = 0; i < window; ++i) {
            const double s = music[(start + i) % music.size()] / 32768.0;
            sum += s * s;
        }
        quietest = std::min(quietest, std::sqrt(sum / window));
    }
    EXPECT_GT(quietest, 0.05);
    // The end runs into the start: no step larger than the largest within the loop.
    int largest = 0;
    for (size_t i = 1; i < music.size(); ++i) largest = std::max(largest, std::abs(music[i] - music[i - 1]));
    EXPECT_LE(std::abs(music.front() - music.back()), largest);
}

}  // namespace
}  // namespace taleon
