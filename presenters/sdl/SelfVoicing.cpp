/*
 * Turns what changes on screen into speech: a reader finds the new text, espeak-ng renders it to
 * samples, and SDL_mixer plays them from an in-memory WAV. Each Step sets the voice if the
 * language changed, asks the reader for new text and hands it to Say, which synthesises, wraps and
 * plays it. The espeak-ng state is one per process and reached through SpeechSynth::Get. Synthesis
 * runs on the calling thread, with g_samples pointing at the current result only while it lasts.
 * Toggle has to come first, since it obtains the synthesiser and the channel.
 */
#include "presenters/sdl/SelfVoicing.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <functional>

#include "common/languages/GuiTexts.h"
#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "platform/core/Log.h"
#include "platform/text/RichText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

namespace {

// Where the callback puts the samples of the Synthesize under way. espeak-ng
// calls back on the calling thread, within espeak_Synth, in its synchronous
// mode.
std::vector<std::int16_t>* g_samples = nullptr;

// espeak-ng delivers one text in several pieces, so each is appended; a null `wav` marks the end
// of synthesis and adds nothing.
int CollectSamples(short* wav, int count, espeak_EVENT*) {
    if (wav != nullptr && count > 0 && g_samples != nullptr) g_samples->insert(g_samples->end(), wav, wav + count);
    return 0;  // go on
}

// Lowest byte first whatever the machine's byte order: 0x1234 in 2 bytes becomes 34 12. `bytes`
// may be at most 4, the width of `v`.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Both outcomes are kept in statics, so espeak-ng is initialised at most once; after a failure
// each later call returns nullptr with the same message.
SpeechSynth* SpeechSynth::Get(std::string& error) {
    static std::unique_ptr<SpeechSynth> synth;
    static std::string failed;
    if (!synth && failed.empty()) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate <= 0) {
            failed = "espeak-ng could not start (is the espeak-ng-data package installed?)";
        } else {
            synth.reset(new SpeechSynth());
            synth->sampleRate_ = rate;
            espeak_SetSynthCallback(&CollectSamples);
            espeak_SetVoiceByName("en");
        }
    }
    if (!synth) error = failed;
    return synth.get();
}

bool SpeechSynth::SetLanguage(std::string_view language) {
    std::string code = LanguageCode(language);
    if (code == "zh") code = "cmn";  // espeak-ng's Mandarin
    // Only plain lowercase letters are passed on as a voice name; a code with anything else in it
    // goes straight to the English fallback.
    if (!code.empty() && code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos &&
        espeak_SetVoiceByName(code.c_str()) == EE_OK)
        return true;
    // Set again explicitly, so that the voice of an earlier language does not stay in use.
    espeak_SetVoiceByName("en");
    return false;
}

std::vector<std::int16_t> SpeechSynth::Synthesize(std::string_view text) {
    std::vector<std::int16_t> samples;
    const std::string said(text);  // espeak-ng reads up to a terminating zero
    g_samples = &samples;
    // The size counts the terminating zero, hence the + 1.
    espeak_Synth(said.c_str(), said.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    // The vector is a local, so the pointer must not outlast this call.
    g_samples = nullptr;
    return samples;
}

std::vector<std::uint8_t> WavBytes(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<std::uint8_t> out;
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out.reserve(44 + data);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte head: 3 samples give 6 data bytes, 42 here, and a
    // file of 50 bytes.
    PutLE(out, 36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);                                   // the format chunk's size
    PutLE(out, 1, 2);                                    // PCM
    PutLE(out, 1, 2);                                    // mono
    PutLE(out, static_cast<std::uint32_t>(rate), 4);
    PutLE(out, static_cast<std::uint32_t>(rate) * 2, 4); // bytes a second
    PutLE(out, 2, 2);                                    // bytes a frame
    PutLE(out, 16, 2);                                   // bits a sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, data, 4);
    for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

std::string SelfVoicingReader::Next(World& world) {
    std::string say;
    const TaleonGUI* gui = TaleonGUI::Instance;
    const TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
    if (dialogue != nullptr && dialogue->curr >= 0 && static_cast<size_t>(dialogue->curr) < dialogue->parts.size()) {
        const DialoguePart& page = dialogue->parts[static_cast<size_t>(dialogue->curr)];
        // Speaker and text are compared together, so the same words from another speaker count as
        // new.
        const std::string line = ShownText(page.name, true) + "\n" + ShownText(page.text, true);
        if (line != lastLine_) {
            lastLine_ = line;
            const std::string speaker = ShownText(page.name, true);
            say = (speaker.empty() ? "" : speaker + ". ") + ShownText(page.text, true);
        }
    } else {
        // With no page showing the memory is dropped, so the same line is spoken again if it comes
        // back.
        lastLine_.clear();
    }
    // The widget under the pointer, the topmost one drawn last.
    std::string focus;
    // Parents are visited before children and siblings in order, each match replacing the one
    // before, so the last one found wins. An inactive object hides its whole subtree.
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        if (!o.activeSelf()) return;
        if (const auto* s = o.GetComponent<Selectable>();
            s != nullptr && s->enabled() && s->IsInteractable() && s->isPointerInside()) {
            focus = CaptionOf(o);
            if (focus.empty()) focus = o.name;
            // The state is part of the compared text, so switching a toggle under the pointer is
            // announced too.
            if (const auto* t = dynamic_cast<const Toggle*>(s)) focus += t->isOn() ? ", on" : ", off";
        }
        for (const GameObject* child : o.children()) walk(*child);
    };
    for (const GameObject* root : world.Roots()) walk(*root);
    // An empty focus is stored as well, so leaving a widget and returning to it says it again.
    // With a new page, both are joined: "Ann. Hi. Save".
    if (focus != lastFocus_) {
        lastFocus_ = focus;
        if (!focus.empty()) say += (say.empty() ? "" : ". ") + focus;
    }
    return say;
}

struct SelfVoicing::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
};

// Defined here, where Chunk is complete, because the unique_ptr member needs its destructor.
SelfVoicing::SelfVoicing() = default;

SelfVoicing::~SelfVoicing() {
    if (playing_ && channel_ >= 0) Mix_HaltChannel(channel_);
}

void SelfVoicing::Toggle(bool audio) {
    audio_ = audio;
    if (synth_ == nullptr) {
        std::string error;
        synth_ = SpeechSynth::Get(error);
        if (synth_ == nullptr) {
            Log::Warning("Self-voicing is not available: " + error);
            return;
        }
    }
    // Passing -1 only asks for the current count. With 8 channels, numbered 0 to 7, this takes
    // number 8 and raises the count to 9.
    if (audio_ && channel_ < 0) {
        // A channel of its own, after those the game's sounds use.
        channel_ = Mix_AllocateChannels(-1);
        Mix_AllocateChannels(channel_ + 1);
    }
    on_ = !on_;
    Say(on_ ? "Self-voicing on." : "Self-voicing off.");
}

void SelfVoicing::Step(World& world) {
    if (!on_ || synth_ == nullptr) return;
    const std::string language = Languages::Instance().ActiveLanguage().value_or("en");
    // language_ starts empty, so the first Step with a named language sets the voice; later ones
    // do so only on a change.
    if (language != language_) {
        language_ = language;
        synth_->SetLanguage(language);
    }
    const std::string text = reader_.Next(world);
    if (!text.empty()) Say(text);
}

void SelfVoicing::Say(const std::string& text) {
    if (!audio_ || synth_ == nullptr || channel_ < 0) return;
    const std::vector<std::int16_t> samples = synth_->Synthesize(text);
    // Text that yields no sound leaves the speech under way playing.
    if (samples.empty()) return;
    const std::vector<std::uint8_t> wav = WavBytes(samples, synth_->sampleRate());
    // The mixer converts it to its own rate and keeps its own copy.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (chunk == nullptr) return;
    // The channel is stopped before the assignment below frees the chunk it was playing.
    Mix_HaltChannel(channel_);
    playing_ = std::make_unique<Chunk>();
    playing_->chunk = chunk;
    Mix_PlayChannel(channel_, chunk, 0);
}

}  // namespace taleon
