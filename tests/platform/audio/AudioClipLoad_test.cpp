/*
 * Loads real WAV, Ogg and Opus files through AssetStore and checks their length, format data,
 * sharing and refusal. Each test gets its own temporary folder, filled in SetUp with copied
 * fixtures and one Opus file encoded on the spot, and removed in TearDown. The stores are opened
 * on that folder or on its audio subfolder, which lets a test place a file outside the store's
 * reach.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/assets/AssetStore.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

// The committed fixtures (made with sox, see tests/fixtures/audio/README.md)
// are copied next to an Opus file written here: sox cannot write Opus.
class AudioClipLoadTest : public ::testing::Test {
protected:
    // The seed and the test name keep tests from sharing a folder. The test name is available here
    // because the fixture is constructed while its test is current.
    fs::path root = fs::temp_directory_path() /
                    ("taleon-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        // Clears what an interrupted run may have left. A folder that does not exist is not an
        // error.
        fs::remove_all(root);
        fs::create_directories(root / "audio");
        const fs::path fixtures = fs::path(TALEON_SOURCE_DIR) / "tests/fixtures/audio";
        for (const char* name : {"tone_260ms.wav", "tone_500ms.ogg", "not_audio.wav"})
            fs::copy_file(fixtures / name, root / "audio" / name);
        // Runs after the folder exists. 36000 frames at 48000 per second last 0.75 s.
        WriteOpus(root / "audio/tone_750ms.opus", 48000, 36000);  // 0.75 s
    }
    void TearDown() override { fs::remove_all(root); }

    // Returns void because the ASSERT macros need it. A failed one leaves this function but does
    // not by itself stop SetUp.
    static void WriteOpus(const fs::path& path, int rate, sf_count_t frames) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
        SNDFILE* snd = sf_open(path.string().c_str(), SFM_WRITE, &info);
        // Without a handle, sf_strerror(nullptr) gives the reason the last open failed.
        ASSERT_NE(snd, nullptr) << sf_strerror(nullptr);
        std::vector<float> samples(static_cast<size_t>(frames));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / rate));
        // With one channel a frame is a single sample, so the vector holds exactly the frames
        // written.
        ASSERT_EQ(sf_writef_float(snd, samples.data(), frames), frames);
        // Closing finishes the file, which has to happen before a test reads it.
        sf_close(snd);
    }
};

TEST_F(AudioClipLoadTest, ClipsOfEachFormatHaveTheirRealDuration) {
    struct Case {
        const char* path;
        double duration;
        int channels, sampleRate;
    };
    const Case cases[] = {
        {"audio/tone_260ms.wav", 0.26, 1, 8000},
        {"audio/tone_500ms.ogg", 0.5, 2, 22050},
        {"audio/tone_750ms.opus", 0.75, 1, 48000},
    };
    AssetStore store(root);
    for (const auto& c : cases) {
        std::string error;
        AudioClipRef clip = store.LoadAudioClip(c.path, error);
        ASSERT_NE(clip, nullptr) << c.path << ": " << error;
        // Allows 1 ms of difference, which is 8 frames of the 8000 Hz clip.
        EXPECT_NEAR(clip->duration, c.duration, 1e-3) << c.path;
        EXPECT_EQ(clip->channels, c.channels) << c.path;
        EXPECT_EQ(clip->sampleRate, c.sampleRate) << c.path;
        EXPECT_EQ(clip->path, c.path);
        EXPECT_EQ(clip->name, AssetName(c.path));
    }
}

TEST_F(AudioClipLoadTest, AClipIsLoadedOnceAndShared) {
    AssetStore store(root);
    std::string error;
    AudioClipRef a = store.LoadAudioClip("audio/tone_260ms.wav", error);
    AudioClipRef b = store.LoadAudioClip("audio/tone_260ms.wav", error);
    ASSERT_NE(a, nullptr);
    // Compares the pointers, so two equal but separate clips would fail.
    EXPECT_EQ(a, b);
}

TEST_F(AudioClipLoadTest, MissingOutsideAndUndecodableFilesAreRefusedWithTheirName) {
    // The temporary stream closes the file at the end of this statement. The file has to exist, so
    // that the refusal comes from its location and not from its absence.
    std::ofstream(root / "outside.wav") << "x";  // exists, but outside the asset folder
    AssetStore store(root / "audio");
    struct Case {
        const char* path;
        const char* problem;
    };
    const Case cases[] = {
        {"missing.wav", "' was not found in "},
        {"../outside.wav", "' was not found in "},
        {"", "' was not found in "},
        {"not_audio.wav", "' could not be decoded: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(store.LoadAudioClip(c.path, error), nullptr) << c.path;
        // Matches just the part of the message up to the problem, since what follows depends on
        // the folder or on the decoding library.
        EXPECT_NE(error.find("the audio file '" + std::string(c.path) + c.problem), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace taleon
