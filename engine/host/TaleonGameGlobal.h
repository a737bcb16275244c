#pragma once
// The host: the one object placed with the story asset that starts
// everything and lives for the whole run, and the per-frame input flag.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/story/TaleonAction.h"
#include "platform/audio/AudioSource.h"
#include "platform/tween/Tween.h"
#include "platform/core/Delegate.h"
#include "platform/core/World.h"

namespace taleon {

class TaleonSceneController;

// The flag that lets exactly one handler consume the pointer release of a
// frame. Cleared at creation and late in every frame.
class TaleonInputManager final : public Component {
public:
    static bool MouseHandled;
    std::string_view KindName() const override { return "TaleonInputManager"; }

protected:
    void Awake() override { MouseHandled = false; }
    void LateUpdate() override { MouseHandled = false; }
};

// Keeps chosen audio sources at the effects or the music volume.
class SoundVolumeHandler final : public Component {
public:
    enum class SoundType : int32_t { Effects = 0, Music = 1 };
    SoundType soundType = SoundType::Effects;
    std::vector<Handle<AudioSource>> targetAudioSources;

    // Sets every listed source to the music or the effects volume setting.
    void UpdateVolume();
    std::string_view KindName() const override { return "SoundVolumeHandler"; }

protected:
    void Start() override { UpdateVolume(); }
};

class TaleonGameGlobal final : public Component {
public:
    // One frame timer.
    struct CounterNfo {
        float timer = 0;  // seconds left
        Callback callback;
    };
    // The sorting layer names of the stage.
    struct SortLayer {
        static constexpr const char* Background = "Background";
        static constexpr const char* Character = "Character";
    };

    static TaleonGameGlobal* Instance;
    static float setting_mainVolume;
    static float setting_sfxVolume;
    static float setting_musicVolume;
    static bool setting_fullscreen;
    static int32_t setting_width;
    static int32_t setting_height;
    static int32_t setting_quality;
    // The reading settings, kept for every game (managed settings or not):
    // skip passes over unseen lines too ("SkipAll"); the typewriter's pace in
    // shown characters a second, 0 for the game's own ("TextSpeed"); the
    // seconds auto mode waits on a page, 0 for the game's own
    // autoDialogueSpeed ("AutoForwardDelay").
    static bool setting_skipAll;
    static float setting_textSpeed;
    static float setting_autoForwardDelay;
    // The pace the settings screen shows while the game's own is in force.
    static constexpr float kDefaultTextSpeed = 30;

    // One pooled sound player and the channel it last played under.
    struct SoundInfo {
        std::string name;
        Handle<AudioSource> audio;
    };

    std::vector<CounterNfo> timers;
    int32_t counterIdx = 0;  // cursor of the timer walk
    std::array<Handle<AudioSource>, 2> musicSources;
    std::array<TweenHandle, 2> musicTweener;  // each player's running volume fade
    int32_t musicSourceIdx = 0;               // the music player in use
    std::vector<SoundInfo> soundSources;      // only grows

    TaleonGameGlobal() { timers.reserve(5); }

    // The story asset found on the host's object at creation.
    TaleonDataAsset* asset() const { return asset_.Get(); }

    // Starts the story at scene `idx` with a fully cleared stage (a test
    // entry point; nothing in the game calls it).
    void PlayTestScene(int32_t idx);
    // Adds a frame timer of `timer` seconds (0 or less fires on the next tick).
    void CreateTimer(float timer, Callback callback);
    // Removes the first timer registered with `callback` (same operation on
    // the same object); nothing when none matches. A timer callback may call
    // it (and RemoveTimer): the frame's walk then goes on with the timers
    // not yet visited that are still there, and a callback that removed its
    // own timer is not followed by another removal.
    void DestroyTimer(const Callback& callback);
    // Removes the timer at `idx`; nothing for a position outside the list.
    void RemoveTimer(int32_t idx);

    // Music and sound.
    // Starts the asset's menu music (or stops the music without one), with
    // a one-second fade.
    void StartMenuMusic();
    // Cross-fades to `music` (none: only stops the music).
    void StartMusic(const AudioClipRef& music, bool loop, const zelEasing& fade);
    // Fades the music in use out and switches the player in use.
    void StopMusic(const zelEasing& fade);
    // Stops music player `idx` at once and clears its clip.
    void _StopMusic(int32_t idx);
    // Whether a music fade (in or out) is running on `player`.
    bool IsFadingMusic(const AudioSource& player) const;
    // Plays `clip` on a pooled sound player under the channel `name`.
    void PlaySound(const AudioClipRef& clip, const std::string& name, float balance, bool loop);
    // Stops the first sound playing under the channel `name`.
    void StopSound(const std::string& name);

    // Settings: the stored settings into the setting_ properties (at
    // creation), the properties pushed to the platform (first frame and
    // after a save), and the properties stored.
    void LoadSettings();
    void ApplySettings();
    static void SaveSettings();
    // The reading settings alone (LoadSettings reads them too).
    static void LoadReadingSettings();
    // Their preference store keys.
    static constexpr const char* kSkipAllKey = "SkipAll";
    static constexpr const char* kTextSpeedKey = "TextSpeed";
    static constexpr const char* kAutoForwardDelayKey = "AutoForwardDelay";

    std::string_view KindName() const override { return "TaleonGameGlobal"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // A new audio player on the host's object, set up for plain stereo.
    AudioSource& NewPlayer();
    Handle<TaleonDataAsset> asset_;
    bool walkingTimers_ = false;     // the frame walk over the timers is running
    bool firedTimerRemoved_ = false;  // the timer being fired was removed by its callback
};

}  // namespace taleon
