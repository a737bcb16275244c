// The GUI's choice buttons: showing a choice, its timeout and the choice.
#include <cmath>

#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace taleon {

void TaleonGUI::ShowButtons(const std::vector<TaleonButtonDef>& defs, int32_t defaultButtonIdx, float buttonsTimeout,
                            Callback callback) {
    buttonsCallback = std::move(callback);
    buttonsDefs = defs;
    float timeout = 0;
    if (defaultButtonIdx < static_cast<int32_t>(defs.size())) {
        defaultButton = defaultButtonIdx;
        timeout = defaultButtonIdx >= 0 ? buttonsTimeout : 0;
    } else {
        Log::Warning(
            "A timeout was chosen for the buttons but the selected button is not in the set of defined buttons. "
            "Please check that one of the buttons are marked as the one to use when the timeout is reached.");
        defaultButton = -1;
    }
    buttonsTimer = timeout;

    for (const Handle<Button>& b : responseButtons)
        if (Button* button = b.Get()) button->gameObject().SetActive(false);
    if (GameObject* panel = responseButtonsPanel.Get()) panel->SetActive(true);

    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    for (size_t i = 0; i < defs.size() && i < responseButtons.size(); ++i) {
        Button* button = responseButtons[i].Get();
        if (button == nullptr) break;  // an empty slot: nothing to show the choice on
        button->gameObject().SetActive(true);
        GameObject* label = nullptr;
        for (GameObject* child : button->gameObject().children())
            if (child->name == "Text") {
                label = child;
                break;
            }
        Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr;
        if (text == nullptr) {
            Log::Error("The Button should have a child object called Text that has a Text component on it.");
            break;
        }
        const std::string caption = ShownCaption(defs[i], Languages::Instance());
        text->text = ctrl != nullptr ? ctrl->ParseTextForVariables(caption) : caption;
    }
    ShowChoiceTimeout();
}

void TaleonGUI::ShowChoiceTimeout() {
    const bool timed = buttonsDefs.has_value() && buttonsTimer > 0 && defaultButton >= 0;
    for (size_t i = 0; i < responseButtons.size(); ++i)
        if (Button* button = responseButtons[i].Get())
            if (GameObject* mark = button->gameObject().FindChild("Default"))
                mark->SetActive(buttonsDefs.has_value() && static_cast<int32_t>(i) == defaultButton);
    if (Text* countdown = choiceCountdown.Get()) {
        countdown->gameObject().SetActive(timed);
        if (timed) countdown->text = std::to_string(static_cast<int>(std::ceil(buttonsTimer)));
    }
}

void TaleonGUI::TickButtonsTimeout() {
    // A screen opened over the choice (the log, a menu) stops its clock.
    if (buttonsTimer > 0 && defaultButton >= 0 && !ScreenOpen()) {
        buttonsTimer -= world().deltaTime();
        if (buttonsTimer <= 0) OnResponseButton(defaultButton + 1);
        else ShowChoiceTimeout();
    }
}

void TaleonGUI::OnResponseButton(int32_t id) {
    buttonsTimer = 0;
    defaultButton = -1;
    const int32_t i = id - 1;
    if (i < 0 || !buttonsDefs || i >= static_cast<int32_t>(buttonsDefs->size())) {
        Log::Error("The button ID is invalid, it should be from 1 to the number of buttons shown.");
        return;
    }
    if (GameObject* panel = responseButtonsPanel.Get()) {
        panel->SetActive(false);
        if (activePanel == Handle<GameObject>(panel)) {
            activePanel = {};
            previousPanel = {};
        }
    }
    HideQuestion();
    const std::vector<TaleonActionOptDef> actions = std::move((*buttonsDefs)[static_cast<size_t>(i)].actions);
    buttonsDefs.reset();
    ShowChoiceTimeout();

    // Every variable operation comes first, also those listed after a jump.
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonActionOptDef* jump = nullptr;
    size_t jumps = 0;
    for (const TaleonActionOptDef& entry : actions) {
        if (entry.act == Action::Variable) {
            if (ctrl != nullptr) ctrl->PerformVariableEntry(entry);
        } else if (entry.act == Action::Goto || entry.act == Action::Call) {
            if (jump == nullptr) jump = &entry;
            ++jumps;
        }
    }
    if (jump == nullptr) {
        // The callback may open the next choice at once: take it first.
        std::optional<Callback> done = std::move(buttonsCallback);
        buttonsCallback.reset();
        if (done) done->Invoke();
        return;
    }
    if (jumps > 1)
        Log::Warning(
            "There can be only one goto action in a button. The first one will now be performed and the rest "
            "ignored.");
    if (ctrl != nullptr) ctrl->PerformJumpEntry(*jump);
}

void TaleonGUI::HideQuestion() {
    const TaleonDialogueController* dialogue = dialogueController.Get();
    if (dialogue != nullptr && dialogue->LineRunning()) return;
    if (GameObject* panel = dialoguePanel.Get()) panel->SetActive(false);
}

void TaleonGUI::HideButtons() {
    if (GameObject* panel = responseButtonsPanel.Get()) panel->SetActive(false);
    if (buttonsDefs) HideQuestion();
    buttonsDefs.reset();
    buttonsCallback.reset();
    buttonsTimer = 0;
    defaultButton = -1;
    ShowChoiceTimeout();
}

void TaleonGUI::ToggleDialogueAuto(const Toggle* toggle) {
    if (toggle == nullptr) return;
    if (TaleonDialogueController* dialogue = dialogueController.Get()) dialogue->SetDialogueAuto(toggle->isOn());
}

namespace {

void ShowOnAutoToggles(GameObject& object, bool on) {
    if (auto* toggle = object.GetComponent<Toggle>())
        for (const UiCall& call : toggle->onValueChanged)
            if (call.call == "ToggleDialogueAuto") toggle->SetIsOnWithoutNotify(on);
    for (GameObject* child : object.children()) ShowOnAutoToggles(*child, on);
}

}  // namespace

void TaleonGUI::SetDialogueAuto(bool on) {
    if (TaleonDialogueController* dialogue = dialogueController.Get()) dialogue->SetDialogueAuto(on);
    ShowOnAutoToggles(gameObject(), on);
}

}  // namespace taleon
