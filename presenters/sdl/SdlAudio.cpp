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
            // A source that is past the beginning (its position was set)
            // is heard from there: the rest of the clip once, then, when it
            // loops, the whole clip over and over (below).
            int frequency = 0, channels = 0;
            Uint16 format = 0;
            if (s->time() > 0 && Mix_QuerySpec(&frequency, &format, &channels) != 0) {
                const Uint32 frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<Uint32>(channels);
                const auto skip = static_cast<Uint32>(s->time() * frequency) * frameBytes;
                if (frameBytes > 0 && skip < chunk->alen) v.tail = Mix_QuickLoad_RAW(chunk->abuf + skip, chunk->alen - skip);
            }
            Mix_PlayChannel(v.channel, v.tail != nullptr ? v.tail : chunk, v.tail != nullptr || !s->loop ? 0 : -1);
            channelBusy_[static_cast<size_t>(v.channel)] = true;
            voices_.push_back(v);
            it = voices_.end() - 1;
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
