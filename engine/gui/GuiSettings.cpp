// The settings screen: the GUI's widgets for the host's settings. Stepping
// through resolutions and quality levels changes only the selection; the
// apply button takes the widgets' values into the host's settings, which
// stores and applies them (engine/host/Settings.cpp).
#include <algorithm>

#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "platform/ui/Widgets.h"

namespace taleon {

namespace {
// Null until both the host and its data asset exist, so callers have to check the result.
const TaleonDataAsset* Asset() {
    return TaleonGameGlobal::Instance != nullptr ? TaleonGameGlobal::Instance->asset() : nullptr;
}
bool ResolutionSettingsActive() {
    const TaleonDataAsset* a = Asset();
    return a != nullptr && a->resolutionSettingsActive;
}
}  // namespace

// Writes sizes such as "1280x720". The callers change currRes themselves, so a missing label does
// not stop the selection from moving.
void TaleonGUI::ShowResolutionLabel(int32_t width, int32_t height) {
    if (Text* label = resolutionLabel.Get()) label->text = std::to_string(width) + "x" + std::to_string(height);
}

void TaleonGUI::FillSettingsWidgets() {
    const ScreenInfo& screen = world().screen();
    if (ResolutionSettingsActive()) {
        if (Toggle* t = fullscreenToggle.Get()) t->SetIsOnWithoutNotify(TaleonGameGlobal::setting_fullscreen);
        ShowResolutionLabel(screen.width, screen.height);
        for (size_t i = 0; i < screen.resolutions.size(); ++i)
            if (screen.resolutions[i] == std::pair{screen.width, screen.height}) {
                currRes = static_cast<int32_t>(i);
                break;
            }
    }
    currQlt = screen.qualityLevel;
    if (Text* label = qualityLabel.Get())
        if (currQlt >= 0 && currQlt < static_cast<int32_t>(screen.qualityNames.size()))
            label->text = screen.qualityNames[static_cast<size_t>(currQlt)];
    if (Slider* s = mainVolumeSlider.Get()) s->SetValueWithoutNotify(TaleonGameGlobal::setting_mainVolume);
    if (Slider* s = sfxVolumeSlider.Get()) s->SetValueWithoutNotify(TaleonGameGlobal::setting_sfxVolume);
    if (Slider* s = musicVolumeSlider.Get()) s->SetValueWithoutNotify(TaleonGameGlobal::setting_musicVolume);
    // 0 is the game's own pace and delay: the sliders show what plays.
    const float speed = TaleonGameGlobal::setting_textSpeed;
    if (Slider* s = textSpeedSlider.Get()) s->SetValueWithoutNotify(speed > 0 ? speed : TaleonGameGlobal::kDefaultTextSpeed);
    const float delay = TaleonGameGlobal::setting_autoForwardDelay;
    const TaleonDataAsset* story = TaleonGameGlobal::Instance != nullptr ? TaleonGameGlobal::Instance->asset() : nullptr;
    if (Slider* s = autoForwardSlider.Get())
        s->SetValueWithoutNotify(delay > 0 ? delay : story != nullptr ? story->autoDialogueSpeed : 0);
    if (Toggle* t = skipAllToggle.Get()) t->SetIsOnWithoutNotify(TaleonGameGlobal::setting_skipAll);
}

void TaleonGUI::IncreaseResolution() {
    if (!ResolutionSettingsActive()) return;
    const auto& list = world().screen().resolutions;
    if (list.empty()) return;
    currRes = std::min(currRes + 1, static_cast<int32_t>(list.size()) - 1);
    resolutionStepped_ = true;
    const auto& [w, h] = list[static_cast<size_t>(currRes)];
    ShowResolutionLabel(w, h);
}

void TaleonGUI::DecreaseResolution() {
    if (!ResolutionSettingsActive()) return;
    const auto& list = world().screen().resolutions;
    if (list.empty()) return;
    currRes = std::clamp(currRes - 1, 0, static_cast<int32_t>(list.size()) - 1);
    resolutionStepped_ = true;
    const auto& [w, h] = list[static_cast<size_t>(currRes)];
    ShowResolutionLabel(w, h);
}

void TaleonGUI::IncreaseQuality() {
    const auto& names = world().screen().qualityNames;
    if (names.empty()) return;
    // The last level is the end stop: with 4 names, 3 stays 3. Only the selection and its label
    // move here.
    currQlt = std::min(currQlt + 1, static_cast<int32_t>(names.size()) - 1);
    if (Text* label = qualityLabel.Get()) label->text = names[static_cast<size_t>(currQlt)];
}

void TaleonGUI::DecreaseQuality() {
    const auto& names = world().screen().qualityNames;
    if (names.empty()) return;
    // The same end stop at level 0; the empty check above keeps the clamp's bounds in order.
    currQlt = std::clamp(currQlt - 1, 0, static_cast<int32_t>(names.size()) - 1);
    if (Text* label = qualityLabel.Get()) label->text = names[static_cast<size_t>(currQlt)];
}

void TaleonGUI::ApplySettings() {
    // The three sliders (and with resolution settings the full-screen
    // toggle) are required: a settings screen without them keeps the
    // values it cannot read rather than failing.
    if (Slider* s = mainVolumeSlider.Get()) TaleonGameGlobal::setting_mainVolume = s->value();
    if (Slider* s = sfxVolumeSlider.Get()) TaleonGameGlobal::setting_sfxVolume = s->value();
    if (Slider* s = musicVolumeSlider.Get()) TaleonGameGlobal::setting_musicVolume = s->value();
    TaleonGameGlobal::setting_quality = currQlt;
    // A slider whose range reaches 0 could give a speed or delay of 0: the
    // least the settings keep is a small positive one.
    if (Slider* s = textSpeedSlider.Get()) TaleonGameGlobal::setting_textSpeed = std::max(s->value(), 1.0f);
    if (Slider* s = autoForwardSlider.Get()) TaleonGameGlobal::setting_autoForwardDelay = std::max(s->value(), 0.1f);
    if (Toggle* t = skipAllToggle.Get()) TaleonGameGlobal::setting_skipAll = t->isOn();
    if (ResolutionSettingsActive()) {
        if (Toggle* t = fullscreenToggle.Get()) TaleonGameGlobal::setting_fullscreen = t->isOn();
        const ScreenInfo& screen = world().screen();
        const auto& list = screen.resolutions;
        if (resolutionStepped_ && currRes >= 0 && currRes < static_cast<int32_t>(list.size())) {
            TaleonGameGlobal::setting_width = list[static_cast<size_t>(currRes)].first;
            TaleonGameGlobal::setting_height = list[static_cast<size_t>(currRes)].second;
        } else if (!screen.fullScreen) {
            // No step: the size on screen stays. In full screen the screen
            // is the display's size, and the size kept is the window's for
            // when full screen ends.
            TaleonGameGlobal::setting_width = screen.width;
            TaleonGameGlobal::setting_height = screen.height;
        }
        resolutionStepped_ = false;
    }
    TaleonGameGlobal::SaveSettings();
}

}  // namespace taleon
