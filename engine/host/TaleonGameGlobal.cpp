#include "engine/host/TaleonGameGlobal.h"

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace taleon {

bool TaleonInputManager::MouseHandled = false;

TaleonGameGlobal* TaleonGameGlobal::Instance = nullptr;
float TaleonGameGlobal::setting_mainVolume = 0;
float TaleonGameGlobal::setting_sfxVolume = 0;
float TaleonGameGlobal::setting_musicVolume = 0;
bool TaleonGameGlobal::setting_fullscreen = false;
int32_t TaleonGameGlobal::setting_width = 0;
int32_t TaleonGameGlobal::setting_height = 0;
int32_t TaleonGameGlobal::setting_quality = 0;
float TaleonGameGlobal::setting_textSpeed = TaleonGameGlobal::kDefaultTextSpeed;
float TaleonGameGlobal::setting_autoForwardDelay = 0;
bool TaleonGameGlobal::setting_skipAll = false;

void TaleonGameGlobal::Awake() {
    TaleonDataAsset* found = gameObject().GetComponent<TaleonDataAsset>();
    if (found == nullptr) {
        Log::Error("The Taleon Data is not present.");
        world().RequestQuit();
        return;
    }
    asset_ = found;
    TweenManager::Of(world());
    Instance = this;
    gameObject().DontDestroyOnLoad();
    LoadSettings();
    LoadSaveController::Create(std::make_unique<LoadSave_PlayerPrefs>());
    gameObject().AddComponent<TaleonInputManager>();
    world().CreateObject("TaleonSceneController").AddComponent<TaleonSceneController>();

    Camera& camera = Camera::Main(world());
    camera.orthographic = true;
    camera.orthographicSize = static_cast<float>(found->designHeight) * 0.5f / found->pixelsPerUnit;

    for (auto& source : musicSources) source = &NewPlayer();
    auto& handler = gameObject().AddComponent<SoundVolumeHandler>();
    handler.soundType = SoundVolumeHandler::SoundType::Music;
    handler.targetAudioSources = {musicSources[0], musicSources[1]};
}

AudioSource& TaleonGameGlobal::NewPlayer() {
    auto& source = gameObject().AddComponent<AudioSource>();
    source.bypassEffects = true;
    source.bypassListenerEffects = true;
    source.bypassReverbZones = true;
    source.playOnAwake = false;
    source.SetSpatialBlend(0);
    return source;
}

void TaleonGameGlobal::Start() {
    TaleonDataAsset* a = asset();
    if (a == nullptr) return;
    for (auto& scene : a->scenes) scene->Init();
    ApplySettings();
    StartMenuMusic();
}

void TaleonGameGlobal::Update() {
    const float dt = world().deltaTime();
    // Downward, so a fired timer is removed without skipping another; a
    // timer created by a callback lands at the end and waits a frame. A
    // callback may remove timers (DestroyTimer, RemoveTimer): RemoveTimer
    // keeps counterIdx on the timer being fired, so the walk goes on with
    // the timers below it that are still there, each visited once.
    walkingTimers_ = true;
    for (counterIdx = static_cast<int32_t>(timers.size()) - 1; counterIdx >= 0; --counterIdx) {
        if (counterIdx >= static_cast<int32_t>(timers.size())) continue;
        CounterNfo& t = timers[static_cast<size_t>(counterIdx)];
        t.timer -= dt;
        if (t.timer <= 0) {
            const Callback callback = t.callback;  // the list may change inside the call
            firedTimerRemoved_ = false;
            callback.Invoke();
            // A callback that destroyed its own timer has removed it already.
            if (!firedTimerRemoved_) RemoveTimer(counterIdx);
        }
    }
    walkingTimers_ = false;
}

void TaleonGameGlobal::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TaleonGameGlobal::PlayTestScene(int32_t idx) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->ResetPanels(true);
    if (ctrl == nullptr) return;
    ctrl->ClearScenes(true);
    ctrl->RunScene(idx, -1, false);
}

void TaleonGameGlobal::CreateTimer(float timer, Callback callback) {
    timers.push_back(CounterNfo{timer, std::move(callback)});
}

void TaleonGameGlobal::RemoveTimer(int32_t idx) {
    if (idx < 0 || idx >= static_cast<int32_t>(timers.size())) return;
    timers[static_cast<size_t>(idx)].callback = Callback();
    timers.erase(timers.begin() + idx);
    if (!walkingTimers_) return;
    // Inside the walk: the timers below the cursor have not been visited yet.
    // Removing one of them moves the timer being fired down by one place.
    if (idx < counterIdx) --counterIdx;
    else if (idx == counterIdx) firedTimerRemoved_ = true;
}

void TaleonGameGlobal::DestroyTimer(const Callback& callback) {
    // A cursor of its own: counterIdx belongs to the frame walk while a
    // timer callback runs. Outside the walk the cursor is left where the
    // search stopped (the number of timers when none matched).
    int32_t idx = 0;
    for (; idx < static_cast<int32_t>(timers.size()); ++idx) {
        if (timers[static_cast<size_t>(idx)].callback == callback) {
            RemoveTimer(idx);
            break;
        }
    }
    if (!walkingTimers_) counterIdx = idx;
}

}  // namespace taleon
