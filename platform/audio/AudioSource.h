#pragma once
// The audio model: audio sources (players) as components and the per-world
// audio system with the master (listener) volume. Nothing here makes a sound;
// a presenter reads the playing sources after each frame and mixes them.
//
// Play position. A playing source's position advances by the frame time in
// the after-update phase of every frame after the one in which Play was
// called, so a source started between frames or anywhere in frame N is at 0
// at the end of frame N and at dt after frame N + 1. A looping source wraps
// at the clip's duration; a non-looping one stops (and rewinds to 0) in the
// frame its position reaches the duration.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace taleon {

class AudioSource final : public Component {
public:
    AudioSource() = default;
    // A copy has the same clip and settings but is not playing.
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<AudioSource>(*this); }
    std::string_view KindName() const override { return "AudioSource"; }

    // Settings without an invariant are plain fields; the ranged values
    // below are clamped by their setters.
    bool mute = false;  // keeps playing (and advancing), heard at volume 0
    bool loop = false;
    bool playOnAwake = true;  // Play when enabled on an active object with a clip
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;

    const AudioClipRef& clip() const { return clip_; }
    // Sets the clip; a source that was playing stops (and rewinds) first.
    void SetClip(AudioClipRef clip);

    float volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1, clamped; NaN gives 0
    float panStereo() const { return panStereo_; }
    void SetPanStereo(float pan);  // -1 full left .. 1 full right, clamped; NaN gives 0
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);  // 0 plain stereo .. 1 placed in 3D, clamped; NaN gives 0

    // Starts the clip from the beginning (a playing source restarts). Does
    // nothing without a clip; on a disabled source or an inactive object it
    // logs a warning and does nothing.
    void Play();
    // Stops and rewinds to 0. Stopping a stopped source does nothing.
    void Stop();
    bool isPlaying() const { return playing_; }

    // Play position in seconds, 0 ..< the clip's duration.
    double time() const { return time_; }
    // Moves the play position (clamped to 0 .. the clip's duration; 0
    // without a clip). A non-looping source set to its end stops at the next
    // step.
    void SetTime(double seconds);

    // Counts the calls of Play that started playback, so that a mixer can
    // tell a restart from playback going on.
    std::uint32_t playCount() const { return playCount_; }
    // Counts the calls of SetTime, so that a mixer can tell a jump of the
    // position (a seek while playing) from playback going on.
    std::uint32_t seekCount() const { return seekCount_; }

    // What the listener hears of this source: 0 when muted or not playing,
    // otherwise volume × the master volume.
    float EffectiveVolume() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioClipRef clip_;
    float volume_ = 1;
    float panStereo_ = 0;
    float spatialBlend_ = 0;
    bool playing_ = false;
    bool tracked_ = false;  // listed in the audio system's playing list
    double time_ = 0;
    std::int64_t playedInFrame_ = 0;
    std::uint32_t playCount_ = 0;
    std::uint32_t seekCount_ = 0;
};

// The audio state of one world: the master volume and the playing sources.
// Reach it with AudioSystem::Of(world); the world owns it.
class AudioSystem final : public WorldService {
public:
    static constexpr std::string_view kServiceName = "audio";
    static constexpr int kServiceOrder = 300;  // after every start and stop of the frame

    explicit AudioSystem(World& world) : world_(world) {}
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Of(World& world);

    // The master volume every source is heard at (0..1, clamped; NaN gives
    // 0); 1 in a new world.
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);

    // The sources playing now (in no promised order); the pointers are valid
    // until the next frame step or the next Play, Stop or destruction.
    std::vector<AudioSource*> PlayingSources() const;

    // One frame: advances every playing source (called by the world's
    // after-update hook).
    void Step(float dt) override;

private:
    friend class AudioSource;
    void Track(AudioSource& source);

    World& world_;
    float listenerVolume_ = 1;
    std::vector<ObjectId> playing_;  // resolved in world_, which may not be the current world
};

}  // namespace taleon
