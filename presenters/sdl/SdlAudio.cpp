#include "presenters/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace taleon {

SdlAudio::SdlAudio(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {
    Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_OPUS);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error_ = std::string("no audio device: ") + Mix_GetError();
        return;
    }
    open_ = true;
    Mix_AllocateChannels(16);
    channelBusy_.assign(16, false);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Voice& v : voices_)
        if (v.tail != nullptr) Mix_FreeChunk(v.tail);
    for (auto& [path, chunk] : chunks_)
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
}

Mix_Chunk* SdlAudio::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.path); it != chunks_.end()) return it->second;
    const std::filesystem::path file = assetRoot_ / clip.path;
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (chunk == nullptr) Log::Warning("The audio clip '" + clip.path + "' could not be decoded: " + Mix_GetError());
    chunks_.emplace(clip.path, chunk);
    return chunk;
}

void SdlAudio::Silence(const Voice& voice) {
    Mix_HaltChannel(voice.channel);
    channelBusy_[static_cast<size_t>(voice.channel)] = false;
    if (voice.tail != nullptr) Mix_FreeChunk(voice.tail);
}

void SdlAudio::StartAt(Voice& voice, Mix_Chunk* chunk, const AudioSource& source) {
    // Halted first, so that the mixer no longer reads the tail it frees.
    Mix_HaltChannel(voice.channel);
    if (voice.tail != nullptr) {
        Mix_FreeChunk(voice.tail);
        voice.tail = nullptr;
    }
    voice.seekCount = source.seekCount();
    // A source that is past the beginning (its position was set) is heard
    // from there: the rest of the clip once, then, when it loops, the whole
    // clip over and over (Mirror starts it again when the rest has played).
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (source.time() > 0 && Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        const Uint32 frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<Uint32>(channels);
        const auto skip = static_cast<Uint32>(source.time() * frequency) * frameBytes;
        if (frameBytes > 0 && skip < chunk->alen)
            voice.tail = Mix_QuickLoad_RAW(chunk->abuf + skip, chunk->alen - skip);
        // At or past the end of the decoded samples nothing of the clip is
        // left to hear once; a looping source starts over.
        else if (frameBytes > 0 && !source.loop)
            return;
    }
    Mix_PlayChannel(voice.channel, voice.tail != nullptr ? voice.tail : chunk,
                    voice.tail != nullptr || !source.loop ? 0 : -1);
}

int SdlAudio::FreeChannel() {
    for (size_t i = 0; i < channelBusy_.size(); ++i)
        if (!channelBusy_[i]) return static_cast<int>(i);
    // Every channel is taken: the mixer gets more (sounds are pooled by
    // the game, so this stays small).
    const size_t grown = channelBusy_.size() * 2;
    Mix_AllocateChannels(static_cast<int>(grown));
    const int first = static_cast<int>(channelBusy_.size());
    channelBusy_.resize(grown, false);
    return first;
}

void SdlAudio::Mirror(World& world) {
    if (!open_) return;
    const std::vector<AudioSource*> playing = AudioSystem::Of(world).PlayingSources();
    // Channels whose source stopped, went away, changed its clip or started
    // over are stopped; a restarted source gets a fresh channel below.
    std::erase_if(voices_, [&](const Voice& v) {
        const AudioSource* s = nullptr;
        for (AudioSource* p : playing)
            if (p->Id() == v.source) s = p;
        const bool keep = s != nullptr && s->clip().get() == v.clip && s->playCount() == v.playCount;
        if (!keep) Silence(v);
        return !keep;
    });
    for (AudioSource* s : playing) {
        if (!s->clip()) continue;
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == s->Id(); });
        if (it == voices_.end()) {
            Mix_Chunk* chunk = ChunkFor(*s->clip());
            if (chunk == nullptr) continue;
            Voice v;
            v.source = s->Id();
            v.channel = FreeChannel();
            v.playCount = s->playCount();
            v.clip = s->clip().get();
            // The volume is set before the channel starts, so that a
            // source that fades in is never heard at full volume first.
            v.volume = static_cast<int>(std::lround(s->EffectiveVolume() * MIX_MAX_VOLUME));
            Mix_Volume(v.channel, v.volume);
            Mix_SetPanning(v.channel, 255, 255);
            StartAt(v, chunk, *s);
            channelBusy_[static_cast<size_t>(v.channel)] = true;
            voices_.push_back(v);
            it = voices_.end() - 1;
        } else if (it->seekCount != s->seekCount()) {
            // The position was set while it played: the channel goes on
            // from there.
            if (Mix_Chunk* chunk = ChunkFor(*s->clip())) StartAt(*it, chunk, *s);
        }
        // A source made to loop after it started plays on past the end of
        // the clip: its channel, which played the clip once, starts over.
        if (s->loop && Mix_Playing(it->channel) == 0) {
            if (it->tail != nullptr) {
                Mix_FreeChunk(it->tail);
                it->tail = nullptr;
            }
            if (Mix_Chunk* chunk = ChunkFor(*s->clip())) Mix_PlayChannel(it->channel, chunk, -1);
        }
        const int volume = static_cast<int>(std::lround(s->EffectiveVolume() * MIX_MAX_VOLUME));
        if (volume != it->volume) {
            Mix_Volume(it->channel, volume);
            it->volume = volume;
        }
        // Stereo pan as a balance: the far side is turned down, the near
        // side stays at full level.
        const float pan = s->panStereo();
        if (pan != it->pan) {
            const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
            const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
            Mix_SetPanning(it->channel, left, right);
            it->pan = pan;
        }
    }
}

}  // namespace taleon
