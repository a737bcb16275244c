// Music cross-fades and the pool of sound players, frame by frame.
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

AudioClipRef Clip(const std::string& name, double seconds = 60) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->duration = seconds;
    c->channels = 2;
    c->sampleRate = 44100;
    return c;
}

zelEasing Fade(float time, int ease = 1) {
    zelEasing e;
    e.time = time;
    e.ease = ease;
    return e;
}

struct MusicGame : TestGame {
    MusicGame() : TestGame(Story({{"One", R"({ "type": "TA_Wait", "opt": "Forever" })"}})) { dt = 0.25f; }
    AudioSource& player(int i) { return *host().musicSources[static_cast<size_t>(i)]; }
};

// The player in use after a start is the one the new track plays on.
TEST(Music, ACrossFadeMovesTheOldTrackDownAndTheNewOneUpOnTheOtherPlayer) {
    MusicGame g;
    const int before = g.host().musicSourceIdx;
    g.host().StartMusic(Clip("sea"), true, Fade(0));
    const int sea = g.host().musicSourceIdx;
    EXPECT_NE(sea, before);  // the stop before it switched players
    EXPECT_TRUE(g.player(sea).isPlaying());
    EXPECT_FLOAT_EQ(g.player(sea).volume(), 1);
    EXPECT_TRUE(g.player(sea).loop);

    g.host().StartMusic(Clip("storm"), false, Fade(2));  // linear, 2 s
    const int storm = g.host().musicSourceIdx;
    EXPECT_NE(storm, sea);
    EXPECT_EQ(g.player(storm).clip()->name, "storm");
    EXPECT_FLOAT_EQ(g.player(storm).volume(), 0);
    g.Frame(4);  // 1 s
    EXPECT_NEAR(g.player(sea).volume(), 0.5, 1e-4);
    EXPECT_NEAR(g.player(storm).volume(), 0.5, 1e-4);
    EXPECT_TRUE(g.player(sea).isPlaying());
    g.Frame(4);
    EXPECT_FALSE(g.player(sea).isPlaying());
    EXPECT_EQ(g.player(sea).clip(), nullptr);
    EXPECT_FLOAT_EQ(g.player(storm).volume(), 1);
    EXPECT_FALSE(g.player(storm).loop);
}

TEST(Music, WithoutAFadeTheOldTrackStopsAndTheNewOneIsAtFullVolume) {
    MusicGame g;
    g.host().StartMusic(Clip("sea"), true, Fade(0));
    const int sea = g.host().musicSourceIdx;
    g.host().StartMusic(Clip("storm"), true, Fade(0));
    const int storm = g.host().musicSourceIdx;
    EXPECT_FALSE(g.player(sea).isPlaying());
    EXPECT_EQ(g.player(sea).clip(), nullptr);
    EXPECT_TRUE(g.player(storm).isPlaying());
    EXPECT_FLOAT_EQ(g.player(storm).volume(), TaleonGameGlobal::setting_musicVolume);
}

TEST(Music, AMusicVolumeOfZeroPlaysMuted) {
    MusicGame g;
    const float saved = TaleonGameGlobal::setting_musicVolume;
    TaleonGameGlobal::setting_musicVolume = 0;
    g.host().StartMusic(Clip("sea"), true, Fade(0));
    EXPECT_TRUE(g.player(g.host().musicSourceIdx).mute);
    EXPECT_TRUE(g.player(g.host().musicSourceIdx).isPlaying());
    TaleonGameGlobal::setting_musicVolume = saved;
    g.host().StartMusic(Clip("sea"), true, Fade(0));
    EXPECT_FALSE(g.player(g.host().musicSourceIdx).mute);
}

TEST(Music, StoppingSilenceStillSwitchesThePlayer) {
    MusicGame g;
    const int before = g.host().musicSourceIdx;
    g.host().StopMusic(Fade(1));
    EXPECT_NE(g.host().musicSourceIdx, before);
    g.host().StartMusic(Clip("sea"), true, Fade(0));
    EXPECT_TRUE(g.player(before).isPlaying());
}

TEST(Music, ASecondStartKillsTheFirstFadeInWhereItStands) {
    MusicGame g;
    g.host().StartMusic(Clip("sea"), true, Fade(2));
    const int sea = g.host().musicSourceIdx;
    g.Frame(2);  // 0.5 s: the sea is at a quarter of its fade-in
    const float reached = g.player(sea).volume();
    EXPECT_NEAR(reached, 0.25, 1e-4);
    g.host().StartMusic(Clip("storm"), true, Fade(2));
    const int storm = g.host().musicSourceIdx;
    EXPECT_FLOAT_EQ(g.player(sea).volume(), reached);  // not completed to 1
    g.Frame(4);
    EXPECT_NEAR(g.player(sea).volume(), reached / 2, 1e-4);  // fading out from where it stood
    g.Frame(4);
    EXPECT_FALSE(g.player(sea).isPlaying());
    EXPECT_FLOAT_EQ(g.player(storm).volume(), 1);
}

TEST(Sounds, ThePoolGrowsWhenBusyAndReusesAFinishedPlayer) {
    MusicGame g;
    g.host().PlaySound(Clip("knock", 0.5), "door", 0.5f, false);
    g.host().PlaySound(Clip("creak", 5), "door", -1, false);
    g.host().PlaySound(Clip("bell", 5), "", 0, false);
    ASSERT_EQ(g.host().soundSources.size(), 3u);
    EXPECT_FLOAT_EQ(g.host().soundSources[0].audio->panStereo(), 0.5f);
    EXPECT_FLOAT_EQ(g.host().soundSources[0].audio->volume(), TaleonGameGlobal::setting_sfxVolume);
    g.Frame(3);  // the knock (0.5 s) has ended
    EXPECT_FALSE(g.host().soundSources[0].audio->isPlaying());
    g.host().PlaySound(Clip("gull", 5), "sky", 0, false);
    EXPECT_EQ(g.host().soundSources.size(), 3u);
    EXPECT_EQ(g.host().soundSources[0].name, "sky");
    g.host().PlaySound(nullptr, "nothing", 0, false);  // no clip: nothing
    EXPECT_EQ(g.host().soundSources.size(), 3u);
}

TEST(Sounds, StopSoundStopsOnlyTheFirstPlayerOfAChannel) {
    MusicGame g;
    g.host().PlaySound(Clip("rain"), "rain", 0, true);
    g.host().PlaySound(Clip("rain"), "rain", 0, true);
    g.host().StopSound("Rain");  // names are case-sensitive
    EXPECT_TRUE(g.host().soundSources[0].audio->isPlaying());
    g.host().StopSound("rain");
    EXPECT_FALSE(g.host().soundSources[0].audio->isPlaying());
    EXPECT_TRUE(g.host().soundSources[1].audio->isPlaying());
    g.host().StopSound("");
    EXPECT_TRUE(g.host().soundSources[1].audio->isPlaying());
}

TEST(Music, TheRunnerRecordsWhichActionStartedTheMusic) {
    testing::TempDir fixtures;
    TestGame g(Story({{"One", R"({ "type": "TA_Console", "message": "x" },
                                 { "type": "TA_StartMusic", "clip": null, "fadeEasing": { "time": 0 } },
                                 { "type": "TA_Wait", "opt": "MouseClick" },
                                 { "type": "TA_StopMusic" },
                                 { "type": "TA_Wait", "opt": "Forever" })"}}));
    g.ctrl().StartNewGame();
    EXPECT_EQ(g.ctrl().musicSetSceneIdx, 0);
    EXPECT_EQ(g.ctrl().musicSetActionIdx, 1);
    g.world->input().primaryReleased = true;
    g.Frame();
    EXPECT_EQ(g.ctrl().musicSetSceneIdx, -1);
    EXPECT_EQ(g.ctrl().musicSetActionIdx, -1);

    g.ctrl().loading = true;
    g.ctrl().simSceneIdx = 4;
    g.ctrl().simActionIdx = 9;
    TA_StartMusic replay;
    g.ctrl().StartMusic(replay);
    EXPECT_EQ(g.ctrl().musicSetSceneIdx, 4);
    EXPECT_EQ(g.ctrl().musicSetActionIdx, 9);
}

// A game with a menu music of its own, loaded but no frame run yet.
struct MenuMusicGame {
    testing::TempDir dir;
    LogCapture log;
    World world;
    MenuMusicGame() {
        std::filesystem::copy_file(std::filesystem::path(TALEON_SOURCE_DIR) / "tests/fixtures/audio/tone_500ms.ogg",
                                   dir.path() / "menu.ogg");
        dir.Write("game.json", R"({ "story": { "menuMusic": "menu.ogg", "scenes": [ { "name": "A", "actions": [ { "type": "TA_Label" } ] } ] },
                                    "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
        std::vector<LoadProblem> problems;
        EXPECT_TRUE(GameProject::Load(dir.path(), world, problems));
    }
};

TEST(Music, TheMenuMusicLoopsAndFadesInAndTheEndOfTheStoryFadesOut) {
    MenuMusicGame game;
    World& world = game.world;
    world.Step(0.25f);  // first frame: the menu music starts
    TaleonGameGlobal& host = *TaleonGameGlobal::Instance;
    AudioSource& menu = *host.musicSources[static_cast<size_t>(host.musicSourceIdx)];
    EXPECT_EQ(menu.clip()->name, "menu");
    EXPECT_TRUE(menu.loop);
    EXPECT_EQ(menu.volume(), 0);  // where its fade starts, in the first frame too
    world.Step(0.5f);
    EXPECT_NEAR(menu.volume(), 0.5, 1e-4);  // in-out quadratic at half time
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(menu.volume(), 1);

    // Without a menu music the end of the story fades the music out.
    auto& asset = *host.asset();
    asset.menuMusic = nullptr;
    host.StartMusic(Clip("story"), true, Fade(0));
    AudioSource& story = *host.musicSources[static_cast<size_t>(host.musicSourceIdx)];
    TaleonSceneController::Instance->StartNewGame();  // a story of one label ends at once
    EXPECT_TRUE(story.isPlaying());
    world.Step(1.0f);
    EXPECT_FALSE(story.isPlaying());
}

// The settings pushed to the players (on the first frame, by the volume
// handler's own first frame, after the player applies the settings screen)
// never lift a fading player above its fade; a fade-in ends at the music
// volume applied during it.
TEST(Music, AppliedSettingsNeverLiftAPlayerAboveItsFade) {
    const float saved = TaleonGameGlobal::setting_musicVolume;
    MenuMusicGame game;
    const float dt = 0.125f;
    game.world.Step(dt);
    TaleonGameGlobal& host = *TaleonGameGlobal::Instance;
    AudioSource& menu = *host.musicSources[static_cast<size_t>(host.musicSourceIdx)];
    AudioSource& other = *host.musicSources[static_cast<size_t>(1 - host.musicSourceIdx)];
    float target = TaleonGameGlobal::setting_musicVolume;
    ASSERT_EQ(target, 1);
    for (int frame = 0; frame <= 8; ++frame) {
        // The fade of one second made in the first frame is at `elapsed`.
        const float elapsed = dt * static_cast<float>(frame);
        SCOPED_TRACE(elapsed);
        EXPECT_NEAR(menu.volume(), target * EvaluateEase(Ease::InOutQuad, elapsed), 1e-5);
        if (frame == 2) {
            TaleonGameGlobal::setting_musicVolume = target = 0.5f;
            host.ApplySettings();
            EXPECT_NEAR(menu.volume(), EvaluateEase(Ease::InOutQuad, elapsed), 1e-5);  // left to its fade
            EXPECT_EQ(other.volume(), 0.5f);  // an idle player takes the setting
        }
        game.world.Step(dt);
    }
    EXPECT_EQ(menu.volume(), 0.5f);

    // A fade-out keeps going down when the settings are applied during it.
    host.StopMusic(Fade(1));
    game.world.Step(0.5f);
    EXPECT_NEAR(menu.volume(), 0.25f, 1e-5);
    TaleonGameGlobal::setting_musicVolume = 1;
    host.ApplySettings();
    EXPECT_NEAR(menu.volume(), 0.25f, 1e-5);
    game.world.Step(0.5f);
    EXPECT_FALSE(menu.isPlaying());
    TaleonGameGlobal::setting_musicVolume = saved;
}

}  // namespace
}  // namespace taleon
