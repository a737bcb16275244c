// The player's settings: read from the preference store at creation, pushed
// to the platform on the first frame and after every save.
#include <algorithm>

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
    setting_textSpeed = kDefaultTextSpeed;
    setting_autoForwardDelay = a->autoDialogueSpeed;
    setting_skipAll = false;
    if (!a->manageGameSettings) {
        // Nothing sets the volumes of an unmanaged game; full volume is the
        // sensible choice (silence would hide every sound it plays).
        setting_mainVolume = setting_sfxVolume = setting_musicVolume = 1;
        return;
    }
    PreferenceStore& store = PreferenceStore::Current();
    // A speed or a delay that is not a positive number (a damaged or edited
    // store) is no setting the screen gave: the default stays.
    if (const float speed = store.GetFloat("textSpeed", kDefaultTextSpeed); speed > 0) setting_textSpeed = speed;
    if (const float delay = store.GetFloat("autoForwardDelay", a->autoDialogueSpeed); delay > 0)
        setting_autoForwardDelay = delay;
    setting_skipAll = store.GetInt("skipAll", 0) == 1;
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

void TaleonGameGlobal::SaveSettings() {
    TaleonGameGlobal* host = Instance;
    const TaleonDataAsset* a = host != nullptr ? host->asset() : nullptr;
    if (a == nullptr || !a->manageGameSettings) return;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetFloat("MainVolume", setting_mainVolume);
    store.SetFloat("SFXVolume", setting_sfxVolume);
    store.SetFloat("MusicVolume", setting_musicVolume);
    store.SetInt("Quality", setting_quality);
    store.SetFloat("textSpeed", setting_textSpeed);
    store.SetFloat("autoForwardDelay", setting_autoForwardDelay);
    store.SetInt("skipAll", setting_skipAll ? 1 : 0);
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
