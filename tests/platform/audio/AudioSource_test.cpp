/*
 * Tests playback of an audio source as a matter of world time, with no sound output and no audio
 * files. Stepping the world moves the position of playing sources, and the AudioSystem belonging
 * to that world lists them and holds the master volume. The tests start, stop, disable, destroy
 * and clone sources, then read position, state and heard volume. Steps are 1/60 s, so expected
 * positions are frame counts divided by 60.
 */
#include "platform/audio/AudioSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"

namespace taleon {
namespace {

constexpr float kDt = 1.0f / 60;

// Fills in the clip's data without samples or a path. The duration is what decides where playback
// ends or wraps.
AudioClipRef MakeClip(double duration) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->duration = duration;
    clip->channels = 1;
    clip->sampleRate = 8000;
    return clip;
}

class AudioSourceTest : public ::testing::Test {
protected:
    // Declared first, since host and source are references to objects this world owns.
    World world;
    GameObject& host = world.CreateObject("host");
    AudioSource& source = host.AddComponent<AudioSource>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
};

TEST_F(AudioSourceTest, PositionAdvancesWithFrameTimeAndAClipStopsAtItsEnd) {
    // GIVEN a 0.26 s clip started between frames
    source.SetClip(MakeClip(0.26));
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    // WHEN 15 frames of 1/60 s run (0.25 s) it is still playing
    Frames(15);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25, 1e-6);
    // THEN the 16th frame passes the end: stopped and rewound
    Frames(1);
    // 15 frames give 0.25 s, still short of 0.26, and 16 give 0.2667 s. The clip does not loop, so
    // the overshoot is dropped and the position returns to 0.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    EXPECT_TRUE(AudioSystem::Of(world).PlayingSources().empty());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAround) {
    source.SetClip(MakeClip(0.26));
    source.loop = true;
    source.Play();
    Frames(20);  // 20/60 s = 0.3333 s
    EXPECT_TRUE(source.isPlaying());
    // The overshoot is kept when looping: 0.3333 - 0.26 leaves 0.0733 s into the second round.
    EXPECT_NEAR(source.time(), 20.0 / 60 - 0.26, 1e-5);
}

TEST_F(AudioSourceTest, SourceStartedDuringAFrameMovesFromTheNextFrame) {
    struct Starter : Component {
        AudioSource* target = nullptr;
        bool go = false;
        void Update() override {
            // exchange clears the flag as it reads it, so Play runs in one frame. Otherwise each
            // frame would restart the clip and the position would stay at 0.
            if (std::exchange(go, false)) target->Play();
        }
    };
    auto& starter = world.CreateObject("starter").AddComponent<Starter>();
    starter.target = &source;
    source.SetClip(MakeClip(1));
    Frames(1);
    starter.go = true;
    Frames(1);
    EXPECT_TRUE(source.isPlaying());
    // Play came from an Update within this frame, so the frame's time is not counted for it.
    EXPECT_EQ(source.time(), 0);
    Frames(1);
    EXPECT_NEAR(source.time(), kDt, 1e-7);
}

TEST_F(AudioSourceTest, PlayRestartsStopRewindsAndANewClipStops) {
    source.SetClip(MakeClip(1));
    source.Play();
    Frames(6);
    source.Play();  // restart from the beginning
    EXPECT_EQ(source.time(), 0);
    // Restarting a playing source counts as a new play, which isPlaying alone could not show.
    EXPECT_EQ(source.playCount(), 2u);
    Frames(3);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    source.Play();
    Frames(3);
    // Swapping the clip during playback stops and rewinds the source. The new clip does not start
    // by itself.
    source.SetClip(MakeClip(2));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
}

TEST_F(AudioSourceTest, PlayNeedsAClipAndAnEnabledSource) {
    LogCapture log;
    source.Play();  // no clip: nothing, silently
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log.Lines().empty());

    source.SetClip(MakeClip(1));
    // Disabled after a clip is set, so the missing clip cannot be the reason for the refusal.
    // Unlike a missing clip, this case logs a warning.
    source.SetEnabled(false);
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot play a disabled audio source on 'host'."));
}

TEST_F(AudioSourceTest, DeactivationStopsAndDestructionDropsTheSource) {
    // Keeps the reactivation below from starting the source, so that the explicit Play calls
    // decide what is playing.
    source.playOnAwake = false;
    source.SetClip(MakeClip(1));
    source.Play();
    host.SetActive(false);
    EXPECT_FALSE(source.isPlaying());

    host.SetActive(true);
    auto& other = world.CreateObject("other").AddComponent<AudioSource>();
    other.SetClip(MakeClip(1));
    other.Play();
    source.Play();
    EXPECT_THAT(AudioSystem::Of(world).PlayingSources(), ::testing::UnorderedElementsAre(&other, &source));
    // Leaves the reference other dangling, so it must not be used from here on. The system has to
    // have dropped its pointer as well.
    world.DestroyImmediate(other.gameObject());
    Frames(1);
    EXPECT_EQ(AudioSystem::Of(world).PlayingSources(), (std::vector<AudioSource*>{&source}));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledWithAClip) {
    source.SetClip(MakeClip(1));
    // The source was created before it had a clip, so it is switched off and on again to trigger
    // playOnAwake with one.
    host.SetActive(false);
    host.SetActive(true);  // playOnAwake is on by default
    EXPECT_TRUE(source.isPlaying());

    source.playOnAwake = false;
    host.SetActive(false);
    host.SetActive(true);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, RangedSettingsAreClamped) {
    struct Case {
        float in, volume, pan, blend;
    };
    // Volume and blend are limited to 0 to 1 and pan to -1 to 1, so -0.2 survives as a pan but
    // becomes 0 for the others. NaN becomes 0 in all three.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {1.5f, 1, 1, 1}, {-0.2f, 0, -0.2f, 0}, {-3, 0, -1, 0}, {NAN, 0, 0, 0},
    };
    for (const auto& c : cases) {
        source.SetVolume(c.in);
        source.SetPanStereo(c.in);
        source.SetSpatialBlend(c.in);
        EXPECT_EQ(source.volume(), c.volume) << c.in;
        EXPECT_EQ(source.panStereo(), c.pan) << c.in;
        EXPECT_EQ(source.spatialBlend(), c.blend) << c.in;
    }
    source.SetClip(MakeClip(0.5));
    source.SetTime(3);
    // A position past the end is limited to the clip length of 0.5 s.
    EXPECT_EQ(source.time(), 0.5);
}

TEST_F(AudioSourceTest, HeardVolumeFollowsMuteAndTheMasterVolume) {
    source.SetClip(MakeClip(1));
    source.SetVolume(0.8f);
    EXPECT_EQ(source.EffectiveVolume(), 0);  // not playing
    source.Play();
    AudioSystem::Of(world).SetListenerVolume(0.5f);
    // The source volume times the master volume: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.4f);
    source.mute = true;
    EXPECT_EQ(source.EffectiveVolume(), 0);
    Frames(6);  // a muted source keeps its place in the clip
    // Six frames of 1/60 s passed while muted, so muting silences the source without pausing it.
    EXPECT_NEAR(source.time(), 0.1, 1e-6);
    AudioSystem::Of(world).SetListenerVolume(7);
    EXPECT_EQ(AudioSystem::Of(world).listenerVolume(), 1);
}

TEST_F(AudioSourceTest, CloneCopiesSettingsButNotPlayback) {
    // Keeps the clone from starting on its own, which would hide whether the playing state had
    // been copied.
    source.playOnAwake = false;
    source.SetClip(MakeClip(1));
    source.loop = true;
    source.bypassEffects = source.bypassListenerEffects = source.bypassReverbZones = true;
    source.SetVolume(0.3f);
    source.SetPanStereo(-0.5f);
    source.Play();
    Frames(3);
    GameObject& copy = world.Instantiate(host);
    auto* c = copy.GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->time(), 0);
    // The clone refers to the same clip object and does not get a copy of it.
    EXPECT_EQ(c->clip(), source.clip());
    EXPECT_TRUE(c->loop && c->bypassEffects && c->bypassListenerEffects && c->bypassReverbZones);
    EXPECT_EQ(c->volume(), 0.3f);
    EXPECT_EQ(c->panStereo(), -0.5f);
}

}  // namespace
}  // namespace taleon
