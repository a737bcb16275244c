#pragma once
// Plays the world's audio model through SDL_mixer. After each frame Mirror()
// makes the mixer match the model: every playing audio source has a mixer
// channel playing its clip at the source's volume × the master volume (0
// when muted), with its stereo pan and loop; a source that stopped, changed
// clip or restarted is stopped or restarted on its channel, and one whose
// position was set while it played goes on from the new position. Both music
// players and every pooled sound player are plain sources, so a music
// cross-fade is two channels whose volumes follow the model's tweens.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioSource.h"

struct Mix_Chunk;

namespace taleon {

class SdlAudio {
public:
    // Opens the audio device (SDL's audio subsystem must be initialised).
    // Clip paths are resolved in `assetRoot`. Without a device, ok() is
    // false, the reason is in error() and Mirror does nothing.
    explicit SdlAudio(std::filesystem::path assetRoot);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool ok() const { return open_; }
    const std::string& error() const { return error_; }

    void Mirror(World& world);

    // Mixer channels playing now (one per playing source).
    size_t VoiceCount() const { return voices_.size(); }

private:
    struct Voice {
        ObjectId source;
        int channel = -1;
        std::uint32_t playCount = 0;
        std::uint32_t seekCount = 0;  // the source's, when its channel last started
        const AudioClip* clip = nullptr;
        int volume = -1;  // 0..128 as last set
        float pan = 0;    // as last set
        // The rest of the clip from where the source was when its channel
        // started (a chunk over the clip's samples, owning none of them);
        // none when it started at the beginning.
        Mix_Chunk* tail = nullptr;
    };
    // Stops a voice's channel and frees what it held; the voice is then
    // dropped.
    void Silence(const Voice& voice);
    // Plays the voice's channel from where the source is now: the rest of
    // the clip once, or the whole clip looping when it starts at the
    // beginning of a looping source.
    void StartAt(Voice& voice, Mix_Chunk* chunk, const AudioSource& source);
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int FreeChannel();

    std::filesystem::path assetRoot_;
    bool open_ = false;
    std::string error_;
    // By clip path; nullptr remembers a file that failed to decode.
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::vector<Voice> voices_;
    std::vector<bool> channelBusy_;
};

}  // namespace taleon
