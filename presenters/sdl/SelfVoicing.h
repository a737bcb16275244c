#pragma once
// Self-voicing: the game read aloud for a player who cannot read the screen.
// The speech is espeak-ng's, in the voice of the game's language where
// espeak-ng has one; what to say is read from the world each frame (the
// reader below), so that a presenter only turns it on and plays the sound.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace taleon {

class SpeechSynth {
public:
    // espeak-ng, set up for this process on first use (it has one state per
    // process); nullptr, with why in `error`, when its data is not there.
    static SpeechSynth* Get(std::string& error);

    // Samples a second of what Synthesize gives.
    int sampleRate() const { return sampleRate_; }
    // Takes the voice of `language` (a language name as a game lists it:
    // "fr", "zh-CN", "Japanese"); false, keeping English, where espeak-ng has
    // no voice for it.
    bool SetLanguage(std::string_view language);
    // `text` (UTF-8, plain) spoken, as 16-bit mono samples at sampleRate();
    // empty when nothing could be said.
    std::vector<std::int16_t> Synthesize(std::string_view text);

private:
    SpeechSynth() = default;
    int sampleRate_ = 22050;
};

// The samples as the bytes of a WAV file (16-bit mono PCM at `rate`).
std::vector<std::uint8_t> WavBytes(const std::vector<std::int16_t>& samples, int rate);

// What to say as a game plays: each new page of a line (its speaker, then
// its text, markup left out), and each widget that newly has the pointer
// over it (its caption, a toggle with its state). Nothing is said twice in a
// row, and a page is said only once however long it stays.
class SelfVoicingReader {
public:
    // What is new in the world since the last call, to be said now; empty
    // when nothing is.
    std::string Next(World& world);

private:
    std::string lastLine_;
    std::string lastFocus_;
};

// Self-voicing in a window: off until the player turns it on (the V key),
// then each frame's new text is spoken through SDL_mixer on a channel of its
// own, a new text cutting off the one still being said.
class SelfVoicing {
public:
    SelfVoicing();
    ~SelfVoicing();
    SelfVoicing(const SelfVoicing&) = delete;
    SelfVoicing& operator=(const SelfVoicing&) = delete;

    // Turns it on or off; on, it says so (and, without espeak-ng's data,
    // writes why to the log once). `audio` says whether the window has sound.
    void Toggle(bool audio);
    bool on() const { return on_; }
    // Speaks what is new in the world, in its active language.
    void Step(World& world);

private:
    void Say(const std::string& text);
    bool on_ = false;
    bool audio_ = false;
    int channel_ = -1;
    SpeechSynth* synth_ = nullptr;
    std::string language_;
    SelfVoicingReader reader_;
    struct Chunk;
    std::unique_ptr<Chunk> playing_;
};

}  // namespace taleon
