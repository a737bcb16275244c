/*
 * Playback here is bookkeeping: Play and Stop set a source's flag and position, and
 * AudioSystem::Step moves the position on. Play also enters the source's id in the system's list
 * through Track. Stop leaves that id behind, so PlayingSources filters on the flag and the next
 * Step drops the entry. The list holds ids rather than pointers, so a destroyed source resolves to
 * null and falls out.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace taleon {
namespace {
// std::clamp would pass NaN through, since its comparisons with NaN are false, so NaN is caught
// first.
float Clamp(float value, float lo, float hi) { return std::isnan(value) ? 0.0f : std::clamp(value, lo, hi); }
}  // namespace

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      mute(other.mute),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      bypassEffects(other.bypassEffects),
      bypassListenerEffects(other.bypassListenerEffects),
      bypassReverbZones(other.bypassReverbZones),
      clip_(other.clip_),
      volume_(other.volume_),
      panStereo_(other.panStereo_),
      spatialBlend_(other.spatialBlend_) {}

void AudioSource::SetClip(AudioClipRef clip) {
    // Setting the same clip again leaves playback running.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) { volume_ = Clamp(volume, 0, 1); }
void AudioSource::SetPanStereo(float pan) { panStereo_ = Clamp(pan, -1, 1); }
void AudioSource::SetSpatialBlend(float blend) { spatialBlend_ = Clamp(blend, 0, 1); }

void AudioSource::Play() {
    if (!clip_) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Cannot play a disabled audio source on '" + name() + "'.");
        return;
    }
    playing_ = true;
    time_ = 0;
    playedInFrame_ = world().frameCount();
    ++playCount_;
    AudioSystem::Of(world()).Track(*this);
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
}

// Play resets the position to 0, so a seek has to come after Play to have an effect on playback.
void AudioSource::SetTime(double seconds) {
    const double duration = clip_ ? clip_->duration : 0;
    time_ = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, duration);
    ++seekCount_;
}

float AudioSource::EffectiveVolume() const {
    if (!playing_ || mute) return 0;
    return volume_ * AudioSystem::Of(world()).listenerVolume();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

// A disabled source (or one on an object that went inactive) stops, as it
// would stop being heard.
void AudioSource::OnDisable() { Stop(); }

// ---------------------------------------------------------------- AudioSystem

AudioSystem& AudioSystem::Of(World& world) { return world.Service<AudioSystem>(); }

void AudioSystem::SetListenerVolume(float volume) { listenerVolume_ = Clamp(volume, 0, 1); }

void AudioSystem::Track(AudioSource& source) {
    // A source stopped and played again before the next Step is still listed; the flag keeps its
    // id from being entered twice.
    if (source.tracked_) return;
    source.tracked_ = true;
    playing_.push_back(source.Id());
}

std::vector<AudioSource*> AudioSystem::PlayingSources() const {
    std::vector<AudioSource*> out;
    out.reserve(playing_.size());
    for (ObjectId id : playing_)
        if (auto* s = static_cast<AudioSource*>(world_.Resolve(id)); s && s->playing_) out.push_back(s);
    return out;
}

void AudioSystem::Step(float dt) {
    const std::int64_t frame = world_.frameCount();
    std::erase_if(playing_, [&](ObjectId id) {
        auto* s = static_cast<AudioSource*>(world_.Resolve(id));
        if (!s) return true;  // destroyed
        if (!s->playing_) {
            // Cleared so that a later Play lists the source again.
            s->tracked_ = false;
            return true;
        }
        if (s->playedInFrame_ >= frame) return false;  // started this frame: moves from the next one
        const double duration = s->clip_ ? s->clip_->duration : 0;
        s->time_ += dt;
        if (s->time_ < duration) return false;
        // With a looping 2 s clip, 1.9 + 0.3 gives 2.2 and wraps to 0.2, so the overshoot is kept.
        if (s->loop) {
            // A looping empty clip stays at 0 rather than dividing by zero.
            s->time_ = duration > 0 ? std::fmod(s->time_, duration) : 0;
            return false;
        }
        s->Stop();
        s->tracked_ = false;
        return true;
    });
}

}  // namespace taleon
