// The player's settings: read from the preference store at creation, pushed
// to the platform on the first frame and after every save.
#include <algorithm>
#include <cmath>

#include "common/loadsave/LoadSaveController.h"
#include "engine/host/TaleonGameGlobal.h"
#include "platform/store/PreferenceStore.h"

namespace taleon {

void SoundVolumeHandler::UpdateVolume() {
    const float volume = soundType == SoundType::Music ? TaleonGameGlobal::setting_musicVolume
                                                       : TaleonGameGlobal::setting_sfxVolume;
    const TaleonGameGlobal* host = TaleonGameGlobal::Instance;
    for (const auto& target : targetAudioSources) {
        AudioSource* source = target.Get();
        if (source == nullptr) continue;
        // A music fade sets its player's volume frame by frame; setting it
        // here would be heard above the fade for a frame (the menu music's
        // fade-in starts in the same first frame as this handler). A fade-in
        // ends at the music volume in force when it ends.
        if (host != nullptr && host->IsFadingMusic(*source)) continue;
        source->SetVolume(volume);
    }
}

void TaleonGameGlobal::LoadSettings() {
    const TaleonDataAsset* a = asset();
    if (a == nullptr) return;
    LoadReadingSettings();
    if (!a->manageGameSettings) {
        // Nothing sets the volumes of an unmanaged game; full volume is the
        // sensible choice (silence would hide every sound it plays).
        setting_mainVolume = setting_sfxVolume = setting_musicVolume = 1;
        return;
    }
    PreferenceStore& store = PreferenceStore::Current();
    setting_mainVolume = store.GetFloat("MainVolume", 1);
    setting_sfxVolume = store.GetFloat("SFXVolume", 1);
    setting_musicVolume = store.GetFloat("MusicVolume", 1);
    setting_quality = store.GetInt("Quality", world().screen().qualityLevel);
    if (!a->resolutionSettingsActive) return;
    setting_fullscreen = store.GetInt("Fullscreen", 0) == 1;
    const ScreenInfo& screen = world().screen();
    setting_width = store.GetInt("ScreenWidth", screen.width);
    setting_height = store.GetInt("ScreenHeight", screen.height);
    // A stored size wider or taller than every size the display supports
    // (a damaged or edited store: 16384 x 16384 would be a window of
    // gigabytes) is not one the settings screen gave: the screen keeps its own.
    int widest = 0, tallest = 0;
    for (const auto& [w, h] : screen.resolutions) {
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    if (setting_width > widest || setting_height > tallest) {
        setting_width = screen.width;
        setting_height = screen.height;
    }
}

void TaleonGameGlobal::LoadReadingSettings() {
    const PreferenceStore& store = PreferenceStore::Current();
    setting_skipAll = store.GetInt(kSkipAllKey, 0) == 1;
    // A pace or a delay that is not a finite positive number (a damaged
    // store) is the game's own.
    const auto positive = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    setting_textSpeed = positive(store.GetFloat(kTextSpeedKey, 0));
    setting_autoForwardDelay = positive(store.GetFloat(kAutoForwardDelayKey, 0));
}

void TaleonGameGlobal::SaveSettings() {
    TaleonGameGlobal* host = Instance;
    const TaleonDataAsset* a = host != nullptr ? host->asset() : nullptr;
    if (a == nullptr) return;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(kSkipAllKey, setting_skipAll ? 1 : 0);
    store.SetFloat(kTextSpeedKey, setting_textSpeed);
    store.SetFloat(kAutoForwardDelayKey, setting_autoForwardDelay);
    if (!a->manageGameSettings) return;
    store.SetFloat("MainVolume", setting_mainVolume);
    store.SetFloat("SFXVolume", setting_sfxVolume);
    store.SetFloat("MusicVolume", setting_musicVolume);
    store.SetInt("Quality", setting_quality);
    if (a->resolutionSettingsActive) {
        store.SetInt("Fullscreen", setting_fullscreen ? 1 : 0);
        store.SetInt("ScreenWidth", setting_width);
        store.SetInt("ScreenHeight", setting_height);
    }
    host->ApplySettings();
}

void TaleonGameGlobal::ApplySettings() {
    const TaleonDataAsset* a = asset();
    if (a == nullptr || !a->manageGameSettings) return;
    AudioSystem::Of(world()).SetListenerVolume(setting_mainVolume);
    for (GameObject* root : world().Roots()) {
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            for (auto* handler : o->GetComponents<SoundVolumeHandler>()) handler->UpdateVolume();
            for (GameObject* child : o->children()) stack.push_back(child);
        }
    }
    ScreenInfo& screen = world().screen();
    screen.SetQualityLevel(setting_quality);
    if (a->resolutionSettingsActive) {
        // A size that is not positive (a damaged or edited store) is no
        // screen at all: the screen keeps its size, the mode still follows.
        const bool sized = setting_width > 0 && setting_height > 0;
        screen.SetResolution(sized ? setting_width : screen.width, sized ? setting_height : screen.height,
                             setting_fullscreen);
    }
}

}  // namespace taleon
