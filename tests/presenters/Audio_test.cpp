// What the window player makes heard: SDL's disk audio driver writes the
// mixed output to a file, and the level of each tone is measured over time
// across a music cross-fade and a sound.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/assets/AssetStore.h"
#include "platform/audio/AudioSource.h"
#include "presenters/sdl/SdlAudio.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

const std::filesystem::path kAudio = std::filesystem::path(TALEON_SOURCE_DIR) / "tests/fixtures/audio";

// Amplitude (0..1 of full scale) of one frequency in a stretch of mono
// samples, by the Goertzel filter.
double ToneLevel(const std::vector<float>& samples, size_t from, size_t count, double hz, double rate) {
    const double w = 2 * M_PI * hz / rate, coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// SDL's audio goes to `file` (the disk driver) until StopDiskAudio.
bool StartDiskAudio(const std::string& file) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// What the disk driver wrote: 16-bit stereo at 44100 Hz, folded to mono.
std::vector<float> StopDiskAudio(const std::string& file) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::ifstream bytes(file, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(bytes)), {});
    std::vector<float> mono(data.size() / 4);
    for (size_t i = 0; i < mono.size(); ++i) {
        std::int16_t l = 0, r = 0;
        std::memcpy(&l, &data[i * 4], 2);
        std::memcpy(&r, &data[i * 4 + 2], 2);
        mono[i] = (static_cast<float>(l) + static_cast<float>(r)) / 2 / 32768.0f;
    }
    return mono;
}

constexpr double kRate = 44100;

TEST(WindowAudio, MusicCrossFadesAndASoundPlaysOverIt) {
    testing::TempDir out;
    const std::string file = (out.path() / "mix.raw").string();
    ASSERT_TRUE(StartDiskAudio(file)) << SDL_GetError();

    // A 440 Hz music, after a second a cross-fade of one second (linear) to
    // a 660 Hz music, and with it an 880 Hz sound of 0.3 s.
    testing::TestGame game(testing::Story({{"Mix", R"(
        { "type": "TA_StartMusic", "clip": "a.ogg", "fadeEasing": { "time": 0 } },
        { "type": "TA_Wait", "opt": "Seconds", "waitTime": 1 },
        { "type": "TA_StartMusic", "clip": "b.ogg", "fadeEasing": { "time": 1, "ease": 1 } },
        { "type": "TA_PlaySound", "clip": "fx.wav", "soundName": "fx" },
        { "type": "TA_Wait", "opt": "Seconds", "waitTime": 10 })"}}),
                           testing::kStandardObjects);
    // The clips are copied in before the load reads them.
    std::filesystem::copy_file(kAudio / "music_440hz_1s.ogg", game.dir / "a.ogg");
    std::filesystem::copy_file(kAudio / "music_660hz_1s.ogg", game.dir / "b.ogg");
    std::filesystem::copy_file(kAudio / "sound_880hz_300ms.wav", game.dir / "fx.wav");
    game.problems.clear();
    game.Load();
    ASSERT_TRUE(game.loaded) << (game.problems.empty() ? "" : game.problems.back().ToString());
    {
        SdlAudio audio(game.dir.path());
        ASSERT_TRUE(audio.ok()) << audio.error();
        game.host().PlayTestScene(0);
        // 2.6 seconds in real time: the disk driver writes at the pace of a
        // sound card.
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= 156; ++frame) {
            game.Frame();
            audio.Mirror(*game.world);
            std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 16667));
        }
    }  // the device closes: every buffer is written
    const std::vector<float> mono = StopDiskAudio(file);
    ASSERT_GT(mono.size(), static_cast<size_t>(2.4 * kRate)) << "the disk driver wrote too little";
    auto level = [&](double hz, double fromSeconds, double toSeconds) {
        const auto from = static_cast<size_t>(fromSeconds * kRate);
        return ToneLevel(mono, from, static_cast<size_t>((toSeconds - fromSeconds) * kRate), hz, kRate);
    };
    // The first music alone.
    const double full = level(440, 0.3, 0.8);
    EXPECT_GT(full, 0.3);
    EXPECT_LT(level(660, 0.3, 0.8), 0.05 * full);
    EXPECT_LT(level(880, 0.3, 0.8), 0.05 * full);
    // The sound right after the cross-fade starts, and gone at the end.
    EXPECT_GT(level(880, 1.1, 1.25), 0.3 * full);
    EXPECT_LT(level(880, 2.3, 2.5), 0.05 * full);
    // Half-way through the fade both musics are heard, neither fully.
    const double midA = level(440, 1.45, 1.55), midB = level(660, 1.45, 1.55);
    EXPECT_GT(midA, 0.2 * full);
    EXPECT_LT(midA, 0.8 * full);
    EXPECT_GT(midB, 0.2 * full);
    EXPECT_LT(midB, 0.8 * full);
    // The first fades out as the second fades in.
    EXPECT_GT(level(440, 1.2, 1.3), level(440, 1.7, 1.8));
    EXPECT_LT(level(660, 1.2, 1.3), level(660, 1.7, 1.8));
    // After the fade only the second music.
    EXPECT_GT(level(660, 2.3, 2.5), 0.7 * full);
    EXPECT_LT(level(440, 2.3, 2.5), 0.05 * full);
}

// The two-tone clip (0.5 s at 440 Hz, then 660 Hz) played by one source
// through the disk driver for `frames` frames at 60 a second, `each(frame,
// source)` called before each step; gives the loudness of a tone over a
// stretch of what was heard (the test fails when too little was written).
struct TonesHeard {
    std::vector<float> mono;
    double Level(double hz, double fromSeconds, double toSeconds) const {
        return ToneLevel(mono, static_cast<size_t>(fromSeconds * kRate),
                         static_cast<size_t>((toSeconds - fromSeconds) * kRate), hz, kRate);
    }
};
TonesHeard PlayTones(int frames, bool loop, const std::function<void(int, AudioSource&)>& each) {
    testing::TempDir out;
    const std::string file = (out.path() / "mix.raw").string();
    TonesHeard heard;
    EXPECT_TRUE(StartDiskAudio(file)) << SDL_GetError();
    std::filesystem::copy_file(kAudio / "tones_440_then_660hz.wav", out.path() / "tones.wav");
    AssetStore assets(out.path());
    std::string error;
    const AudioClipRef clip = assets.LoadAudioClip("tones.wav", error);
    EXPECT_TRUE(clip) << error;
    World world;
    auto& source = world.CreateObject("Player").AddComponent<AudioSource>();
    source.SetClip(clip);
    source.loop = loop;
    {
        SdlAudio audio(out.path());
        EXPECT_TRUE(audio.ok()) << audio.error();
        source.Play();
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= frames; ++frame) {
            each(frame, source);
            world.Step(1.0f / 60);
            audio.Mirror(world);
            std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 16667));
        }
    }
    heard.mono = StopDiskAudio(file);
    EXPECT_GT(heard.mono.size(), static_cast<size_t>((frames / 60.0 - 0.1) * kRate))
        << "the disk driver wrote too little";
    return heard;
}

// A source whose position is set as it starts is heard from there on; when
// it loops it comes back to the beginning of the clip.
TEST(WindowAudio, ASourceStartedPastTheBeginningIsHeardFromThere) {
    const TonesHeard heard = PlayTones(60, true, [](int frame, AudioSource& source) {
        if (frame == 1) source.SetTime(0.5);  // the second tone
    });
    // The second tone first (the device may take a moment to start) ...
    EXPECT_GT(heard.Level(660, 0.05, 0.35), 0.2);
    EXPECT_LT(heard.Level(440, 0.05, 0.35), 0.02);
    // ... then, looping, the clip from its beginning: the first tone.
    EXPECT_GT(heard.Level(440, 0.65, 0.85), 0.2);
    EXPECT_LT(heard.Level(660, 0.65, 0.85), 0.02);
}

// Setting the position of a source that plays makes it heard from there,
// forward and back.
TEST(WindowAudio, ASeekWhilePlayingGoesOnFromTheNewPosition) {
    const TonesHeard heard = PlayTones(80, false, [](int frame, AudioSource& source) {
        // At 0.25 s into the second tone, at 0.6 s back into the first.
        if (frame == 15) source.SetTime(0.5);
        if (frame == 36) source.SetTime(0.05);
    });
    const struct {
        double from, to, heard, silent;
    } stretches[] = {
        {0.05, 0.2, 440, 660},   // from the beginning
        {0.35, 0.5, 660, 440},   // after the seek forward
        {0.7, 0.9, 440, 660},    // after the seek back
        {1.1, 1.25, 660, 440},   // and on through the clip
    };
    for (const auto& s : stretches) {
        SCOPED_TRACE(s.from);
        EXPECT_GT(heard.Level(s.heard, s.from, s.to), 0.2);
        EXPECT_LT(heard.Level(s.silent, s.from, s.to), 0.02);
    }
}

}  // namespace
}  // namespace taleon
