// Music on two players with cross-fades, and sounds on a pool of players
// addressed by channel name.
#include "engine/host/TaleonGameGlobal.h"
#include "platform/tween/Ease.h"

namespace taleon {

void TaleonGameGlobal::StartMenuMusic() {
    const zelEasing fade;  // one second, in-out quadratic
    const TaleonDataAsset* a = asset();
    if (a != nullptr && a->menuMusic)
        StartMusic(a->menuMusic, true, fade);
    else
        StopMusic(fade);
}

void TaleonGameGlobal::_StopMusic(int32_t idx) {
    if (AudioSource* player = musicSources[static_cast<size_t>(idx)].Get()) {
        player->Stop();
        player->SetClip(nullptr);
    }
}

void TaleonGameGlobal::StopMusic(const zelEasing& fade) {
    const int32_t idx = musicSourceIdx;
    TweenHandle& running = musicTweener[static_cast<size_t>(idx)];
    if (running.IsActive()) running.Kill(false);  // where it stands
    running = TweenHandle();
    AudioSource* player = musicSources[static_cast<size_t>(idx)].Get();
    if (fade.time > 0 && player != nullptr && player->isPlaying()) {
        TweenOptions options;
        options.duration = fade.time;
        options.ease = EaseFromId(fade.ease);
        // The fade stays bound to this player, whichever is in use later.
        options.onComplete = [this, idx] { _StopMusic(idx); };
        running = TweenVolume(*player, 0, std::move(options));
    } else {
        _StopMusic(idx);
    }
    musicSourceIdx = idx == 0 ? 1 : 0;
}

void TaleonGameGlobal::StartMusic(const AudioClipRef& music, bool loop, const zelEasing& fade) {
    StopMusic(fade);
    if (!music) return;
    const auto idx = static_cast<size_t>(musicSourceIdx);
    if (musicTweener[idx].IsActive()) musicTweener[idx].Kill(false);
    musicTweener[idx] = TweenHandle();
    AudioSource* player = musicSources[idx].Get();
    if (player == nullptr) return;
    if (fade.time > 0) {
        player->SetVolume(0);
        TweenOptions options;
        options.duration = fade.time;
        options.ease = EaseFromId(fade.ease);
        // From 0 toward the music volume as it stands at each step: a
        // setting applied during the fade (which leaves this player to its
        // fade) is where the fade ends.
        musicTweener[idx] = TweenManager::Of(world()).Start(
            player->Id(), [player](float f) { player->SetVolume(setting_musicVolume * f); }, std::move(options));
    } else {
        player->SetVolume(setting_musicVolume);
    }
    player->mute = setting_musicVolume <= 0;
    player->loop = loop;
    player->SetClip(music);
    player->Play();
}

bool TaleonGameGlobal::IsFadingMusic(const AudioSource& player) const {
    for (size_t i = 0; i < musicSources.size(); ++i)
        if (musicSources[i].Get() == &player && musicTweener[i].IsActive()) return true;
    return false;
}

void TaleonGameGlobal::PlaySound(const AudioClipRef& clip, const std::string& name, float balance, bool loop) {
    if (!clip) return;
    SoundInfo* info = nullptr;
    for (auto& s : soundSources)
        if (AudioSource* a = s.audio.Get(); a != nullptr && !a->isPlaying()) {
            info = &s;
            break;
        }
    if (info == nullptr) {
        soundSources.push_back(SoundInfo{"", &NewPlayer()});
        info = &soundSources.back();
    }
    info->name = name;
    AudioSource& player = *info->audio;
    player.SetClip(clip);
    player.SetPanStereo(balance);
    player.loop = loop;
    player.SetVolume(setting_sfxVolume);
    player.Play();
}

void TaleonGameGlobal::StopSound(const std::string& name) {
    if (name.empty()) return;
    for (auto& s : soundSources)
        if (s.name == name) {
            if (AudioSource* a = s.audio.Get()) a->Stop();
            return;
        }
}

}  // namespace taleon
