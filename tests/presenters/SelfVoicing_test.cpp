// Self-voicing: espeak-ng's speech in each language the runtime ships,
// written to a WAV file and read back, and what the reader says as a game
// plays.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

#include "engine/gui/TaleonGUI.h"
#include "platform/ui/RectTransform.h"
#include "presenters/sdl/SelfVoicing.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

// The speech of a sentence in each language, written as a WAV file, is
// there when read back: long enough and loud enough to be speech, not
// silence. A language espeak-ng has no voice for falls back to English.
TEST(SelfVoicing, SpeaksEachLanguageIntoAWavFileThatIsNotSilent) {
    std::string error;
    SpeechSynth* synth = SpeechSynth::Get(error);
    ASSERT_NE(synth, nullptr) << error;
    const struct {
        const char* language;
        const char* text;
        bool voiced;
    } cases[] = {
        {"en", "The lighthouse keeper lights the lamp.", true},
        {"fr", "Le gardien du phare allume la lampe.", true},
        {"de", "Der Leuchtturmwärter zündet die Lampe an.", true},
        {"es", "El farero enciende la lámpara.", true},
        {"ja", "灯台守がランプをともす。", true},
        {"zh-CN", "灯塔看守人点亮了灯。", true},
        {"ko", "등대지기가 등불을 켭니다.", true},
        {"Russian", "Смотритель маяка зажигает лампу.", true},
        {"xx", "Spoken in English.", false},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(synth->SetLanguage(c.language), c.voiced);
        const std::vector<std::int16_t> samples = synth->Synthesize(c.text);
        const std::vector<std::uint8_t> wav = WavBytes(samples, synth->sampleRate());
        const auto file = dir.path() / (std::string(c.language) + ".wav");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                    static_cast<std::streamsize>(wav.size()));
        SF_INFO info{};
        SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
        std::vector<short> read(static_cast<size_t>(info.frames));
        EXPECT_EQ(sf_readf_short(sound, read.data(), info.frames), info.frames);
        sf_close(sound);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplerate, synth->sampleRate());
        EXPECT_GT(info.frames, synth->sampleRate() / 2) << "at least half a second of speech";
        double energy = 0;
        for (short s : read) energy += static_cast<double>(s) * s;
        const double rms = read.empty() ? 0 : std::sqrt(energy / static_cast<double>(read.size()));
        EXPECT_GT(rms, 300.0) << "loud enough to be heard";
    }
    synth->SetLanguage("en");
}

// The reader says each new page once (speaker, then text, markup left out)
// and each widget the pointer comes onto.
TEST(SelfVoicing, TheReaderSaysEachNewPageAndTheWidgetUnderThePointer) {
    testing::TestGame g(testing::Story(
        {{"Hall", R"({ "type": "TA_Dialogue", "characterName": "Ann", "text": "Hello <b>there</b>." },
                     { "type": "TA_Dialogue", "text": "The door creaks." })"}}));
    ASSERT_TRUE(g.loaded);
    SelfVoicingReader reader;
    g.Frame(2);
    // The main menu: the pointer on New Game.
    const auto* button = TaleonGUI::Instance->gameObject().FindChild("MainMenu")->FindChild("NewGame");
    const Rect r = button->GetComponent<RectTransform>()->ScreenRect();
    g.Pointer({r.x + r.width / 2, r.y + r.height / 2});
    EXPECT_EQ(reader.Next(*g.world), "New Game");
    g.Frame();
    EXPECT_EQ(reader.Next(*g.world), "");
    g.Pointer({1, 1});
    reader.Next(*g.world);
    g.host().PlayTestScene(0);
    g.Frame(2);
    EXPECT_EQ(reader.Next(*g.world), "Ann. Hello there.");
    g.Frame(30);
    EXPECT_EQ(reader.Next(*g.world), "");
    g.Release("space");
    g.Frame(2);
    EXPECT_EQ(reader.Next(*g.world), "The door creaks.");
}

}  // namespace
}  // namespace taleon
